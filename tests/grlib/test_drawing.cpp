// The page model: layers and their paint order, events, areas and their
// placement, and the outputs (window buffer, files, streams).
#include <gtest/gtest.h>

#include <cairo.h>
#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <vector>

#include "common/test_support.h"
#include "grlib/area.h"
#include "grlib/background.h"
#include "grlib/drawing.h"
#include "raster.h"

namespace {

using testing_support::ReadBytes;
using testing_support::TempFolder;

// Notes its name when painted; may answer another order or break the context.
class RecordingElement : public VElement {
public:
    // The log is held by reference, so it must outlive the element. The tests declare it before
    // the drawing, which is therefore destroyed first.
    RecordingElement(std::vector<std::string>& log, std::string name, int order = 0, bool breaks = false)
        : log_(log), name_(std::move(name)), order_(order), breaks_(breaks) {}
    void Paint(cairo_t* cr) override {
        // The name is noted before the context is broken, so a failing element still appears in
        // the log.
        log_.push_back(name_);
        if (breaks_) cairo_scale(cr, 0, 0);  // a matrix without inverse: the context fails
    }
    int GetOrder() const override { return order_; }

private:
    std::vector<std::string>& log_;
    std::string name_;
    int order_;
    bool breaks_;
};

// The consumed flag is public so that a handler can set it, while the drawing sees it only through
// IsConsumed.
class TestEvent : public VDrawingEvent {
public:
    TestEvent(std::uint32_t type, double x = 0, double y = 0) : type_(type), x_(x), y_(y) {}
    std::uint32_t GetType() const override { return type_; }
    bool IsConsumed() const override { return consumed; }
    double GetX() const override { return x_; }
    double GetY() const override { return y_; }
    bool consumed = false;

private:
    std::uint32_t type_;
    double x_, y_;
};

class ScriptedHandler : public VEventHandler {
public:
    // The answer returned and the consuming of the event are set separately, so a test can tell
    // which of the two stops the dispatch.
    ScriptedHandler(bool answer, bool consume) : answer_(answer), consume_(consume) {}
    bool HandleEvent(VDrawingEvent& event) override {
        ++calls;
        // The cast is unchecked, so a consuming handler may only be given a TestEvent.
        if (consume_) static_cast<TestEvent&>(event).consumed = true;
        return answer_;
    }
    int calls = 0;

private:
    bool answer_, consume_;
};

// Passes if the action throws a std::runtime_error whose text starts with the prefix. Prefixes
// that end in "[drawing.cpp:" stop before the line number, so moving code within that source
// breaks no test. Exceptions of other types, such as std::out_of_range, are not caught here and
// fail the test.
void ExpectErrorPrefix(const std::function<void()>& action, const std::string& prefix) {
    try {
        action();
        ADD_FAILURE() << "no error, expected " << prefix;
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind(prefix, 0), 0u) << e.what();
    }
}

// Any failure of stat counts as absent, including a missing parent folder.
bool FileExists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

TEST(Drawing, LayersAreNamedExactlyAndKeptOnce) {
    VDrawing drawing;
    drawing.AddLayer(L"Graph");
    const auto first = drawing.GetLayer(L"Graph");
    // Adding a name that exists must keep the old layer and its elements; a replacement would give
    // another pointer in the next check.
    drawing.AddLayer(L"Graph");
    EXPECT_EQ(drawing.GetLayer(L"Graph"), first);
    // The lower-case name differs from "Graph" only in its first letter, which shows that the
    // lookup respects case and fails instead of creating a layer.
    ExpectErrorPrefix([&] { drawing.GetLayer(L"graph"); }, "Слой не найден [drawing.cpp:");
    ExpectErrorPrefix([&] { first->AddElement(nullptr); }, "Null pointer [layer.cpp:");
}

TEST(Drawing, PaintsLayersInCreationOrderAndEachLayerFromItsLastElement) {
    std::vector<std::string> log;
    VDrawing drawing;
    drawing.SetSize(4, 4);
    drawing.AddLayer(L"Under");
    drawing.AddLayer(L"Over");
    drawing.AddLayer(L"Hidden");
    for (const char* name : {"A", "B", "C"})
        drawing.GetLayer(L"Over")->AddElement(std::make_shared<RecordingElement>(log, name));
    // Sorted stably by order before painting: X (order 1) goes behind A and U.
    drawing.GetLayer(L"Under")->AddElement(std::make_shared<RecordingElement>(log, "U"));
    drawing.GetLayer(L"Under")->AddElement(std::make_shared<RecordingElement>(log, "X", 1));
    drawing.GetLayer(L"Under")->AddElement(std::make_shared<RecordingElement>(log, "V"));
    drawing.GetLayer(L"Hidden")->AddElement(std::make_shared<RecordingElement>(log, "H"));
    drawing.GetLayer(L"Hidden")->SetVisible(false);

    raster::Render(drawing);
    // Under is sorted from U, X, V to U, V, X and painted from its end, giving X, V, U. Over
    // follows with C, B, A, and the hidden layer adds nothing. An unstable sort could swap U and
    // V, which have the same order.
    EXPECT_EQ(log, (std::vector<std::string>{"X", "V", "U", "C", "B", "A"}));
}

