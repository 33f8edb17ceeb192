// Parameter drawings: range, position and paging over doubles of the ride data
// (data sets with coordinates only, a-priori data with a data section), the
// page outputs, layout, contents and the guarded transaction.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <sstream>

#include <unistd.h>

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "baselib/text.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/dataset/dataset.h"
#include "common/ridewriter.h"
#include "common/test_support.h"
#include "dblib/dblib.h"
#include "grlib/parameterdrawing.h"

namespace {

namespace fs = std::filesystem;

// What the painted pages showed: the page number and the position at each
// paint of the layer the element sits in.
struct PaintRecord {
    std::uint64_t page;
    double position;
};

// Draws nothing and only notes each Paint call, so a test can tell from the list whether a layer
// was painted, how often, and with which page number and position. A null page value is recorded
// as 0.
class RecordingDrawingElement : public VElement {
public:
    RecordingDrawingElement(const VParameterDrawing& drawing, std::shared_ptr<std::uint64_t> page)
        : drawing_(drawing), page_(std::move(page)) {}
    void Paint(cairo_t*) override { paints.push_back({page_ ? *page_ : 0, drawing_.GetPosition()}); }
    std::vector<PaintRecord> paints;

private:
    // A reference, not a share in ownership: the drawing has to be alive whenever the element is
    // painted.
    const VParameterDrawing& drawing_;
    std::shared_ptr<std::uint64_t> page_;
};

// A ride in memory with coordinates only and no file behind it. That is enough for range and
// paging, but such a ride cannot be written back.
std::shared_ptr<VDataSet> RideOver(std::vector<double> coordinates) {
    auto dataSet = std::make_shared<VDataSet>();
    dataSet->GetAbsCoord().SetValues(std::move(coordinates));
    return dataSet;
}

std::shared_ptr<VAprinfo> AprinfoOver(double start, double end) {
    auto aprinfo = std::make_shared<VAprinfo>(1);
    aprinfo->absCoordBase = start;
    aprinfo->absCoordEnd = end;
    return aprinfo;
}

// A folder of the test's own, removed afterwards.
struct DrawingFolder {
    DrawingFolder() {
        // The process id keeps parallel runs apart and the test name keeps the tests of one run
        // apart. There is a current test only while one runs, so this struct must be created
        // inside a test body.
        path = fs::temp_directory_path() / ("trelvik-pardraw-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // An earlier run may have left a folder under the same process id; a stale file in it
        // would upset the tests that expect no file.
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~DrawingFolder() { fs::remove_all(path); }
    std::string File(const char* name) const { return (path / name).string(); }
    fs::path path;
};

// Read in binary so that PDF bytes arrive unchanged. A file that cannot be opened gives an empty
// string, which the page count or the search in the caller then reports.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// PDF page objects ("/Type /Page", not "/Type /Pages").
size_t CountPdfPages(const std::string& pdf) {
    // The lookahead rejects /Pages, the node of the page tree, which would otherwise add to the
    // count.
    const std::regex page("/Type\\s*/Page(?![s])");
    return size_t(std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), std::sregex_iterator()));
}

// A drawing of 800 x 300 pixels at exactly 100 pixels a centimetre whose one
// axes shows 400 m across its 800-pixel area (50 m a centimetre), with the
// two named layers, a recorder in each and a page-number value.
struct PagedDrawing {
    explicit PagedDrawing(std::vector<std::vector<double>> rides, bool withAxes = true) {
        auto device = std::make_shared<VDrawingDevice>();
        device->pixelsPerCmX = 100;
        device->pixelsPerCmY = 100;
        drawing->SetDevice(device);
        drawing->SetSize(800, 300);
        area->SetSize(800, 300);
        axes = std::make_shared<VAxes>(area, drawing->GetDevice());
        // The scale follows from this: 800 pixels at 100 a centimetre are 8 cm, and 400 m over 8
        // cm give the 50 m a centimetre. One page therefore covers 400 m.
        axes->FitXRange(-200, 200);
        // Without this step the axes exist but the drawing does not know them, which gives the
        // case of a drawing without a page length.
        if (withAxes) drawing->AddAxes(axes);
        for (auto& ride : rides) drawing->AddDataSet(RideOver(std::move(ride)));
        // The drawing and the three recorders share this one number: SetPage writes it and the
        // recorders read it at the moment of painting.
        drawing->SetPageNumber(page);
        drawing->AddLayer(L"Chart");
        drawing->AddLayer(kDynamicLayer);
        drawing->AddLayer(kPageNumbersLayer);
        drawing->GetLayer(L"Chart")->AddElement(chart);
        drawing->GetLayer(kDynamicLayer)->AddElement(dynamic);
        drawing->GetLayer(kPageNumbersLayer)->AddElement(numbers);
        // Hidden at the start, so paints recorded in this layer show that the PDF output switched
        // it on.
        drawing->GetLayer(kPageNumbersLayer)->SetVisible(false);
    }

