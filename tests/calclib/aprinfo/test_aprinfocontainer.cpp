// The a-priori container: defaults of a new container, the default kilometre
// length from the tuning file, deep copies.
#include <gtest/gtest.h>

#include <string>

#include "calclib/aprinfo/aprinfo.h"
#include "common/test_support.h"

using testing_support::TempFolder;
using testing_support::WriteBytes;

namespace {

// Pins down the state that VAprinfo's constructor leaves, the whole number read from a tuning
// line, and the independence of a container assigned from another. FilledAprinfo and ExpectFilled
// work as a pair: the first sets values, the second looks for those same values, so a change to
// one needs the matching change in the other. The copy test runs ExpectFilled on the copy, then on
// the source after the copy has been altered and cleared, and last on a container assigned to
// itself.
TEST(AprinfoContainer, NewContainer) {
    const VAprinfo aprinfo(1);
    EXPECT_FALSE(aprinfo.IsLoaded());
    EXPECT_EQ(aprinfo.message, L"Загрузка не производилась");
    EXPECT_EQ(aprinfo.dirType, -1);
    EXPECT_EQ(aprinfo.paramCode, 1);
    // The test process has no tuning file.
    EXPECT_EQ(aprinfo.defaultKmLength, 1000);
    EXPECT_EQ(aprinfo.section.size, 20);
    EXPECT_EQ(aprinfo.section.start.km, 0);
    EXPECT_EQ(aprinfo.section.end.m, 0.0f);
    EXPECT_EQ(aprinfo.checkSectionTypes, (std::set<std::int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    // With an empty map the loop below would pass without checking anything, so the count for
    // types 0 to 10 is asserted first.
    ASSERT_EQ(aprinfo.checkSections.size(), 11u);
    for (const auto& [type, list] : aprinfo.checkSections) {
        EXPECT_TRUE(list.IsEmpty()) << type;
        EXPECT_FALSE(list.isDefault) << type;
    }
    EXPECT_TRUE(aprinfo.kmList.IsEmpty());
    EXPECT_FALSE(aprinfo.kmList.isDefault);
    EXPECT_TRUE(aprinfo.crvPassport.widthList.IsEmpty());
    EXPECT_TRUE(aprinfo.markers.markers.empty());
    EXPECT_FALSE(aprinfo.markers_passport.loaded);
    EXPECT_TRUE(aprinfo.dateRide.IsEmpty());
    EXPECT_EQ(VAprinfo(2).paramCode, 2);
}

// The pair 999.9 and -999.9 pins truncation toward zero: rounding would give 1000 and -1000, and
// flooring would turn the negative one into -1000.
TEST(AprinfoContainer, DefaultKmLengthFromTheTuningFile) {
    TempFolder folder;
    const struct {
        const char* line;
        std::int32_t length;
    } cases[] = {
        {"DEFAULT_KM_LENGTH=999.9\n", 999},
        {"DEFAULT_KM_LENGTH=-999.9\n", -999},
        {"DEFAULT_KM_LENGTH=1200\n", 1200},
        // A value an int32 cannot hold keeps the usual length.
        {"DEFAULT_KM_LENGTH=1e30\n", 1000},
        {"DEFAULT_KM_LENGTH=abc\n", 1000},
    };
    for (const auto& c : cases) {
        // The cases share one file name, so the expected lengths hold only if the path is read
        // again for each case.
        const std::string path = folder.File("case.debug");
        WriteBytes(path, c.line);
        EXPECT_EQ(VAprinfo(1, DEFAULT_KM_LENGTH(path)).defaultKmLength, c.length) << c.line;
    }
}

// A container with something in every kind of member.
VAprinfo FilledAprinfo() {
    VAprinfo aprinfo(1);
    aprinfo.SetLoaded(2);
    // A new container's message is not empty, so an empty one can be told from the default after
    // copying.
    aprinfo.message.clear();
    aprinfo.dirCode = L"10301";
    aprinfo.wayName = L"1";
    aprinfo.stName = L"Станция";
    aprinfo.ekasuiWayCode[L"a"] = L"b";
    aprinfo.absCoordBase = 10000;
    aprinfo.absCoordEnd = 12000;
    VAprinfoKmRecord km;
    km.km = 10, km.base = 10000, km.end = 11000, km.len = 1000;
    // Comes after the kilometre's fields are set; ExpectFilled expects ten pickets for these 1000
    // metres.
    km.BuildPkList();
    aprinfo.kmList.Add(km);
    VAprinfoSpeedRecord speed;
    speed.base = 10000, speed.end = 12000;
    speed.spd = MakeSpeeds(120, 80);
    aprinfo.speedList.Add(speed);
    aprinfo.speedExpList.Add(speed);
    VAprinfoControlAreaRecord area;
    area.base = 10000, area.end = 10100, area.isThere = true, area.mo = 2;
    aprinfo.checkSections[1].Add(area);
    VWayMarker marker;
    marker.type = 1;
    marker.source = L"паспорт";
    aprinfo.markers_passport.markers.push_back(marker);
    aprinfo.markers_passport.loaded = true;
    VAprinfoPlanCurve curve;
    curve.base = 10100, curve.end = 10400, curve.isThere = true;
    curve.label.resize(2);
    curve.radius.resize(1);
    aprinfo.crvPassport.curvePlanList.Add(curve);
    aprinfo.crvPassport.dataSource = L"паспорт";
    aprinfo.gnssList.Add(VAprinfoGNSSLabel());
    // The flag sits beside the records, so checking it tells a copy of the whole list from a copy
    // of its records alone.
    aprinfo.gnssList.isDefault = true;
    return aprinfo;
}

void ExpectFilled(const VAprinfo& aprinfo) {
    EXPECT_TRUE(aprinfo.IsLoaded());
    EXPECT_EQ(aprinfo.message, L"");
    EXPECT_EQ(aprinfo.GetWayTitle(), L"10301-1 ()");
    EXPECT_EQ(aprinfo.ekasuiWayCode.at(L"a"), L"b");
    // Guards the indexing on the next line; a failed ASSERT leaves only this helper, and the
    // calling test carries on.
    ASSERT_EQ(aprinfo.kmList.Size(), 1u);
    EXPECT_EQ(aprinfo.kmList.records[0].pk.size(), 10u);
    EXPECT_EQ(aprinfo.GetSpeed(0, 11000), 120);
    // 10050 lies inside the area from 10000 to 10100 stored under type 1, so its mo of 2 is
    // expected.
    EXPECT_EQ(aprinfo.GetCheckSectionMo(1, 10050), 2.0f);
    ASSERT_EQ(aprinfo.markers_passport.markers.size(), 1u);
    EXPECT_EQ(aprinfo.markers_passport.markers[0].source, L"паспорт");
    EXPECT_EQ(aprinfo.markers_passport.markers[0].index, -1);
    EXPECT_EQ(aprinfo.crvPassport.curvePlanList.records.at(0).label.size(), 2u);
    EXPECT_EQ(aprinfo.crvPassport.dataSource, L"паспорт");
    EXPECT_TRUE(aprinfo.gnssList.isDefault);
    EXPECT_EQ(aprinfo.gnssList.Size(), 1u);
}

TEST(AprinfoContainer, ClearingACopyLeavesTheOriginal) {
    const VAprinfo original = FilledAprinfo();
    VAprinfo copy(1);
    copy = original;
    ExpectFilled(copy);
    // These edits reach into nested storage before Clear drops it, so anything shared with the
    // original would show up in the last check on it.
    copy.kmList.records[0].pk.clear();
    copy.markers_passport.markers[0].source = L"изменено";
    copy.Clear();
    EXPECT_FALSE(copy.IsLoaded());
    EXPECT_TRUE(copy.kmList.IsEmpty());
    EXPECT_TRUE(copy.crvPassport.curvePlanList.IsEmpty());
    ExpectFilled(original);

    VAprinfo same = FilledAprinfo();
    // Assigning through the reference is self-assignment; an operator that emptied its target
    // before reading the source would lose the data here.
    VAprinfo& alias = same;
    same = alias;
    ExpectFilled(same);
}

}  // namespace