TEST(Drawing, ACairoFailureInAnElementStopsThePaint) {
    std::vector<std::string> log;
    VDrawing drawing;
    drawing.SetSize(4, 4);
    drawing.AddLayer(L"Layer");
    drawing.GetLayer(L"Layer")->AddElement(std::make_shared<RecordingElement>(log, "after"));
    // Added last, so it is painted first. The element named "after" would come next, and its
    // absence from the log proves that painting stopped.
    drawing.GetLayer(L"Layer")->AddElement(std::make_shared<RecordingElement>(log, "broken", 0, true));
    VRGBImage image;
    ExpectErrorPrefix([&] { drawing.RenderRGB(image); },
                      std::string(cairo_status_to_string(CAIRO_STATUS_INVALID_MATRIX)) + " [layer.cpp:");
    EXPECT_EQ(log, std::vector<std::string>{"broken"});
    // The caller's image stays empty and the repaint flag stays set, so a failed rendering is not
    // taken for a finished one.
    EXPECT_EQ(image.width, 0);
    EXPECT_TRUE(drawing.NeedsRepaint());
}

TEST(Drawing, RendersPackedRedGreenBlueRows) {
    struct Case {
        double width, height;
        std::uint32_t color;
        std::int64_t columns, rows;
    };
    const Case cases[] = {
        {3, 2, 0xFF0000FF, 3, 2},
        {5, 1, 0x112233FF, 5, 1},
        // lround: halves away from zero.
        {100.5, 2.4, 0x00FF00FF, 101, 2},
        {0, 10, 0xFF0000FF, 0, 10},
    };
    for (const Case& c : cases) {
        auto drawing = raster::WhitePage(c.width, c.height);
        drawing->GetLayer(L"Test")->AddElement(std::make_shared<VBackgroundElement>(c.color));
        const VRGBImage image = raster::Render(*drawing);
        EXPECT_FALSE(drawing->NeedsRepaint());
        ASSERT_EQ(image.width, c.columns);
        ASSERT_EQ(image.height, c.rows);
        // Three bytes per pixel with no padding between rows: the 3 × 2 page takes 18 bytes, and
        // its second row starts at byte 9. Rows padded to 12 bytes would put a wrong value there.
        // The page of zero width gives a size of 0, so the loop does not run.
        const size_t size = size_t(c.columns * c.rows * 3);
        for (size_t i = 0; i < size; i += 3) {
            // Colours are packed as red, green, blue, alpha from the highest byte, so 0x112233FF
            // must give 0x11, 0x22, 0x33. The three values differ, which would reveal swapped
            // channels.
            ASSERT_EQ(image.data[i], c.color >> 24) << i;
            ASSERT_EQ(image.data[i + 1], (c.color >> 16) & 0xFF) << i;
            ASSERT_EQ(image.data[i + 2], (c.color >> 8) & 0xFF) << i;
        }
    }
}

TEST(Drawing, SaveWritesTheFormatOfItsCode) {
    TempFolder folder;
    auto drawing = raster::WhitePage(30, 20);
    struct Case {
        int format;
        const char* start;  // empty: no file
    };
    // Codes 1 to 3 select SVG, PDF and PNG; the codes on either side, 0 and 4, must write nothing
    // and raise no error. The hex escape in the last signature ends before the P, which is not a
    // hex digit.
    const Case cases[] = {{0, ""}, {1, "<?xml"}, {2, "%PDF-"}, {3, "\x89PNG"}, {4, ""}};
    for (const Case& c : cases) {
        // Each code gets a file name of its own, so output of an earlier case cannot satisfy a
        // later one.
        const std::string path = folder.File("chart" + std::to_string(c.format));
        drawing->Save(path.c_str(), c.format);
        if (*c.start == 0) {
            EXPECT_FALSE(FileExists(path)) << c.format;
        } else {
            ASSERT_TRUE(FileExists(path)) << c.format;
            EXPECT_EQ(ReadBytes(path).rfind(c.start, 0), 0u) << c.format;
        }
    }
}

