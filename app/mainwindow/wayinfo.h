#pragma once
// The texts of the main window's status bar: the EKASUI data version of the
// database and the coordinate ranges of the selected main way's periods valid
// today.
#include <memory>
#include <string>
#include <vector>

class VIBDatabase;
class VIBTransaction;

// "ЕК АСУИ: " and the version.
std::wstring MakeEkasuiVersionText(const std::wstring& version);

// The periods of the way of the direction that are valid today, as start and
// end kilometres and metres: the way code and the direction code.
extern const wchar_t* const WAY_PERIODS_QUERY;

// One row of that query: START_KM, START_M, END_KM, END_M as texts.
struct VWayRange {
    std::wstring startKm;
    std::wstring startM;
    std::wstring endKm;
    std::wstring endM;
};

// "Направление <direction> путь <way> - ", then "<km> км <m> м : <km> км <m> м "
// for each range, in order.
std::wstring FormatWayInfo(const std::wstring& directionCode, const std::wstring& wayCode,
                           const std::vector<VWayRange>& ranges);

// Runs the query in the transaction and formats its rows; the query's
// failures propagate.
std::wstring QueryWayInfo(const std::shared_ptr<VIBDatabase>& database, VIBTransaction& transaction, const std::wstring& directionCode,
                          const std::wstring& wayCode);
