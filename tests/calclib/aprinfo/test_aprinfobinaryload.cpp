// The binary a-priori block, version 2: the entry point's choice of form and
// version, header and list items, replaced and combined lists, the log lines
// of failed and skipped items, reads that stop, the pickets and curves
// completed at the end item, and the debug lines of DEBUG_APRINFO_READ.
#include <gtest/gtest.h>

#include <fstream>

#include "calclib/aprinfobytes.h"
#include "calclib/aprinfodescribe.h"
#include "calclib/aprinfofixture.h"
#include "common/test_support.h"

using namespace calctest;
using testing_support::LogCapture;

namespace {

// The tests write these codes into the bytes themselves, so a code changed in the reader alone
// makes them fail. The two on this line open a header; the others open list items.
constexpr std::uint32_t kWayHeader = 0xAC7FF29, kStationHeader = 0xAC7FF32;
constexpr std::uint32_t kKm = 0xAC7FF01, kPch = 0xAC7FF02, kWayCat = 0xAC7FF04, kBridges = 0xAC7FF06;
constexpr std::uint32_t kSwitches = 0xAC7FF08, kSpeeds = 0xAC7FF09, kCombined = 0xAC7FF18;
constexpr std::uint32_t kPassportLevel = 0xAC7FF26, kFactLevel = 0xAC7FF28, kPickets = 0xAC7FF31;
constexpr std::uint32_t kGauge = 0xAC7FF36, kLevel = 0xAC7FF37, kCrib = 0xAC7FF40;
const VTime kRide(2021, 6, 1, 8, 30, 0);

// Appends a complete header in the order the reader takes it: coordinates, section, date, then
// texts. The plain numbers carry no marker of their own, so one left out would shift everything
// after it. The block is returned for chaining.
Bytes& WayHeader(Bytes& b, std::uint32_t code = kWayHeader) {
    b.U32(code).F64(10000).F64(12000).I32(20).I32(10).F32(0).I32(11).F32(999.5f).Time(VTime(2021, 5, 1));
    const std::vector<std::wstring> way = {L"10301", L"Москва - Тверь", L"1", L"Главный"};
    const std::vector<std::wstring> station = {L"0601", L"Клин", L"Чётный", L"3", L"Станционный"};
    // The code alone decides how many texts follow: four for a way, five for a station. No count
    // is written.
    for (const std::wstring& text : code == kWayHeader ? way : station) b.String(text);
    return b;
}

VAprinfoKmRecord Km(std::int32_t km, double base, float start_m = 0) {
    VAprinfoKmRecord record = RecordOver<VAprinfoKmRecord>(base, base + 1000);
    record.km = km;
    record.len = 1000;
    record.start_m = start_m;
    return record;
}

VAprinfoIndexRecord Index(double base, double end, std::int32_t value) {
    return IndexRecordOver<VAprinfoIndexRecord>(base, end, value);
}

VAprinfoControlAreaRecord Area(double base, double end, float mo) {
    VAprinfoControlAreaRecord area = RecordOver<VAprinfoControlAreaRecord>(base, end);
    area.isThere = true;
    area.mo = mo;
    return area;
}

// The four values all differ, so a mix-up of width and level, or of mo and sko, shows in the
// checks.
VAprinfoCheckSectionRecord Combined(double base, double end) {
    VAprinfoCheckSectionRecord record = RecordOver<VAprinfoCheckSectionRecord>(base, end);
    record.isThere = true;
    record.mo_width = 1521.5f;
    record.sko_width = 0.5f;
    record.mo_level = -3.25f;
    record.sko_level = 1.5f;
    return record;
}

// Marks stand 10 apart and the last falls on the end of the curve: three values give marks at
// 10110, 10120 and 10130 in a curve from 10100 to 10130.
VAprinfoLevelCurve LevelCurve(std::vector<float> values) {
    VAprinfoLevelCurve curve = RecordOver<VAprinfoLevelCurve>(10100, 10100 + 10.0 * values.size());
    curve.isThere = true;
    double coord = 10100;
    for (float value : values) curve.label.push_back(Mark(coord += 10, value));
    return curve;
}

// Loads the bytes as an unflagged block.
bool Load(VAprinfo& a, const Bytes& bytes, const VTime& ride = kRide) {
    VDataBlock block;
    MakeDataBlock(block, bytes.Get());
    return a.LoadFromBlock(block, ride);
}

// ReadVersion2 alone, from position 12, with the tuning value given.
bool ReadItems(VAprinfo& a, const Bytes& bytes, int debug = 0) {
    testing_support::TempFolder folder;
    // The stream is a temporary that closes at the end of this statement, so the line is in the
    // file before DEBUG_APRINFO_READ is given its path.
    std::ofstream(folder.File(".rtdebug")) << "DEBUG_APRINFO_READ=" << debug << "\n";
    VDataBlock block;
    MakeDataBlock(block, bytes.Get());
    // The items begin after the 8 bytes of start text and the 4 bytes of version.
    std::uint64_t position = 12;
    return a.ReadVersion2(block, position, DEBUG_APRINFO_READ(folder.File(".rtdebug")));
}

TEST(AprinfoBinaryLoad, ItemsFillTheContainer) {
    Bytes b = Bytes::Version(2);
    WayHeader(b);
    b.Item(kKm, std::vector{Km(10, 10000), Km(11, 11000)});
    VAprinfoDistRecord pch = RecordOver<VAprinfoDistRecord>(10000, 12000);
    pch.pchCode = L"12";
    pch.pchName = L"Тверская";
    b.Item(kPch, std::vector{pch});
    b.Item(kBridges, std::vector{Index(10500, 10550, 1)});
    b.Item(kSwitches, std::vector{VAprinfoSwitchRecord(1, 1, 10800, L"12", L"1/11", 5)});
    VAprinfoSpeedRecord speed = RecordOver<VAprinfoSpeedRecord>(10000, 12000);
    speed.spd = MakeSpeeds(120, 80);
    b.Item(kSpeeds, std::vector{speed});
    b.Item(kCrib, std::vector{Area(10000, 10100, 7)});
    b.End();
    VAprinfo a(1);
    LogCapture log;
    ASSERT_TRUE(Load(a, b));
    // Failed and skipped items are logged at level 1, so an empty list here means that each item
    // was read in full.
    EXPECT_EQ(log.Lines(1), std::vector<std::wstring>{});
    EXPECT_TRUE(a.IsLoaded());
    EXPECT_EQ(a.message, L"");
    EXPECT_EQ(a.speedStatus, 3);
    // The ride date comes from the argument of Load, while dateComp further down comes from the
    // header.
    EXPECT_EQ(a.dateRide.year, 2021);
    EXPECT_EQ(a.dateRide.hour, 8);
    EXPECT_EQ(a.dirCode, L"10301");
    EXPECT_EQ(a.dirName, L"Москва - Тверь");
    EXPECT_EQ(a.wayName, L"1");
    EXPECT_EQ(a.mode, L"Главный");
    EXPECT_EQ(a.section.end.m, 999.5f);
    EXPECT_EQ(a.dateComp.month, 5);
    EXPECT_EQ(a.absCoordEnd, 12000);
    ASSERT_EQ(a.kmList.Size(), 2u);
    EXPECT_FALSE(a.kmList.At(0).pk.empty());  // default pickets by the normalisation
    EXPECT_EQ(a.pchList.At(0).pchName, L"Тверская");
    EXPECT_EQ(a.switchList.At(0).uid, 5u);
    EXPECT_EQ(a.speedList.At(0).spd.Get(0), 120);
    // A list read from the block is not marked as default, unlike the straight-section list below,
    // for which the block has no item.
    EXPECT_FALSE(a.speedList.isDefault);
    // The control section lists share one array, indexed by kind: the kCrib item lands at index
    // 10, and the later tests find kGauge at index 1.
    EXPECT_EQ(a.checkSections[10].At(0).mo, 7.0f);
    EXPECT_TRUE(a.nwidthStraightList.isDefault);  // completed
    EXPECT_EQ(a.nwidthStraightList.At(0).value, 1520);

    // A station way's header.
    Bytes station = Bytes::Version(2);
    WayHeader(station, kStationHeader).End();
    VAprinfo s(1);
    ASSERT_TRUE(Load(s, station));
    EXPECT_EQ(s.stCode, L"0601");
    EXPECT_EQ(s.stName, L"Клин");
    EXPECT_EQ(s.parkName, L"Чётный");
    EXPECT_EQ(s.wayName, L"3");
    EXPECT_EQ(s.mode, L"Станционный");
    // A station header fills the station and park fields and leaves the direction code empty.
    EXPECT_EQ(s.dirCode, L"");
}

TEST(AprinfoBinaryLoad, StartTextAndVersion) {
    const std::wstring kWrong = L"Некорректная версия или размер записи";
    // A version of another layout is refused as a wrong start text is.
    const struct {
        const char* what;
        std::string bytes;
        std::wstring message;
    } refused[] = {
        {"a zero byte for the blank", std::string("APRINFO\0", 8) + Bytes().U32(2).End().Get(), kWrong},
        {"version 3", Bytes::Version(3).End().Get(), kWrong},
        {"version 0", Bytes::Version(0).End().Get(), kWrong},
        {"no version", "APRINFO ", kWrong},
        {"shorter than the start text", "APRI", kWrong},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        VAprinfo a(1);
        // The old message must give way to the reason for the refusal.
        a.message = L"прежнее";
        LogCapture log;
        EXPECT_FALSE(Load(a, Bytes(c.bytes)));
        EXPECT_EQ(a.message, c.message);
        EXPECT_FALSE(a.IsLoaded());
        // A refused start is reported through the message alone; nothing goes to the log.
        EXPECT_TRUE(log.Lines().empty());
    }

    VAprinfo loaded = MakeWay();
    // Once the container is marked as loaded, a further load returns true and changes nothing in
    // its description. Version 3, refused above on an empty container, makes this visible.
    loaded.SetLoaded(2);
    loaded.message = L"прежнее";
    const std::wstring before = Describe(loaded);
    EXPECT_TRUE(Load(loaded, Bytes::Version(3)));
    EXPECT_EQ(Describe(loaded), before);
}

TEST(AprinfoBinaryLoad, ListsAreReplaced) {
    VAprinfo a(1);
    // The records with the value 9 stand for earlier contents, which an item of the same list has
    // to remove.
    a.bridgeList.Add(Index(1, 2, 9));
    a.bridgeList.isDefault = true;
    a.wayCatList.Add(Index(1, 2, 9));
    Bytes b = Bytes::Version(2);
    // An item with no records empties the list but leaves isDefault alone, so the flag set above
    // is still true afterwards.
    b.Item(kBridges, 0, Bytes());
    b.Item(kWayCat, std::vector{Index(1, 2, 3), Index(2, 3, 4)});
    // A second item of the same code replaces the first: of the values 3, 4 and 7 only 7 remains.
    b.Item(kWayCat, std::vector{Index(5, 6, 7)});
    b.End();
    ASSERT_TRUE(ReadItems(a, b));
    EXPECT_TRUE(a.bridgeList.IsEmpty());
    EXPECT_TRUE(a.bridgeList.isDefault);
    ASSERT_EQ(a.wayCatList.Size(), 1u);
    EXPECT_EQ(a.wayCatList.At(0).value, 7);
}

// A combined record is split in two: its width values go to list 1 and its level values to list 0,
// both with the range of the record. A combined item appends to these lists while an item for a
// single kind replaces its list, so the order of the items decides what remains.
TEST(AprinfoBinaryLoad, CombinedControlSections) {
    Bytes before = Bytes::Version(2);
    before.Item(kGauge, std::vector{Area(1, 2, 1)}).Item(kCombined, std::vector{Combined(10, 20)}).End();
    VAprinfo a(1);
    ASSERT_TRUE(ReadItems(a, before));
    ASSERT_EQ(a.checkSections[1].Size(), 2u);
    EXPECT_EQ(a.checkSections[1].At(0).mo, 1.0f);
    EXPECT_EQ(a.checkSections[1].At(1).mo, 1521.5f);
    EXPECT_EQ(a.checkSections[1].At(1).sko, 0.5f);
    ASSERT_EQ(a.checkSections[0].Size(), 1u);
    EXPECT_EQ(a.checkSections[0].At(0).mo, -3.25f);
    EXPECT_EQ(a.checkSections[0].At(0).sko, 1.5f);
    EXPECT_TRUE(a.checkSections[0].At(0).isThere);
    EXPECT_EQ(a.checkSections[0].At(0).base, 10);
    EXPECT_EQ(a.checkSections[0].At(0).end, 20);

    Bytes after = Bytes::Version(2);
    // With the gauge item last, the width record from the combined item is gone from list 1, while
    // its level record stays in list 0.
    after.Item(kCombined, std::vector{Combined(10, 20)}).Item(kGauge, std::vector{Area(1, 2, 1)}).End();
    VAprinfo b(1);
    ASSERT_TRUE(ReadItems(b, after));
    ASSERT_EQ(b.checkSections[1].Size(), 1u);
    EXPECT_EQ(b.checkSections[1].At(0).mo, 1.0f);
    EXPECT_EQ(b.checkSections[0].Size(), 1u);

    // A failed combined item still gives the records it read.
    Bytes failed = Bytes::Version(2);
    Bytes forms;
    // Two records are announced, but the second begins with a foreign tag, so one is read before
    // the item fails.
    forms.Form(Combined(10, 20)).U32(0x12345678);
    failed.Item(kCombined, 2, forms).End();
    VAprinfo c(1);
    LogCapture log;
    ASSERT_TRUE(ReadItems(c, failed));
    EXPECT_EQ(c.checkSections[1].Size(), 1u);
    EXPECT_EQ(c.checkSections[0].Size(), 1u);
    EXPECT_EQ(log.Lines(1).back(), L"Чтение списка контрольных участков не удалось.");
}

TEST(AprinfoBinaryLoad, FailedItemsAreLoggedAndPassedOver) {
    // Two index records take 48 bytes, 24 each. The declared sizes of 40 and 50 miss this from
    // both sides, and the log names the bytes read first and the declared size second.
    const struct {
        const char* what;
        std::uint32_t size;
        std::vector<std::wstring> lines;
    } sizes[] = {
        {"fewer bytes than the records take", 40,
         {L"Сбой при чтении параметра с кодом ac7ff06: размер данных 48 против ожидаемых 40",
          L"Чтение списка мостов не удалось."}},
        {"more bytes than the records take", 50,
         {L"Сбой при чтении параметра с кодом ac7ff06: размер данных 48 против ожидаемых 50",
          L"Чтение списка мостов не удалось."}},
    };
    for (const auto& c : sizes) {
        SCOPED_TRACE(c.what);
        Bytes b = Bytes::Version(2);
        Bytes forms;
        forms.Form(Index(1, 2, 1)).Form(Index(2, 3, 2));
        // The item is spelled out field by field so that its size can disagree with its records.
        b.U32(kBridges).U32(2).U32(c.size).Raw(forms.Get());
        // This item is found only if the reader goes on from where the records ended and not from
        // where the declared size points.
        b.Item(kWayCat, std::vector{Index(5, 6, 7)}).End();
        VAprinfo a(1);
        LogCapture log;
        ASSERT_TRUE(Load(a, b));
        EXPECT_EQ(log.Lines(1), c.lines);
        // The item is logged as failed, yet the records that were read stay in the list.
        EXPECT_EQ(a.bridgeList.Size(), 2u);
        EXPECT_FALSE(a.bridgeList.isDefault);
        EXPECT_EQ(a.wayCatList.At(0).value, 7);
    }

    // A record that does not read: the records before it stay, the next
    // item is read from where the record stopped.
    Bytes b = Bytes::Version(2);
    Bytes forms;
    forms.Form(Index(1, 2, 1)).Form(Index(2, 3, 2)).U32(0xABECBD01);
    // The third record consists of a foreign tag alone. The log counts records from 0 and so calls
    // it number 2.
    b.Item(kWayCat, 3, forms);
    // The reader stops right behind the 4 bytes of the foreign tag. Nothing follows them in this
    // item, so the position logged equals the size of the block so far.
    const std::size_t failedAt = b.Size();
    b.Item(kBridges, std::vector{Index(5, 6, 7)}).End();
    VAprinfo a(1);
    LogCapture log;
    ASSERT_TRUE(Load(a, b));
    EXPECT_EQ(log.Lines(1),
              (std::vector<std::wstring>{L"Не удалось чтение записи номер 2 блока данных типа ac7ff04 на позиции " +
                                             std::to_wstring(failedAt),
                                         L"Чтение списка категорий пути не удалось."}));
    EXPECT_EQ(a.wayCatList.Size(), 2u);
    EXPECT_EQ(a.bridgeList.At(0).value, 7);

    // An item of a code outside the table is skipped by its size.
    Bytes unknown = Bytes::Version(2);
    // Nothing is known about the records of such an item, so its declared 12 bytes are what leads
    // the reader to the bridge item behind it.
    unknown.U32(0xAC7FF99).U32(1).U32(12).Zeros(12).Item(kBridges, std::vector{Index(5, 6, 7)}).End();
    VAprinfo u(1);
    LogCapture skipped;
    ASSERT_TRUE(Load(u, unknown));
    EXPECT_EQ(skipped.Lines(1), std::vector<std::wstring>{L"Пропущен параметр с кодом ac7ff99: 1 записей, 12 байт."});
    EXPECT_EQ(u.bridgeList.At(0).value, 7);
}

// The lists read each record by its own class: the older kilometre and
// switch forms, the index form in the sleeper list, and a foreign tag, which
// stops the list 4 bytes on.
TEST(AprinfoBinaryLoad, RecordClassesInLists) {
    constexpr std::uint32_t kSleepers = 0xAC7FF11;
    Bytes kms;
    // The first record is the older form, which ends after the length and has no start_m; the
    // value then reads as 0. The second is the current form with a start_m of 5, so both must be
    // told apart within one list.
    kms.U32(0xABECBD07).F64(10000).F64(11000).I32(10).F32(1000).Form(Km(11, 11000, 5));
    Bytes switches;
    // The older switch form carries no uid, so the record gets kNoSwitchUid. Its number and mark
    // follow as texts.
    switches.U32(0xABECBD0D).F64(10).F64(40).U8(1).I32(1).I32(0).F64(12).F64(40).String(L"5").String(L"1/11");
    switches.Form(VAprinfoSwitchRecord(1, 1, 10800, L"12345", L"1/11", 5));
    Bytes b = Bytes::Version(2);
    b.Item(kKm, 2, kms).Item(kSwitches, 2, switches).Item(kSleepers, std::vector{Index(10000, 12000, 3)}).End();
    VAprinfo a(1);
    LogCapture log;
    ASSERT_TRUE(Load(a, b));
    EXPECT_EQ(log.Lines(1), std::vector<std::wstring>{});
    ASSERT_EQ(a.kmList.Size(), 2u);
    EXPECT_EQ(a.kmList.At(0).km, 10);
    EXPECT_EQ(a.kmList.At(0).start_m, 0.0f);
    // A record keeps the tag it was read with, so the older form can still be recognised after
    // loading.
    EXPECT_EQ(static_cast<std::uint32_t>(a.kmList.At(0).tag), 0xABECBD07u);
    EXPECT_EQ(a.kmList.At(1).start_m, 5.0f);
    ASSERT_EQ(a.switchList.Size(), 2u);
    EXPECT_EQ(a.switchList.At(0).num, L"5");
    EXPECT_EQ(a.switchList.At(0).uid, kNoSwitchUid);
    EXPECT_EQ(a.switchList.At(1).num, L"12345");
    EXPECT_EQ(a.switchList.At(1).uid, 5u);
    ASSERT_EQ(a.spalaList.Size(), 1u);
    EXPECT_EQ(a.spalaList.At(0).value, 3);

    const struct {
        const char* what;
        std::uint32_t code, tag;
        const wchar_t* list;
    } foreign[] = {
        {"a kilometre in the switch list", kSwitches, 0xABECBD19, L"стрелок"},
        {"a switch in the kilometre list", kKm, 0xABECBD20, L"километров"},
        {"a basic record in the sleeper list", kSleepers, 0xABECBD01, L"типов шпал"},
    };
    for (const auto& c : foreign) {
        SCOPED_TRACE(c.what);
        Bytes forms;
        // Each list first gets a record of its own class, so the failure falls on the second one,
        // which the log calls number 1.
        if (c.code == kSwitches) forms.Form(VAprinfoSwitchRecord(1, 1, 10800, L"7", L"1/9", 2));
        if (c.code == kKm) forms.Form(Km(10, 10000));
        if (c.code == kSleepers) forms.Form(Index(10000, 12000, 3));
        // The next item follows the tag: a record taken further would eat it.
        forms.U32(c.tag);
        Bytes f = Bytes::Version(2);
        f.Item(c.code, 2, forms);
        // Taken after the item with the foreign tag and before the next one, this is the position
        // at which the reader must stop.
        const std::size_t stoppedAt = f.Size();
        f.Item(kBridges, std::vector{Index(5, 6, 7)}).End();
        VAprinfo r(1);
        LogCapture lines;
        ASSERT_TRUE(Load(r, f));
        // The log writes item codes in hexadecimal without a prefix, so the expected line is built
        // the same way.
        std::wostringstream code;
        code << std::hex << c.code;
        EXPECT_EQ(lines.Lines(1), (std::vector<std::wstring>{L"Не удалось чтение записи номер 1 блока данных типа " +
                                                                 code.str() + L" на позиции " +
                                                                 std::to_wstring(stoppedAt),
                                                             std::wstring(L"Чтение списка ") + c.list + L" не удалось."}));
        EXPECT_EQ(r.bridgeList.At(0).value, 7);
    }
}

TEST(AprinfoBinaryLoad, ReadsThatStop) {
    const Bytes kept = Bytes().Item(kBridges, std::vector{Index(5, 6, 7)});
    // This is the whole block in the first two cases: 12 bytes of start text and version, the kept
    // item, and the 12 bytes of code, count and size of a bare item. The log gives it in
    // hexadecimal.
    const std::size_t dataSize = 12 + kept.Size() + 12;
    const std::wstring kBadSize = L"Некорректная версия или размер записи", kCut = L"Неожиданный конец блока";
    std::wostringstream hexSize;
    hexSize << std::hex << dataSize;
    // A count or size larger than the whole data stops the load at once, where a merely wrong size
    // would be passed over. In the case of the cut code, 14 bytes remain: an empty item of 12 and
    // two of the four bytes of the next code.
    const struct {
        const char* what;
        std::string items;
        std::wstring line;
        std::wstring message;
    } cases[] = {
        {"a count beyond the data", Bytes().U32(kKm).U32(0xFFFFFFFF).U32(0).Get(),
         L"Тип данных ac7ff01: число записей (ffffffff) превышает размер всех данных (" + hexSize.str() +
             L"). Чтение остановлено. ",
         kBadSize},
        {"a size beyond the data", Bytes().U32(kKm).U32(1).U32(0xABCDEF).Get(),
         L"Тип данных ac7ff01: длина блока (abcdef) превышает размер всех данных (" + hexSize.str() +
             L"). Чтение остановлено. ",
         kBadSize},
        {"no end item", Bytes().U32(kKm).U32(0).U32(0).Get(), kCut, kCut},
        {"an item code cut", Bytes().U32(kKm).U32(0).U32(0).Raw("\xFA\xCE").Zeros(2).Get().substr(0, 14), kCut,
         kCut},
        {"a count cut", Bytes().U32(kKm).U32(0).U32(0).U32(kKm).Get(), kCut, kCut},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes b = Bytes::Version(2);
        b.Raw(kept.Get()).Raw(c.items);
        VAprinfo a(1);
        LogCapture log;
        EXPECT_FALSE(Load(a, b));
        EXPECT_EQ(log.Lines(1), std::vector<std::wstring>{c.line});
        EXPECT_FALSE(a.IsLoaded());
        EXPECT_EQ(a.message, c.message);
        EXPECT_EQ(a.bridgeList.At(0).value, 7);  // read before, stays
    }
}

TEST(AprinfoBinaryLoad, HeadersThatDoNotRead) {
    // A header that does not read stops the load, unlike a failed list item. The cases differ in
    // kind: a wrong marker logs the header's code and gives one message, while data that ends too
    // early gives the same text in the log and in the message.
    Bytes wrongDate = Bytes::Version(2);
    // The marker 0xABECAE13 opens a text, as cutText below shows, but a date is due at this place.
    wrongDate.U32(kWayHeader).F64(1).F64(2).I32(20).I32(1).F32(0).I32(2).F32(0).U32(0xABECAE13).Zeros(16).End();
    Bytes wrongText = Bytes::Version(2);
    wrongText.U32(kWayHeader).F64(1).F64(2).I32(20).I32(1).F32(0).I32(2).F32(0).Time(VTime(2021, 1, 1));
    // The first text is sound and the second has the wrong marker, so the failure comes in the
    // middle of the texts.
    wrongText.String(L"10301").U32(0xABECAE04).U32(0).End();
    Bytes cutText = Bytes::Version(2);
    cutText.U32(kWayHeader).F64(1).F64(2).I32(20).I32(1).F32(0).I32(2).F32(0).Time(VTime(2021, 1, 1));
    // The text announces a length of 100, but only 5 bytes follow.
    cutText.U32(0xABECAE13).U32(100).Raw("10301");
    Bytes cutFields = Bytes::Version(2);
    cutFields.U32(kStationHeader).F64(1).F64(2).I32(20);
    const std::wstring kBadRecord = L"Некорректная запись в файле", kCut = L"Неожиданный конец блока";
    const struct {
        const char* what;
        Bytes bytes;
        std::wstring line;
        std::wstring message;
    } cases[] = {
        {"a date record of another marker", wrongDate, L"Сбой при чтении заголовка с кодом ac7ff29", kBadRecord},
        {"a text record of another marker", wrongText, L"Сбой при чтении заголовка с кодом ac7ff29", kBadRecord},
        {"a text running past the data", cutText, kCut, kCut},
        {"fields running past the data", cutFields, kCut, kCut},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VAprinfo a(1);
        LogCapture log;
        EXPECT_FALSE(Load(a, c.bytes));
        EXPECT_EQ(log.Lines(1), std::vector<std::wstring>{c.line});
        EXPECT_FALSE(a.IsLoaded());
        EXPECT_EQ(a.message, c.message);
    }
}

TEST(AprinfoBinaryLoad, PicketsAtTheEndItem) {
    Bytes b = Bytes::Version(2);
    b.Item(kKm, std::vector{Km(5, 0, 0), Km(6, 1000, 100)});
    // The picket for kilometre 7 has no kilometre to go to and is left out without a warning. It
    // stands between pickets of kilometre 6, which must still be gathered in order.
    b.Item(kPickets, std::vector{Picket(6, 2, 100), Picket(6, 3, 100), Picket(7, 1, 100), Picket(6, 4, 100)});
    b.End();
    VAprinfo a(1);
    LogCapture log;
    ASSERT_TRUE(ReadItems(a, b));
    EXPECT_TRUE(log.Lines(2).empty());
    // Kilometre 5 has no pickets in the block. ReadItems does not normalise, so it gets no default
    // ones either.
    EXPECT_TRUE(a.kmList.At(0).pk.empty());
    const auto& pickets = a.kmList.At(1).pk;
    ASSERT_EQ(pickets.size(), 3u);
    // Starts are counted on from the start_m of the kilometre, which is 100, and each picket adds
    // its length of 100: 100, 200, 300.
    EXPECT_EQ(pickets[0].start_m, 100.0f);
    EXPECT_EQ(pickets[1].start_m, 200.0f);
    EXPECT_EQ(pickets[2].start_m, 300.0f);
    EXPECT_EQ(pickets[2].pk, 4);

    // Without pickets the warning is written once, and the normalisation
    // gives the default pickets.
    Bytes none = Bytes::Version(2);
    none.Item(kKm, std::vector{Km(5, 0), Km(6, 1000)}).End();
    VAprinfo n(1);
    LogCapture warned;
    ASSERT_TRUE(Load(n, none));
    EXPECT_EQ(warned.Lines(2),
              std::vector<std::wstring>{L"Таблицы пикетов на километрах заполнены значениями по умолчанию"});
    // A kilometre of length 1000 gets ten default pickets.
    EXPECT_EQ(n.kmList.At(1).pk.size(), 10u);
}

TEST(AprinfoBinaryLoad, LevelCurvesAtTheEndItem) {
    Bytes b = Bytes::Version(2);
    b.Item(kPassportLevel, std::vector{LevelCurve({5, 75, 75}), LevelCurve({5, 75, 75, 5})});
    b.Item(kFactLevel, std::vector{LevelCurve({5, 75, 75, 80, 5})});
    b.End();
    VAprinfo a(1);
    // The block has no header, so the section that the completion has to cover is set by hand.
    a.absCoordBase = 10000;
    a.absCoordEnd = 11000;
    ASSERT_TRUE(ReadItems(a, b));
    std::vector<std::vector<float>> passport;
    for (const VAprinfoLevelCurve& curve : a.crvPassport.curveLevelList.records) {
        if (curve.label.empty()) continue;  // the fillers of the completion
        passport.emplace_back();
        for (const VAprinfoCrvLabel& mark : curve.label) passport.back().push_back(mark.value);
    }
    // In the curve of four marks both end values of 5 become 0, while the curve of three marks,
    // which ends at 75, keeps its 5 and stays as it was read.
    EXPECT_EQ(passport, (std::vector<std::vector<float>>{{5, 75, 75}, {0, 75, 75, 0}}));
    bool fact = false;
    // The completion adds curves of its own, so the one that was read is picked out by its five
    // marks.
    for (const VAprinfoLevelCurve& curve : a.crvFact.curveLevelList.records)
        if (curve.label.size() == 5) fact = curve.label.front().value == 0 && curve.label.back().value == 0;
    EXPECT_TRUE(fact);
    // The completion filled the passport plan over the data section.
    ASSERT_FALSE(a.crvPassport.curvePlanList.IsEmpty());
    EXPECT_EQ(a.crvPassport.curvePlanList.At(0).base, 10000);
}

TEST(AprinfoBinaryLoad, DebugLines) {
    Bytes b = Bytes::Version(2);
    WayHeader(b);
    b.Item(kKm, std::vector{Km(10, 10000), Km(11, 11000)});
    b.Item(kPickets, std::vector{Picket(10, 1, 100)});
    b.End();
    // The same block is read with the tuning value off and on: 0 must leave level 4 of the log
    // empty, and 1 must give the full list of lines.
    for (int debug : {0, 1}) {
        SCOPED_TRACE(debug);
        VAprinfo a(1);
        LogCapture log;
        ASSERT_TRUE(ReadItems(a, b, debug));
        // The header and the end item have no count or size, so they give a single line each. The
        // block size is written in hexadecimal: 40 stands for 64 bytes, two kilometre records of
        // 32 each.
        const std::vector<std::wstring> expected = {
            L"Тип данных: ac7ff29",    L"Тип данных: ac7ff01",   L"Количество записей: 2",
            L"Размер блока: 40",       L"Тип данных: ac7ff31",   L"Количество записей: 1",
            L"Размер блока: 20",       L"Тип данных: ab04cefa",
        };
        EXPECT_EQ(log.Lines(4), debug ? expected : std::vector<std::wstring>{});
    }
}

}  // namespace