    // Must stay above the recorders: members are initialised in the order of declaration, and the
    // recorders take a reference to *drawing. Being on the heap, the drawing keeps its address
    // even if this struct is moved.
    std::unique_ptr<VParameterDrawing> drawing = std::make_unique<VParameterDrawing>();
    std::shared_ptr<VArea> area = std::make_shared<VArea>();
    std::shared_ptr<VAxes> axes;
    std::shared_ptr<std::uint64_t> page = std::make_shared<std::uint64_t>(0);
    std::shared_ptr<RecordingDrawingElement> chart = std::make_shared<RecordingDrawingElement>(*drawing, page);
    std::shared_ptr<RecordingDrawingElement> dynamic = std::make_shared<RecordingDrawingElement>(*drawing, page);
    std::shared_ptr<RecordingDrawingElement> numbers = std::make_shared<RecordingDrawingElement>(*drawing, page);
};

// The range 100..1600 of two rides 200..800 and 500..1500.
PagedDrawing TwoRides() { return PagedDrawing({{200, 450, 800}, {500, 1500}}); }

}  // namespace

// The range is the data bounds with 100 m taken from the start and 100 m added to the end. Two
// rides of 200..800 and 500..1500 give 200 - 100 = 100 and 1500 + 100 = 1600; an a-priori section
// of 1000..5000 gives 900 and 5100.
TEST(ParameterDrawingRange, FromTheAprioriDataOrTheRides) {
    struct Case {
        const char* what;
        int abscoordMargins;
        std::wstring direction;
        std::vector<std::vector<double>> rides;
        double start, end;
    };
    const Case cases[] = {
        {"no ride, whole a-priori section", 0, L"", {}, 900, 5100},
        {"rides", 0, L"", {{200, 800}, {500, 1500}}, 100, 1600},
        {"rides, bounds from the section", 1, L"", {{200, 800}, {500, 1500}}, 900, 5100},
        // Without kilometre records the a-priori data lay 1000 m kilometres.
        {"selected section of a direction", 1, L"10001", {{200, 800}}, 2200, 4250},
        {"falling ride", 0, L"", {{1500, 500}}, 1400, 600},
    };
    for (const Case& c : cases) {
        VParameterDrawing drawing;
        // With 0 the rides set the bounds and the a-priori data only stand in when there is no
        // ride. With 1 the a-priori data are used although rides are present.
        drawing.GetSettings().abscoord_margins = c.abscoordMargins;
        VDataSourceEntry source;
        source.direction_code = c.direction;
        // Set in all the cases, but it takes effect only with a direction code: km 2 + 300 m is
        // 2300, less 100 gives 2200, and km 4 + 150 m is 4150, plus 100 gives 4250. With an empty
        // code the whole section counts.
        source.range = VKmRange(2, 300, 4, 150);
        drawing.SetDataSource(source);
        drawing.SetAprinfo(AprinfoOver(1000, 5000));
        for (const auto& ride : c.rides) drawing.AddDataSet(RideOver(ride));
        EXPECT_DOUBLE_EQ(drawing.GetStart(), c.start) << c.what;
        EXPECT_DOUBLE_EQ(drawing.GetEnd(), c.end) << c.what;
    }
}

