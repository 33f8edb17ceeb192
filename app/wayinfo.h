#pragma once
// The way information of the main window's status bar: the database's EKASUI
// package version, and the coordinate ranges of the selected main way that
// hold on the current date.
#include <string>
#include <vector>

class VIBDatabase;

// One coordinate range of a way, as the database gives its numbers.
struct VWayRange {
    std::wstring startKm;
    std::wstring startM;
    std::wstring endKm;
    std::wstring endM;
};

// "ЕК АСУИ: " and the version text.
std::wstring MakeEkasuiVersionText(const std::wstring& version);
// "Направление <direction> путь <way> - " and "<km> км <m> м : <km> км <m> м "
// for each range.
std::wstring MakeWayRangesText(const std::wstring& direction, const std::wstring& way,
                               const std::vector<VWayRange>& ranges);

// Each asks in a transaction of its own, which it ends; failures throw.
// The newest EKASUI package version stored in the database; empty when none.
std::wstring ReadEkasuiVersion(VIBDatabase& database);
// The ranges of the way of that code in the direction of that code whose
// period holds today.
std::vector<VWayRange> ReadWayRanges(VIBDatabase& database, const std::wstring& way, const std::wstring& direction);
