// Damaged a-priori blocks: the data of a version-2, a version-1 and a keyed
// block cut at every offset, or with bits flipped, loads or fails cleanly,
// never takes a single allocation out of proportion to the data, and a cut
// block is never reported loaded. Run under the sanitizers as well.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "calclib/aprinfobytes.h"
#include "calclib/aprinfofixture.h"
#include "baselib/log.h"
#include "common/test_support.h"
#include "z7flib/alloccounter.h"
#include "z7flib/tagstore.h"

using namespace calctest;

namespace {

// A record in memory takes up to about four times its stored bytes (a text
// of UTF-8 bytes becomes wide characters, a list keeps its records whole),
// and a keyed list builds at most one default record per key of the store:
// no single allocation of a load may exceed this many times the data, and
// the fixed texts of the status and the log lines.
constexpr std::size_t kAllocationFactor = 16;
constexpr std::size_t kFixedTexts = 4096;

std::size_t Bound(std::size_t dataSize) { return kAllocationFactor * dataSize + kFixedTexts; }

// All the requests of a load together: the store's keys as wide texts in a
// hash table take several times their bytes before any record is made.
constexpr std::size_t kTotalFactor = 64;

std::size_t TotalBound(std::size_t dataSize) { return kTotalFactor * dataSize + kFixedTexts; }

// The log keeps its most recent lines in lists whose index grows with the
// number of lines: filled to its budget with the shortest lines first, it
// grows no more while the loads below write theirs.
void FillLog() {
    static const bool filled = [] {
        for (std::size_t i = 0; i < 2 * VLog::kListBudget / 64; ++i) GetLog().Write(VLogRecord(L".", 1));
        return true;
    }();
    (void)filled;
}

std::string Version2Fixture() {
    const VAprinfo way = MakeWay();
    Bytes b = Bytes::Version(2);
    b.U32(0xAC7FF29).F64(10000).F64(14000).I32(20).I32(10).F32(0).I32(13).F32(970).Time(VTime(2021, 5, 1));
    b.String(way.dirCode).String(way.dirName).String(way.wayName).String(L"Главный");
    b.Item(0xAC7FF01, way.kmList.records);
    b.Item(0xAC7FF31, std::vector{Picket(10, 1, 100), Picket(10, 2, 900), Picket(11, 1, 1000)});
    b.Item(0xAC7FF02, way.pchList.records);
    b.Item(0xAC7FF03, way.divisionList.records);
    b.Item(0xAC7FF08, way.switchList.records);
    b.Item(0xAC7FF09, way.speedList.records);
    b.Item(0xAC7FF0A, way.speedTmpList.records);
    b.Item(0xAC7FF11, way.spalaList.records);
    b.Item(0xAC7FF1E, way.railsType.records);
    b.Item(0xAC7FF23, way.subgradeList.records);
    b.Item(0xAC7FF25, way.crvPassport.curvePlanList.records);
    VAprinfoLevelCurve level = RecordOver<VAprinfoLevelCurve>(12100, 12450);
    level.isThere = true;
    for (double coord : {12100, 12150, 12400, 12450}) level.label.push_back(Mark(coord, 75));
    level.radius.resize(1);
    b.Item(0xAC7FF26, std::vector{level});
    VAprinfoCheckSectionRecord combined = RecordOver<VAprinfoCheckSectionRecord>(10000, 10500);
    combined.mo_width = 1521;
    b.Item(0xAC7FF18, std::vector{combined});
    b.Item(0xAC7FF36, way.checkSections.at(1).records);
    b.U32(0xAC7FF99).U32(1).U32(4).U32(7);
    b.End();
    return b.Get();
}

std::string Version1Fixture() {
    Bytes b = Version1Header();
    b.U32(129).U32(2).Zeros(4).F64(10000).F64(11000).I32(10).F32(1000).F64(11000).F64(12000).I32(11).F32(1000);
    b.U32(141).U32(1).F64(10000).F64(12000).Packed(MakeSpeeds(120, 80));
    b.U32(101).U32(1).F64(10000).F64(11000).U8(60).U8(50);
    b.U32(140).U32(1).F64(10000).F64(12000).I32(12).I32(3).Field("Tver", 80).Field("Moscow", 80);
    b.U32(127).U32(1).F64(11200).F64(11600).U8(1).I32(2001).F64(11400).U32(4).Raw("KlinNilk");
    b.U32(139).U32(1).F64(0).F64(0).U8(1).I32(1).F64(10800).F64(0).Field("12", 80).Field("1/11", 80);
    b.U32(109).U32(1).F64(10100).F64(10400).U8(1).Zeros(8).U32(4);
    for (float value : {0.0f, 100.0f, 100.0f, 0.0f}) b.F64(10100 + value).F32(value).F64(10100 + value).F32(value).Zeros(24);
    b.U32(133).U32(1).F64(11100).F64(11400).U32(2).F64(11100).F32(0).F64(11400).F32(0).U32(1).F64(75);
    b.U32(116).U32(1).F64(10000).F64(10500).U8(1).Zeros(16).U32(2).F64(10000).I32(20).I32(-40).I32(60);
    b.F64(10500).I32(25).I32(-40).I32(60);
    b.U32(138).U32(0).Field("mode", 256);
    b.U32(255);
    return b.Get();
}

// The keyed block of MakeWay, not compressed, with its record count.
std::pair<std::string, std::uint64_t> KeyedFixture() {
    VTagStore store;
    MakeWay().SaveTags(store);
    VDataBlock block;
    store.Serialize(block, 10, 0);
    return {std::string(reinterpret_cast<const char*>(block.GetData()), block.GetDataSize()), block.GetRecordCount()};
}

struct Outcome {
    bool loaded;
    std::size_t largest;
};

Outcome Exercise(const std::string& data, bool keyed, std::uint64_t records = 1) {
    VDataBlock block;
    MakeDataBlock(block, data, keyed, records);
    VAprinfo a(1);
    AllocationCounter allocations;
    const bool result = a.LoadFromBlock(block, VTime(2021, 6, 1));
    EXPECT_EQ(result, a.IsLoaded());
    return {result, allocations.Largest()};
}

// Every cut of a binary block refuses it; the whole block loads. A cut keyed
// block may load: the tag store keeps a last key whose value is cut off as a
// key without a value.
void CutEverywhere(const std::string& data, bool keyed, std::uint64_t records = 1) {
    FillLog();
    for (std::size_t n = 1; n < data.size(); ++n) {
        const Outcome outcome = Exercise(data.substr(0, n), keyed, records);
        EXPECT_TRUE(keyed || !outcome.loaded) << "cut at " << n;
        EXPECT_LE(outcome.largest, Bound(n)) << "cut at " << n;
    }
    EXPECT_TRUE(Exercise(data, keyed, records).loaded);
}

// Flips bits one after another; with everyBit all eight of each byte, else
// one of each byte in turn.
void FlipBits(const std::string& data, bool keyed, bool everyBit, std::uint64_t records = 1) {
    FillLog();
    for (std::size_t at = 0; at < data.size(); ++at) {
        for (int bit = everyBit ? 0 : int(at % 8); bit < (everyBit ? 8 : int(at % 8) + 1); ++bit) {
            std::string damaged = data;
            damaged[at] ^= static_cast<char>(1 << bit);
            const Outcome outcome = Exercise(damaged, keyed, records);
            EXPECT_LE(outcome.largest, Bound(data.size())) << "bit " << bit << " of byte " << at;
        }
    }
}

TEST(DamagedAprinfoBlock, Version2Cut) { CutEverywhere(Version2Fixture(), false); }

TEST(DamagedAprinfoBlock, Version2Flipped) { FlipBits(Version2Fixture(), false, true); }

TEST(DamagedAprinfoBlock, Version1Cut) { CutEverywhere(Version1Fixture(), false); }

TEST(DamagedAprinfoBlock, Version1Flipped) { FlipBits(Version1Fixture(), false, true); }

TEST(DamagedAprinfoBlock, KeyedCut) {
    const auto [data, records] = KeyedFixture();
    CutEverywhere(data, true, records);
}

TEST(DamagedAprinfoBlock, KeyedFlipped) {
    const auto [data, records] = KeyedFixture();
    FlipBits(data, true, false, records);
}

// What a load of a block made and asked for.
struct Refusal {
    bool loaded;
    std::wstring message;
    std::size_t kilometres;
    // Every byte requested, all requests together.
    std::size_t requested;
};

Refusal LoadCounting(VDataBlock& block) {
    VAprinfo a(1);
    AllocationCounter allocations;
    const bool loaded = a.LoadFromBlock(block, VTime(2021, 6, 1));
    const std::size_t requested = allocations.Bytes();
    EXPECT_EQ(loaded, a.IsLoaded());
    return {loaded, a.message, a.kmList.Size(), requested};
}

const std::wstring kDamaged = L"Некорректная запись в файле";

// Counts that claim more records than the store has keys refuse the block
// before the records are made: six hundred curves of six hundred and one
// marks each with the keys of the curves alone, a list of 2^40 records.
TEST(DamagedAprinfoBlock, CountsBeyondTheKeysRefuseTheBlock) {
    FillLog();
    VTagStore curves;
    curves.SetInt64(L"crvPassport.curvePlanList.recCount", 600);
    for (int i = 0; i < 600; ++i) {
        curves.SetInt64(MakeRecordKey(L"crvPassport.curvePlanList", i, L"id"), i);
        curves.SetInt64(MakeRecordKey(L"crvPassport.curvePlanList", i, L"label.recCount"), 601);
    }
    VTagStore huge;
    huge.SetInt64(L"divisionList.recCount", 1LL << 40);
    huge.SetInt64(L"crvFact.curvePlanList.0.label.recCount", 1LL << 40);
    for (const VTagStore* store : {&curves, &huge}) {
        VDataBlock block;
        store->Serialize(block, 10, 0);
        const Refusal r = LoadCounting(block);
        EXPECT_FALSE(r.loaded);
        EXPECT_EQ(r.message, kDamaged);
        EXPECT_LE(r.requested, TotalBound(block.GetDataSize()));
    }
    // Counts up to the number of keys load; one more is refused.
    VTagStore sound;
    sound.SetInt64(L"bridgeList.recCount", 2);
    sound.SetDouble(MakeRecordKey(L"bridgeList", 0, L"base"), 1);
    VDataBlock block;
    sound.Serialize(block, 10, 0);
    VAprinfo a(1);
    ASSERT_TRUE(a.LoadFromBlock(block, VTime()));
    EXPECT_EQ(a.bridgeList.Size(), 2u);
    sound.SetInt64(L"bridgeList.recCount", 3);
    sound.Serialize(block, 10, 0);
    EXPECT_FALSE(VAprinfo(1).LoadFromBlock(block, VTime()));

    const std::string binary = Bytes::Version(2).U32(0xAC7FF03).U32(40).U32(40).Zeros(40).End().Get();
    EXPECT_LE(Exercise(binary, false).largest, Bound(binary.size()));
}

// Twenty kilometres of one length.
std::vector<VAprinfoKmRecord> Kilometres(float len) {
    std::vector<VAprinfoKmRecord> kms;
    for (int i = 0; i < 20; ++i) {
        const double base = 10000.0 + i * std::fabs(double(len));
        kms.push_back(KmOver(10 + i, base, base + std::fabs(double(len)), len));
    }
    return kms;
}

// The kilometres in each form of the block.
void KeyedKilometres(VDataBlock& block, const std::vector<VAprinfoKmRecord>& kms) {
    VAprinfo a(1);
    a.kmList.records = kms;
    VTagStore store;
    a.SaveTags(store);
    store.Serialize(block, 10, 0);
}

void Version2Kilometres(VDataBlock& block, const std::vector<VAprinfoKmRecord>& kms) {
    MakeDataBlock(block, Bytes::Version(2).Item(0xAC7FF01, kms).End().Get());
}

void Version1Kilometres(VDataBlock& block, const std::vector<VAprinfoKmRecord>& kms) {
    Bytes b = Version1Header();
    b.U32(129).U32(static_cast<std::uint32_t>(kms.size())).Zeros(4);
    for (const VAprinfoKmRecord& km : kms) b.F64(km.base).F64(km.end).I32(km.km).F32(km.len);
    MakeDataBlock(block, b.U32(255).Get());
}

struct KilometreForm {
    const char* name;
    void (*make)(VDataBlock&, const std::vector<VAprinfoKmRecord>&);
    // Whether the form stores a kilometre's start metre.
    bool startMetre;
};

const KilometreForm kKilometreForms[] = {
    {"keyed", KeyedKilometres, true}, {"version 2", Version2Kilometres, true}, {"version 1", Version1Kilometres, false}};

// A kilometre longer than a way can have refuses the block in every form
// before its pickets are made; the longest one a way can have loads.
TEST(DamagedAprinfoBlock, KilometresLongerThanAWayCanHaveRefuseTheBlock) {
    FillLog();
    const struct {
        float len;
        bool loads;
    } lengths[] = {{1000, true}, {kMaxKmMetres, true}, {-kMaxKmMetres, true}, {5000.5f, false}, {-6000, false},
                   {1.0e6f, false}};
    for (const KilometreForm& form : kKilometreForms) {
        for (const auto& c : lengths) {
            SCOPED_TRACE(std::string(form.name) + ", " + std::to_string(c.len) + " m");
            VDataBlock block;
            form.make(block, Kilometres(c.len));
            const Refusal r = LoadCounting(block);
            EXPECT_EQ(r.loaded, c.loads);
            EXPECT_EQ(r.kilometres, c.loads ? 20u : 0u);
            if (!c.loads) {
                EXPECT_EQ(r.message, kDamaged);
                EXPECT_LE(r.requested, TotalBound(block.GetDataSize()));
            }
        }
    }
}

// A kilometre whose base, end, length or start metre is NaN refuses the
// block in every form that stores it, as an infinite one does.
TEST(DamagedAprinfoBlock, KilometresThatAreNotNumbersRefuseTheBlock) {
    FillLog();
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* what;
        void (*spoil)(VAprinfoKmRecord&, double);
        bool startMetre;
    } fields[] = {
        {"base and end", [](VAprinfoKmRecord& km, double x) { km.base = km.end = x; }, false},
        {"base", [](VAprinfoKmRecord& km, double x) { km.base = x; }, false},
        {"end", [](VAprinfoKmRecord& km, double x) { km.end = x; }, false},
        {"length", [](VAprinfoKmRecord& km, double x) { km.len = static_cast<float>(x); }, false},
        {"start metre", [](VAprinfoKmRecord& km, double x) { km.start_m = static_cast<float>(x); }, true},
    };
    for (const KilometreForm& form : kKilometreForms) {
        for (const auto& field : fields) {
            if (field.startMetre && !form.startMetre) continue;
            for (double x : {nan, inf, -inf}) {
                SCOPED_TRACE(std::string(form.name) + ", " + field.what + " " + std::to_string(x));
                std::vector<VAprinfoKmRecord> kms = Kilometres(1000);
                field.spoil(kms[7], x);
                VDataBlock block;
                form.make(block, kms);
                const Refusal r = LoadCounting(block);
                EXPECT_FALSE(r.loaded);
                EXPECT_EQ(r.kilometres, 0u);
                EXPECT_EQ(r.message, kDamaged);
            }
        }
    }
    // A picket of a kilometre is a part of it.
    for (float len : {std::numeric_limits<float>::quiet_NaN(), 100.0f}) {
        SCOPED_TRACE(len);
        VDataBlock block;
        MakeDataBlock(block, Bytes::Version(2)
                                 .Item(0xAC7FF01, Kilometres(1000))
                                 .Item(0xAC7FF31, std::vector{Picket(10, 1, 100), Picket(10, 2, len)})
                                 .End()
                                 .Get());
        const Refusal r = LoadCounting(block);
        EXPECT_EQ(r.loaded, !std::isnan(len));
        EXPECT_EQ(r.message, std::isnan(len) ? kDamaged : L"");
    }
}

