#pragma once
// The statement texts of the KVL-P import that more than one of its files
// run, and the list of every text the import holds.
#include <string>

#include "dblib/dblib.h"

// Emptied before their rows when the import is told to clear them, one
// direction at a time, those the import holds (marker: the direction code).
extern const wchar_t* const kClearDirectionsSql;
extern const wchar_t* const kClearWaysSql;
// Direction code, type and id, by code.
extern const char* const kKvlpDirectionsSql;
// The driver's way map (direction code, way code, id) and direction maps
// (code, type, name).
extern const char* const kKvlpWayMapSql;
extern const char* const kKvlpDirectionMapsSql;
// Marker: the package's default kilometre length.
extern const wchar_t* const kSetDefaultKmLengthSql;
// The station of a code on a road under a node (markers: the code, compared
// as a number as the package gives it, the road's id and the node's id).
extern const wchar_t* const kKvlpStationIdSql;

// The deletion of a way's rows of a table held by its way (marker: the way's id).
std::wstring WayClearSql(const char* table);

// The texts of a period key's period: the clearing of its rows, the current
// and the last ended period, and the new period.
VSqlTexts KvlpPeriodStatementTexts(const std::wstring& key);

VSqlTexts KvlpStatementTexts();
