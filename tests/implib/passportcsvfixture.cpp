/*
 * Feeds hand-written rows to a passport CSV import and shows what the import collected in a short,
 * comparable form. The constructor registers the sections, Process wraps the given lines in a file
 * heading and passes them to the run, and Inserts, Deletions and Periods read the run's
 * collections afterwards. Readable shortens the SQL by building the same subqueries and conditions
 * with the import's own builders and replacing exact matches, so a text with another date, way or
 * range stays written out in full.
 */
#include "passportcsvfixture.h"

#include "dblib/dblib.h"
#include "implib/common/csvlines.h"
#include "implib/passportcsv/passportcsvconditions.h"

namespace implibtest {

namespace {

// The search resumes behind the inserted text, so a replacement that contains the pattern is not
// replaced again. An empty pattern matches at every position and would keep the loop from ending.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    if (from.empty()) return;
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// A period table absent from this list keeps its subquery in full in the output. The period table
// with train types is handled separately in Readable.
const char* const kPeriodTables[] = {
    "tpl_nst_km_period",         "bld_bridge_section_period",  "bld_tunnel_section_period", "apr_crossings_period",
    "apr_zline_period",          "apr_speed_period",           "tpl_switch_period",         "apr_cham_joint_period",
    "apr_crosstie_period",       "apr_norma_width_period",     "apr_norma_level_period",    "apr_straight_side_period",
    "apr_check_sections_period", "apr_insulated_joint_period", "apr_boltslot_period",       "apr_waycat_period",
};

// The last pair has the literal 2 in place of a metre column.
const std::pair<const char*, const char*> kColumns[] = {
    {"crv_start_km", "crv_start_m"},
    {"crv_end_km", "crv_end_m"},
    {"lvl_start_km", "lvl_start_m"},
    {"lvl_end_km", "lvl_end_m"},
    {"start_km", "start_m"},
    {"end_km", "end_m"},
    {"km", "m"},
    {"km", "2"},
};

}  // namespace

PassportCsvRun::PassportCsvRun() : run_(nullptr, nullptr, kPassportCsvToday) {
    for (int way = 1; way <= 2; ++way) {
        VPchSection section;
        section.directionCode = L"12345";
        section.wayNumber = std::to_wstring(way);
        section.pchNumber = L"7";
        // Way 1 gets the id 5 and way 2 the id 6, the two ids that Readable substitutes.
        section.wayId = 4 + way;
        VKmRange range;
        range.start = VWayCoord(100, 0);
        range.end = VWayCoord(130, 0);
        section.ranges.push_back(range);
        run_.AddSection(section);
    }
}

// Three heading rows come first, so the given lines start at the fourth row. The way follows the
// direction after a ";" and so becomes a cell of its own.
VCsvTable PassportCsvRun::Table(int kind, const std::vector<std::wstring>& lines, const std::wstring& way) const {
    VCsvTable table;
    table.kind = kind;
    table.fileName = L"/data/таблица.csv";
    table.rows.push_back(SplitCsvLine(PassportCsvTitle(kind)));
    table.rows.push_back(SplitCsvLine(L"ПЧ-7"));
    table.rows.push_back(
        SplitCsvLine(L"Направление: Москва - Петушки (12345)" + (way.empty() ? L"" : L";Путь " + way)));
    for (const std::wstring& line : lines) table.rows.push_back(SplitCsvLine(line));
    return table;
}

void PassportCsvRun::Process(int kind, const std::vector<std::wstring>& lines, const std::wstring& way) {
    run_.ProcessTable(Table(kind, lines, way));
}

namespace {

std::wstring Readable(std::string sql) {
    for (std::int64_t way : {5, 6}) {
        const std::string w = std::to_string(way);
        for (const char* train : {"4", "5", "6", "7"})
            ReplaceAll(sql,
                       WStringToDbTextQuietly(
                           BuildTrainPeriodIdQuery("apr_speed_tr_period", train, way, kPassportCsvToday).Inline()),
                       "P[apr_speed_tr_period," + w + "," + train + "]");
        for (const char* table : kPeriodTables)
            ReplaceAll(sql, WStringToDbTextQuietly(BuildPeriodIdQuery(table, way, kPassportCsvToday).Inline()),
                       std::string("P[") + table + "," + w + "]");
    }
    // Must equal the range the constructor gives both sections, as the replacement looks for the
    // literal text of the conditions.
    VKmRange range;
    range.start = VWayCoord(100, 0);
    range.end = VWayCoord(130, 0);
    for (const auto& [km, m] : kColumns)
        ReplaceAll(sql, WStringToDbTextQuietly(BuildKmMRangesCondition(km, m, {range}).Inline()),
                   std::string("R[") + km + "," + m + "]");
    ReplaceAll(sql, WStringToDbTextQuietly(BuildKmRangesCondition("km", {range}).Inline()), "K[km]");
    return DbTextToWString(sql);
}

}  // namespace

std::vector<std::wstring> PassportCsvRun::Inserts() const {
    std::vector<std::wstring> texts;
    for (const VInsertRow& row : run_.m_inserts) texts.push_back(Readable(row.BuildInsertSql()));
    return texts;
}

std::vector<std::wstring> PassportCsvRun::Deletions() const {
    std::vector<std::wstring> texts;
    for (const auto& [written, deletion] : run_.m_deletions) texts.push_back(Readable(written));
    return texts;
}

// An empty train type leaves two slashes side by side, as in "apr_speed_period//5".
std::vector<std::string> PassportCsvRun::Periods() const {
    std::vector<std::string> keys;
    for (const VPeriodKey& key : run_.m_periods)
        keys.push_back(key.table + "/" + key.trainType + "/" + std::to_string(key.wayId));
    return keys;
}

}  // namespace implibtest