// Every kilometre of a number gets every picket of that number: more than a
// kilometre can have refuses the block before they are copied. Two hundred
// kilometres of one number with two hundred pickets would make forty
// thousand.
TEST(DamagedAprinfoBlock, PicketsBeyondAKilometreRefuseTheBlock) {
    FillLog();
    const struct {
        std::size_t kilometres, pickets;
        bool loads;
    } cases[] = {{1, kMaxKmPickets, true}, {2, kMaxKmPickets, true}, {1, kMaxKmPickets + 1, false},
                 {200, 200, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.kilometres) + " kilometres, " + std::to_string(c.pickets) + " pickets");
        std::vector<VAprinfoKmRecord> kms;
        for (std::size_t i = 0; i < c.kilometres; ++i)
            kms.push_back(KmOver(7, 10000.0 + i * 1000.0, 11000.0 + i * 1000.0, 1000));
        std::vector<VAprinfoPkRecord> pickets;
        for (std::size_t i = 0; i < c.pickets; ++i)
            pickets.push_back(Picket(7, static_cast<std::int32_t>(i + 1), 10));
        const std::string data = Bytes::Version(2).Item(0xAC7FF01, kms).Item(0xAC7FF31, pickets).End().Get();
        VDataBlock block;
        MakeDataBlock(block, data);
        VAprinfo a(1);
        AllocationCounter allocations;
        EXPECT_EQ(a.LoadFromBlock(block, VTime()), c.loads);
        if (c.loads) {
            ASSERT_EQ(a.kmList.Size(), c.kilometres);
            for (const VAprinfoKmRecord& km : a.kmList.records) EXPECT_EQ(km.pk.size(), c.pickets);
        } else {
            EXPECT_EQ(a.message, kDamaged);
            EXPECT_TRUE(a.kmList.IsEmpty());
            EXPECT_LE(allocations.Bytes(), TotalBound(data.size()));
        }
    }
}

}  // namespace
