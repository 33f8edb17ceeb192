/*
 * Builds the descriptions by which a period grid drives the grid below it. Section turns a table
 * name and its text pieces into a child with four SQL texts, PeriodLink describes the parent and
 * its keys, and AddSection joins the two and appends the link to the caller's list. The "%s" slots
 * are left unfilled here: the texts carry PeriodSlots beside them, and the order of slots must
 * agree with the order of keys.
 */
#include "app/gridlinks/gridlinkparts.h"

namespace linkparts {

// The start date's slot comes ahead of those in WayCondition. The parentheses let the result serve
// both as an insert value and as the right side of a comparison.
std::wstring PeriodSubquery(const std::wstring& table) {
    return L"(select id from " + table + L"_PERIOD where start_date='%s' and " + WayCondition + L")";
}

std::wstring PeriodCondition(const std::wstring& table) { return table + L"_PERIOD_ID=" + PeriodSubquery(table); }

std::wstring ColumnList(const std::vector<VColumn>& columns, const std::set<size_t>& wideAfter) {
    std::wstring list;
    for (size_t n = 0; n < columns.size(); ++n) {
        // wideAfter holds the index of the column before the separator: with {0}, the first two
        // columns are parted by " , " and later ones by ", ". The SQL means the same either way.
        if (n > 0) list += wideAfter.count(n - 1) ? L" , " : L", ";
        list += columns[n].expression + L" as \"" + columns[n].caption + L"\"";
    }
    return list;
}

// The prefix goes before the column names and not the captions: "a." gives a.start_km under the
// caption "Начало (км)".
std::wstring Stretch(const std::wstring& prefix) {
    return ColumnList({{prefix + L"start_km", L"Начало (км)"},
                       {prefix + L"start_m", L"Начало (м)"},
                       {prefix + L"end_km", L"Конец (км)"},
                       {prefix + L"end_m", L"Конец (м)"}});
}

std::wstring Point(const std::wstring& prefix) {
    return ColumnList({{prefix + L"km", L"Координата (км)"}, {prefix + L"m", L"Координата (м)"}});
}

VLinkChild Section(int id, const std::wstring& t, const VSectionTexts& p) {
    std::wstring select = L"select " + p.columns + L" from ";
    // There are three forms of select: a ready text taken whole, a plain one whose period is found
    // by subquery, and an aliased one that joins period, way and direction. In the joined form the
    // slots run start date, way code, direction code.
    if (!p.select.empty()) {
        select = p.select;
    } else if (p.alias.empty()) {
        select += p.from + L" where " + p.periodPrefix + PeriodCondition(t) + p.beforeOrder;
    } else {
        const std::wstring& a = p.alias;
        const std::wstring& s = p.periodAlias;
        select += t + L" " + a + p.joins + L" inner join " + t + L"_PERIOD " + s + L" on " + s + L".id=" + a + L"." +
                  t + L"_PERIOD_ID inner join ADM_WAY w on w.id=" + s +
                  L".ADM_WAY_ID inner join ADM_DIRECTION d on d.id=w.ADM_DIRECTION_ID where " + s +
                  L".start_date='%s' and w.code='%s' and d.code='%s'";
    }
    // A ready select must bring its own ordering, since nothing is added to it.
    if (p.select.empty()) select += L" order by " + p.order;
    VLinkChild child;
    child.grid = {id};
    child.name = Narrow(t);
    child.select = {select, PeriodSlots};
    child.insert = {L"insert into " + t + (p.insertBlank ? L" (" : L"(") + t + L"_PERIOD_ID, " + p.insertColumns +
                        L") values (" + PeriodSubquery(t) + L", " + p.insertValues + L")",
                    PeriodSlots};
    // The row key is tied to the period, so that an equal key in another period is not changed;
    // the delete below does the same.
    child.update = {L"update " + t + L" set " + p.setList + L" where " + p.rowKey + L" and " + PeriodCondition(t),
                    PeriodSlots};
    child.remove = {L"delete from " + t + L" where " + p.rowKey + L" and " + PeriodCondition(t), PeriodSlots};
    return child;
}

VGridLink PeriodLink(int period, const std::string& name, VEmptyStart emptyStart) {
    // The keys stand in slot order: period start, way, direction. The first is taken from the
    // current row of the period grid, the other two from the selected rows of grids 99 and 98.
    return {.parent = period,
            .name = name,
            .test = VLinkTest::Period,
            .keys = {{VLinkKey::PeriodStart, period, 0, VKeyRow::Current},
                     {VLinkKey::Way, 99, 0, VKeyRow::Selected},
                     {VLinkKey::Direction, 98, 0, VKeyRow::Selected}},
            .emptyStart = emptyStart};
}

void AddSection(std::vector<VGridLink>& links, const VSectionLink& l, VLinkChild child) {
    // The link takes its name from the child, so this must come before the child is moved into the
    // link.
    VGridLink link = PeriodLink(l.period, child.name + "_PERIOD", l.emptyStart);
    child.widths = l.widths;
    child.lookups = l.lookups;
    link.children = {std::move(child)};
    links.push_back(std::move(link));
}

void AddSection(std::vector<VGridLink>& links, const VSectionLink& l, const std::wstring& t, const VSectionTexts& texts) {
    // Builds the child from the texts and leaves widths, lookups and the period link to the
    // overload above.
    AddSection(links, l, Section(l.child, t, texts));
}

// The empty braces mean that the query has no slots to fill from keys.
VLinkLookup Lookup(unsigned column, const wchar_t* query) { return {column, {query, {}}}; }

// Cuts each wide character down to one char, which keeps the name intact just for ASCII table
// names.
std::string Narrow(const std::wstring& table) { return std::string(table.begin(), table.end()); }

}  // namespace linkparts
