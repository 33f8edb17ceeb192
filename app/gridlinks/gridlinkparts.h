#pragma once
// The pieces that the texts of the per-period links share: the way
// condition, a table's period subquery and condition, select lists with the
// stretch and point columns, and the four texts of a table below a period
// built from a link's own parts.
#include <set>
#include <string>
#include <vector>

#include "app/gridlinks/gridlinks.h"

namespace linkparts {

using Slots = std::vector<VLinkKey>;

// The constants are inline so that every file's own constants may be built
// from them.

// Start date, way code, direction code.
inline const Slots PeriodSlots{VLinkKey::PeriodStart, VLinkKey::Way, VLinkKey::Direction};

// The way condition, taking the way code and the direction code.
inline const std::wstring WayCondition =
    L"ADM_WAY_ID=(select id from ADM_WAY where code='%s' and ADM_DIRECTION_ID=(select id from ADM_DIRECTION where "
    L"code='%s'))";
// "(select id from T_PERIOD where start_date='%s' and <way condition>)".
std::wstring PeriodSubquery(const std::wstring& table);
// "T_PERIOD_ID=" and the period subquery.
std::wstring PeriodCondition(const std::wstring& table);

// A column of a select list: its expression and its caption.
struct VColumn {
    std::wstring expression;
    std::wstring caption;
};

// Each column as its expression, " as " and its caption in double quotes;
// ", " between columns, " , " after the columns named in wideAfter.
std::wstring ColumnList(const std::vector<VColumn>& columns, const std::set<size_t>& wideAfter = {});
// The four coordinate columns of a stretch with a prefix, result columns 0 to 3.
std::wstring Stretch(const std::wstring& prefix);
// The two columns of a point with a prefix, result columns 0 and 1.
std::wstring Point(const std::wstring& prefix);

// A stretch keyed by its start, or by all four coordinates, in result
// columns 0 to 3.
inline const std::wstring StartKey = L"start_km='$OLD_#0' and start_m='$OLD_#1'";
inline const std::wstring StretchKey =
    L"start_km='$OLD_#0' and start_m='$OLD_#1' and end_km='$OLD_#2' and end_m='$OLD_#3'";
inline const std::wstring StretchSet = L"start_km='$NEW_#0', start_m='$NEW_#1', end_km='$NEW_#2', end_m='$NEW_#3'";
inline const std::wstring StretchColumns = L"start_km, start_m, end_km, end_m";
inline const std::wstring StretchValues = L"'$NEW_#0', '$NEW_#1', '$NEW_#2', '$NEW_#3'";

// What a link below a period has of its own. The SELECT is either nested
// (the FROM text, and the period found by the period subquery) or joined
// (the table alias, the period alias and the extra joins, and the period
// found through joins).
struct VSectionTexts {
    std::wstring rowKey;
    std::wstring setList;
    std::wstring insertColumns;
    std::wstring insertValues;
    std::wstring columns;
    std::wstring from;
    // Nested form: the alias prefix of the period condition ("s.").
    std::wstring periodPrefix;
    std::wstring alias;
    std::wstring periodAlias;
    std::wstring joins;
    std::wstring order;
    // What stands between the period condition and " order by " (nested form).
    std::wstring beforeOrder;
    // Whether the INSERT has a blank between the table and "(".
    bool insertBlank = true;
    // A SELECT the link writes out whole, in place of the two forms.
    std::wstring select;
};

// The child grid of table T below its period, its texts in the shapes
// "delete from T where <key> and <period condition>", "update T set <set>
// where <key> and <period condition>", "insert into T (T_PERIOD_ID, ...)
// values (<period subquery>, ...)" and the nested or joined SELECT.
VLinkChild Section(int id, const std::wstring& table, const VSectionTexts& parts);

// A link of a period grid whose keys are the period's start date (column 0
// of its current row), the way and the direction.
VGridLink PeriodLink(int period, const std::string& name, VEmptyStart emptyStart);

struct VSectionLink {
    int period;
    int child;
    VEmptyStart emptyStart;
    std::vector<VLinkWidth> widths;
    std::vector<VLinkLookup> lookups;
};

// Adds the link of a period grid with its one child.
void AddSection(std::vector<VGridLink>& links, const VSectionLink& link, const std::wstring& table,
                const VSectionTexts& texts);
// Adds a link with its one child as it is.
void AddSection(std::vector<VGridLink>& links, const VSectionLink& link, VLinkChild child);

// A lookup query without keys.
VLinkLookup Lookup(unsigned column, const wchar_t* query);

std::string Narrow(const std::wstring& table);

}  // namespace linkparts
