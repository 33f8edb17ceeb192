// A chart's window picture shown in a plain frame: what the screen shows is
// what the drawing rendered.
#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/utils.h>

#include <boost/filesystem.hpp>

#include <memory>
#include <string>

#include "baselib/exceptions.h"
#include "baselib/text.h"
#include "common/dbsupport.h"
#include "common/test_support.h"
#include "grlib/chart_fixture.h"
#include "uilib/ui_test_support.h"

namespace {

// Renders a chart from a temporary database into an RGB buffer, paints the buffer on a panel and
// compares a screenshot of the panel with it byte by byte. The database work ends before a window
// is made. The picture passes through a PNG file, which is lossless, so a difference of zero can
// be demanded. The buffer and bitmap are locals that the painting refers to, so the frame has to
// be gone before the test returns.
TEST(ChartFrame, TheRenderedChartIsWhatTheFrameShows) {
    testing_support::TempFolder folder("trelvik-charts");
    VRGBImage image;
    try {
        auto database = dbtest::NewPassportDatabase("", folder.File("charts.fdb"));
        auto transaction = std::make_shared<VIBTransaction>(database->StartTransaction());
        charttest::MakeTrainTypesChart(database, transaction)->RenderRGB(image);
        database->Rollback(*transaction);
    } catch (const VException& e) {
        FAIL() << WStringToUTF8(e.GetFullText());
    }
    // The comparison below reads 800 * 600 * 3 bytes from the buffer, so a wrong size must stop
    // the test here.
    ASSERT_EQ(image.width, 800);
    ASSERT_EQ(image.height, 600);

    // The last argument tells wxImage that the data is not its own; without it the buffer would be
    // freed twice.
    const wxBitmap bitmap(wxImage(int(image.width), int(image.height), image.data.get(), true));
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Chart");
    auto* panel = new wxPanel(frame);
    panel->Bind(wxEVT_PAINT, [&bitmap, panel](wxPaintEvent&) {
        wxPaintDC dc(panel);
        dc.DrawBitmap(bitmap, 0, 0);
    });
    frame->SetClientSize(800, 600);
    frame->Move(0, 0);
    frame->Show();

    // The X server shows the window some time after the toolkit paints it,
    // later still on a loaded machine: capture until the picture is there.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    const std::string path = testing_support::ArtifactFolder() + "/train_types_chart_frame.png";
    // Starts above zero so that the loop runs, and so that a test without one usable capture fails
    // at the end.
    size_t differing = size_t(-1);
    bool saved = false;
    for (int attempt = 0; attempt < 50 && differing != 0; ++attempt) {
        ui_testing::PumpEvents(20);
        panel->Refresh();
        panel->Update();
        ui_testing::PumpEvents(20);
        // Removes the picture of the previous attempt, so that only a fresh capture can be loaded.
        boost::filesystem::remove(path);
        saved = ui_testing::SaveWindowScreenshot(panel, path);
        wxImage captured;
        if (!saved || !captured.LoadFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG) ||
            captured.GetWidth() != 800 || captured.GetHeight() != 600)
            continue;
        differing = 0;
        const unsigned char* shown = captured.GetData();
        for (size_t i = 0; i < size_t(800 * 600 * 3); ++i)
            if (shown[i] != image.data[i]) ++differing;
        if (differing != 0) wxMilliSleep(200);
    }
    // Destroying a top-level window is deferred; the events pumped next let it happen while the
    // bitmap captured by the paint handler still exists.
    frame->Destroy();
    ui_testing::PumpEvents(2);
    ASSERT_TRUE(saved);
    EXPECT_EQ(differing, 0u);
    std::cout << "captured: " << path << "\n";
}

}  // namespace
