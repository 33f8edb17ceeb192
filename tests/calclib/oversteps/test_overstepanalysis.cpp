// Stored overstep records: freezing a computed overstep, the description
// hash, and the keyed form of the stored list, through a real ride file.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <string>
#include <vector>

#include "calclib/oversteps/overstepanalysis.h"
#include "calclib/oversteps/oversteplist.h"
#include "calclib/overstepsupport.h"
#include "z7flib/tagstore.h"
#include "z7flib/z7support.h"

using calctest::DetectOption;
using calctest::KeyedStore;
using namespace z7test;

namespace {

// An overstep class with results and a value text of its own.
class OwnClass : public VBasicOverstep {
public:
    // The amount, penalty and group differ from the defaults of the base class, where the amount
    // is 1 and the penalty 0. A frozen record that holds 3, 40 and 8 must therefore have asked the
    // virtual methods.
    std::uint64_t GetAmount() const override { return 3; }
    std::int32_t GetPenalty() const override { return 40; }
    std::int32_t GetGroup() const override { return 8; }
    // This text must not reach a frozen record, which formats its stored value 15 by itself.
    std::wstring FormatValue() const override { return L"1/20"; }
};

// A record with every stored member set, excluded, with two comments.
VOverstepAnalysis Full(double at) {
    // Callers pass a whole number, because the keyed form rounds absCoord, start and end. A
    // fractional coordinate would not come back equal.
    VOverstepAnalysis r;
    r.absCoord = at;
    r.start = at - 3;
    r.end = at + 4;
    // The kilometre is negative to check that the sign survives, and 321.5 is exact in binary, so
    // it can be compared without a tolerance.
    r.wayCoord = VWayCoord(-5, 321.5f);
    r.value = 15.25;
    r.length = 7.5;
    r.degree = 3;
    r.group = 1;
    r.type = 0x3000005;
    r.spdPrk = MakeSpeeds(120, 80, 70);
    r.spdRestriction = MakeSpeeds(60, 80);
    r.spdTemp.Set(4, 200);
    r.amount = -2;
    r.penalty = 150;
    r.closeToUpper = true;
    r.instruction = 3;
    // The record has to be excluded for the reason to survive, since the reason is neither written
    // nor read otherwise.
    r.Exclude(L"Близкое к предельному");
    r.isEdited = true;
    // Two different, non-empty comments split back into the same list. The single prefix below has
    // a like reason: several prefixes would return joined into one.
    r.AddComment(L"дз");
    r.AddComment(L"?");
    r.AddPrefix(L"[мост]");
    r.dpp = -7;
    r.start_dpp = 100000;
    r.end_dpp = 100070;
    r.norma = 1520;
    r.close_to_unsafe = true;
    r.on_switch = true;
    r.bpd_level = -45;
    r.bpd_radius = 650;
    r.side = -1;
    r.time = 1700000000.25;
    r.latitude = 0.97;
    r.longitude = 0.66;
    r.altitude = 150;
    r.start_latitude = 0.96;
    r.start_longitude = 0.65;
    r.start_altitude = 149;
    r.end_latitude = 0.98;
    r.end_longitude = 0.67;
    r.end_altitude = 151;
    // The top bit is set, so the hash does not fit a positive signed 64-bit number and must
    // survive as a bit pattern. Adding the coordinate keeps the records apart: 100 gives
    // 0x8000000000000065.
    r.hash = 0x8000000000000001ULL + static_cast<std::uint64_t>(at);
    r.number_in_row = 0;
    r.correction_kind = 1;
    r.correction_reason = -2;
    r.correction_point = 3;
    return r;
}

// Every stored member, and the speed sets.
void ExpectSame(const VOverstepAnalysis& a, const VOverstepAnalysis& b) {
    // The comparison is exact, floating-point members included. A newly stored member has to be
    // added to both sides here, or its loss on the way through the file would go unnoticed.
    EXPECT_EQ(std::tie(a.absCoord, a.start, a.end, a.wayCoord.km, a.wayCoord.m, a.value, a.length, a.degree, a.group,
                       a.type, a.amount, a.penalty, a.closeToUpper, a.instruction, a.isExcluded, a.exclReason,
                       a.isEdited, a.comments, a.prefixes, a.dpp, a.start_dpp, a.end_dpp, a.norma),
              std::tie(b.absCoord, b.start, b.end, b.wayCoord.km, b.wayCoord.m, b.value, b.length, b.degree, b.group,
                       b.type, b.amount, b.penalty, b.closeToUpper, b.instruction, b.isExcluded, b.exclReason,
                       b.isEdited, b.comments, b.prefixes, b.dpp, b.start_dpp, b.end_dpp, b.norma));
    EXPECT_EQ(std::tie(a.close_to_unsafe, a.on_switch, a.bpd_level, a.bpd_radius, a.side, a.time, a.latitude,
                       a.longitude, a.altitude, a.start_latitude, a.start_longitude, a.start_altitude, a.end_latitude,
                       a.end_longitude, a.end_altitude, a.hash, a.number_in_row, a.correction_kind,
                       a.correction_reason, a.correction_point),
              std::tie(b.close_to_unsafe, b.on_switch, b.bpd_level, b.bpd_radius, b.side, b.time, b.latitude,
                       b.longitude, b.altitude, b.start_latitude, b.start_longitude, b.start_altitude, b.end_latitude,
                       b.end_longitude, b.end_altitude, b.hash, b.number_in_row, b.correction_kind,
                       b.correction_reason, b.correction_point));
    // Speed sets are compared with their own operator, so a failure here does not tell which of
    // the three differs.
    EXPECT_TRUE(a.spdPrk == b.spdPrk && a.spdRestriction == b.spdRestriction && a.spdTemp == b.spdTemp);
}

// The records saved as the stored list and loaded back from the ride file.
std::vector<VOverstepAnalysis> ThroughFile(const std::vector<VOverstepAnalysis>& records) {
    // Records go from a keyed store into a list, from the list into a ride file, and back through
    // a second file object and a second list. The lists report failure by their return value, so
    // their status is printed with it.
    RideFile ride;
    VOverstepList saved;
    EXPECT_TRUE(saved.LoadTags(KeyedStore(records)));
    EXPECT_TRUE(saved.Save(ride.file, kOversteps)) << WStringToUTF8(saved.GetStatus());
    // The writing object is closed before the path is opened again, so the records are read back
    // from the file and not from the state of the object that wrote them.
    ride.file.Close();
    VBaseDataFile file;
    Z7_NO_THROW(file.Open(W(ride.path), 1));
    VOverstepList loaded;
    EXPECT_TRUE(loaded.Load(file, kOversteps, 10)) << WStringToUTF8(loaded.GetStatus());
    std::vector<VOverstepAnalysis> result;
    // The list holds its records through pointers. Copying them out lets the result outlive the
    // list and the file.
    for (const auto& record : loaded.GetRecords()) result.push_back(*record);
    return result;
}

TEST(StoredOversteps, FreezeTheResultsOfTheOverstepsClass) {
    auto computed = boost::make_shared<OwnClass>();
    // The fractions show the rounding in the description: 456.6 appears as 457 м, and the
    // coordinate 812.4 as 812.00.
    computed->wayCoord = VWayCoord(123, 456.6f);
    computed->absCoord = 812.4;
    computed->type = 0x1000005;
    computed->degree = 2;
    computed->value = 15;
    computed->length = 7.5;
    computed->AddComment(L"дз");
    computed->SetSpeedsRestriction(MakeSpeeds(60, 80));
    {
        // Freezing reads the instruction, so the option has to be in place before the record is
        // built. Each block sets its own and freezes the same overstep again.
        DetectOption instruction(L"INSTRUCTION", L"ЦДИ-436/р");
        const VOverstepAnalysis record(computed);
        // The record keeps the results of the overridden methods as plain values, and the
        // instruction as a number, 2 for this one.
        EXPECT_EQ(std::make_tuple(record.GetAmount(), record.GetPenalty(), record.GetGroup(), record.instruction),
                  std::make_tuple(std::uint64_t{3}, 40, 8, 2));
        // The type is copied from the overstep, while the marks of manual editing and correction
        // start out empty.
        EXPECT_EQ(std::make_tuple(record.GetType(), record.isEdited, record.number_in_row, record.correction_kind),
                  std::make_tuple(0x1000005u, false, 0, 0));
        // The base formatting, not the class's own value text.
        EXPECT_NE(computed->GetDescription(), record.GetDescription());
        // After the place come the type name, the degree 2, the value 15, the length 7.5 and
        // finally the comment.
        EXPECT_EQ(record.GetDescription(), L"123 км 457 м (812.00) Пр.лв 2 15 7.5   дз");
        // A fixed number ties down both the description text and the hash function: changing
        // either one fails here, even if the rest of the record stays the same.
        EXPECT_EQ(record.hash, 0xfbcf9b8aba4c6774ULL);
        EXPECT_EQ(record.GetSpeedsRestriction(), computed->GetSpeedsRestriction());

        const VOverstepAnalysis copy(record);
        ExpectSame(copy, record);
    }
    {
        DetectOption instruction(L"INSTRUCTION", L"ЦП-617");
        const VOverstepAnalysis record(computed);
        // The overstep still returns a penalty of 40, but under this instruction the record gets
        // 0.
        EXPECT_EQ(std::make_tuple(record.instruction, record.GetPenalty()), std::make_tuple(3, 0));
    }
    // There is nothing to freeze behind a null pointer, so the constructor throws and does not
    // produce an empty record.
    EXPECT_THROW(VOverstepAnalysis(boost::shared_ptr<VBasicOverstep>()), std::runtime_error);
}

TEST(StoredOversteps, EveryKeySurvivesTheRideFile) {
    DetectOption instruction(L"INSTRUCTION", L"ЦДИ-436/р");
    const std::vector<VOverstepAnalysis> records = {Full(100), Full(200)};
    VTagStore store;
    records[0].SaveTags(store, 0, L"");
    // One record writes 47 keys, so adding or removing a stored key means changing this count
    // along with the member comparison.
    EXPECT_EQ(store.GetCount(), 47u);
    // With an empty prefix a key starts at the record index, as in 0.description. With a prefix it
    // becomes list.7.absCoord.
    EXPECT_EQ(store.GetString(L"0.description", L""), records[0].GetDescription());
    VTagStore prefixed;
    records[0].SaveTags(prefixed, 7, L"list");
    EXPECT_EQ(prefixed.GetDouble(L"list.7.absCoord", 0), 100);

    const std::vector<VOverstepAnalysis> loaded = ThroughFile(records);
    // Stops the test if records were lost, because the loop below indexes both of them.
    ASSERT_EQ(loaded.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) ExpectSame(loaded[i], records[i]);
}

TEST(StoredOversteps, KeyedValues) {
    DetectOption instruction(L"INSTRUCTION", L"ЦДИ-436/р");
    VOverstepAnalysis rounded;
    rounded.absCoord = 100.4;
    rounded.start = 99.6;
    rounded.end = 101.5;
    rounded.dpp = -1;
    // This number is not kept: it is stored as 0 and therefore also loaded as 0.
    rounded.instruction = 7;
    VTagStore store = KeyedStore({rounded});
    // Coordinates are rounded when written: 100.4 and 99.6 both become 100, and the half in 101.5
    // goes up to 102. The loaded record cannot recover the fractions.
    EXPECT_EQ(std::make_tuple(store.GetDouble(L"0.absCoord", 0), store.GetDouble(L"0.start", 0),
                              store.GetDouble(L"0.end", 0)),
              std::make_tuple(100.0, 100.0, 102.0));
    // The stored number is 4294967295. Loading turns it back into -1, as the comparison below
    // shows.
    EXPECT_EQ(store.GetInt64(L"0.dpp", 0), std::int64_t{0xFFFFFFFF});  // as unsigned 32 bits
    EXPECT_EQ(store.GetInt64(L"0.instruction", -1), 0);
    EXPECT_FALSE(store.Contains(L"0.exclReason"));
    store.SetString(L"0.exclReason", L"лишнее");  // ignored while not excluded
    VOverstepAnalysis back;
    back.LoadTags(store, 0, L"");
    EXPECT_EQ(std::make_tuple(back.absCoord, back.start, back.end, back.dpp, back.instruction, back.IsExcluded(),
                              back.GetExclReason()),
              std::make_tuple(100.0, 100.0, 102.0, -1, 0, false, std::wstring()));

    // Missing or mistyped keys read as nothing.
    VTagStore odd;
    // A text under a numeric key and a floating-point number under an integer key are both
    // ignored, not converted, so degree and type stay 0.
    odd.SetString(L"0.degree", L"3");
    odd.SetDouble(L"0.type", 5);
    VOverstepAnalysis empty;
    empty.LoadTags(odd, 0, L"");
    EXPECT_EQ(std::make_tuple(empty.degree, empty.type, empty.absCoord, empty.GetComment()),
              std::make_tuple(std::size_t{0}, 0u, 0.0, std::wstring()));
    // Splitting a missing comment text still yields one empty piece, so the list is not empty
    // although the joined comment is.
    EXPECT_EQ(empty.comments.size(), 1u);
}

TEST(StoredOversteps, CommentsAndPrefixesAsText) {
    DetectOption instruction(L"INSTRUCTION", L"ЦДИ-436/р");
    // The text is what gets stored and back is the list after loading. They do not always mirror
    // each other: no comments return as one empty comment, and an empty one between two others
    // disappears.
    const struct {
        const char* what;
        std::vector<std::wstring> comments;
        std::wstring text;
        std::deque<std::wstring> back;
    } cases[] = {
        {"two", {L"A", L"B"}, L"A\tB", {L"A", L"B"}},
        {"none", {}, L"", {L""}},
        {"an empty one between", {L"A", L"", L"B"}, L"A\t\tB", {L"A", L"B"}},
        {"an empty one first", {L"", L"B"}, L"\tB", {L"", L"B"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VOverstepAnalysis record;
        // The list is filled directly, without AddComment, so that it holds exactly the comments
        // of the case.
        record.comments.assign(c.comments.begin(), c.comments.end());
        const VTagStore store = KeyedStore({record});
        // The fallback differs from every expected text, so a missing key cannot pass for an empty
        // comment.
        EXPECT_EQ(store.GetString(L"0.comment", L"-"), c.text);
        VOverstepAnalysis back;
        back.LoadTags(store, 0, L"");
        EXPECT_EQ(back.comments, c.back);
    }
    VOverstepAnalysis split;
    // Adjacent tabs act as a single separator, so nothing appears between A and B. The trailing
    // tab still leaves an empty comment at the end.
    split.SetComments(L"A\t\t\tB\t");
    EXPECT_EQ(split.comments, (std::deque<std::wstring>{L"A", L"B", L""}));

    VOverstepAnalysis bridged;
    bridged.type = 5;
    // Prefixes are stored joined without a separator, so two of them load as one. The formatted
    // type is the same either way, since it shows them side by side.
    bridged.AddPrefix(L"[мост]");
    bridged.AddPrefix(L"[стрелка]");
    const VTagStore store = KeyedStore({bridged});
    EXPECT_EQ(store.GetString(L"0.prefix", L""), L"[мост][стрелка]");
    VOverstepAnalysis back;
    back.LoadTags(store, 0, L"");
    EXPECT_EQ(back.prefixes, std::deque<std::wstring>{L"[мост][стрелка]"});
    EXPECT_EQ(back.FormatPrefixedType(), bridged.FormatPrefixedType());
}

TEST(StoredOversteps, HashOfZeroIsComputedAnew) {
    DetectOption instruction(L"INSTRUCTION", L"ЦДИ-436/р");
    VOverstepAnalysis record = Full(300);
    // Zero means that no hash is stored, so loading computes one from the description of the
    // loaded record.
    record.hash = 0;
    VTagStore store = KeyedStore({record});
    VOverstepAnalysis back;
    back.LoadTags(store, 0, L"");
    EXPECT_EQ(back.hash, back.GetDescriptionHash());
    EXPECT_NE(back.hash, 0u);
    // Any other stored hash stays, whatever the description says now.
    store.SetInt64(L"0.hash", 12345);
    // Changes the description by replacing the value 15.25. The stored hash 12345 must be kept all
    // the same, so it need not match the current text.
    store.SetDouble(L"0.value", 99);
    VOverstepAnalysis kept;
    kept.LoadTags(store, 0, L"");
    EXPECT_EQ(kept.hash, 12345u);
}

}  // namespace
