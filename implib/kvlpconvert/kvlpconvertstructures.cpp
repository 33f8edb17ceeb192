// Loader of bridges, tunnels and level crossings, which one file holds alike.
// Bridges and crossings are stored by their middle point and length.
#include <boost/lexical_cast.hpp>
#include <cstdint>
#include <limits>
#include <string>

#include "baselib/log.h"
#include "implib/kvlpconvert/kvlpconvertcontext.h"
#include "implib/kvlpconvert/kvlpconvertloaders.h"
#include "implib/kvlpconvert/kvlpconvertmerge.h"
#include "implib/kvlpconvert/kvlpconvertstatements.h"
#include "implib/kvlpconvert/kvlpconvertway.h"
#include "implib/common/packagefile.h"
#include "implib/common/rowsetxmlreader.h"

namespace {

using Value = VKVLPSqlValue;

// The three targets have separate period columns, so the deletes of one kind cannot reach the rows
// of another.
const VKVLPMergeTarget kBridges = {
    L"BLD_BRIDGE_SECTION", L"bld_bridge_section_period_id",
    L"DELETE from BLD_BRIDGE_SECTION where (ID not in (?)) and bld_bridge_section_period_id = ?",
    L"DELETE FROM BLD_BRIDGE_SECTION where bld_bridge_section_period_id = ?"};
const VKVLPMergeTarget kTunnels = {
    L"BLD_TUNNEL_SECTION", L"bld_tunnel_section_period_id",
    L"DELETE from BLD_TUNNEL_SECTION where (ID not in (?)) and bld_tunnel_section_period_id = ?",
    L"DELETE FROM BLD_TUNNEL_SECTION where bld_tunnel_section_period_id = ?"};
const VKVLPMergeTarget kCrossings = {L"APR_CROSSINGS", L"apr_crossings_period_id",
                                     L"DELETE from APR_CROSSINGS where (ID not in (?)) and apr_crossings_period_id = ?",
                                     L"DELETE FROM APR_CROSSINGS where apr_crossings_period_id = ?"};

// None stands for a TYPE that is not recognised; such rows are logged and stored nowhere.
enum class StructureKind { None, Bridge, Tunnel, Crossing };

// Compares whole texts exactly, including case: "б/б" is a bridge, while "Б/Б" or a text with a
// trailing space gives None.
StructureKind KindOf(const std::wstring& type) {
    for (const wchar_t* bridge : {L"балластный", L"безбалластный", L"б", L"б/б"})
        if (type == bridge) return StructureKind::Bridge;
    // Both spellings of the word are accepted.
    if (type == L"туннель" || type == L"тоннель") return StructureKind::Tunnel;
    if (type == L"переезд") return StructureKind::Crossing;
    return StructureKind::None;
}

// The middle point and the length of a stretch, every kilometre counted as
// 1000 m: km, m and length.
struct Middle {
    Value km, m, length;
};

// From 12 km 900 m to 13 km 300 m: length is 13300 - 12900 = 400, half is 200, q is 0 and s is
// 1100, which carries over to 13 km 100 m.
Middle MiddleOf(std::int64_t startKm, std::int64_t startM, std::int64_t endKm, std::int64_t endM) {
    // The arithmetic is done in 64 bits, because a 32-bit kilometre times 1000 may not fit in 32
    // bits.
    const std::int64_t length = (endKm * 1000 + endM) - (startKm * 1000 + startM);
    // Whole metres only: a length of 401 gives a half of 200, so the middle of an odd length falls
    // on the metre nearer the start.
    const std::int64_t half = length / 2;
    // Takes the whole kilometres out of the half. For a length of 5000, half is 2500, q is 2, and
    // 500 m are left to add to the start metre.
    const std::int64_t q = half / 1000;
    const std::int64_t s = startM + half - q * 1000;
    // One carry is enough when the start metre is 0 to 999 and the length is not negative, as s is
    // then at most 999 + 999 = 1998.
    const std::int64_t km = s <= 999 ? startKm + q : startKm + q + 1;
    const std::int64_t m = s <= 999 ? s : s - 1000;
    // The results are checked against the 32-bit range before they become SQL values. Whichever of
    // the three is out of range, the error names KMN and the start kilometre.
    for (std::int64_t value : {length, km, m})
        if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
            throw VKVLPValueError(L"KMN", std::to_wstring(startKm));
    return {Value::Integer(km), Value::Integer(m), Value::Integer(length)};
}

// A kilometre and metre pair of the row.
VKmM PointOf(const VKVLPRow& row, const wchar_t* km, const wchar_t* m) {
    VKmM point;
    // ParseKmM reports bad text with boost's exception. It is turned into the value error used by
    // the other conversions here, carrying both attribute names and both texts, as either of the
    // two may be the cause.
    try {
        ParseKmM(point, row.Raw(km), row.Raw(m));
    } catch (const boost::bad_lexical_cast&) {
        throw VKVLPValueError(std::wstring(km) + L", " + m, row.Raw(km) + L", " + row.Raw(m));
    }
    return point;
}

// The statements of a bridge, a tunnel and a crossing row.
VKVLPRowStatements BridgeRow(const Value& period, const VKVLPRow& row) {
    // The middle can only be worked out from real numbers, so all four bounds are required here,
    // whereas a tunnel row hands its bounds on through Integer without calculating.
    const std::int32_t startM = row.RequiredInteger(L"MN"), startKm = row.RequiredInteger(L"KMN");
    const std::int32_t endM = row.RequiredInteger(L"MK"), endKm = row.RequiredInteger(L"KMK");
    const Middle middle = MiddleOf(startKm, startM, endKm, endM);
    // A stored bridge is recognised by middle and length, not by its ends. The columns are in the
    // order of the insert's four markers; the name and the two type ids are literals in the insert
    // and are not compared.
    const std::vector<VKVLPCompare> columns = {{L"bld_bridge_section_period_id=", period},
                                               {L"axis_km=", middle.km},
                                               {L"axis_m=", middle.m},
                                               {L"brlength=", middle.length}};
    return KVLPRowOf(L"BLD_BRIDGE_SECTION", columns,
                     L"insert into BLD_BRIDGE_SECTION(bld_bridge_section_period_id, axis_km, "
                     L"axis_m, brlength, name, enu_bridge_type_id, enu_point_object_type_id) "
                     L"values(?, ?, ?, ?, '', 1, 37)");
}

VKVLPRowStatements TunnelRow(const Value& period, const VKVLPRow& row) {
    // A tunnel keeps its start and end as the file gives them, so MiddleOf plays no part.
    const std::vector<VKVLPCompare> columns = {{L"bld_tunnel_section_period_id=", period},
                                               {L"start_km=", row.Integer(L"KMN")},
                                               {L"start_m=", row.Integer(L"MN")},
                                               {L"end_km=", row.Integer(L"KMK")},
                                               {L"end_m=", row.Integer(L"MK")}};
    return KVLPRowOf(L"BLD_TUNNEL_SECTION", columns,
                     L"insert into BLD_TUNNEL_SECTION(bld_tunnel_section_period_id, start_km, "
                     L"start_m, end_km, end_m, name, enu_point_object_type_id) values(?, ?, "
                     L"?, ?, ?, '', 35)");
}

VKVLPRowStatements CrossingRow(const Value& period, const VKVLPRow& row) {
    // The bounds go through PointOf, so a text that is no whole number raises an error that names
    // the pair, such as "KMN, MN".
    const VKmM start = PointOf(row, L"KMN", L"MN"), end = PointOf(row, L"KMK", L"MK");
    const Middle middle = MiddleOf(start.km, start.m, end.km, end.m);
    // In the insert the literal name stands between m and len, but the markers still run period,
    // km, m, length, which is the order of the values below.
    return {KVLPSelect(L"APR_CROSSINGS", {{L"apr_crossings_period_id=", period},
                                          {L"km=", middle.km},
                                          {L"m=", middle.m},
                                          {L"len=", middle.length}}),
            KVLPStatement(L"insert into APR_CROSSINGS(apr_crossings_period_id, km, m, name, len, "
                          L"enu_side_id, enu_point_object_type_id) values(?, ?, ?, '', ?, 0, "
                          L"41)",
                          {period, middle.km, middle.m, middle.length})};
}

}  // namespace

