// Loader of station bounds: each station's section of a way runs from its
// first to its last switch, about the station's axis on that way.
#include <boost/lexical_cast.hpp>
#include <climits>
#include <cstdint>
#include <string>

#include "baselib/log.h"
#include "baselib/text.h"
#include "implib/kvlpconvert/kvlpconvertcontext.h"
#include "implib/kvlpconvert/kvlpconvertloaders.h"
#include "implib/kvlpconvert/kvlpconvertmerge.h"
#include "implib/kvlpconvert/kvlpconvertstatements.h"
#include "implib/kvlpconvert/kvlpconvertway.h"
#include "implib/common/dberrortext.h"
#include "implib/common/packagefile.h"
#include "implib/common/rowsetxmlreader.h"

namespace {

using Value = VKVLPSqlValue;

// In the delete of kept rows the ID list comes before the period, the order in which
// DeleteStatements binds the values.
const VKVLPMergeTarget kStations = {
    L"TPL_STATION_SECTION", L"tpl_station_section_period_id",
    L"DELETE from TPL_STATION_SECTION where (ID not in (?)) and tpl_station_section_period_id=?",
    L"DELETE FROM TPL_STATION_SECTION where TPL_STATION_SECTION_PERIOD_ID = ?"};

// Names are matched by equality. KVLPSingleId reads the result, so a name held by two stations
// counts as not found.
const wchar_t* const kStationIdQuery = L"select a.ID from ADM_STATION a where a.NAME = ?";

// The number of a text, or the conversion error's text.
bool ReadWhole(const std::wstring& text, std::int32_t& value, std::wstring& error) {
    // lexical_cast needs the whole text to be a number: "", "12.5" and " 12" all fail. On failure
    // value keeps what it held and only error is set.
    try {
        value = boost::lexical_cast<std::int32_t>(text);
        return true;
    } catch (const boost::bad_lexical_cast& e) {
        error = StringToWString(e.what());
        return false;
    }
}

struct KmM {
    std::int32_t km;
    std::int32_t m;
    // Kilometres decide first, metres only between equal kilometres: 5 km 900 m comes before 6 km
    // 10 m. Metres are not carried over, so 5 km 1100 m also comes before 6 km 0 m.
    bool operator<(const KmM& other) const { return km < other.km || (km == other.km && m < other.m); }
};

// The row of the name file with the station's code and key; false without one.
bool FindName(VRowsetXmlReader& names, const std::wstring& code, const std::wstring& key, std::wstring& name) {
    // The search starts from the first row each time, as it runs once per station. The first row
    // that fits both values wins; without one name is left unchanged.
    if (!names.First()) return false;
    do {
        if (names.GetValue(L"ST_KOD") == code && names.GetValue(L"STAN_ID") == key) {
            name = names.GetValue(L"NAME");
            return true;
        }
    } while (names.Next());
    return false;
}

// A station's section: its first and last switch and its axis.
struct SectionBounds {
    std::int32_t startKm, startM, endKm, endM, axisKm, axisM;
};

// The statements of a station's section.
VKVLPRowStatements StationRow(const Value& periodId, std::int64_t stationId, const SectionBounds& at) {
    // The order of the columns must be that of the insert's "?" marks. The constant 35 is written
    // but not compared, so a stored row equal in these eight columns is kept whatever its type id.
    const std::vector<VKVLPCompare> columns = {
        {L"adm_station_id=", Value::Integer(stationId)}, {L"tpl_station_section_period_id=", periodId},
        {L"start_km=", Value::Integer(at.startKm)},      {L"start_m=", Value::Integer(at.startM)},
        {L"end_km=", Value::Integer(at.endKm)},          {L"end_m=", Value::Integer(at.endM)},
        {L"axis_km=", Value::Integer(at.axisKm)},        {L"axis_m=", Value::Integer(at.axisM)}};
    return KVLPRowOf(L"TPL_STATION_SECTION", columns,
                     L"insert into TPL_STATION_SECTION(enu_point_object_type_id, adm_station_id, "
                     L"tpl_station_section_period_id, start_km, start_m, end_km, end_m, axis_km, axis_m) "
                     L"values(35, ?, ?, ?, ?, ?, ?, ?, ?)");
}

}  // namespace

VSqlTexts KvlpStationStatementTexts() {
    VSqlTexts texts;
    KVLPListTarget(texts, kStations);
    texts.push_back({"station id", kStationIdQuery});
    // The ones are only fillers; the list takes the texts.
    KVLPListRow(texts, "station section", StationRow(Value::Integer(1), 1, {1, 1, 1, 1, 1, 1}));
    return texts;
}

