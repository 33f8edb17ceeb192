// Opening a ride as a data set: which files it takes, the movement
// direction, the header strings and record, and the stored a-priori data
// from block 229 or 10.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "calclib/aprinfobytes.h"
#include "calclib/aprinfofixture.h"
#include "calclib/dataset/dataset.h"
#include "common/test_support.h"
#include "calclib/overstepsupport.h"
#include "calclib/ridewriter.h"
#include "z7flib/bytes.h"
#include "z7flib/parametercodes.h"
#include "z7flib/tagstore.h"
#include "z7flib/z7support.h"

using namespace z7test;
using calctest::RideWriter;

namespace {

const std::wstring kNoAprinfo = L"Не загружен параметр: Априорная информация (Отсутствует блок данных в файле)";

VFilePath PathOf(const std::string& path) { return VFilePath(W(path)); }

// A ride of 12 samples with the speed, when there is one.
void WriteRide(const std::string& path, std::optional<float> speed) {
    RideWriter ride(path);
    ride.Coordinates(calctest::CoordinatesFrom(1000, 12));
    if (speed) ride.Values<float>(100, std::vector<float>(12, *speed));
}

TEST(DataSetOpen, MovementDirectionFromTheSpeed) {
    const struct {
        const char* what;
        std::optional<float> speed;
        int direction;
    } cases[] = {{"forward", 60.f, 1}, {"backward", -60.f, -1}, {"standing", 0.f, 0}, {"no speed", std::nullopt, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::TempFolder folder;
        WriteRide(folder.File("ride.z7f"), c.speed);
        VDataSet data;
        // A file without a-priori data opens, and says so.
        EXPECT_FALSE(data.Open(PathOf(folder.File("ride.z7f")), 1));
        EXPECT_EQ(data.GetErrorText(), kNoAprinfo);
        EXPECT_TRUE(data.GetFile().IsOpen());
        EXPECT_EQ(data.GetDirection(), c.direction);
        // The speed is not kept.
        EXPECT_FALSE(data.IsLoaded(7));
        EXPECT_FALSE(data.GetParameter(7).IsLoaded());
        EXPECT_TRUE(data.IsLoaded(4));
        // Channels load all the same.
        EXPECT_EQ(data.Load(7), c.speed.has_value());
    }
}

// The file's validity rule, through the data set: a ride header that names
// a file without a-priori data, or one with them.
TEST(DataSetOpen, WhichFilesAreRides) {
    testing_support::TempFolder folder;
    const std::string path = folder.File("ride.z7f");
    auto write = [&](std::uint32_t fieldA, std::uint32_t fieldC, bool aprinfo) {
        RideWriter ride(path);
        ride.Coordinates({1, 2});
        StoreU32(ride.Header().GetBytes() + VRideHeader::kValidityA, fieldA);
        StoreU32(ride.Header().GetBytes() + VRideHeader::kValidityC, fieldC);
        if (aprinfo) {
            VAprinfo way = calctest::MakeWay();
            ride.List(way, 10);
        }
    };
    write(1, 0, false);
    VDataSet refused;
    EXPECT_EQ(ThrownMessage([&] { refused.Open(PathOf(path), 1); }), L"Неверный тип файла");
    EXPECT_FALSE(refused.GetFile().IsOpen());
    write(1, 0, true);
    VDataSet taken;
    EXPECT_TRUE(taken.Open(PathOf(path), 1));
    taken.Close();
    write(1, 1, true);
    VDataSet both;
    EXPECT_EQ(ThrownMessage([&] { both.Open(PathOf(path), 1); }), L"Неверный тип файла");
    VDataSet missing;
    EXPECT_EQ(ThrownMessage([&] { missing.Open(PathOf(folder.File("none.z7f")), 1); }), L"Не удалось открыть файл");
}

TEST(DataSetOpen, SecondOpenKeepsTheFirstFile) {
    testing_support::TempFolder folder;
    WriteRide(folder.File("a.z7f"), 10.f);
    WriteRide(folder.File("b.z7f"), -10.f);
    VDataSet data;
    data.Open(PathOf(folder.File("a.z7f")), 1);
    EXPECT_TRUE(data.Open(PathOf(folder.File("b.z7f")), 2));
    EXPECT_EQ(data.GetPath().GetFullPath(), W(folder.File("a.z7f")));
    EXPECT_EQ(data.GetMode(), 1);
    EXPECT_EQ(data.GetDirection(), 1);
}

// Block 229 first; a block 229 that does not read is followed by block 10;
// with neither the file stays open, and Open names the reason of block 229
// when the file has one, that of block 10 else: a block of a version no
// reader knows is refused for that.
TEST(DataSetOpen, StoredAprinfoFrom229Else10) {
    const std::string unknownVersion = calctest::Bytes::Version(3).End().Get();
    // A version-2 block whose way header starts at a NaN.
    const std::string damagedVersion2 = calctest::Bytes::Version(2)
                                            .U32(0xAC7FF29)
                                            .F64(std::nan(""))
                                            .F64(14000)
                                            .I32(20)
                                            .I32(10)
                                            .F32(0)
                                            .I32(13)
                                            .F32(970)
                                            .End()
                                            .Get();
    const std::wstring text = L"Не загружен параметр: Априорная информация (";
    const struct {
        const char* what;
        bool keyed229;
        std::string broken229;
        bool block10;
        std::string broken10;
        std::optional<std::int32_t> code;  // of the block read; none when Open fails
        std::wstring error;
    } cases[] = {
        {"block 229", true, "", true, "", 2, L""},
        {"block 229 that does not read", false, unknownVersion, true, "", 1, L""},
        {"damaged block 229 before block 10", false, damagedVersion2, true, "", 1, L""},
        {"block 10 alone", false, "", true, "", 1, L""},
        {"block 229 of an unknown version alone", false, unknownVersion, false, "", std::nullopt,
         text + L"Некорректная версия или размер записи)"},
        {"damaged block 229 alone", false, damagedVersion2, false, "", std::nullopt,
         text + L"Некорректная запись в файле)"},
        {"block 10 of an unknown version alone", false, "", false, unknownVersion, std::nullopt,
         text + L"Некорректная версия или размер записи)"},
        {"damaged block 229, block 10 of an unknown version", false, damagedVersion2, false, unknownVersion,
         std::nullopt, text + L"Некорректная запись в файле)"},
        {"neither", false, "", false, "", std::nullopt, kNoAprinfo},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::TempFolder folder;
        {
            RideWriter ride(folder.File("ride.z7f"));
            ride.Coordinates({1, 2, 3});
            VAprinfo way = calctest::MakeWay();
            if (c.block10) ride.List(way, 10);
            if (c.keyed229) ride.List(way, 229);
            if (!c.broken229.empty()) {
                EXPECT_TRUE(SaveRecords(ride.File(), 229, 10, c.broken229, 1, 1));
            }
            if (!c.broken10.empty()) {
                EXPECT_TRUE(SaveRecords(ride.File(), 10, 10, c.broken10, 1, 1));
            }
        }
        VDataSet data;
        EXPECT_EQ(data.Open(PathOf(folder.File("ride.z7f")), 1), c.code.has_value());
        EXPECT_TRUE(data.GetFile().IsOpen());
        EXPECT_EQ(WStringToUTF8(data.GetErrorText()), WStringToUTF8(c.error));
        if (c.code) {
            EXPECT_TRUE(data.GetStoredAprinfo().IsLoaded());
            EXPECT_EQ(data.GetStoredAprinfo().paramCode, *c.code);
            EXPECT_EQ(data.GetStoredAprinfo().dirCode, L"10301");
        }
        // Open reads the stored data only.
        EXPECT_FALSE(data.GetAprinfo().IsLoaded());
        EXPECT_FALSE(data.IsLoaded(1));
    }
}

// A-priori data whose numbers are NaN, every double of the store or one
// kilometre's base and end, are refused at Open with the text an infinity
// gets, and code 1 does not load from them either.
TEST(DataSetOpen, StoredAprinfoThatIsNotANumberIsRefused) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    VTagStore sound;
    calctest::MakeWay().SaveTags(sound);
    VDataBlock soundBlock;
    ASSERT_TRUE(sound.Serialize(soundBlock, 10, 0));
    VTagStore everyDouble;
    std::size_t doubles = 0;
    ASSERT_TRUE(VTagStore::Scan(soundBlock, [&](const std::wstring& key, const VTagValue& value, std::uint64_t) {
        VTagValue copy = value;
        if (copy.type == TAG_DOUBLE) {
            copy.doubleValue = nan;
            ++doubles;
        }
        everyDouble.SetValue(key, copy);
    }));
    ASSERT_GT(doubles, 20u);
    const auto spoilKm = [&](double x) {
        VTagStore store = sound;
        store.SetDouble(MakeRecordKey(L"kmList", 1, L"base"), x);
        store.SetDouble(MakeRecordKey(L"kmList", 1, L"end"), x);
        return store;
    };
    const std::wstring damaged = L"Не загружен параметр: Априорная информация (Некорректная запись в файле)";
    const struct {
        const char* what;
        VTagStore store;
        bool opens;
    } cases[] = {
        {"sound", sound, true},
        {"every double NaN", everyDouble, false},
        {"one kilometre's base and end NaN", spoilKm(nan), false},
        {"one kilometre's base and end infinite", spoilKm(std::numeric_limits<double>::infinity()), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::TempFolder folder;
        {
            RideWriter ride(folder.File("ride.z7f"));
            ride.Coordinates(calctest::CoordinatesFrom(10000, 12));
            ASSERT_TRUE(c.store.Save(ride.File(), 10));
        }
        VDataSet data;
        EXPECT_EQ(data.Open(PathOf(folder.File("ride.z7f")), 1), c.opens);
        EXPECT_EQ(data.GetErrorText(), c.opens ? L"" : damaged);
        EXPECT_EQ(data.GetStoredAprinfo().IsLoaded(), c.opens);
        EXPECT_EQ(data.Load(pcode::APRINFO), c.opens);
        if (!c.opens) {
            EXPECT_EQ(data.GetErrorText(), damaged);
        }
    }
}

// A stored a-priori block written with one number of it chosen.
using NumberedBlock = std::function<void(VBaseDataFile& file, double number)>;

// The keyed block of MakeWay, the number under one of its keys.
NumberedBlock KeyedNumber(std::uint32_t blockType, std::wstring key) {
    return [blockType, key](VBaseDataFile& file, double x) {
        VTagStore store;
        calctest::MakeWay().SaveTags(store);
        ASSERT_TRUE(store.Contains(key)) << WStringToUTF8(key);
        if (store.Find(key).type == TAG_WAYCOORD)
            store.SetWayCoord(key, VWayCoord(10, static_cast<float>(x)));
        else
            store.SetDouble(key, x);
        ASSERT_TRUE(store.Save(file, blockType));
    };
}

// Version 2: the way header from base with the start metre, then MakeWay's
// kilometres, speeds, control sections of the gauge and passport plan
// curves as the change leaves them.
std::string Version2Way(double base, float startMetre, const std::function<void(VAprinfo&)>& change) {
    VAprinfo way = calctest::MakeWay();
    change(way);
    calctest::Bytes b = calctest::Bytes::Version(2);
    b.U32(0xAC7FF29).F64(base).F64(14000).I32(20).I32(10).F32(startMetre).I32(13).F32(970).Time(VTime(2021, 5, 1));
    b.String(way.dirCode).String(way.dirName).String(way.wayName).String(L"Главный");
    b.Item(0xAC7FF01, way.kmList.records).Item(0xAC7FF09, way.speedList.records);
    b.Item(0xAC7FF36, way.checkSections.at(1).records).Item(0xAC7FF25, way.crvPassport.curvePlanList.records);
    return b.End().Get();
}

// Version 1: the header with the base, two kilometres and what the item
// adds.
std::string Version1Way(double base, const std::function<void(calctest::Bytes&)>& item) {
    std::string header = calctest::Version1Header().Get();
    StoreF64(reinterpret_cast<std::uint8_t*>(header.data()) + 12, base);
    calctest::Bytes b(header);
    b.U32(129).U32(2).Zeros(4).F64(10000).F64(11000).I32(10).F32(1000).F64(11000).F64(12000).I32(11).F32(1000);
    item(b);
    return b.U32(255).Get();
}

// A binary block of the type, its bytes made around the number.
NumberedBlock Binary(std::uint32_t blockType, std::function<std::string(double)> bytes) {
    return [blockType, bytes](VBaseDataFile& file, double x) {
        ASSERT_TRUE(SaveRecords(file, blockType, 10, bytes(x), 1, 1));
    };
}

NumberedBlock Version2HeaderBase(std::uint32_t blockType) {
    return Binary(blockType, [](double x) { return Version2Way(x, 0, [](VAprinfo&) {}); });
}

NumberedBlock Version2HeaderMetre() {
    return Binary(10, [](double x) { return Version2Way(10000, static_cast<float>(x), [](VAprinfo&) {}); });
}

// The number set into MakeWay's lists.
NumberedBlock Version2Record(std::function<void(VAprinfo&, double)> set) {
    return Binary(10, [set](double x) { return Version2Way(10000, 0, [&](VAprinfo& a) { set(a, x); }); });
}

NumberedBlock Version1HeaderBase() {
    return Binary(10, [](double x) { return Version1Way(x, [](calctest::Bytes&) {}); });
}

NumberedBlock Version1Item(std::function<void(calctest::Bytes&, double)> item) {
    return Binary(10, [item](double x) { return Version1Way(10000, [&](calctest::Bytes& b) { item(b, x); }); });
}

// Every kind of number of every stored form, a double and a float of a
// record and of the header, a way coordinate's metre and an inner list's
// coordinate: NaN, +Inf and -Inf in one of them refuse the block at Open
// with the damaged-record text, and so does a number beyond a float's
// largest, which the keyed form keeps for its float fields; the same block
// with a sound number opens. A damaged block 229 is refused for its own
// reason.
TEST(DataSetOpen, StoredAprinfoRefusedForAnyNumberThatIsNone) {
    const double inf = std::numeric_limits<double>::infinity();
    const std::wstring speedBase = MakeRecordKey(L"speedList", 1, L"base");
    const struct {
        const char* what;
        double sound;
        std::vector<double> alsoRefused;
        NumberedBlock write;
    } cases[] = {
        {"keyed, a record's double", 11000, {}, KeyedNumber(10, speedBase)},
        {"keyed, a record's float", 1.5, {1e300, -1e300}, KeyedNumber(10, L"checkSections.1.second.0.mo")},
        {"keyed, the header's double", 10000, {1e300}, KeyedNumber(10, L"absCoordBase")},
        {"keyed, a way coordinate's metre", 0, {}, KeyedNumber(10, L"section.start")},
        {"keyed block 229, a record's double", 11000, {}, KeyedNumber(229, speedBase)},
        {"version 2, the header's double", 10000, {1e300}, Version2HeaderBase(10)},
        {"version 2, the header's float", 0, {}, Version2HeaderMetre()},
        {"version 2, a record's double", 11000, {}, Version2Record([](VAprinfo& a, double x) {
             a.speedList.records[1].base = x;
         })},
        {"version 2, a record's float", 1.5, {}, Version2Record([](VAprinfo& a, double x) {
             a.checkSections.at(1).records[0].mo = static_cast<float>(x);
         })},
        {"version 2, an inner list's double", 12150, {}, Version2Record([](VAprinfo& a, double x) {
             a.crvPassport.curvePlanList.records[0].label[1].coord = x;
         })},
        {"version 2 in block 229, the header's double", 10000, {}, Version2HeaderBase(229)},
        {"version 1, the header's double", 10000, {}, Version1HeaderBase()},
        {"version 1, a record's double", 10000, {}, Version1Item([](calctest::Bytes& b, double x) {
             b.U32(141).U32(1).F64(x).F64(12000).Packed(MakeSpeeds(1, 2));
         })},
        {"version 1, a record's float", 2.5, {}, Version1Item([](calctest::Bytes& b, double x) {
             b.U32(112).U32(1).F64(10500).F32(static_cast<float>(x));
         })},
    };
    const std::wstring damaged = L"Не загружен параметр: Априорная информация (Некорректная запись в файле)";
    for (const auto& c : cases) {
        std::vector<double> numbers = {c.sound, std::nan(""), inf, -inf};
        numbers.insert(numbers.end(), c.alsoRefused.begin(), c.alsoRefused.end());
        for (const double x : numbers) {
            SCOPED_TRACE(testing::Message() << c.what << ": " << x);
            const bool opens = x == c.sound;
            testing_support::TempFolder folder;
            {
                RideWriter ride(folder.File("ride.z7f"));
                ride.Coordinates(calctest::CoordinatesFrom(10000, 12));
                c.write(ride.File(), x);
            }
            VDataSet data;
            EXPECT_EQ(data.Open(PathOf(folder.File("ride.z7f")), 1), opens);
            EXPECT_EQ(WStringToUTF8(data.GetErrorText()), opens ? "" : WStringToUTF8(damaged));
            EXPECT_EQ(data.GetStoredAprinfo().IsLoaded(), opens);
            EXPECT_EQ(data.Load(pcode::APRINFO), opens);
            if (!opens) {
                EXPECT_EQ(WStringToUTF8(data.GetErrorText()), WStringToUTF8(damaged));
                EXPECT_TRUE(data.GetStoredAprinfo().kmList.IsEmpty());
            }
        }
    }
}

TEST(DataSetOpen, HeaderStringsAndVendor) {
    testing_support::TempFolder folder;
    {
        RideWriter ride(folder.File("ride.z7f"));
        ride.Coordinates({1, 2});
    }
    calctest::DetectOption vendor(L"VPS_VENDOR", L"РАДИОАВИОНИКА");
    {
        VDataSet data;
        data.Open(PathOf(folder.File("ride.z7f")), 1);
        EXPECT_EQ(data.GetVPS(), L"");
        EXPECT_EQ(data.GetVPSVendor(), L"РАДИОАВИОНИКА");
        EXPECT_FALSE(data.IsLoaded(191));
        EXPECT_FALSE(data.Load(191));
        EXPECT_EQ(data.GetErrorText(),
                  L"Не загружен параметр: Дополнительный блок строковых параметров (Отсутствует блок данных в файле)");
    }
    {
        VMainFile file;
        Z7_NO_THROW(file.Open(W(folder.File("ride.z7f")), 2));
        std::string pairs;
        for (const wchar_t* text : {L"VPS", L"ЦНИИ-4", L"VPS_EKASUI", L"123", L"VPS_VENDOR", L"ВЕЛОРН"}) {
            const std::string utf8 = WStringToUTF8(text);
            std::string record(8, '\0');
            PutU32(record, 0, 0xABECAE13);
            PutU32(record, 4, static_cast<std::uint32_t>(utf8.size()));
            pairs += record + utf8;
        }
        ASSERT_TRUE(SaveRecords(file, 239, 10, pairs, 3, 0, 1));
    }
    VDataSet data;
    data.Open(PathOf(folder.File("ride.z7f")), 1);
    EXPECT_TRUE(data.IsLoaded(191));
    EXPECT_EQ(data.GetVPS(), L"ЦНИИ-4");
    EXPECT_EQ(data.GetVPSEkasui(), L"123");
    EXPECT_EQ(data.GetVPSVendor(), L"ВЕЛОРН");
}

// The header record is the 1020 bytes of the file header's area: read and
// written whole, and nothing beyond it, so the blocks after it stay.
TEST(DataSetOpen, HeaderRecordIsTheHeaderArea) {
    testing_support::TempFolder folder;
    const std::string path = folder.File("ride.z7f");
    {
        RideWriter ride(path);
        ride.Coordinates({1, 2});
        std::uint8_t* bytes = ride.Header().GetBytes();
        for (std::size_t i = 0; i < VRideHeader::kSize; ++i) bytes[i] = static_cast<std::uint8_t>(0x40 + i % 50);
        StoreU32(bytes + VRideHeader::kValidityA, 0);
        bytes[VRideHeader::kValidityB] = 0;
        StoreU32(bytes + VRideHeader::kSampleCount, 2);
    }
    const std::string before = testing_support::ReadBytes(path);
    VDataSet data;
    data.Open(PathOf(path), 1);
    ASSERT_TRUE(data.GetFile().IsOpen());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.GetHeader().GetBytes()), VRideHeader::kSize),
              before.substr(68, 1020));
    EXPECT_EQ(data.GetHeader().GetSampleCount(), 2u);
    data.Close();
    // Written back whole, the record changes the area and nothing after it.
    VMainFile file;
    Z7_NO_THROW(file.Open(W(path), 2));
    VRideHeader header = data.GetHeader();
    header.SetSampleCount(77);
    ASSERT_TRUE(header.CopyTo(file));
    file.Close();
    const std::string after = testing_support::ReadBytes(path);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(GetU32(after, 68), 77u);
    EXPECT_EQ(after.substr(72, 1016), before.substr(72, 1016));
    EXPECT_EQ(after.substr(1088), before.substr(1088));
    VDataSet again;
    again.Open(PathOf(path), 1);
    EXPECT_TRUE(again.IsLoaded(4));
}