TEST(ParameterDrawingRange, NoRideGivesZeroDataBoundsAndNoAprioriDataFails) {
    VParameterDrawing drawing;
    EXPECT_EQ(drawing.GetDataStart(), 0);
    EXPECT_EQ(drawing.GetDataEnd(), 0);
    // Without rides the range falls back to the a-priori data, and here there are none, so
    // GetStart throws instead of returning a made-up bound. The data bounds above simply give 0.
    EXPECT_THROW(drawing.GetStart(), std::runtime_error);
    // The drawing stays usable: no axes, nothing to page.
    EXPECT_EQ(drawing.GetPosition(), 0);
    EXPECT_EQ(drawing.GetPageLength(), 0);
}

TEST(ParameterDrawingPages, FourPagesOfFourHundredMetresAndPositionInsideTheRange) {
    PagedDrawing paged = TwoRides();
    VParameterDrawing& drawing = *paged.drawing;
    EXPECT_DOUBLE_EQ(drawing.GetPageLength(), 400);
    // 1600 - 100 = 1500 m in pages of 400 m is 3.75, rounded up to 4; the last page is only partly
    // filled.
    EXPECT_EQ(drawing.GetPageCount(), 4u);

    drawing.SetPage(2);
    // SetPage counts from 0 while the number shown counts from 1. Page 2 starts at 100 + 2 * 400 =
    // 900 and is shown as 3.
    EXPECT_DOUBLE_EQ(drawing.GetPosition(), 900);
    EXPECT_EQ(*paged.page, 3u);

    // Both ends belong to the range; every axes moves.
    auto second = std::make_shared<VAxes>(std::make_shared<VArea>(), drawing.GetDevice());
    drawing.AddAxes(second);
    // The end of the range is still a valid position, although no page starts there.
    drawing.SetPosition(1600);
    EXPECT_DOUBLE_EQ(drawing.GetPosition(), 1600);
    EXPECT_DOUBLE_EQ(second->GetOriginX(), 1600);
    EXPECT_TRUE(drawing.NeedsRepaint());
    // A position outside is refused, not clamped: 99.999 leaves the drawing at 1600 and does not
    // move it to 100. Nothing has changed, so no repaint is wanted either.
    for (double outside : {1600.001, 99.999}) {
        drawing.SetPosition(outside);
        EXPECT_DOUBLE_EQ(drawing.GetPosition(), 1600) << outside;
        EXPECT_FALSE(drawing.NeedsRepaint()) << outside;
    }
    drawing.SetPosition(100);
    EXPECT_DOUBLE_EQ(second->GetOriginX(), 100);
    EXPECT_TRUE(drawing.NeedsRepaint());
}

TEST(ParameterDrawingPages, NothingToPageGivesNoPages) {
    {
        // A ride recorded against rising coordinates: end below start.
        PagedDrawing falling({{1500, 1000, 500}});
        // The range is 1400 to 600 here, so its length is negative and the count is 0.
        EXPECT_EQ(falling.drawing->GetPageCount(), 0u);
    }
    {
        PagedDrawing zeroWidth = TwoRides();
        // An area without width shows no metres, so the page length is 0. The count must see this
        // before dividing by it.
        zeroWidth.area->SetSize(0, 300);
        EXPECT_EQ(zeroWidth.drawing->GetPageLength(), 0);
        EXPECT_EQ(zeroWidth.drawing->GetPageCount(), 0u);
    }
    VParameterDrawing noAxes;
    noAxes.AddDataSet(RideOver({200, 1500}));
    EXPECT_EQ(noAxes.GetPageCount(), 0u);
    // Without a page-number value a page still moves the position.
    PagedDrawing unnumbered = TwoRides();
    // The page-number value is optional, so SetPage has to do without it: page 1 starts at 100 +
    // 400 = 500.
    unnumbered.drawing->SetPageNumber(nullptr);
    unnumbered.drawing->SetPage(1);
    EXPECT_DOUBLE_EQ(unnumbered.drawing->GetPosition(), 500);
}