// For each station of the way the name file gives its name, the database its ID and the switch
// file its bounds. A station left by a plain return keeps no stored row, so Finish may delete its
// old section.
void KVLP_LoadStationBounds(VKVLPConvertContext& context, const std::wstring& putglId, const std::wstring& wayText) {
    const std::wstring stationPath = FindPackageFile(context.m_folder, L"kv_stankm.xml");
    const std::wstring namePath = FindPackageFile(context.m_folder, L"kv_stan.xml");
    // Leaves before a period is looked up or created, so the stored sections stay as they are.
    if (stationPath.empty() || namePath.empty()) return;
    std::wstring period;
    if (!KVLP_FindOrCreatePeriod(context, period, wayText, L"TPL_STATION_SECTION_PERIOD")) return;
    VRowsetXmlReader stations(stationPath, L"");
    VRowsetXmlReader names(namePath, L"");
    const std::wstring switchPath = FindPackageFile(context.m_folder, L"kv_str.xml");
    // Unlike the two files above, a switch file that was not found does not end the load here; the
    // reader is given the joined path instead.
    VRowsetXmlReader switches(switchPath.empty() ? JoinPackagePath(context.m_folder, L"kv_str.xml") : switchPath, L"");
    // Without rows in any one of the files no section could be built, and going on to Finish with
    // nothing kept would delete all sections of the period.
    if (!stations.HasRow() || !names.HasRow() || !switches.HasRow()) return;

    VKVLPTableMerge merge(context, kStations, period, wayText);
    const Value periodId = merge.Scope();
    // Prepared once and run again for each station with a new name.
    VIBSqlStatement stationIds(context.m_database, *context.m_uiTransaction, kStationIdQuery);
    ForEachWayRow(stations, putglId, [&](const VKVLPRow& station) {
        const std::wstring code = station.Raw(L"ST_KOD"), key = station.Raw(L"STAN_ID");
        std::wstring name;
        if (!FindName(names, code, key, name)) return;
        std::optional<std::int64_t> stationId;
        try {
            stationIds.SetText(0, name);
            stationId = KVLPSingleId(stationIds);
        } catch (const VTooLongValue& e) {
            // No station has a name that long.
            VLogStream(1) << kKVLPBadValue << e.Describe(FieldInFile(L"NAME", namePath)) << L"; путь " << wayText
                          << L".";
            return;
        }
        if (!stationId) {
            VLogStream(1) << L"Станция \"" << name << L"\" на направлении \"" << wayText
                          << L"\" не существует в БД ЗЕМТ-7.";
            VLogStream(4) << L"ST_KOD=\"" << code << L"\"; STAN_ID=\"" << key << L"\".";
            return;
        }

        // The start lies beyond any coordinate and the end below any from 0 on, so the first
        // readable switch replaces both. Switches at 5/900, 6/10 and 5/850 give the section 5/850
        // to 6/10.
        KmM start{INT32_MAX, INT32_MAX}, end{-1, -1};
        // The previous station left this reader at its end, so each one starts over. That there is
        // a first row was checked before the loop.
        switches.First();
        do {
            // In a do-while, continue goes to the condition, so Next still moves the reader on.
            if (switches.GetValue(L"STAN_ID") != key) continue;
            const std::wstring kmText = switches.GetValue(L"KM"), mText = switches.GetValue(L"M");
            KmM at{};
            std::wstring error;
            // A switch with an unreadable coordinate is logged and passed over; the station's
            // other switches still set the bounds.
            if (!ReadWhole(kmText, at.km, error) || !ReadWhole(mText, at.m, error)) {
                VLogStream(1) << L"Ошибочная координата в БД КВЛ-П: km=\"" << kmText << L"\"; m=\"" << mText
                              << L"\"; st_kod=\"" << code << L"\".";
                VLogStream(4) << L"STAN_ID=\"" << key << L"\"; bad_lexical_cast: \"" << error << L"\".";
                continue;
            }
            // Two separate tests, because the first switch has to set both ends. A station with a
            // single switch gets a section that starts and ends at the same point.
            if (end < at) end = at;
            if (at < start) start = at;
        } while (switches.Next());
        // The end still holds its starting value, so no switch of this station could be read.
        if (end.km == -1) {
            VLogStream(1) << L"Не удалось определить границы станции \"" << name << L"\": нет стрелок в БД КВЛ-П.";
            VLogStream(4) << L"NAME=\"" << name << L"\"; STAN_ID=\"" << key << L"\".";
            return;
        }

        // The axis comes from the station's own row and is not checked against the bounds found
        // from the switches.
        const std::wstring axisKm = station.Raw(L"KM"), axisM = station.Raw(L"M");
        std::int32_t axisKmValue = 0, axisMValue = 0;
        std::wstring error;
        if (!ReadWhole(axisM, axisMValue, error) || !ReadWhole(axisKm, axisKmValue, error)) {
            VLogStream(1) << L"Ошибочная координата оси станции в БД КВЛ-П: km=\"" << axisKm << L"\"; m=\"" << axisM
                          << L"\"; st_kod=\"" << code << L"\".";
            VLogStream(4) << L"STAN_ID=\"" << key << L"\"; bad_lexical_cast: \"" << error << L"\".";
            // The station's stored section is not compared: it stays.
            merge.RowNotMatched();
            return;
        }
        // Called without MergeRow, so file and place are empty in what Merge and Finish log for
        // these rows.
        merge.Merge(StationRow(periodId, *stationId, {start.km, start.m, end.km, end.m, axisKmValue, axisMValue}));
    });
    // Runs after the last station, since the deletes need the complete list of kept IDs. One
    // unreadable axis above holds them back for all stations of the way.
    merge.Finish();
}
