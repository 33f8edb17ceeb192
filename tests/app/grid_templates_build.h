#pragma once
// What the grid template table is built with: the shared pieces of the
// links' texts and a list that collects the templates.
#include <initializer_list>
#include <set>
#include <utility>

#include "grid_templates.h"

namespace gridtemplates {

using Keys = std::vector<Key>;
using Column = std::pair<std::wstring, std::wstring>;  // expression, caption

inline const Keys PeriodKeys = {Key::Date, Key::Way, Key::Direction};
inline const Keys ProjectKeys = {Key::ProjectStartKm, Key::ProjectEndKm, Key::Date, Key::Way, Key::Direction};

class Table {
public:
    void Add(const std::string& grid, const std::string& kind, Keys keys, std::wstring text,
             std::string fault = "") {
        list_.push_back({grid, kind, std::move(keys), std::move(text), std::move(fault)});
    }
    // The four templates of a grid, all formatted with the same keys.
    void Four(const std::string& grid, const Keys& keys, const std::wstring& select, const std::wstring& insert,
              const std::wstring& update, const std::wstring& remove) {
        Add(grid, "select", keys, select);
        Add(grid, "insert", keys, insert);
        Add(grid, "update", keys, update);
        Add(grid, "delete", keys, remove);
    }
    void Lookup(const std::string& grid, int column, const std::wstring& text, Keys keys = {}) {
        Add(grid, "lookup " + std::to_string(column), std::move(keys), text);
    }
    // Marks an added template as known to fail, with the reason.
    void Fault(const std::string& grid, const std::string& kind, const std::string& reason) {
        for (auto& t : list_)
            if (t.grid == grid && t.kind == kind) t.knownFault = reason;
    }
    std::vector<Template> Take() { return std::move(list_); }

private:
    std::vector<Template> list_;
};

inline std::wstring Repeat(const std::wstring& text, const std::wstring& from, const std::wstring& to) {
    std::wstring out = text;
    for (size_t at = out.find(from); at != std::wstring::npos; at = out.find(from, at + to.size()))
        out.replace(at, from.size(), to);
    return out;
}

// The column list: expression, " as " and the caption in double quotes,
// ", " between columns, " , " after the columns named in wideAfter.
inline std::wstring Columns(std::initializer_list<Column> columns, std::set<size_t> wideAfter = {}) {
    std::wstring out;
    size_t n = 0;
    for (const auto& c : columns) {
        if (n > 0) out += wideAfter.count(n - 1) ? L" , " : L", ";
        out += c.first + L" as \"" + c.second + L"\"";
        ++n;
    }
    return out;
}

// The four coordinate columns with a prefix.
inline std::wstring Coordinates(const std::wstring& p) {
    return Columns({{p + L"start_km", L"Начало (км)"},
                    {p + L"start_m", L"Начало (м)"},
                    {p + L"end_km", L"Конец (км)"},
                    {p + L"end_m", L"Конец (м)"}});
}

// The two point columns with a prefix.
inline std::wstring Point(const std::wstring& p) {
    return Columns({{p + L"km", L"Координата (км)"}, {p + L"m", L"Координата (м)"}});
}

inline const std::wstring WayCondition =
    L"ADM_WAY_ID=(select id from ADM_WAY where code='%s' and ADM_DIRECTION_ID=(select id from ADM_DIRECTION "
    L"where code='%s'))";

inline std::wstring PeriodSubquery(const std::wstring& t) {
    return L"(select id from " + t + L"_PERIOD where start_date='%s' and " + WayCondition + L")";
}
inline std::wstring PeriodCondition(const std::wstring& t) { return t + L"_PERIOD_ID=" + PeriodSubquery(t); }

inline std::string Narrow(const std::wstring& t) { return std::string(t.begin(), t.end()); }

// The parts of the table, one per group of links.
void AddStationWays(Table& table);
void AddTopology(Table& table);
void AddStructures(Table& table);
void AddSpeedAndRepair(Table& table);
void AddCurves(Table& table);
void AddPoints(Table& table);
void AddSpeeds(Table& table);
void AddCheckSections(Table& table);

}  // namespace gridtemplates