TEST(ParameterDrawingOutput, PdfPagesAreNumberedAndThePositionComesBack) {
    DrawingFolder folder;
    PagedDrawing paged = TwoRides();
    // 700 is not the start of any page (those are 100, 500, 900 and 1300), so a position left over
    // from the output could not pass for the restored one.
    paged.drawing->SetPosition(700);
    // Visible before: hidden after all the same.
    paged.drawing->GetLayer(kPageNumbersLayer)->SetVisible(true);
    const std::string file = folder.File("pages.pdf");
    paged.drawing->SavePDFPages(file.c_str());

    EXPECT_EQ(CountPdfPages(ReadFile(file)), 4u);
    // One paint of the number layer for each page. The test stops on any other count, because the
    // loop below indexes the list.
    ASSERT_EQ(paged.numbers->paints.size(), 4u);
    for (size_t n = 0; n < 4; ++n) {
        EXPECT_EQ(paged.numbers->paints[n].page, n + 1);
        EXPECT_DOUBLE_EQ(paged.numbers->paints[n].position, 100 + 400.0 * double(n));
    }
    // The output moves the drawing from page to page and must put back the position the user had.
    EXPECT_DOUBLE_EQ(paged.drawing->GetPosition(), 700);
    EXPECT_FALSE(paged.drawing->GetLayer(kPageNumbersLayer)->IsVisible());
}

TEST(ParameterDrawingOutput, PagesOfAFallingRideOrWithoutPageLengthWriteNothing) {
    DrawingFolder folder;
    PagedDrawing falling({{1500, 500}});
    PagedDrawing flat = TwoRides();
    flat.area->SetSize(0, 300);
    // The same rides and the same axes as in TwoRides, except that the axes are not added to the
    // drawing.
    PagedDrawing noAxes({{200, 450, 800}, {500, 1500}}, false);
    // Three reasons for having no pages, each with both formats. The result is no file at all and
    // no painting, rather than an empty document, and it is not an error.
    for (PagedDrawing* paged : {&falling, &flat, &noAxes}) {
        for (int format : {kFormatPDF, kFormatSVG}) {
            const std::string file = folder.File(format == kFormatPDF ? "none.pdf" : "none.svg");
            paged->drawing->SavePages(file.c_str(), format);
            EXPECT_FALSE(fs::exists(file)) << file;
        }
        EXPECT_TRUE(paged->chart->paints.empty());
    }
}

TEST(ParameterDrawingOutput, SvgPagesAreOneLongPictureAtThePageScale) {
    DrawingFolder folder;
    PagedDrawing paged = TwoRides();
    paged.drawing->SetPosition(700);
    const std::string file = folder.File("pages.svg");
    paged.drawing->SavePages(file.c_str(), kFormatSVG);

    // 1500 m of 400 m pages: 3.75 widths of 800 pixels.
    std::smatch width;
    const std::string svg = ReadFile(file);
    // The width is read from the opening svg tag, with or without the pt unit after the number.
    ASSERT_TRUE(std::regex_search(svg, width, std::regex("<svg[^>]*width=\"([0-9.]+)(pt)?\"")));
    EXPECT_DOUBLE_EQ(std::stod(width[1]), 3000);
    // One paint for the whole range, starting at 100, where the PDF output paints page by page.
    ASSERT_EQ(paged.chart->paints.size(), 1u);
    EXPECT_DOUBLE_EQ(paged.chart->paints[0].position, 100);
    EXPECT_TRUE(paged.dynamic->paints.empty());
    // The drawing is widened to 3000 for the picture, so the old width has to come back along with
    // the position and the dynamic layer.
    EXPECT_DOUBLE_EQ(paged.drawing->GetWidth(), 800);
    EXPECT_DOUBLE_EQ(paged.drawing->GetPosition(), 700);
    EXPECT_TRUE(paged.drawing->GetLayer(kDynamicLayer)->IsVisible());
}