// Uses the same row functions as the load, with a period of 1 and the sample row, so the listed
// texts are those a load would run.
VSqlTexts KvlpStructureStatementTexts() {
    VSqlTexts texts;
    for (const VKVLPMergeTarget* target : {&kBridges, &kTunnels, &kCrossings}) KVLPListTarget(texts, *target);
    const Value period = Value::Integer(1);
    const VKVLPRow row = KVLPSampleRow();
    KVLPListRow(texts, "bridge", BridgeRow(period, row));
    KVLPListRow(texts, "tunnel", TunnelRow(period, row));
    KVLPListRow(texts, "crossing", CrossingRow(period, row));
    return texts;
}

// One pass over the file feeds three tables, with a period and a merge for each.
void KVLP_LoadBridgesTunnels(VKVLPConvertContext& context, const std::wstring& putglId, const std::wstring& wayText) {
    const std::wstring path = FindPackageFile(context.m_folder, L"kv_most.xml");
    if (path.empty()) return;
    std::wstring bridgePeriod, tunnelPeriod, crossingPeriod;
    // All three periods are needed before any row is read, since a row's kind is known only from
    // its TYPE. If one cannot be had, none of the three kinds is loaded.
    if (!KVLP_FindOrCreatePeriod(context, bridgePeriod, wayText, L"BLD_BRIDGE_SECTION_PERIOD")) return;
    if (!KVLP_FindOrCreatePeriod(context, tunnelPeriod, wayText, L"BLD_TUNNEL_SECTION_PERIOD")) return;
    if (!KVLP_FindOrCreatePeriod(context, crossingPeriod, wayText, L"APR_CROSSINGS_PERIOD")) return;
    VRowsetXmlReader reader(path, L"");
    // Leaves before the merges exist, so a file without rows finishes none of them.
    if (!reader.HasRow()) return;

    VKVLPTableMerge bridges(context, kBridges, bridgePeriod, wayText);
    VKVLPTableMerge tunnels(context, kTunnels, tunnelPeriod, wayText);
    VKVLPTableMerge crossings(context, kCrossings, crossingPeriod, wayText);
    const std::wstring file = L"kv_most.xml";
    ForEachWayRow(reader, putglId, [&](const VKVLPRow& row) {
        const std::wstring type = row.Raw(L"TYPE");
        // A row goes to one merge at most, and its statements take the period from that same
        // merge's Scope().
        switch (KindOf(type)) {
            case StructureKind::Bridge:
                bridges.MergeRow(file, row, [&] { bridges.Merge(BridgeRow(bridges.Scope(), row)); });
                break;
            case StructureKind::Tunnel:
                tunnels.MergeRow(file, row, [&] { tunnels.Merge(TunnelRow(tunnels.Scope(), row)); });
                break;
            case StructureKind::Crossing:
                crossings.MergeRow(file, row, [&] { crossings.Merge(CrossingRow(crossings.Scope(), row)); });
                break;
            case StructureKind::None:
                // An unknown type does not stop the load: the row is logged with its text, file
                // and way, and the walk goes on.
                VLogStream(1) << L"Неизвестный тип сооружения в БД КВЛ-П: TYPE=\"" << type << L"\"; файл " << file
                              << L"; путь " << wayText << L".";
                break;
        }
    });
    // All three are finished whatever rows came, so a kind without a single row for this way is
    // finished as well.
    bridges.Finish();
    tunnels.Finish();
    crossings.Finish();
}
