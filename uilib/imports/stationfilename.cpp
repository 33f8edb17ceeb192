/*
 * Turns the labels shown in the station file lists back into database codes and builds an unused
 * file name from them. The list queries and the code lookups share one label form, and each read
 * runs in its own transaction with failures passed to the caller's sink. BuildStationFileName ties
 * these together: it looks up the station and the road, fills the record and lets Build search for
 * a free name. A record is either completely filled or reset when that function returns normally.
 */
#include "uilib/imports/stationfilename.h"

#include <ctime>
#include <locale>

#include "dblib/dblib.h"

VStationFileName::VStationFileName() { Reset(); }

void VStationFileName::Reset() {
    roadCode.clear();
    stationCode.clear();
    stationName.clear();
    parkName.clear();
    wayCode.clear();
    path.SetHomeFolder();
}

void VStationFileName::Build(const std::wstring& folder) { Build(folder, StationFileTimeNumber()); }

void VStationFileName::Build(const std::wstring& folder, std::uint32_t start) {
    // Returns without touching the path, so after a Reset the file name stays empty;
    // BuildStationFileName reads that as nothing built.
    if (roadCode.empty() || stationCode.empty() || wayCode.empty()) return;
    path.SetFolder(folder);
    // Unsigned, so the count never runs into numbers that give no digits;
    // the loop ends at the first free name.
    for (std::uint32_t n = start;; ++n) {
        // With station code 0123, way code 4 and n = 36 the name is St0123_4_10.s4f; if that file
        // exists, n = 37 gives St0123_4_11.s4f.
        path.SetName(L"St" + stationCode + L"_" + wayCode + L"_" + ToBase36(n) + L".s4f");
        if (!path.Exists()) return;
    }
}

std::uint32_t StationFileTimeNumber() { return static_cast<std::uint32_t>(std::time(nullptr)); }

namespace {

// The code || ' - ' || name form must be the same in all these queries: the label selected here
// comes back as the parameter the others compare with.
const wchar_t* const kRoadsQuery = L"select code || ' - ' || name from adm_road order by name;";
// The count condition leaves out stations without a park, for which the next list would be empty.
const wchar_t* const kStationsOfRoadQuery =
    L"select code || ' - ' || name from adm_station where "
    L"adm_road_id = (select id from adm_road where "
    L"(code || ' - ' || name) = ?) "
    L"and (select count(id) from stw_park where "
    L"adm_station_id = adm_station.id) > 0 order by name;";
const wchar_t* const kParksOfStationQuery =
    L"select name from stw_park where adm_station_id = ("
    L"select id from adm_station where (code || ' - ' || name) = ?) order by name;";
// The first marker is the park and the second the station; WaysOfParkQuery must bind its values in
// this order.
const wchar_t* const kWaysOfParkQuery =
    L"select code from stw_way where stw_park_id = ("
    L"select id from stw_park where name = ? and "
    L"adm_station_id = (select id from adm_station where "
    L"(code || ' - ' || name) = ?)) order by code;";
const wchar_t* const kStationCodeQuery = L"select code, name from adm_station where (code || ' - ' || name) = ?;";
const wchar_t* const kRoadCodeQuery = L"select code from adm_road where (code || ' - ' || name) = ?;";

}  // namespace

VBoundSql RoadsQuery() { return {kRoadsQuery, {}}; }

VBoundSql StationsOfRoadQuery(const std::wstring& roadText) { return {kStationsOfRoadQuery, {roadText}}; }

VBoundSql ParksOfStationQuery(const std::wstring& stationText) {
    return {kParksOfStationQuery, {stationText}};
}

VBoundSql WaysOfParkQuery(const std::wstring& parkText, const std::wstring& stationText) {
    return {kWaysOfParkQuery, {parkText, stationText}};
}

VBoundSql StationCodeQuery(const std::wstring& stationText) { return {kStationCodeQuery, {stationText}}; }

VBoundSql RoadCodeQuery(const std::wstring& roadText) { return {kRoadCodeQuery, {roadText}}; }

VSqlTexts StationFileStatementTexts() {
    VSqlTexts texts;
    // A query added above has to be added here too, or it is absent from the returned texts.
    for (const wchar_t* text : {kRoadsQuery, kStationsOfRoadQuery, kParksOfStationQuery, kWaysOfParkQuery,
                                kStationCodeQuery, kRoadCodeQuery})
        texts.push_back({"station file", text});
    return texts;
}

bool ReadInOwnTransaction(VIBDatabase& database, const VQueryErrorSink& onError,
                          const std::function<void(VIBTransaction&)>& read) {
    try {
        RunInOwnTransaction(database, read);
        return true;
    } catch (...) {
        // Catches whatever the transaction or the reading throws and passes it on with its type
        // intact. An exception from the sink itself would leave this function.
        onError(std::current_exception());
    }
    return false;
}

std::vector<std::wstring> ReadStationFileList(VIBDatabase& database, const VBoundSql& query,
                                              const VQueryErrorSink& onError) {
    std::vector<std::wstring> list;
    const bool read = ReadInOwnTransaction(database, onError, [&](VIBTransaction& t) {
        VIBDataHandlerParameter rows;
        QueryBoundSql(database, t, query, rows);
        // The classic locale keeps the texts independent of the user's regional settings.
        for (size_t row = 0; row < rows.GetRowCount(); ++row)
            list.push_back(rows.GetValue(row, 0).AsString(std::locale::classic()));
    });
    // Rows may have been collected before the failure; clearing them gives the caller the whole
    // list or none of it.
    if (!read) list.clear();
    return list;
}

bool BuildStationFileName(VIBDatabase& database, const VStationChoice& choice, const std::wstring& folder,
                          VStationFileName& record, const VQueryErrorSink& onError) {
    record.Reset();
    bool built = false;
    // Undoes a partly or even fully filled record, since the transaction can still fail after the
    // reading has set built.
    const auto failed = [&](std::exception_ptr error) {
        record.Reset();
        built = false;
        onError(error);
    };
    ReadInOwnTransaction(database, failed, [&](VIBTransaction& t) {
        const std::locale& classic = std::locale::classic();
        VIBDataHandlerParameter station;
        QueryBoundSql(database, t, StationCodeQuery(choice.stationText), station);
        // Leaving early is not an error: the sink is not called, and the record is still in the
        // reset state from the start.
        if (station.GetRowCount() != 1) return;
        record.stationCode = station.GetValue(0, 0).AsString(classic);
        record.stationName = station.GetValue(0, 1).AsString(classic);
        record.wayCode = choice.wayText;
        VIBDataHandlerParameter road;
        QueryBoundSql(database, t, RoadCodeQuery(choice.roadText), road);
        if (road.GetRowCount() != 1) {
            // The station fields and the way code are already set here, so they must be emptied
            // again.
            record.Reset();
            return;
        }
        record.roadCode = road.GetValue(0, 0).AsString(classic);
        record.parkName = choice.parkText;
        record.wayCode = choice.wayText;
        // Comes after the three codes are filled in, because Build does nothing while one of them
        // is empty.
        record.Build(folder);
        // A road, station or way code that is empty builds nothing.
        built = !record.path.GetName().empty();
    });
    return built;
}