TEST(ParameterDrawingOutput, DynamicLayerIsHiddenWhileWritingAndComesBack) {
    DrawingFolder folder;
    PagedDrawing paged = TwoRides();
    auto dynamic = paged.drawing->GetLayer(kDynamicLayer);
    // Run with the layer visible and then hidden: the output must restore the state it found, not
    // simply switch the layer on afterwards.
    for (bool before : {true, false}) {
        dynamic->SetVisible(before);
        const std::string file = folder.File("page.png");
        paged.drawing->Save(file.c_str(), kFormatPNG);
        EXPECT_TRUE(fs::exists(file));
        EXPECT_EQ(dynamic->IsVisible(), before);
        EXPECT_TRUE(paged.dynamic->paints.empty());
    }
    // One paint for each of the two saves, which shows that only the dynamic layer was left out.
    EXPECT_EQ(paged.chart->paints.size(), 2u);

    // An unknown page format writes nothing and leaves the layer alone.
    dynamic->SetVisible(true);
    paged.drawing->SavePages(folder.File("page.x").c_str(), 3);
    EXPECT_FALSE(fs::exists(folder.File("page.x")));
    EXPECT_TRUE(dynamic->IsVisible());

    // A file that cannot be written fails with cairo's text; the layer and the
    // position come back all the same.
    const std::string missing = folder.File("no-such-folder/pages.pdf");
    // The PDF pages switch on the number layer and the SVG picture changes the width, so both are
    // checked after the error, next to the dynamic layer.
    for (int format : {kFormatPDF, kFormatSVG}) {
        try {
            paged.drawing->SavePages(missing.c_str(), format);
            ADD_FAILURE() << "no error for format " << format;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("error while writing to output stream"), std::string::npos)
                << e.what();
        }
        EXPECT_TRUE(dynamic->IsVisible());
        EXPECT_FALSE(paged.drawing->GetLayer(kPageNumbersLayer)->IsVisible());
        EXPECT_DOUBLE_EQ(paged.drawing->GetWidth(), 800);
    }
}

TEST(ParameterDrawingOutput, MissingLayersFailBeforeAnythingIsWritten) {
    DrawingFolder folder;
    const std::string file = folder.File("out.pdf");
    VParameterDrawing bare;
    // This drawing has the dynamic layer but not the one for page numbers. It has no axes either,
    // so the error also shows that the layers are looked up before the lack of pages could end the
    // call quietly.
    bare.AddLayer(kDynamicLayer);
    for (auto write : std::initializer_list<std::function<void(VParameterDrawing&)>>{
             [&](VParameterDrawing& d) { d.SavePDFPages(file.c_str()); },
             [&](VParameterDrawing& d) { d.SavePages(file.c_str(), kFormatPDF); },
         }) {
        try {
            write(bare);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            // The Russian text says that the layer was not found.
            EXPECT_NE(std::string(e.what()).find("Слой не найден"), std::string::npos) << e.what();
        }
        EXPECT_FALSE(fs::exists(file));
    }
    // With no layers at all, a plain Save fails as well, because it needs the dynamic layer in
    // order to hide it.
    VParameterDrawing noDynamic;
    EXPECT_THROW(noDynamic.Save(file.c_str(), kFormatPDF), std::runtime_error);
    EXPECT_FALSE(fs::exists(file));
}

