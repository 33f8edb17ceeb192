#include "calclib/hostileblocks.h"

#include <stdexcept>

#include "baselib/text.h"
#include "calclib/aprinfobytes.h"
#include "calclib/dataset/dataset.h"
#include "z7flib/parametercodes.h"
#include "z7flib/parameterproto.h"
#include "z7flib/parameterregistry.h"
#include "z7flib/tagstore.h"
#include "z7flib/z7support.h"

namespace hostileblocks {

namespace {

constexpr std::int64_t kBillion = 1000000000;

// The data set reads the left creep marks from block 19.
constexpr std::uint32_t kLeftCreepBlock = 19;

std::uint32_t BlockOf(std::int32_t code) { return static_cast<std::uint32_t>(GetParameterBlockType(code)); }

// n curves whose plan and level marks each claim a billion, none stored: the
// block of the report, 22 KB on disk for 12,000 curves.
VTagStore ClaimingCurves(std::uint64_t n) {
    VTagStore store;
    store.SetRecCount(static_cast<std::int64_t>(n));
    for (std::uint64_t i = 0; i < n; ++i) {
        store.SetInt64(MakeRecordKey(L"", i, L"planMark.recCount"), kBillion);
        store.SetInt64(MakeRecordKey(L"", i, L"levelMark.recCount"), kBillion);
    }
    return store;
}

// n records of one key each under a count of a billion.
VTagStore ClaimingRecords(std::uint64_t n) {
    VTagStore store;
    store.SetRecCount(kBillion);
    for (std::uint64_t i = 0; i < n; ++i) store.SetInt64(MakeRecordKey(L"", i, L"index"), static_cast<std::int64_t>(i));
    return store;
}

// The a-priori data with n passport plan curves whose marks each claim a
// billion.
VTagStore ClaimingAprinfo(std::uint64_t n) {
    VTagStore store;
    const std::wstring curves = L"crvPassport.curvePlanList";
    store.SetInt64(curves + L".recCount", static_cast<std::int64_t>(n));
    for (std::uint64_t i = 0; i < n; ++i) store.SetInt64(MakeRecordKey(curves, i, L"label.recCount"), kBillion);
    return store;
}

// One curve of n plan and n level marks (n even), stored with falling sample
// indexes from n to 1: sound marks in the worst order for a sorted insertion.
VTagStore FallingKeyedMarks(std::uint64_t n) {
    VTagStore store;
    store.SetRecCount(1);
    for (const wchar_t* list : {L"planMark", L"levelMark"}) {
        const std::wstring prefix = MakeRecordKey(L"", 0, list);
        store.SetInt64(prefix + L".recCount", static_cast<std::int64_t>(n));
        for (std::uint64_t j = 0; j < n; ++j) {
            store.SetInt64(MakeRecordKey(prefix, j, L"index"), static_cast<std::int64_t>(n - j));
            store.SetDouble(MakeRecordKey(prefix, j, L"value"), list[0] == L'p' ? 0.5 : 0);
        }
    }
    return store;
}

// The same curve in the record form: one record of one mark group, each mark
// at the coordinate of its sample (samples 1 m apart from 0 m).
std::string FallingRecordMarks(std::uint64_t n) {
    calctest::Bytes b;
    b.Zeros(8).U32(1).Zeros(20);
    b.Zeros(12).U32(static_cast<std::uint32_t>(2 * n)).Zeros(16);
    for (std::uint32_t kind : {0u, 1u})
        for (std::uint64_t j = 0; j < n; ++j)
            b.U32(0).U32(kind).Zeros(8).F32(kind == 0 ? 0.5f : 0).F64(static_cast<double>(n - j));
    return b.Get();
}

void SaveStore(calctest::RideWriter& ride, const VTagStore& store, std::uint32_t block) {
    if (!store.Save(ride.File(), block)) throw std::runtime_error("block " + std::to_string(block) + " not written");
}

// Saves the store of the maker as the block.
template <class Make>
std::function<void(calctest::RideWriter&, std::uint64_t)> Stored(Make make, std::uint32_t block) {
    return [make, block](calctest::RideWriter& ride, std::uint64_t n) { SaveStore(ride, make(n), block); };
}

}  // namespace

const std::vector<Kind>& Kinds() {
    static const std::vector<Kind> kinds = {
        {"curves", "curves claiming a billion marks each", pcode::CURVE_MARKS,
         Stored(ClaimingCurves, BlockOf(pcode::CURVE_MARKS)), 3000, kBadRecordText},
        {"model_curves", "model curves claiming a billion marks each", pcode::MODEL_CURVES,
         Stored(ClaimingCurves, BlockOf(pcode::MODEL_CURVES)), 3000, kBadRecordText},
        {"aprinfo_curves", "a-priori curves claiming a billion marks each", pcode::APRINFO,
         Stored(ClaimingAprinfo, BlockOf(pcode::APRINFO)), 3000, kBadRecordText},
        {"oversteps", "oversteps claiming a billion", pcode::OVRS3, Stored(ClaimingRecords, BlockOf(pcode::OVRS3)),
         3000, kBadVersionText},
        {"gaps", "gaps claiming a billion", pcode::RA_ZAZOR_LEFT,
         Stored(ClaimingRecords, BlockOf(pcode::RA_ZAZOR_LEFT)), 3000, kBadRecordText},
        {"creep_marks", "creep marks claiming a billion", pcode::UGON_LEFT, Stored(ClaimingRecords, kLeftCreepBlock),
         3000, kBadVersionText},
        {"rail_gaps", "rail gaps claiming a billion", pcode::RA_RAILGAP,
         Stored(ClaimingRecords, BlockOf(pcode::RA_RAILGAP)), 3000, kBadVersionText},
        {"keyed_falling_marks", "keyed curve marks in falling order", pcode::CURVE_MARKS,
         Stored(FallingKeyedMarks, BlockOf(pcode::CURVE_MARKS)), 20000, L""},
        {"record_falling_marks", "curve record marks in falling order", pcode::CURVE_MARKS,
         [](calctest::RideWriter& ride, std::uint64_t n) {
             if (!z7test::SaveRecords(ride.File(), BlockOf(pcode::CURVE_MARKS), 10, FallingRecordMarks(n), 1, 1))
                 throw std::runtime_error("curve records not written");
         },
         20000, L""},
    };
    return kinds;
}

void WriteRide(const std::string& path, const Kind& kind, std::uint64_t n) {
    calctest::RideWriter ride(path);
    ride.Coordinates(calctest::CoordinatesFrom(0, 4 * n + 2));
    kind.write(ride, n);
}

Outcome Load(const std::string& path, const Kind& kind) {
    Outcome outcome;
    VDataSet data;
    outcome.loaded = data.Open(VFilePath(StringToWString(path)), 1);
    if (kind.code != pcode::APRINFO) outcome.loaded = data.Load(kind.code);
    outcome.error =
        kind.code == pcode::APRINFO ? L"(" + data.GetStoredAprinfo().message + L")" : data.GetErrorText();
    if (kind.code == pcode::CURVE_MARKS || kind.code == pcode::MODEL_CURVES)
        for (std::size_t i = 0; i < data.GetCurveList(kind.code).GetCount(); ++i)
            outcome.curves.push_back(data.GetCurveList(kind.code).At(i));
    return outcome;
}

}  // namespace hostileblocks
