// The keyed a-priori block: the container written into a keyed store and
// read back, through a compressed block of a real ride file too; the keys of
// its maps, sets and lists, the reader's defaults and completions, the way
// markers' keyed form and the tuning value of the binary reader.
#include <gtest/gtest.h>

#include <fstream>

#include "calclib/aprinfobytes.h"
#include "calclib/aprinfodescribe.h"
#include "calclib/aprinfosamples.h"
#include "baselib/text.h"
#include "common/test_support.h"
#include "z7flib/tagstore.h"
#include "z7flib/z7support.h"

using namespace calctest;

namespace {

// The keys of the store that begin with the text.
std::vector<std::wstring> KeysFrom(const VTagStore& store, const std::wstring& start) {
    std::vector<std::wstring> keys;
    // rfind with position 0 can only match at the very start of the key, so this is a prefix test:
    // "ekasuiCode" selects ekasuiCode.0.first but not ekasuiWayCode.recCount.
    for (const auto& [key, value] : store.GetValues())
        if (key.rfind(start, 0) == 0) keys.push_back(key);
    // Sorted so that the expected lists do not depend on the order in which the store hands out
    // its values.
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Reads into a fresh container. A failed LoadTags is recorded by EXPECT_TRUE and the container is
// still returned, so the caller's own checks go on and show what was read.
VAprinfo Read(const VTagStore& store) {
    VAprinfo a(1);
    EXPECT_TRUE(a.LoadTags(store));
    return a;
}

TEST(AprinfoKeyedBlock, FullContainerThroughARideFile) {
    const VAprinfo way = MakeFullWay();
    {
        z7test::RideFile ride;
        VTagStore store;
        // SaveTags has to empty the store first; a key left from an earlier container would
        // otherwise be saved into block 10 together with the new ones.
        store.SetString(L"left.over", L"from an earlier container");
        ASSERT_TRUE(way.SaveTags(store));
        EXPECT_FALSE(store.Contains(L"left.over"));
        ASSERT_TRUE(store.Save(ride.file, 10));

        VDataBlock block;
        ASSERT_TRUE(block.Load(ride.file, 10, false)) << WStringToUTF8(block.GetStatus());
        EXPECT_TRUE(block.IsCompressed());
        EXPECT_TRUE(block.HasExtraValue());
        VAprinfo read(1);
        // Neither 1999 set here nor 2030 passed to LoadFromBlock is the date in the store. The
        // comparison below therefore holds only if the stored ride date wins over both.
        read.dateRide = VTime(1999, 1, 1);
        ASSERT_TRUE(read.LoadFromBlock(block, VTime(2030, 1, 1)));
        // The block's data are released before the container is described, so what was read must
        // not depend on the block any more.
        block.Clear();
        VDataBlock::Unload(ride.file, 10);
        // A keyed read is not a plain copy, since the reader adds the section types 0 to 10 for
        // one thing. The expected container therefore goes through AsReadFromKeys first.
        EXPECT_EQ(Describe(read), Describe(AsReadFromKeys(way)));
    }
    // Every member of the store is read back: the store of the read
    // container equals the one written.
    VTagStore written, rewritten;
    way.SaveTags(written);
    Read(written).SaveTags(rewritten);
    // Keys and value types are compared here, not the values. Contains is asserted first so that
    // Find is reached only for a key that exists.
    for (const auto& [key, value] : written.GetValues()) {
        SCOPED_TRACE(WStringToUTF8(key));
        ASSERT_TRUE(rewritten.Contains(key));
        EXPECT_EQ(rewritten.Find(key).type, value.type);
    }
    // Each written key was found in the second store, so equal counts mean that the second store
    // has no extra keys.
    EXPECT_EQ(written.GetCount(), rewritten.GetCount());
}

TEST(AprinfoKeyedBlock, MapsAndSetsAsKeys) {
    VAprinfo a(1);
    VTagStore store;
    // Both members are emptied so that the counts below cover only what the test adds, for example
    // checkSections.recCount 2 for the types 5 and 1.
    a.checkSectionTypes.clear();
    a.checkSections.clear();
    ASSERT_TRUE(a.SaveTags(store));
    // The fallback -1 differs from the expected 0, so a missing key cannot pass for a stored zero.
    // The count of the map lies under ekasuiWayCode, while its pairs lie under ekasuiCode.
    EXPECT_EQ(store.GetInt64(L"ekasuiWayCode.recCount", -1), 0);
    EXPECT_TRUE(KeysFrom(store, L"ekasuiCode").empty());
    EXPECT_TRUE(store.GetBool(L"isLoaded", false));  // also when never loaded

    a.ekasuiWayCode = {{L"B", L"2"}, {L"A", L"1"}};
    a.checkSectionTypes = {3, 0, 7};
    a.checkSections[5].Add(RecordOver<VAprinfoControlAreaRecord>(1, 2));
    // Indexing alone creates an empty list for type 1. It must still be written, as an entry with
    // second.recCount 0.
    a.checkSections[1];
    ASSERT_TRUE(a.SaveTags(store));
    // The exact key list also shows that nothing else is written under this prefix. A was added
    // after B but gets index 0, because a std::map runs in key order.
    EXPECT_EQ((KeysFrom(store, L"ekasuiCode")), (std::vector<std::wstring>{L"ekasuiCode.0.first", L"ekasuiCode.0.second",
                                                                          L"ekasuiCode.1.first", L"ekasuiCode.1.second"}));
    EXPECT_EQ(store.GetString(L"ekasuiCode.0.first", L""), L"A");
    EXPECT_EQ(store.GetString(L"ekasuiCode.0.second", L""), L"1");
    EXPECT_EQ(store.GetString(L"ekasuiCode.1.first", L""), L"B");
    EXPECT_EQ(store.GetString(L"ekasuiCode.1.second", L""), L"2");
    EXPECT_EQ(store.GetInt64(L"checkSectionTypes.recCount", 0), 3);
    EXPECT_EQ(store.GetInt64(L"checkSectionTypes.0", -1), 0);
    EXPECT_EQ(store.GetInt64(L"checkSectionTypes.1", -1), 3);
    EXPECT_EQ(store.GetInt64(L"checkSectionTypes.2", -1), 7);
    EXPECT_EQ(store.GetInt64(L"checkSections.recCount", 0), 2);
    // The index is the place in the sorted map, not the section type: type 1 gets index 0 and type
    // 5 index 1, though 5 was added first.
    EXPECT_EQ(store.GetInt64(L"checkSections.0.first", 0), 1);
    EXPECT_EQ(store.GetInt64(L"checkSections.1.first", 0), 5);
    EXPECT_EQ(store.GetInt64(L"checkSections.0.second.recCount", -1), 0);
    EXPECT_EQ(store.GetInt64(L"checkSections.1.second.recCount", 0), 1);
    EXPECT_EQ(store.GetDouble(L"checkSections.1.second.0.end", 0), 2);

    // An empty list writes its count and flag only.
    EXPECT_EQ((KeysFrom(store, L"kmList")), (std::vector<std::wstring>{L"kmList.isDefault", L"kmList.recCount"}));
    // The fallback "-" tells an empty text that was stored from a key that is missing.
    EXPECT_EQ(store.GetString(L"crvFact.dataSource", L"-"), L"");
    EXPECT_EQ(store.GetInt64(L"crvPassport.threadList.recCount", -1), 0);
}

TEST(AprinfoKeyedBlock, ListsReadWhatIsStored) {
    const struct {
        const char* what;
        std::vector<std::pair<std::wstring, std::int64_t>> keys;
        std::size_t records;
        bool isDefault;
    } cases[] = {
        {"count 0, default flag", {{L"kmList.recCount", 0}, {L"kmList.isDefault", 1}}, 0, true},
        {"count -1", {{L"kmList.recCount", -1}, {L"kmList.isDefault", 1}}, 0, true},
        {"no keys", {}, 0, false},
        {"count 2 without records", {{L"kmList.recCount", 2}, {L"x", 0}, {L"y", 0}}, 2, false},
        {"a count beyond the keys", {{L"kmList.recCount", 1LL << 50}}, 1, false},
    };
    // The record count is limited by what the store can hold: 2^50 with a single key gives one
    // record, while a count of 2 in a store of three keys gives two records, though none of their
    // fields are stored. A negative count gives none.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VTagStore store;
        for (const auto& [key, value] : c.keys) store.SetInt64(key, value);
        VAprinfoList<VAprinfoKmRecord> list;
        // The list starts with a record and a set default flag, so the case without keys shows
        // that loading replaces both and keeps nothing from before.
        list.Add(RecordOver<VAprinfoKmRecord>(1, 2));
        list.isDefault = true;
        ASSERT_TRUE(list.LoadTags(store, L"kmList"));
        EXPECT_EQ(list.Size(), c.records);
        EXPECT_EQ(list.isDefault, c.isDefault);
    }
}

TEST(AprinfoKeyedBlock, ReaderDefaultsAndCompletions) {
    // An empty store is a valid one. The reader completes the section types to 0 to 10 and gives
    // each an empty list, hence 11 entries in checkSections.
    VAprinfo a = Read(VTagStore());
    EXPECT_TRUE(a.IsLoaded());
    EXPECT_EQ(a.message, L"");
    EXPECT_EQ(a.dirName, L"");
    EXPECT_EQ(a.dirType, 0);
    EXPECT_EQ(a.section.size, 20);
    EXPECT_TRUE(a.kmList.IsEmpty() && a.switchList.IsEmpty() && a.gnssList.IsEmpty());
    EXPECT_EQ(a.checkSectionTypes, (std::set<std::int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    ASSERT_EQ(a.checkSections.size(), 11u);
    for (const auto& [type, list] : a.checkSections) EXPECT_TRUE(list.IsEmpty());
    EXPECT_TRUE(a.markers.loaded);

    VTagStore store;
    store.SetInt64(L"error", 1);
    // The number is stored as a double where the reader expects an integer, so it is not converted
    // and dirType reads as 0.
    store.SetDouble(L"dirType", 3);
    // The stored flag does not decide the state: a container read from keys counts as loaded even
    // with 0 here.
    store.SetInt64(L"isLoaded", 0);
    store.SetInt64(L"checkSectionTypes.recCount", 2);
    // Type 3 is already among 0 to 10 and adds nothing; 12 is kept beside them and also gets its
    // own entry in checkSections.
    store.SetInt64(L"checkSectionTypes.0", 3);
    store.SetInt64(L"checkSectionTypes.1", 12);
    store.SetInt64(L"checkSections.recCount", 2);
    store.SetInt64(L"checkSections.0.first", 4);
    store.SetInt64(L"checkSections.0.second.recCount", 1);
    store.SetDouble(L"checkSections.0.second.0.base", 100);
    // Type 4 appears twice, with one record and then with a count of two. The first entry wins, so
    // the list has one record with base 100.
    store.SetInt64(L"checkSections.1.first", 4);
    store.SetInt64(L"checkSections.1.second.recCount", 2);
    // The count promises two pairs but only pair 0 has keys. Pair 1 reads as an empty code with an
    // empty text and still enters the map.
    store.SetInt64(L"ekasuiWayCode.recCount", 2);
    store.SetString(L"ekasuiCode.0.first", L"A");
    store.SetString(L"ekasuiCode.0.second", L"1");
    store.SetInt64(L"kmList.recCount", 0);
    store.SetInt64(L"kmList.isDefault", 1);
    a = Read(store);
    EXPECT_TRUE(a.error);
    EXPECT_EQ(a.dirType, 0);
    EXPECT_TRUE(a.IsLoaded());
    EXPECT_EQ(a.checkSectionTypes, (std::set<std::int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12}));
    ASSERT_EQ(a.checkSections.count(12), 1u);
    ASSERT_EQ(a.checkSections[4].Size(), 1u);
    EXPECT_EQ(a.checkSections[4].At(0).base, 100);
    EXPECT_EQ(a.ekasuiWayCode, (std::map<std::wstring, std::wstring>{{L"A", L"1"}, {L"", L""}}));
    EXPECT_TRUE(a.kmList.IsEmpty());
    EXPECT_TRUE(a.kmList.isDefault);

    // A flag stored as a text reads as false; the first EKASUI pair of a code wins.
    store.SetString(L"error", L"1");
    store.SetString(L"ekasuiCode.1.first", L"A");
    store.SetString(L"ekasuiCode.1.second", L"2");
    a = Read(store);
    EXPECT_FALSE(a.error);
    EXPECT_EQ(a.ekasuiWayCode, (std::map<std::wstring, std::wstring>{{L"A", L"1"}}));
}

TEST(AprinfoKeyedBlock, ReaderTakesNeitherRideDateNorNormalisation) {
    VAprinfo way = MakeFullWay();
    // Emptied so that a completion by the reader would show up as a list with records.
    way.nwidthStraightList.Clear();
    VTagStore store;
    way.SaveTags(store);
    VDataBlock block;
    store.Serialize(block, 10, 0);
    VAprinfo read(1);
    ASSERT_TRUE(read.LoadFromBlock(block, VTime(2030, 1, 1)));
    // The binary form takes the ride date passed to LoadFromBlock; the keyed form keeps its own,
    // down to the millisecond, and ignores 2030.
    EXPECT_EQ(read.dateRide.year, 2021);
    EXPECT_EQ(read.dateRide.millisecond, 125);
    EXPECT_TRUE(read.nwidthStraightList.IsEmpty());
    EXPECT_EQ(read.speedStatus, 1);
    EXPECT_EQ(read.message, way.message);

    // Loaded already: nothing changes.
    VAprinfo loaded(1);
    // Once marked as loaded, LoadFromBlock returns true without reading, so true alone does not
    // prove that the data came from this block.
    loaded.SetLoaded(2);
    loaded.message = L"прежнее";
    EXPECT_TRUE(loaded.LoadFromBlock(block, VTime(2030, 1, 1)));
    EXPECT_EQ(loaded.message, L"прежнее");
    EXPECT_TRUE(loaded.kmList.IsEmpty());
}

TEST(AprinfoKeyedBlock, TheFlagChoosesTheKeyedForm) {
    // A sound binary block with the flag goes to the keyed reader, which
    // does not parse it and says so.
    const std::string binary = Bytes::Version(2).End().Get();
    VDataBlock flagged;
    MakeDataBlock(flagged, binary, true);
    VAprinfo a(1);
    EXPECT_FALSE(a.LoadFromBlock(flagged, VTime()));
    EXPECT_FALSE(a.IsLoaded());
    EXPECT_EQ(a.message, L"Некорректная запись в файле");
    VDataBlock plain;
    MakeDataBlock(plain, binary);
    // The same bytes without the flag are read, and into the same container: a failed read leaves
    // it not loaded, so another attempt is not skipped.
    EXPECT_TRUE(a.LoadFromBlock(plain, VTime()));

    // A keyed block whose first key is no text leaves the lists untouched.
    VDataBlock broken;
    MakeDataBlock(broken, Bytes().U32(0xABECAE02).Zeros(12).Get(), true);
    VAprinfo untouched(1);
    // Set beforehand to show that a failed keyed read changes the message but not the fields
    // already there.
    untouched.dirName = L"прежнее";
    EXPECT_FALSE(untouched.LoadFromBlock(broken, VTime()));
    EXPECT_FALSE(untouched.IsLoaded());
    EXPECT_EQ(untouched.message, L"Некорректная запись в файле");
    EXPECT_EQ(untouched.dirName, L"прежнее");
}

TEST(AprinfoKeyedBlock, WayMarkers) {
    const VAprinfo way = MakeFullWay();
    VTagStore store;
    ASSERT_TRUE(way.markers.SaveTags(store, L"markers"));
    EXPECT_EQ(store.GetInt64(L"markers.recCount", 0), 2);
    EXPECT_EQ(store.GetInt64(L"markers.1.id", 0), -1234);
    EXPECT_EQ(store.GetInt64(L"markers.1.type", 0), 2);
    EXPECT_EQ(store.GetString(L"markers.0.source", L""), L"измерения");
    VWayMarkerList read;
    ASSERT_TRUE(read.LoadTags(store, L"markers"));
    EXPECT_EQ(Describe(read), Describe(way.markers));

    // Missing keys read as zeros, the index too.
    store.SetInt64(L"markers.recCount", 3);
    // Only two markers have keys, so the third is all defaults. The size is 3 and not 5 because
    // loading replaces the markers read before.
    ASSERT_TRUE(read.LoadTags(store, L"markers"));
    ASSERT_EQ(read.markers.size(), 3u);
    EXPECT_EQ(read.markers[2].index, 0);
    EXPECT_TRUE(read.markers[2].source.empty());
    read.Clear();
    EXPECT_FALSE(read.loaded);
    EXPECT_TRUE(read.markers.empty());
}

TEST(AprinfoKeyedBlock, DebugReadOption) {
    testing_support::TempFolder folder;
    const std::string path = folder.File(".rtdebug");
    // The file does not exist yet, which reads as 0 and is no error.
    EXPECT_EQ(DEBUG_APRINFO_READ(path).GetValue(), 0);
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the next object reads it. The key is found after another entry and with spaces around the
    // equals sign.
    std::ofstream(path) << "OTHER=5\nDEBUG_APRINFO_READ = 1\n";
    EXPECT_EQ(DEBUG_APRINFO_READ(path).GetValue(), 1);
    EXPECT_EQ(std::string(DEBUG_APRINFO_READ::KEY), "DEBUG_APRINFO_READ");
    EXPECT_NE(DEBUG_APRINFO_READ(path).GetFilePath().find(".rtdebug"), std::string::npos);
    EXPECT_NE(GetDebugFilePath(L".rtdebug").find("/.rtdebug"), std::string::npos);
}

}  // namespace