TEST(ParameterDrawingSettings, NameAndGroupComeFromTheSettings) {
    VParameterDrawing drawing;
    drawing.GetSettings().SetName(L"Ширина колеи");
    // A name set on the drawing has no effect on GetName, which answers from the settings. An
    // empty group in the settings is shown as the fixed name expected below.
    drawing.SetName(L"другое имя");
    EXPECT_EQ(drawing.GetName(), L"Ширина колеи");
    EXPECT_EQ(drawing.GetGroup(), L"Прочие");
    drawing.GetSettings().SetGroup(L"Геометрия");
    EXPECT_EQ(drawing.GetGroup(), L"Геометрия");
    EXPECT_EQ(drawing.GetFilter(), L"main");

    DrawingFolder folder;
    // The file is made with VGraphSettings itself, so LoadSettings is shown to read the same
    // format that chart templates are saved in.
    VGraphSettings file;
    file.SetName(L"Уровень");
    file.SetFilter(L"side");
    const std::wstring path = UTF8ToWString(folder.File("chart.xml"));
    file.Save(path);
    drawing.LoadSettings(path);
    EXPECT_EQ(drawing.GetSettingsPath(), path);
    EXPECT_EQ(drawing.GetName(), L"Уровень");
    EXPECT_EQ(drawing.GetFilter(), L"side");
    // The reader keeps what it has when the file is missing; the path is
    // remembered all the same.
    drawing.LoadSettings(L"/nonexistent/chart.xml");
    EXPECT_EQ(drawing.GetSettingsPath(), L"/nonexistent/chart.xml");
    EXPECT_EQ(drawing.GetName(), L"Уровень");
}

TEST(ParameterDrawingLayout, AreasInTheMarginsAndBandsAboveAndBelow) {
    VParameterDrawing drawing;
    auto device = std::make_shared<VDrawingDevice>();
    device->pixelsPerCmX = 100;
    device->pixelsPerCmY = 100;
    drawing.SetDevice(device);
    auto& settings = drawing.GetSettings();
    // Margins are in millimetres, and 100 pixels a centimetre are 10 a millimetre: 15, 10, 0 and
    // 20 mm become 150, 100, 0 and 200 pixels.
    settings.left_margin = 15;
    settings.top_margin = 10;
    settings.right_margin = 0;
    settings.bottom_margin = 20;
    auto layout = std::make_shared<VAreaLayout>();
    layout->area = std::make_shared<VArea>();
    layout->relWidth = 100;
    layout->relHeight = 100;
    drawing.AddAreaLayout(layout);
    auto header = std::make_shared<VArea>();
    auto footer = std::make_shared<VArea>();
    drawing.SetHeaderArea(header);
    drawing.SetFooterArea(footer);
    // Set last, once device, margins, areas and bands are known; no further call is needed before
    // the positions are checked.
    drawing.SetSize(1000, 800);

    struct Expected {
        const char* what;
        const VArea& area;
        double x, y, width, height;
    };
    // The area gets what the margins leave: 1000 - 150 = 850 wide and 800 - 100 - 200 = 500 high.
    // The header fills the top margin and the footer the bottom one from 100 + 500 = 600, both as
    // wide as the area.
    for (const Expected& e : {Expected{"area", *layout->area, 150, 100, 850, 500},
                              Expected{"header", *header, 150, 0, 850, 100},
                              Expected{"footer", *footer, 150, 600, 850, 200}}) {
        EXPECT_EQ(e.area.GetX(), e.x) << e.what;
        EXPECT_EQ(e.area.GetY(), e.y) << e.what;
        EXPECT_EQ(e.area.GetWidth(), e.width) << e.what;
        EXPECT_EQ(e.area.GetHeight(), e.height) << e.what;
    }
}

TEST(ParameterDrawingContents, RebuildTakesTheFixedItemsAndTheObjectsOfActiveAxes) {
    VParameterDrawing drawing;
    auto activeArea = std::make_shared<VArea>();
    activeArea->SetActive(true);
    auto active = std::make_shared<VAxes>(activeArea, drawing.GetDevice());
    auto inactive = std::make_shared<VAxes>(std::make_shared<VArea>(), drawing.GetDevice());
    // These axes lie in the active area but get no objects, so they must add nothing to the
    // contents and cause no error.
    auto unlisted = std::make_shared<VAxes>(activeArea, drawing.GetDevice());
    // The inactive axes are added first, so their object would take the place of a1 if the state
    // of the area were ignored.
    for (const auto& axes : {inactive, active, unlisted}) drawing.AddAxes(axes);
    auto fixed = std::make_shared<int>(1);
    auto a1 = std::make_shared<int>(2);
    auto a2 = std::make_shared<int>(3);
    auto hidden = std::make_shared<int>(4);
    drawing.AddFixedItem(fixed);
    drawing.SetAxesObjects(active, {a1, a2});
    drawing.SetAxesObjects(inactive, {hidden});

    // The second round shows that Rebuild starts afresh; if it appended to the old list, the count
    // would be 6.
    for (int round = 0; round < 2; ++round) {
        drawing.Rebuild();
        ASSERT_EQ(drawing.GetItemCount(), 3u) << round;
        // Shared pointers compare by address, so these must be the very objects handed in. The
        // fixed item comes first, then the axes' objects in the order given.
        EXPECT_EQ(drawing.GetItem(0), fixed);
        EXPECT_EQ(drawing.GetItem(1), a1);
        EXPECT_EQ(drawing.GetItem(2), a2);
    }
}

