#pragma once
// The texts of the railway trees, free of windows: the SELECTs that fill
// their levels, the labels of the items, and what a selected item gives a
// chart view (the section query, the ride query and a caption). Codes, names,
// dates and numbers go into the SQL through markers.
#include <initializer_list>
#include <locale>
#include <string>

#include "baselib/waycoord.h"
#include "dblib/dblib.h"
#include "grlib/datasourcelist.h"

// What a selected item gives a chart view.
struct VRailwayQueries {
    // One row per way section: ADM_WAY_ID, start and end kilometre and metre,
    // start_abs and end_abs.
    VBoundSql section;
    // One row per ride over those sections: file name, nvps, date, start and
    // end as "<km> км <m> м", newest first.
    VBoundSql ride;
    std::wstring caption;
};

// Puts the arguments in place of the "%s", "%d" and "%0.0f" marks of the
// pattern, in order; throws std::logic_error when their numbers differ.
std::wstring FormatRailwayText(const std::wstring& pattern, std::initializer_list<std::wstring> args);
// The texts of the numbers: a kilometre or a metre as a whole number ("%d"),
// a metre rounded to whole metres ("%0.0f"), a metre truncated toward zero.
// Labels show the metres of the database's integer columns as they are.
std::wstring KmText(std::int64_t km);
std::wstring RoundedMetreText(float metre);
std::wstring TruncatedMetreText(float metre);

// The whole database: the root item and levels below the trees' own.
VRailwayQueries WholeDatabaseQueries();

// Road tree: roads (code, name), their distances, the distance sections of
// the latest period of each way.
VBoundSql RoadDistantionsSql(const std::wstring& roadCode);
std::wstring RoadDistantionLabel(const std::wstring& code, const std::wstring& name);
VBoundSql RoadDistantionSectionsSql(const std::wstring& roadCode, const std::wstring& distantionCode);
std::wstring RoadDistantionSectionLabel(const VDataSourceEntry& section);
VRailwayQueries RoadQueries(const std::wstring& roadCode, const std::wstring& roadName);
VRailwayQueries RoadDistantionQueries(const std::wstring& roadCode, const std::wstring& roadName,
                                      const std::wstring& kindName, const std::wstring& distantionCode);
VRailwayQueries RoadDistantionSectionQueries(const std::wstring& roadName, const std::wstring& kindName,
                                             const std::wstring& distantionCode, const VDataSourceEntry& section);

// Direction tree: way kinds (0 main ways, 1 station ways), directions of a
// kind (0 main ways, 1 or 2 station ways), the coordinate sections of their
// ways by period, the distance sections inside a way section.
extern const wchar_t* const kAllRoads;  // "Все дороги": no road filter
// The condition on the direction's type for a way-kind item, and for a
// direction and everything below it; kind 2 differs between the two.
std::wstring WayKindCondition(int kind);
std::wstring DirectionCondition(int kind);
VBoundSql DirectionWaysSql(const std::wstring& direction, const std::wstring& roadFilter);
// Ends with a blank.
std::wstring DirectionWayLabel(const std::wstring& way, const VKmRange& section);
VBoundSql DirectionDistantionSectionsSql(const std::wstring& direction, const std::wstring& way,
                                         const VKmRange& section, const std::wstring& periodStart,
                                         const std::wstring& periodEnd, const std::wstring& roadFilter);
std::wstring DirectionDistantionSectionLabel(const std::wstring& kindName, const std::wstring& code,
                                             const std::wstring& name, const VKmRange& section);
VRailwayQueries WayKindQueries(int kind);
VRailwayQueries DirectionQueries(const std::wstring& direction, int kind);
VRailwayQueries DirectionWayQueries(int kind, const VDataSourceEntry& way);
VRailwayQueries DirectionDistantionSectionQueries(int kind, const VDataSourceEntry& section);
// A period date as text for the distance-section SQL, which the server reads
// as a date: in the locale's date
// form, unless that form drops the century (the C locale's "12/31/99", which
// the server would read as 1999): then as "9999-12-31".
std::wstring PeriodText(const VIBValue& value, const std::locale& locale);

// Station tree: stations (code), their parks, the station ways of a park.
VBoundSql StationParksSql(const std::wstring& station);
VBoundSql StationWaysSql(const std::wstring& station, const std::wstring& park);

// Section-list tree: a named list of sections, and one section of it.
VRailwayQueries SectionListQueries(const VDataSourceList& list);
VRailwayQueries SectionListEntryQueries(const std::wstring& listName, const VDataSourceEntry& section);

// The texts of the trees' statements, for the list of the program's texts:
// every level's, with lists of none, one and two sections.
VSqlTexts RailwayTreeStatementTexts();