// An SVG page states its size in pixels, so that a browser shows it as large
// as the PNG of the same page.
TEST(Drawing, VectorPagesKeepOrRoundTheWidth) {
    TempFolder folder;
    // The half pixel separates the outputs: the SVG file rounds the width to 101, while the PDF
    // file and the streamed SVG keep 100.5.
    auto drawing = raster::WhitePage(100.5, 50);
    drawing->SaveSVG(folder.File("page.svg").c_str());
    drawing->SavePDF(folder.File("page.pdf").c_str());
    std::ostringstream stream;
    drawing->WriteSVG(stream);

    std::smatch m;
    // The match refers into the string it searched, so each document is kept in a named variable
    // while its groups are read.
    const std::string svg = ReadBytes(folder.File("page.svg"));
    // The raw string needs its own delimiter because the pattern contains a closing parenthesis
    // followed by a quote, which would end a plain one.
    ASSERT_TRUE(std::regex_search(svg, m, std::regex(R"re(<svg[^>]* width="([^"]+)" height="([^"]+)")re"))) << svg;
    EXPECT_EQ(m[1].str(), "101px");
    EXPECT_EQ(m[2].str(), "50px");
    const std::string pdf = ReadBytes(folder.File("page.pdf"));
    ASSERT_TRUE(std::regex_search(pdf, m, std::regex(R"re(/MediaBox \[ 0 0 ([0-9.]+) ([0-9.]+) \])re")));
    EXPECT_EQ(m[1].str(), "100.5");
    EXPECT_EQ(m[2].str(), "50");
    const std::string streamed = stream.str();
    ASSERT_TRUE(std::regex_search(streamed, m, std::regex(R"re(<svg[^>]* width="([^"]+)")re")));
    EXPECT_EQ(m[1].str(), "100.5px");
    EXPECT_NE(streamed.find("</svg>"), std::string::npos) << "the document is finished";
}

TEST(Drawing, AFileThatCannotBeWrittenIsAnError) {
    TempFolder folder;
    auto drawing = raster::WhitePage(30, 20);
    const std::string status = cairo_status_to_string(CAIRO_STATUS_WRITE_ERROR);
    struct Case {
        const char* name;
        // A pointer to member lets one loop run all three writers, which must therefore share this
        // signature.
        void (VDrawing::*save)(const char*);
    };
    const Case cases[] = {{"chart.svg", &VDrawing::SaveSVG}, {"chart.pdf", &VDrawing::SavePDF},
                          {"chart.png", &VDrawing::SavePNG}};
    for (const Case& c : cases) {
        // Nothing here creates the subfolder, so opening the file fails whatever the format.
        const std::string path = folder.File(std::string("missing/") + c.name);
        // The outer parentheses are needed because a call binds tighter than the member pointer
        // operator.
        ExpectErrorPrefix([&] { ((*drawing).*c.save)(path.c_str()); }, status + " [drawingoutput.cpp:");
        EXPECT_FALSE(FileExists(path));
    }
}

// Takes a given number of bytes, then fails like a full disk.
class ShortBuffer : public std::streambuf {
public:
    // No put area is set, so every character written reaches overflow and the limit holds to the
    // byte.
    explicit ShortBuffer(size_t room) : room_(room) {}
    std::string taken;

protected:
    int_type overflow(int_type c) override {
        // An end-of-file argument carries no character, so it is answered with success and nothing
        // is stored.
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        // Returning end-of-file marks the write as failed, and the stream over this buffer then
        // goes into an error state.
        if (taken.size() >= room_) return traits_type::eof();
        taken.push_back(traits_type::to_char_type(c));
        return c;
    }

private:
    size_t room_;
};

TEST(Drawing, AStreamThatFailsIsAnErrorEvenWhenItFailsWhileTheDocumentIsFinished) {
    auto drawing = raster::WhitePage(30, 20);
    const std::string status = cairo_status_to_string(CAIRO_STATUS_WRITE_ERROR);
    // With room for 0 bytes the very first write fails; with 200 the document has begun and fails
    // further on.
    for (size_t room : {0, 200}) {
        ShortBuffer buffer(room);
        std::ostream stream(&buffer);
        ExpectErrorPrefix([&] { drawing->WriteSVG(stream); }, status + " [drawingoutput.cpp:");
        // The buffer must be exactly full: fewer bytes would mean that the error came from
        // something other than the limit.
        EXPECT_EQ(buffer.taken.size(), room);
    }
    // Ten bytes hold the eight-byte PNG signature and break off inside the first chunk.
    ShortBuffer buffer(10);
    std::ostream stream(&buffer);
    ExpectErrorPrefix([&] { drawing->WritePNG(stream); }, status + " [drawingoutput.cpp:");

    // The same drawing must still write a whole page after the failures, so an error may leave no
    // trace in it.
    std::ostringstream good;
    drawing->WritePNG(good);
    EXPECT_EQ(good.str().rfind("\x89PNG", 0), 0u);
}

TEST(Drawing, EventsGoToTheHandlersOfTheirTypeUntilOneConsumesThem) {
    auto drawing = raster::WhitePage(10, 10);
    raster::Render(*drawing);  // clears the repaint flag
    auto quiet = std::make_shared<ScriptedHandler>(false, false);
    auto consuming = std::make_shared<ScriptedHandler>(true, true);
    auto late = std::make_shared<ScriptedHandler>(true, false);
    auto other = std::make_shared<ScriptedHandler>(true, false);
    // Handlers of type 7 run in the order of adding, with one of type 3 registered between them to
    // show that the types are kept apart.
    drawing->AddEventHandler(7, quiet);
    drawing->AddEventHandler(3, other);
    drawing->AddEventHandler(7, consuming);
    drawing->AddEventHandler(7, late);

    TestEvent unhandled(9);
    // No handler has type 9 and the repaint flag is clear, so the result is false. The same event
    // gives true at the end of the test, because the result then reflects the flag left by the
    // handled one.
    EXPECT_FALSE(drawing->DispatchEvent(unhandled));
    TestEvent event(7);
    EXPECT_TRUE(drawing->DispatchEvent(event));
    // The first handler neither answers true nor consumes, so the event passes on. The second
    // consumes it, and the third is never called.
    EXPECT_EQ(quiet->calls, 1);
    EXPECT_EQ(consuming->calls, 1);
    EXPECT_EQ(late->calls, 0);
    EXPECT_EQ(other->calls, 0);
    // The flag stays until the next rendering.
    EXPECT_TRUE(drawing->DispatchEvent(unhandled));
}

TEST(Area, PositionEventsActivateItStrictlyInside) {
    VArea area;
    area.SetPosition(10, 20);
    area.SetSize(30, 40);
    EXPECT_FALSE(area.IsActive());
    struct Case {
        std::uint32_t type;
        double x, y;
        bool before, after;
    };
    // The area spans 10 to 40 across and 20 to 60 down, with the edges themselves outside: 39.9,
    // 59.9 activates it, while x = 40 or y = 60 does not.
    const Case cases[] = {
        {7, 11, 21, false, true},    {7, 10, 30, true, false},  // on the left edge
        {7, 39.9, 59.9, false, true}, {7, 40, 30, true, false},  {7, 20, 60, true, false},
        // Another type changes nothing.
        {3, 20, 30, false, false},   {3, 0, 0, true, true},
    };
    for (const Case& c : cases) {
        // For type 7 the starting state is the opposite of the expected one, so an event that was
        // ignored would be noticed.
        area.SetActive(c.before);
        TestEvent event(c.type, c.x, c.y);
        // The answer is true in every case, even for a point outside or a type that changes
        // nothing.
        EXPECT_TRUE(area.HandleEvent(event));
        EXPECT_EQ(area.IsActive(), c.after) << c.type << " at " << c.x << "," << c.y;
    }
}

TEST(Area, StoresWholePixels) {
    VArea area;
    area.SetPosition(10.5, -2.5);
    area.SetSize(99.49, 0.5);
    EXPECT_EQ(area.GetX(), 11);
    // Halves round upwards, not away from zero: -2.5 becomes -2, where lround would give -3.
    EXPECT_EQ(area.GetY(), -2);
    EXPECT_EQ(area.GetWidth(), 99);
    EXPECT_EQ(area.GetHeight(), 1);
}

TEST(Area, ClipLimitsTheNamedSidesAndAlwaysMovesTheOrigin) {
    struct Case {
        int flags;
        int x0, y0, x1, y1;  // painted rectangle on a 100 × 80 page
    };
    // The area is (10, 20) 30 × 40.
    const Case cases[] = {
        {kClipAll, 10, 20, 40, 60},    {kClipLeftRight, 10, 0, 40, 80}, {kClipNone, 0, 0, 100, 80},
        {kClipLeft, 10, 0, 100, 80},   {kClipTop, 0, 20, 100, 80},      {kClipWidth, 0, 0, 30, 80},
        {kClipHeight, 0, 0, 100, 40},
    };
    for (const Case& c : cases) {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 100, 80);
        cairo_t* cr = cairo_create(surface);
        VArea area;
        area.SetPosition(10, 20);
        area.SetSize(30, 40);
        // The test makes no cairo_save of its own, so the cairo_restore below counts on Clip
        // having made one. Whoever calls Clip has to restore the context afterwards.
        area.Clip(cr, c.flags);
        cairo_set_source_rgb(cr, 1, 1, 1);
        // Painting without a path fills the whole clip region, so the white pixels show exactly
        // what Clip left open on the black surface.
        cairo_paint(cr);
        // The origin is the area's corner.
        cairo_set_source_rgb(cr, 1, 0, 0);
        cairo_rectangle(cr, 0, 0, 1, 1);
        cairo_fill(cr);
        cairo_restore(cr);
        // Cairo requires a flush before the pixel memory is read directly.
        cairo_surface_flush(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 100; ++x) {
                // On a little-endian machine the bytes of a pixel run blue, green, red, unused.
                // Green is 255 only where the page is white, and red alone marks the corner pixel.
                // The stride is used because cairo may pad its rows.
                const unsigned char* p = data + y * stride + x * 4;
                const bool inside = x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1;
                const bool corner = x == 10 && y == 20;
                ASSERT_EQ(p[1] == 255, inside && !corner) << "flags " << c.flags << " at " << x << "," << y;
                if (corner) {
                    ASSERT_EQ(p[2], 255) << "flags " << c.flags;
                }
            }
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
}

TEST(AreaLayout, AdjoiningAreasShareTheirEdgePixel) {
    auto device = std::make_shared<VDrawingDevice>();
    struct Case {
        double relX, relWidth, left, right, pageWidth;
        double x, width;
    };
    // With the margin the edges fall at 56.69, 371.13, 685.57 and 1000, cut down to 56, 371, 685
    // and 1000. Each width is the difference of two cut edges, hence 315, 314, 315. Rounding the
    // width of 314.44 by itself would leave gaps of a pixel.
    const Case cases[] = {
        {0, 50, 0, 0, 1000, 0, 500},
        {50, 50, 0, 0, 1000, 500, 500},
        // 1.5 cm margin on the left (56.69 pixels), the rest split in three:
        // each area ends where the next begins.
        {0, 100.0 / 3, 1.5, 0, 1000, 56, 315},
        {100.0 / 3, 100.0 / 3, 1.5, 0, 1000, 371, 314},
        {200.0 / 3, 100.0 / 3, 1.5, 0, 1000, 685, 315},
    };
    for (const Case& c : cases) {
        VAreaLayout layout{std::make_shared<VArea>(), c.relX, 0, c.relWidth, 100};
        layout.Place(0, c.left, 0, c.right, c.pageWidth, 400, device);
        EXPECT_EQ(layout.area->GetX(), c.x) << c.relX;
        EXPECT_EQ(layout.area->GetWidth(), c.width) << c.relX;
        EXPECT_EQ(layout.area->GetY(), 0);
        EXPECT_EQ(layout.area->GetHeight(), 400);
    }
    VAreaLayout layout{std::make_shared<VArea>(), 0, 0, 50, 50};
    // The device is needed to turn margins in centimetres into pixels, and a null one is refused
    // even when all margins are 0.
    ExpectErrorPrefix([&] { layout.Place(0, 0, 0, 0, 100, 100, nullptr); }, "Null pointer [area.cpp:");
}

TEST(Drawing, ResolutionAndDeviceReachTheSharedDevice) {
    VDrawing drawing;
    const auto device = drawing.GetDevice();
    EXPECT_DOUBLE_EQ(device->pixelsPerCmX, 37.79527559055118);
    // Resolutions are dots per inch, so 254 / 2.54 gives 100 pixels per centimetre and 127 / 2.54
    // gives 50.
    drawing.SetResolution(254, 127);
    EXPECT_DOUBLE_EQ(device->pixelsPerCmX, 100);
    EXPECT_DOUBLE_EQ(device->pixelsPerCmY, 50);
    auto other = std::make_shared<VDrawingDevice>();
    other->pixelsPerCmX = 3;
    // The values go into the existing device, so whoever already holds its pointer sees the new
    // resolution without being told.
    drawing.SetDevice(other);
    EXPECT_EQ(drawing.GetDevice(), device) << "the values are copied";
    EXPECT_EQ(device->pixelsPerCmX, 3);
    // The vertical value is copied too: other still has its default there, so 2 cm give 75.59
    // pixels and not the 100 of the resolution set before.
    EXPECT_EQ(device->CmToPixelsY(2), 75.59055118110236);
    EXPECT_EQ(drawing.GetItemCount(), 0u);
    EXPECT_THROW(drawing.GetItem(0), std::out_of_range);
    EXPECT_THROW(drawing.GetSecondItem(0), std::out_of_range);
}

}  // namespace