TEST(DataSetOpen, HeaderRecordFields) {
    VRideHeader header;
    EXPECT_EQ(header.GetWaySection().size, 20);
    EXPECT_EQ(header.GetCentralMeridian(), 0.0);
    std::uint8_t* bytes = header.GetBytes();
    StoreF32(bytes + VRideHeader::kMeridianFloat, 37.5f);
    EXPECT_EQ(header.GetCentralMeridian(), 37.5);
    StoreF64(bytes + VRideHeader::kMeridian, NAN);
    EXPECT_TRUE(std::isnan(header.GetCentralMeridian()));
    StoreF64(bytes + VRideHeader::kMeridian, 39.0);
    EXPECT_EQ(header.GetCentralMeridian(), 39.0);
    bytes[VRideHeader::kSign] = 0xFF;
    EXPECT_EQ(header.GetSign(), -1);
    std::memcpy(bytes + VRideHeader::kText, "ВЛ-80", 8);
    EXPECT_EQ(header.GetText(), "ВЛ-80");
    // A text without its zero byte ends with the record.
    std::memset(bytes + VRideHeader::kText, 'x', VRideHeader::kSize - VRideHeader::kText);
    EXPECT_EQ(header.GetText().size(), VRideHeader::kSize - VRideHeader::kText);
    VKmRange section;
    section.start = VWayCoord(12, 345.5f);
    section.end = VWayCoord(-3, 1.25f);
    header.SetWaySection(section);
    EXPECT_EQ(header.GetWaySection().start.m, 345.5f);
    EXPECT_EQ(header.GetWaySection().end.km, -3);
    header.SetDirType(2);
    EXPECT_EQ(bytes[989], 1);
    EXPECT_EQ(bytes[990], 2);
    header.SetSaveTime(VTime(2024, 2, 3, 4, 5, 6));
    EXPECT_EQ(header.GetSaveTime().minute, 5);
}

}  // namespace
