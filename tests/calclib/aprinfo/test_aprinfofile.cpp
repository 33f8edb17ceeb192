// The a-priori data in a ride data file: loaded from block 229 or 10 with
// the ride's date, written back as a keyed block 10 that replaces block 229.
#include <gtest/gtest.h>

#include "calclib/aprinfobytes.h"
#include "calclib/aprinfodescribe.h"
#include "calclib/aprinfofixture.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/dataset/rideheader.h"
#include "z7flib/bytes.h"
#include "z7flib/tagstore.h"
#include "z7flib/z7support.h"

using namespace z7test;

namespace {

constexpr std::uint32_t kKmItem = 0xAC7FF01;

// A ride header record with the ride's date.
VRideHeader HeaderOf(const VTime& rideDate) {
    VRideHeader header;
    StoreTime(header.GetBytes() + VRideHeader::kRideDate, rideDate);
    return header;
}

// A binary version-2 block of one kilometre.
std::string BinaryAprinfo() {
    VAprinfoKmRecord km;
    km.base = 5000;
    km.end = 6000;
    km.km = 5;
    km.len = 1000;
    return calctest::Bytes::Version(2).Item(kKmItem, std::vector<VAprinfoKmRecord>{km}).End().Get();
}

bool IsKeyed(VBaseDataFile& file, std::uint32_t type) {
    VDataBlock block;
    return block.Load(file, type, true) && block.HasExtraValue();
}

// A ride read from block 229 is written as a keyed block 10 and no 229; read
// again from block 10 it is the same.
TEST(AprinfoFile, SaveReplacesBlock229ByKeyedBlock10) {
    RideFile ride;
    VAprinfo way = calctest::MakeWay();
    ASSERT_TRUE(way.Save(ride.file, 229));
    EXPECT_EQ(way.message, L"");
    ASSERT_TRUE(SaveRecords(ride.file, 10, 10, BinaryAprinfo(), 1, 1));
    const VRideHeader header = HeaderOf(VTime(2022, 3, 4));

    VAprinfo fromKeyed(1);
    ASSERT_TRUE(fromKeyed.LoadFromFile(ride.file, header.GetRideDate(), 229));
    EXPECT_EQ(fromKeyed.paramCode, 2);
    EXPECT_TRUE(fromKeyed.IsLoaded());
    ASSERT_TRUE(fromKeyed.Save(ride.file, 10));
    EXPECT_LT(ride.file.FindBlock(229, 0), 0);
    EXPECT_TRUE(IsKeyed(ride.file, 10));

    ride.file.Close();
    VBaseDataFile file;
    ASSERT_TRUE(OpenForReading(file, ride.path));
    VAprinfo again(2);
    ASSERT_TRUE(again.LoadFromFile(file, header.GetRideDate(), 10));
    EXPECT_EQ(again.paramCode, 1);
    // The code of the block and the status differ by design.
    fromKeyed.paramCode = again.paramCode;
    fromKeyed.message = again.message;
    EXPECT_EQ(calctest::Describe(again), calctest::Describe(fromKeyed));
}

// The binary form gets the ride's date and is replaced by the keyed form.
TEST(AprinfoFile, BinaryBlock10BecomesKeyed) {
    RideFile ride;
    ASSERT_TRUE(SaveRecords(ride.file, 10, 10, BinaryAprinfo(), 1, 1));
    VAprinfo binary(1);
    ASSERT_TRUE(binary.LoadFromFile(ride.file, HeaderOf(VTime(2022, 3, 4)).GetRideDate(), 10));
    EXPECT_EQ(binary.dateRide.year, 2022);
    EXPECT_EQ(binary.dateRide.day, 4);
    EXPECT_FALSE(IsKeyed(ride.file, 10));
    ASSERT_TRUE(binary.Save(ride.file, 10));
    EXPECT_TRUE(IsKeyed(ride.file, 10));
    VAprinfo keyed(1);
    ASSERT_TRUE(keyed.LoadFromFile(ride.file, VRideHeader().GetRideDate(), 10));
    ASSERT_EQ(keyed.kmList.records.size(), 1u);
    EXPECT_EQ(keyed.kmList.records[0].km, 5);
    EXPECT_EQ(keyed.dateRide.year, 2022);
}

TEST(AprinfoFile, LoadFailuresAndLoadedData) {
    RideFile ride;
    VAprinfo missing(1);
    EXPECT_FALSE(missing.LoadFromFile(ride.file, VRideHeader().GetRideDate(), 10));
    EXPECT_EQ(missing.message, L"Отсутствует блок данных в файле");
    EXPECT_FALSE(missing.IsLoaded());
    ASSERT_TRUE(SaveRecords(ride.file, 229, 10, calctest::Bytes::Version(3).End().Get(), 1, 1));
    VAprinfo refused(1);
    EXPECT_FALSE(refused.LoadFromFile(ride.file, VRideHeader().GetRideDate(), 229));
    // Another version is refused for its own reason.
    EXPECT_EQ(refused.message, L"Некорректная версия или размер записи");
    EXPECT_FALSE(refused.IsLoaded());
    // Loaded data are not read again.
    VAprinfo loaded = calctest::MakeWay();
    loaded.SetLoaded(2);
    const std::wstring before = calctest::Describe(loaded);
    EXPECT_TRUE(loaded.LoadFromFile(ride.file, VRideHeader().GetRideDate(), 229));
    EXPECT_EQ(calctest::Describe(loaded), before);
}

// A write that fails leaves block 229 in the file: the ride keeps its
// a-priori data.
TEST(AprinfoFile, FailedWriteKeepsBlock229) {
    auto platform = std::make_shared<FaultyPlatform>();
    testing_support::TempFolder folder;
    const std::string path = folder.File("ride.z7f");
    VAprinfo way = calctest::MakeWay();
    {
        VBaseDataFile file;
        Z7_NO_THROW(file.Open(W(path), 3));
        ASSERT_TRUE(way.Save(file, 229));
    }
    VBaseDataFile file(platform);
    Z7_NO_THROW(file.Open(W(path), 2));
    platform->SetFreeSpace(0);
    EXPECT_FALSE(way.Save(file, 10));
    EXPECT_EQ(way.message, L"Не удалось записать блок в файл");
    EXPECT_GE(file.FindBlock(229, 0), 0);
    EXPECT_LT(file.FindBlock(10, 0), 0);
    VAprinfo read(1);
    EXPECT_TRUE(read.LoadFromFile(file, VRideHeader().GetRideDate(), 229));
}

}  // namespace
