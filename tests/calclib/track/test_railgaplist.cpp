// The rail-gap records of the Радиоавионика system (block 300): keys kept
// record by record, read back in one pass over the store.
#include <gtest/gtest.h>

#include <filesystem>

#include "calclib/track/railgaplist.h"
#include "z7flib/tagstore.h"
#include "z7flib/z7support.h"

using namespace z7test;

namespace {

VRaRailgap Gap(std::int64_t index, const std::wstring& kind, double width) {
    VRaRailgap gap;
    gap.index = index;
    gap.fields.SetString(L"kind", kind);
    gap.fields.SetDouble(L"width", width);
    return gap;
}

// Runs the test's body with the working folder in a folder of its own.
class InFolder {
public:
    explicit InFolder(const std::string& folder) : before_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~InFolder() { std::filesystem::current_path(before_); }

private:
    std::filesystem::path before_;
};

TEST(RailgapList, RoundTripKeepsEveryKey) {
    RideFile ride;
    VRaRailgapList gaps;
    gaps.Add(Gap(15, L"стык", 7.5));
    gaps.Add(Gap(3, L"", -1));
    {
        // Saving writes the block and nothing else.
        InFolder here(ride.folder.Path());
        ASSERT_TRUE(gaps.Save(ride.file));
        EXPECT_EQ(gaps.GetErrorText(), L"");
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(ride.folder.Path()))
            files.push_back(entry.path().filename().string());
        EXPECT_EQ(files, std::vector<std::string>{"ride.z7f"});
    }
    VTagStore stored;
    ASSERT_TRUE(stored.Load(ride.file, 300));
    EXPECT_EQ(stored.GetRecCount(), 2);
    EXPECT_EQ(stored.GetInt64(L"0.index", -1), 15);
    EXPECT_EQ(stored.GetString(L"1.kind", L"?"), L"");

    VRaRailgapList read;
    ASSERT_TRUE(read.Load(ride.file));
    EXPECT_TRUE(read.IsLoaded());
    EXPECT_EQ(read.GetErrorText(), L"");
    ASSERT_EQ(read.GetCount(), 2u);
    EXPECT_EQ(read.At(0).index, 15);
    EXPECT_EQ(read.At(0).fields.GetString(L"kind", L""), L"стык");
    EXPECT_EQ(read.At(0).fields.GetDouble(L"width", 0), 7.5);
    EXPECT_EQ(read.At(1).index, 3);
    EXPECT_EQ(read.At(1).fields.GetCount(), 3u);  // kind, width and index
    // Saved again, the store is the same.
    ASSERT_TRUE(read.Save(ride.file));
    VTagStore again;
    ASSERT_TRUE(again.Load(ride.file, 300));
    EXPECT_EQ(again.GetCount(), stored.GetCount());
    for (const auto& [key, value] : stored.GetValues()) EXPECT_TRUE(again.Contains(key)) << WStringToUTF8(key);
}

// Keys belong to the record whose number and point begin them: "10." is
// record 10, not record 1, and "01." no record; a record without "index"
// has index 0.
TEST(RailgapList, KeysGroupedByTheirRecordNumber) {
    VTagStore store;
    for (int n = 0; n < 11; ++n)
        if (n != 4) store.SetInt64(std::to_wstring(n) + L".index", 100 + n);
    store.SetString(L"4.kind", L"без индекса");
    store.SetString(L"10.kind", L"десятый");
    store.SetString(L"01.kind", L"ничей");
    store.SetString(L"1", L"ничей");
    store.SetString(L"1.", L"пустой ключ");
    store.SetRecCount(11);
    VRaRailgapList gaps;
    ASSERT_TRUE(gaps.Parse(store));
    ASSERT_EQ(gaps.GetCount(), 11u);
    EXPECT_EQ(gaps.At(10).fields.GetString(L"kind", L""), L"десятый");
    EXPECT_FALSE(gaps.At(1).fields.Contains(L"kind"));
    EXPECT_FALSE(gaps.At(0).fields.Contains(L"kind"));
    EXPECT_EQ(gaps.At(1).fields.GetString(L"", L""), L"пустой ключ");
    EXPECT_EQ(gaps.At(4).index, 0);
    EXPECT_EQ(gaps.At(7).index, 107);
}

TEST(RailgapList, CountsAndMissingBlocks) {
    RideFile ride;
    // A count beyond the keys is refused.
    VTagStore store;
    store.SetInt64(L"0.index", 1);
    store.SetRecCount(5);
    VRaRailgapList gaps;
    EXPECT_FALSE(gaps.Parse(store));
    EXPECT_EQ(gaps.GetErrorText(), L"Некорректная версия или размер записи");
    EXPECT_EQ(gaps.GetCount(), 0u);
    store.SetRecCount(-1);
    EXPECT_FALSE(gaps.Parse(store));
    // No block: false, the list as it was.
    gaps.Add(Gap(1, L"", 0));
    EXPECT_FALSE(gaps.Load(ride.file));
    EXPECT_EQ(gaps.GetErrorText(), L"Отсутствует блок данных в файле");
    EXPECT_EQ(gaps.GetCount(), 1u);
    // An empty list is written with "recCount" 0 and read back empty, not
    // loaded.
    VRaRailgapList empty;
    ASSERT_TRUE(empty.Save(ride.file));
    VTagStore written;
    ASSERT_TRUE(written.Load(ride.file, 300));
    EXPECT_TRUE(written.Contains(L"recCount"));
    EXPECT_EQ(written.GetRecCount(), 0);
    EXPECT_TRUE(gaps.Load(ride.file));
    EXPECT_EQ(gaps.GetCount(), 0u);
    EXPECT_FALSE(gaps.IsLoaded());
    EXPECT_EQ(gaps.GetStatus(), L"Загрузка не производилась");
}

// A whole ride's gaps load, every record with its keys; that they load in
// one pass over the keys, not a scan of every key for every record, is
// bench_blockloads' measure.
TEST(RailgapList, AWholeRidesRecordsLoad) {
    RideFile ride;
    VRaRailgapList gaps;
    constexpr int kCount = 60000;
    for (int n = 0; n < kCount; ++n) gaps.Add(Gap(n * 7, L"с", n * 0.5));
    ASSERT_TRUE(gaps.Save(ride.file));
    VRaRailgapList read;
    ASSERT_TRUE(read.Load(ride.file));
    ASSERT_EQ(read.GetCount(), static_cast<std::size_t>(kCount));
    EXPECT_EQ(read.At(kCount - 1).index, (kCount - 1) * 7);
    EXPECT_EQ(read.At(12345).fields.GetDouble(L"width", 0), 12345 * 0.5);
}

}  // namespace
