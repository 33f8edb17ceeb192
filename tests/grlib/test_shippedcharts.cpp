// The chart templates shipped in the graphics folder beside the program: the
// chart tree and the settings dialog read them, so each must load, be named
// as its file, lay its areas inside the page and draw only graphs and data
// the dialog offers.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "baselib/folders.h"
#include "baselib/text.h"
#include "grlib/graphsettings.h"
#include "grlib/graphtypes.h"
#include "grlib/parameterchoices.h"

namespace {

namespace fs = std::filesystem;

TEST(ShippedCharts, LoadNamedAsTheirFilesWithKnownGraphsInsideThePage) {
    const fs::path folder(WStringToUTF8(VFolders::Instance().GetProgramGraphicsFolder().GetFullPath()));
    ASSERT_TRUE(fs::is_directory(folder)) << folder;
    size_t charts = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".xml") continue;
        ++charts;
        const std::string file = entry.path().filename().string();
        SCOPED_TRACE(file);
        VGraphSettings settings;
        ASSERT_NO_THROW(settings.Load(UTF8ToWString(entry.path().string())));
        EXPECT_EQ(WStringToUTF8(settings.name) + ".xml", file);
        EXPECT_FALSE(settings.group.empty());
        ASSERT_FALSE(settings.areas.empty());
        // The dialog refuses a last area that leaves the page.
        EXPECT_LE(settings.areas.back().rel_pos + settings.areas.back().rel_size, 100);
        for (const VAreaSettings& area : settings.areas) {
            ASSERT_FALSE(area.axes.graphs.empty()) << WStringToUTF8(area.name);
            for (const VAreaGraphSettings& graph : area.axes.graphs) {
                EXPECT_FALSE(GetGraphTypeTable().GetLabel(graph.type).empty()) << WStringToUTF8(graph.type);
                EXPECT_FALSE(GetParameterChoiceList().FindLabel(graph.data_type).empty())
                    << WStringToUTF8(graph.data_type);
            }
        }
    }
    EXPECT_GE(charts, 1u);
}

}  // namespace
