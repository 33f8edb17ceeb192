#pragma once
// Station data files (".s4f"): the record of the chosen road, station, park
// and way with the new file name built from them, and the queries of the
// station file dialog's four cascading lists. The chosen texts go into the
// queries through their markers.
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "baselib/filepath.h"
#include "dblib/dblib.h"

class VIBDatabase;
class VIBTransaction;

// Takes a failed query's exception: a VException or a standard exception.
using VQueryErrorSink = std::function<void(std::exception_ptr)>;

class VStationFileName {
public:
    // Reset at once.
    VStationFileName();

    // Empties the five texts; the path becomes the home folder without a name.
    void Reset();
    // Nothing unless the road, station and way codes are set. Otherwise the
    // path takes the folder and the first free name "St" + station code + "_" +
    // way code + "_" + n in base 36 + ".s4f", n counting up from the current
    // time in whole seconds since 1970.
    void Build(const std::wstring& folder);
    // The same from a given start number.
    void Build(const std::wstring& folder, std::uint32_t start);

    VFilePath path;
    std::wstring roadCode;
    std::wstring stationCode;
    std::wstring stationName;
    std::wstring parkName;
    std::wstring wayCode;
};

// The current time in whole seconds since 1970 as a 32-bit number.
std::uint32_t StationFileTimeNumber();

// The roads as "code - name", by name.
VBoundSql RoadsQuery();
// The stations ("code - name") of the road whose "code - name" is given that
// have at least one park, by name.
VBoundSql StationsOfRoadQuery(const std::wstring& roadText);
// The park names of the station, by name.
VBoundSql ParksOfStationQuery(const std::wstring& stationText);
// The way codes of the park of the station, by code.
VBoundSql WaysOfParkQuery(const std::wstring& parkText, const std::wstring& stationText);
// Code and name of the station.
VBoundSql StationCodeQuery(const std::wstring& stationText);
// The code of the road.
VBoundSql RoadCodeQuery(const std::wstring& roadText);
// The texts of the queries above, for the list of the program's texts.
VSqlTexts StationFileStatementTexts();

// Runs the reading in a transaction of its own and commits it: true. A
// failure rolls the transaction back and goes to the sink: false.
bool ReadInOwnTransaction(VIBDatabase& database, const VQueryErrorSink& onError,
                          const std::function<void(VIBTransaction&)>& read);

// The first column of every row of the query, read in a transaction of its
// own that is committed; a failure rolls it back and goes to the sink,
// leaving the list empty.
std::vector<std::wstring> ReadStationFileList(VIBDatabase& database, const VBoundSql& query,
                                              const VQueryErrorSink& onError);

// What the four lists show.
struct VStationChoice {
    std::wstring roadText;
    std::wstring stationText;
    std::wstring parkText;
    std::wstring wayText;
};

// Fills the record from the chosen texts in one transaction of its own and
// builds the file name in the folder: true when it was built. A station or a
// road text that matches no row or several leaves the record reset; a
// failure rolls the transaction back, resets the record and goes to the sink.
bool BuildStationFileName(VIBDatabase& database, const VStationChoice& choice, const std::wstring& folder,
                          VStationFileName& record, const VQueryErrorSink& onError);