TEST(ParameterDrawingChanges, ChangedRidesAndTransactionMakeItModified) {
    VParameterDrawing drawing;
    EXPECT_FALSE(drawing.IsModified());
    drawing.GetTransaction()->changed = true;
    EXPECT_TRUE(drawing.IsModified());
    // Cleared so that from here on only the ride can make the drawing modified. Adding an
    // unchanged ride does not count as a change.
    drawing.GetTransaction()->changed = false;
    auto ride = RideOver({0, 10});
    drawing.AddDataSet(ride);
    EXPECT_FALSE(drawing.IsModified());
    ride->SetChanged(8);
    EXPECT_TRUE(drawing.IsModified());
}

TEST(ParameterDrawingChanges, AChangedRideThatCannotBeWrittenStopsBeforeTheCommit) {
    VParameterDrawing drawing;
    auto ride = RideOver({0, 10});
    ride->SetChanged(8);
    drawing.AddDataSet(ride);
    // Marked as well, so that there would be something to commit if SaveData went on after the
    // failed ride.
    drawing.GetTransaction()->changed = true;
    try {
        drawing.SaveData();
        ADD_FAILURE() << "a changed ride was reported as saved";
    } catch (const std::runtime_error& e) {
        // The data set's own error text (a ride never opened has no file to
        // write), located in the drawing's source.
        EXPECT_NE(std::string(e.what()).find("Не удалось создать файл()"), std::string::npos) << e.what();
        // The message also carries the source file in which the error was caught, in square
        // brackets.
        EXPECT_NE(std::string(e.what()).find("[parameterdrawing.cpp:"), std::string::npos) << e.what();
    }
    // Both marks are still set: the commit was not reached and the ride still counts as unsaved,
    // so the change is not lost from view and saving can be tried again.
    EXPECT_TRUE(drawing.GetTransaction()->changed);
    EXPECT_TRUE(ride->IsChanged(8));
}

TEST(ParameterDrawingChanges, AChangedRideIsWrittenBackBeforeTheCommit) {
    testing_support::TempFolder folder;
    const std::string path = folder.File("ride.z7f");
    {
        // The inner block ends the writer's life before the ride is opened, so the data set does
        // not meet a half-written file.
        calctest::RideWriter writer(path);
        writer.Coordinates({0, 1, 2});
    }
    auto ride = std::make_shared<VDataSet>();
    ride->Open(VFilePath(StringToWString(path)), 1);
    // Stops the test here, since without an open file the save below would fail for a reason that
    // has nothing to do with this test.
    ASSERT_TRUE(ride->GetFile().IsOpen());
    ride->GetComment().SetText(L"Правка на графике");
    ride->SetChanged(8);
    VParameterDrawing drawing;
    drawing.AddDataSet(ride);
    ASSERT_TRUE(drawing.IsModified());
    drawing.SaveData();
    // A successful save clears the mark on the ride, and with it the modified state of the
    // drawing.
    EXPECT_FALSE(drawing.IsModified());

    // A second data set opens the file anew, so the comment must come from the disk and not from
    // the memory of the first one. It is loaded under the same number, 8, that marked the change.
    VDataSet reread;
    reread.Open(VFilePath(StringToWString(path)), 1);
    ASSERT_TRUE(reread.Load(8));
    EXPECT_EQ(reread.GetComment().GetText(), L"Правка на графике");
}
