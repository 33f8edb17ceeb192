// The sorted list of way sections a chart draws from.
#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>
#include <string>
#include <vector>

#include "grlib/datasourcelist.h"

namespace {

// Builds one list entry from the parts the tests vary. The end metre is fixed at 0, and every
// field not assigned here keeps the default of VDataSourceEntry, which the copy test below relies
// on for the flag.
VDataSourceEntry Entry(const std::wstring& direction, const std::wstring& way, int startKm, float startM,
                       int endKm = 0) {
    VDataSourceEntry entry;
    entry.direction_code = direction;
    entry.way_code = way;
    entry.range = VKmRange(startKm, startM, endKm, 0);
    return entry;
}

// "direction/way/km/m/end km" of every entry, in list order.
std::vector<std::wstring> Keys(const VDataSourceList& list) {
    std::vector<std::wstring> keys;
    for (size_t i = 0; i < list.GetCount(); ++i) {
        const auto& e = list.GetEntry(i);
        // The cast drops any fraction of the start metres, so 20.7 would read as 20; the cases use
        // whole metres. The end kilometre is what tells entries with equal sort keys apart.
        keys.push_back(e.direction_code + L"/" + e.way_code + L"/" + std::to_wstring(e.range.start.km) + L"/" +
                       std::to_wstring(int(e.range.start.m)) + L"/" + std::to_wstring(e.range.end.km));
    }
    return keys;
}

TEST(DataSourceList, KeepsItsEntriesInOrderAfterEveryAdd) {
    const struct {
        const char* what;
        std::vector<VDataSourceEntry> added;
        std::vector<std::wstring> expected;
    } cases[] = {
        {"ways of one direction", {Entry(L"1", L"2", 0, 0), Entry(L"1", L"1", 0, 0)}, {L"1/1/0/0/0", L"1/2/0/0/0"}},
        {"start kilometres", {Entry(L"1", L"1", 12, 0), Entry(L"1", L"1", 3, 0)}, {L"1/1/3/0/0", L"1/1/12/0/0"}},
        {"start metres", {Entry(L"1", L"1", 3, 500), Entry(L"1", L"1", 3, 20)}, {L"1/1/3/20/0", L"1/1/3/500/0"}},
        {"codes as texts", {Entry(L"9", L"1", 0, 0), Entry(L"10", L"1", 0, 0)}, {L"10/1/0/0/0", L"9/1/0/0/0"}},
        {"a prefix first", {Entry(L"12", L"1", 0, 0), Entry(L"1", L"1", 0, 0)}, {L"1/1/0/0/0", L"12/1/0/0/0"}},
        {"direction before way", {Entry(L"2", L"1", 0, 0), Entry(L"1", L"9", 0, 0)}, {L"1/9/0/0/0", L"2/1/0/0/0"}},
        {"equal keys keep their order of adding",
         {Entry(L"1", L"1", 5, 10, 7), Entry(L"1", L"1", 5, 10, 6), Entry(L"1", L"1", 5, 10, 9),
          Entry(L"1", L"1", 1, 0, 1)},
         {L"1/1/1/0/1", L"1/1/5/10/7", L"1/1/5/10/6", L"1/1/5/10/9"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VDataSourceList list;
        // Adding one by one makes the list place each entry among those already there. In the last
        // case the entry at kilometre 1 comes in fourth and must still end up first, ahead of the
        // three at kilometre 5.
        for (const auto& entry : c.added) list.Add(entry);
        EXPECT_EQ(Keys(list), c.expected);
    }
}

TEST(DataSourceList, CodesCompareByUtf16CodeUnits) {
    // U+FF21 (one unit) sorts after U+10400 (a surrogate pair, 0xD801 first),
    // although its code point is smaller.
    VDataSourceList list;
    // The three codes are added in the reverse of the expected order, so a list that merely
    // appended would fail. By first unit they sort as 0x0411, 0xD801, 0xFF21. Where wchar_t has 32
    // bits, a plain comparison of wide strings would put U+FF21 before U+10400.
    list.Add(Entry(L"\U0000FF21", L"1", 0, 0));
    list.Add(Entry(L"\U00010400", L"1", 0, 0));
    list.Add(Entry(L"Б", L"1", 0, 0));
    EXPECT_EQ(list.GetEntry(0).direction_code, L"Б");
    EXPECT_EQ(list.GetEntry(1).direction_code, L"\U00010400");
    EXPECT_EQ(list.GetEntry(2).direction_code, L"\U0000FF21");
}

TEST(DataSourceList, ClearKeepsTheNameAndCopiesAreIndependent) {
    VDataSourceList list;
    EXPECT_EQ(list.GetSelection(), -1);
    list.SetName(L"Список");
    list.SetSelection(2);
    list.Add(Entry(L"1", L"1", 1, 0));

    // The copy is taken before Clear, so entries or a selection shared between the two lists would
    // show up as changes in the copy.
    VDataSourceList copy = list;
    list.Clear();
    EXPECT_EQ(list.GetName(), L"Список");
    EXPECT_EQ(list.GetCount(), 0u);
    EXPECT_EQ(list.GetSelection(), -1);

    EXPECT_EQ(copy.GetName(), L"Список");
    EXPECT_EQ(copy.GetSelection(), 2);
    EXPECT_EQ(copy.GetCount(), 1u);
    // Entry never passes a size, so the 20 comes from the range itself.
    EXPECT_EQ(copy.GetEntry(0).range.size, 20);
    EXPECT_FALSE(copy.GetEntry(0).flag);
}

TEST(DataSourceList, AnIndexAtTheCountIsOutOfRange) {
    VDataSourceList list;
    EXPECT_THROW(list.GetEntry(0), std::out_of_range);
    list.Add(Entry(L"1", L"1", 1, 0));
    EXPECT_NO_THROW(list.GetEntry(0));
    try {
        // The const view reaches the const form of GetEntry, while the calls above go through a
        // mutable list. The message is compared whole, so the right exception type with other
        // words still fails.
        std::as_const(list).GetEntry(list.GetCount());
        ADD_FAILURE() << "no error";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "invalid vector subscript");
    }
}

}  // namespace
