/*
 * Turns passport tables saved as CSV into deletions, period updates and inserts, and runs them in
 * the caller's transaction. ImportPassportCSV drives one VPassportCsvImport through a fixed order:
 * load the sections, read the files, lock the directions those files name, process the rows,
 * execute. While rows are processed, header lines set the current direction, way and PCH texts,
 * and data lines go to the handler of the file's kind, which finds its section and queues work
 * through the shared methods. Nothing queued touches the database before Execute. The condition,
 * description and deletion-key caches use section addresses as keys, so the section list must not
 * change once rows are being processed.
 */
#include "implib/passportcsv/passportcsvimport.h"

#include <algorithm>
#include <set>
#include <string_view>

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "baselib/text.h"
#include "baselib/vtime.h"
#include "dblib/dblib.h"
#include "implib/common/dberrortext.h"
#include "implib/common/rowfate.h"
#include "implib/common/insertrowstatements.h"
#include "implib/passportcsv/passportcsvcells.h"
#include "implib/passportcsv/passportcsvconditions.h"
#include "implib/passportcsv/passportcsvkinds.h"
#include "implib/passportcsv/passportcsvnumbers.h"

namespace {

// Ties the title that identifies a file to the function that handles its data lines; the entry's
// place in kKinds gives the kind its number.
struct KindEntry {
    const wchar_t* title;
    VPassportCsvLineHandler handler;
};

// Kind numbers are positions in this array plus one, so moving an entry renumbers kinds and also
// changes the order in which ProcessTables takes the files. Several titles share a handler; the
// handler is given the table, whose kind tells them apart.
const KindEntry kKinds[kPassportCsvKindCount] = {
    {L"Нестандартные километры", CSV_ImportKm},
    {L"Несуществующие километры", CSV_ImportKm},
    {L"Мосты и тоннели", CSV_ImportStructures},
    {L"Кривые участки пути", CSV_ImportCurves},
    {L"Раздельные пункты", CSV_ImportStations},
    {L"Установленные по приказу начальника дороги скорости движения", CSV_ImportSpeeds},
    {L"Стрелочные переводы", CSV_ImportSwitches},
    {L"Уравнительные приборы", CSV_ImportStretches},
    {L"Участки пути с железобетонными шпалами", CSV_ImportStretches},
    {L"Содержание прямых участков пути по шаблону", CSV_ImportStretches},
    {L"Прямые участки пути с \"возвышенной\" нитью", CSV_ImportStretches},
    {L"Прямые участки пути с левой рихтовочной нитью", CSV_ImportStretches},
    {L"Контрольные участки", CSV_ImportStretches},
    {L"Изостыки", CSV_ImportInsulatedJoints},
    {L"Виды ремонта", CSV_ImportRepairs},
    {L"Стыковые скрепления", CSV_ImportStretches},
    {L"Категория пути", CSV_ImportStretches},
};

// The file columns that text columns of the tables take their values from,
// as the clerk reads them in the file.
struct CellCaption {
    const char* table;
    const char* column;
    const wchar_t* caption;
};

// Columns without an entry here are shown under their database name, see CellField.
const CellCaption kCellCaptions[] = {
    {"tpl_switch", "num", L"Номер"},
};

// The length test comes first, so a text shorter than the prefix gives false.
bool StartsWith(const std::wstring& text, std::wstring_view prefix) {
    return text.size() >= prefix.size() && std::wstring_view(text).substr(0, prefix.size()) == prefix;
}

// The first cell of a line of column titles.
const wchar_t* const kColumnTitlesStart = L"ПЧ";

// No line at all: every cell empty.
bool IsBlankLine(const VCsvRow& row) {
    // A row with no cells also counts as blank. ProcessTable relies on this when it takes
    // row.front() right after the check.
    for (const std::wstring& cell : row)
        if (!cell.empty()) return false;
    return true;
}

void Step(VProgressPtr& progress) {
    if (progress) progress->Step(0);
}

// A line that sets the direction: its first cell "Направление: … (код)", or
// the short "Напр.: (код)".
bool IsDirectionLine(const std::wstring& first) {
    // The long form needs 20 characters in all, 8 more than its 12-character prefix, so a bare
    // "Направление:" is not a direction line. The short form passes with its prefix alone.
    return (first.size() >= 20 && StartsWith(first, L"Направление:")) ||
           (first.size() >= 6 && StartsWith(first, L"Напр.:"));
}

// The direction code of a direction cell: from just after its first "(" (or
// its start without one) to just before its first ")", at least two
// characters, without the white space around it; none without a ")" or
// with the ")" before the "(".
std::wstring DirectionCode(const std::wstring& cell) {
    // For "Направление: Север (101)" the code is "101". "Напр.: (5)" gives none, because only one
    // character stands between the parentheses. The length is measured before trimming, so "( 7)"
    // passes with two characters and gives "7".
    const size_t open = cell.find(L'(');
    const size_t start = open == std::wstring::npos ? 0 : open + 1;
    const size_t close = cell.find(L')');
    if (close == std::wstring::npos || close < start || close - start < 2) return std::wstring();
    return TrimWhiteSpace(std::wstring_view(cell).substr(start, close - start));
}

}  // namespace

const wchar_t* PassportCsvTitle(int kind) {
    return kind >= 1 && kind <= kPassportCsvKindCount ? kKinds[kind - 1].title : nullptr;
}

// The comparison is exact, so a different letter case or a trailing space makes the title unknown.
int PassportCsvKind(const std::wstring& title) {
    for (int kind = 1; kind <= kPassportCsvKindCount; ++kind)
        if (title == kKinds[kind - 1].title) return kind;
    return 0;
}

VPassportCsvLineHandler PassportCsvHandler(int kind) {
    return kind >= 1 && kind <= kPassportCsvKindCount ? kKinds[kind - 1].handler : nullptr;
}

// LoadSections reads the ten columns by position, so a change to the select list must be matched
// there. The ordering is needed too: it puts rows with the same direction, way and PCH codes next
// to each other, and AddSection compares a new row only with the last section.
const char* const kPassportCsvSectionsQuery =
    "select adm_direction.code, adm_way.code, adm_distantion.code, adm_way.id, \n"
    "tpl_dist_section.start_km, tpl_dist_section.start_m, tpl_dist_section.end_km, tpl_dist_section.end_m, \n"
    "tpl_dist_section_period.start_date, tpl_dist_section_period.end_date \n"
    "from adm_direction inner join adm_way on adm_direction.id = adm_way.adm_direction_id "
    "inner join tpl_dist_section_period on tpl_dist_section_period.adm_way_id = adm_way.id "
    "inner join tpl_dist_section on tpl_dist_section.tpl_dist_section_period_id = tpl_dist_section_period.id "
    "inner join adm_distantion on tpl_dist_section.adm_distantion_id = adm_distantion.id \n"
    "where tpl_dist_section_period.start_date <= ? and tpl_dist_section_period.end_date >= ? "
    "order by adm_direction.code, adm_way.code, adm_distantion.code;";

VPassportCsvImport::VPassportCsvImport(std::shared_ptr<VIBDatabase> database,
                                       std::shared_ptr<VIBTransaction> transaction, std::string today)
    : m_database(std::move(database)), m_transaction(std::move(transaction)), m_today(std::move(today)) {}

// Appends to m_sections without clearing it, so a caller that loads again has to empty the list
// first.
void VPassportCsvImport::LoadSections() {
    VIBDataHandlerParameter rows;
    try {
        const std::unique_ptr<VIBSqlStatement> sections =
            PassportCsvStatement(m_database, *m_transaction, kPassportCsvSectionsQuery);
        // The date goes as the text the server reads as a date.
        sections->SetAll(m_today, m_today);
        // All rows are fetched inside the try block, so a query that fails leaves the section list
        // as it was.
        sections->ExecuteInto(rows);
    } catch (...) {
        VLogStream(1) << L"Ошибка БД: " << DbTextToWString(kPassportCsvSectionsQuery) << L"\n\n"
                      << CurrentDatabaseErrorText(kPassportCsvSectionsQuery);
        return;
    }
    for (size_t r = 0; r < rows.GetRowCount(); ++r) {
        VPchSection section;
        section.directionCode = rows.GetValue(r, 0).AsString();
        section.wayNumber = rows.GetValue(r, 1).AsString();
        section.pchNumber = rows.GetValue(r, 2).AsString();
        section.wayId = std::int32_t(rows.GetValue(r, 3).AsInt64());
        VKmRange range;
        range.start = VWayCoord(std::int32_t(rows.GetValue(r, 4).AsInt64()), float(rows.GetValue(r, 5).AsDouble()));
        range.end = VWayCoord(std::int32_t(rows.GetValue(r, 6).AsInt64()), float(rows.GetValue(r, 7).AsDouble()));
        // Each row yields a section with exactly one range; AddSection takes that range from the
        // front of the list.
        section.ranges.push_back(range);
        section.periodStart = VTime::FromTm(rows.GetValue(r, 8).AsTm());
        section.periodEnd = VTime::FromTm(rows.GetValue(r, 9).AsTm());
        section.database = m_database;
        section.transaction = m_transaction;
        AddSection(std::move(section));
    }
}

// Needs a section with at least one range, since it reads the front one. Two adjacent rows for the
// same direction, way and PCH, say km 1 to 5 and km 9 to 12, end as one section with two ranges.
void VPassportCsvImport::AddSection(VPchSection section) {
    const VKmRange range = section.ranges.front();
    // The target is the new section unless the last stored one has the same key. A new section
    // already holds its range in the list, so only the merged case pushes it there.
    VPchSection* target = &section;
    if (!m_sections.empty() &&
        VPchSectionKey{section.directionCode, section.wayNumber, section.pchNumber}.Matches(m_sections.back())) {
        target = &m_sections.back();
        target->ranges.push_back(range);
    }
    // A range that AddRange turns down still stays in the section's ranges, and so in the
    // conditions built from them; only the kilometre grid goes without it.
    if (!target->AddRange(range))
        VLogStream(1) << target->Describe() << L": участок длиннее " << VPchSection::kMaxGridKilometres
                      << L" км, его километры не входят в км сетку";
    if (target == &section) m_sections.push_back(std::move(section));
}

// Looks at the tables ReadFile kept, so it must run after the files are read. The set drops
// repeats and gives the codes in ascending order; direction lines without a readable code add
// nothing.
std::vector<std::wstring> VPassportCsvImport::DirectionsOfFiles() const {
    std::set<std::wstring> directions;
    for (const VCsvTable& table : m_tables)
        for (const VCsvRow& row : table.rows)
            if (!row.empty() && IsDirectionLine(row.front()))
                if (const std::wstring code = DirectionCode(row.front()); !code.empty()) directions.insert(code);
    return {directions.begin(), directions.end()};
}

// Must run between ReadFile and ProcessTables: it takes its directions from the files, and it may
// rebuild m_sections, whose addresses become cache keys as soon as rows are processed.
void VPassportCsvImport::LockDirections(const VDirectionHolder& holder, std::chrono::milliseconds patience) {
    bool renewed = false;
    m_refusedDirections = LockDirectionsInTransaction(m_database, *m_transaction, DirectionsOfFiles(), holder, patience,
                                                      WaitingWindow(L"Импорт паспортных данных КВЛП (CSV)"), &renewed);
    // Begun anew, the transaction sees the sections another import stored.
    if (renewed) {
        // LoadSections only appends, so without the clearing every section would be there twice.
        m_sections.clear();
        LoadSections();
    }
    for (const auto& [direction, refusal] : m_refusedDirections) VLogStream(1) << refusal.Sentence();
}

void VPassportCsvImport::ReadFile(const std::wstring& path) {
    ProgressSetMessage(m_progress, 0, path);
    VCsvTable table;
    table.fileName = path;
    if (!ReadCsvRows(path, table.rows)) {
        VLogStream(1) << L"Не удалось прочитать файл: " << path;
        return;
    }
    // An empty file or an empty first line gives an empty title, which matches no kind, so the
    // file is logged as unknown and dropped.
    const std::wstring title = table.rows.empty() || table.rows.front().empty() ? L"" : table.rows.front().front();
    table.kind = PassportCsvKind(title);
    if (table.kind == 0) {
        VLogStream(1) << path << L": неизвестная таблица CSV «" << TextStart(title) << L"», файл не загружен";
        return;
    }
    m_tables.push_back(std::move(table));
}

void VPassportCsvImport::ProcessTables() {
    // The stable sort keeps files of the same kind in the order the caller gave them.
    std::stable_sort(m_tables.begin(), m_tables.end(),
                     [](const VCsvTable& a, const VCsvTable& b) { return a.kind < b.kind; });
    ProgressSetRange(m_progress, 0, m_tables.size());
    size_t lines = 0;
    for (const VCsvTable& table : m_tables) lines += table.rows.size();
    // One insert per line is only an estimate to cut down on reallocations; the vector can still
    // grow past it.
    m_inserts.reserve(m_inserts.size() + lines);
    for (const VCsvTable& table : m_tables) {
        ProcessTable(table);
        Step(m_progress);
    }
}

// Walks the lines as a small state machine: header lines change the direction, way and PCH texts,
// and a data line is read under whatever they hold at that moment. The order of the tests matters,
// since a line is taken by the first that fits.
void VPassportCsvImport::ProcessTable(const VCsvTable& table) {
    const VPassportCsvLineHandler handler = PassportCsvHandler(table.kind);
    if (!handler) return;
    const std::wstring title = PassportCsvTitle(table.kind);
    ProgressSetMessage(m_progress, 0, title);
    files_.push_back(table.fileName);
    // The file is remembered by its index in files_, so each queued insert carries two small
    // numbers instead of a path.
    current_ = {std::uint32_t(files_.size() - 1), 0};
    // The three texts start empty for every file, so no file's rows can land under the direction,
    // way or PCH of the file before it.
    m_directionCode.clear();
    m_wayNumber.clear();
    m_pchNumber.clear();
    // The lines of a station's block are not read: it ends at a direction line.
    bool stationBlock = false;
    // The lines above the first direction line are the file's title and
    // column captions, whatever their cells.
    bool directionSeen = false;
    for (const VCsvRow& row : table.rows) {
        // Counted before the blank-line test, so that skipped lines still count and the logged
        // number matches the file.
        ++current_.line;
        if (IsBlankLine(row)) continue;
        const std::wstring& first = row.front();
        if (IsDirectionLine(first)) {
            const std::wstring code = DirectionCode(first);
            if (!code.empty()) m_directionCode = code;
            // The number starts after the four letters and one separator: "Путь 12" gives "12".
            // The minimum of 6 characters leaves at least one to read. A direction line without
            // such a second cell keeps the way number set before it.
            if (!m_directionCode.empty() && row.size() >= 2 && row[1].size() >= 6 && StartsWith(row[1], L"Путь"))
                m_wayNumber = TrimWhiteSpace(std::wstring_view(row[1]).substr(5));
            stationBlock = false;
            directionSeen = true;
        } else if (first.size() >= 8 && StartsWith(first, L"Станция:")) {
            // With the direction empty, the lines that follow reach neither the handler nor,
            // because of stationBlock, the refusal below. The PCH number stays in force.
            m_directionCode.clear();
            m_wayNumber.clear();
            stationBlock = true;
        } else if (first.size() >= 4 && StartsWith(first, L"ПЧ-")) {
            // "ПЧ-7" gives "7"; at least one character must follow the hyphen. The number holds
            // until the next such line, across direction lines and station blocks.
            m_pchNumber = TrimWhiteSpace(std::wstring_view(first).substr(3));
            ProgressSetMessage(m_progress, 0, title + L" ПЧ-" + m_pchNumber);
        } else if (first == kColumnTitlesStart || !directionSeen) {
            // Column titles, and the file's title and captions.
        } else if (!m_directionCode.empty()) {
            // Set before the number check and the handler, because LeaveOut and ReportBadFormat
            // quote the cells of this row.
            currentRow_ = &row;
            if (!BadNumberLeftOut(table.kind, row)) handler(*this, table, row);
        } else if (!stationBlock) {
            // Under a direction line whose code could not be read.
            currentRow_ = &row;
            LeaveOut(L"не указано направление: в строке «Направление: … (код)» выше код не прочитан");
        }
    }
    // The pointer refers into the table just processed; once it is null, LeaveOut logs its reason
    // without a place or cells.
    currentRow_ = nullptr;
}

// Each null result has already been logged and counted through LeaveOut, so a caller should just
// drop the line. The pointer leads into m_sections and holds only while that list is unchanged.
VPchSection* VPassportCsvImport::FindSection() {
    if (m_wayNumber.empty()) {
        LeaveOut(L"не указан номер пути: ни в строке, ни в строке направления выше");
        return nullptr;
    }
    // Told once for its direction, logged then.
    if (m_refusedDirections.count(m_directionCode)) {
        LeaveOut(L"направление " + m_directionCode + L" не загружено", 4);
        return nullptr;
    }
    // The refused direction is tested before this search, so its lines are logged at level 4 and
    // not as a missing section.
    const VPchSectionKey key{m_directionCode, m_wayNumber, m_pchNumber};
    for (VPchSection& section : m_sections)
        if (key.Matches(section)) return &section;
    LeaveOut(MissingPchSectionText(m_directionCode, m_wayNumber, m_pchNumber));
    return nullptr;
}

bool VPassportCsvImport::HasPch() {
    if (!m_pchNumber.empty()) return true;
    LeaveOut(L"не указан участок ПЧ: выше в файле нет строки «ПЧ-…»");
    return false;
}

// Returns a query and not an id, because the period may only come into being in the first step of
// Execute, after the rows have been queued.
VBoundSql VPassportCsvImport::PeriodReference(const VPchSection& section, const std::string& periodTable) const {
    return BuildPeriodIdQuery(periodTable, section.wayId, m_today);
}

const VBoundSql& VPassportCsvImport::RangesCondition(const VPchSection& section, const std::string& km,
                                                     const std::string& m) {
    // The last key part is false here and true in KmRangesCondition, which keeps the two kinds of
    // condition apart. The returned reference survives later additions, since a std::map does not
    // move its entries.
    auto [entry, made] = conditions_.try_emplace(std::make_tuple(&section, km, m, false));
    if (made) entry->second = BuildKmMRangesCondition(km, m, section.ranges);
    return entry->second;
}

const VBoundSql& VPassportCsvImport::KmRangesCondition(const VPchSection& section, const std::string& km) {
    auto [entry, made] = conditions_.try_emplace(std::make_tuple(&section, km, std::string(), true));
    if (made) entry->second = BuildKmRangesCondition(km, section.ranges);
    return entry->second;
}

VBoundSql VPassportCsvImport::StartOrEndCondition(const VPchSection& section, const std::string& startKm,
                                                  const std::string& startM, const std::string& endKm,
                                                  const std::string& endM) {
    VBoundSql condition("(");
    condition += RangesCondition(section, startKm, startM);
    condition += " or ";
    condition += RangesCondition(section, endKm, endM);
    condition += ")";
    return condition;
}

void VPassportCsvImport::AddDeletion(const std::string& table, const std::string& periodColumn,
                                     const VBoundSql& periodReference, const VBoundSql& condition) {
    // The period query stands in parentheses as a single value, so several matching periods make
    // the statement fail; Execute recognises that error through IsSeveralPeriods.
    VBoundSql deletion("delete from " + table + " where " + periodColumn + " = (");
    deletion += periodReference;
    deletion += ") and ";
    deletion += condition;
    deletion += ";";
    AddDeletion(std::move(deletion));
}

void VPassportCsvImport::AddDeletion(VBoundSql deletion) {
    // The key has to be made before the deletion is moved into the map. If an equal text is
    // already there, try_emplace keeps the first entry.
    std::string written = WStringToDbTextQuietly(deletion.Inline());
    m_deletions.try_emplace(std::move(written), std::move(deletion));
}

bool VPassportCsvImport::IsNewDeletion(const VPchSection& section, const std::string& key) {
    return deletionKeys_.emplace(&section, key).second;
}

// The periods form a set, so a kind can register the same one for every line and Execute still
// handles it once.
void VPassportCsvImport::RegisterPeriod(const std::string& periodTable, const VPchSection& section,
                                        const std::string& trainType) {
    m_periods.insert(VPeriodKey(periodTable, trainType, section.wayId));
}

void VPassportCsvImport::ReportBadFormat(const wchar_t* message) {
    // No separator is put between the place, the message and the cells, so the message has to
    // bring its own.
    VLogStream(1) << LinePlace() << message << (currentRow_ ? JoinWithSemicolons(*currentRow_) : std::wstring());
    ++m_refusedRows;
}

void VPassportCsvImport::LeaveOut(const std::wstring& reason, int level) {
    if (currentRow_)
        VLogStream(level) << LinePlace() << L": " << reason << L" (" << JoinWithSemicolons(*currentRow_) << L")";
    else
        VLogStream(level) << reason;
    ++m_refusedRows;
}

// Runs before the handler, so a kind's handler never sees a line whose number cells failed this
// check.
bool VPassportCsvImport::BadNumberLeftOut(int kind, const VCsvRow& cells) {
    const VCsvNumberCell* number = FindNonNumberCell(kind, cells);
    if (!number) return false;
    // Cells are numbered from 0 in the code and from 1 in the message: cell 3 is told as column 4.
    std::wstring column = L"столбце " + std::to_wstring(number->cell + 1);
    if (number->caption) column += L" «" + std::wstring(number->caption) + L"»";
    const std::wstring& cell = cells[number->cell];
    if (IsCsvNumberPastRange(cell, number->form))
        LeaveOut(L"число больше допустимого (2147483647) в " + column + L": «" + cell + L"»");
    else
        LeaveOut(L"не число в " + column + L": «" + cell + L"»");
    return true;
}

// Empty until ProcessTable has started on a file, since current_ then names none.
std::wstring VPassportCsvImport::LinePlace() const { return PlaceOf(current_); }

std::wstring VPassportCsvImport::PlaceOf(const LineOrigin& origin) const {
    if (origin.file == kNoFile) return std::wstring();
    return files_[origin.file] + L", строка " + std::to_wstring(origin.line);
}

VInsertRow VPassportCsvImport::StartRow(const std::string& table, const std::string& periodColumn,
                                        VBoundSql periodReference) {
    VInsertRow row;
    row.Reset(table);
    // The period column receives the subquery itself, which the server resolves when the row is
    // inserted, after the periods have been made sure of.
    row.SetBoundExpression(periodColumn, std::move(periodReference));
    return row;
}

void VPassportCsvImport::AddInsert(VInsertRow row, const std::wstring& description) {
    row.SetDescription(description);
    // Keeps insertOrigins_ index for index with m_inserts. Rows put into m_inserts directly get a
    // default origin without a file, so the next origin still lands at its own row's place.
    insertOrigins_.resize(m_inserts.size());
    insertOrigins_.push_back(current_);
    m_inserts.push_back(std::move(row));
}

std::wstring VPassportCsvImport::InsertField(size_t insert, size_t marker) const {
    const VInsertRow& row = m_inserts.at(insert);
    // An insert past the end of insertOrigins_ was not queued through AddInsert, so its field is
    // named without a file.
    const std::uint32_t file = insert < insertOrigins_.size() ? insertOrigins_[insert].file : kNoFile;
    return CellField(row.GetTable(), row.MarkerColumn(marker), file);
}

std::wstring VPassportCsvImport::CellField(const std::string& table, const std::string& column,
                                           std::uint32_t file) const {
    std::wstring field = StringToWString(column);
    for (const CellCaption& caption : kCellCaptions)
        if (table == caption.table && column == caption.column) field = caption.caption;
    return file == kNoFile ? field : FieldInFile(field, files_[file]);
}

// The caller must drop the line when nothing is returned: the refusal is already logged and
// counted, and a second LeaveOut would count the line twice.
std::optional<std::string> VPassportCsvImport::KeyCell(const std::string& table, const std::string& column,
                                                       const std::wstring& cell) {
    try {
        return WStringToDbKey(cell, CellField(table, column, current_.file));
    } catch (const VAlteredKey& e) {
        LeaveOut(e.GetDescription());
        return std::nullopt;
    }
}

const std::wstring& VPassportCsvImport::Describe(const VPchSection& section) {
    // Cached by address, so the section must be an element of m_sections and not a temporary copy.
    auto [entry, made] = descriptions_.try_emplace(&section);
    if (made) entry->second = section.Describe();
    return entry->second;
}

namespace {

// Whether the period subquery of the statement found several periods: the
// way holds several current ones, told once by the period step.
bool IsSeveralPeriods(const VServerError& error) { return error.HasEngineCode(kMultipleRowsInSingleton); }

// Whether the server refused a row for its period column left NULL: the
// period the row's subquery names is not there.
bool IsNullPeriod(const VServerError& error) {
    // Both signs are required, in the same or in different arguments. A NULL in some other column,
    // or a period column named in another kind of error, does not count as a missing period.
    bool periodColumn = false, null = false;
    for (const std::string& argument : error.GetArguments()) {
        periodColumn = periodColumn || argument.find("_PERIOD_ID\"") != std::string::npos;
        null = null || argument == "*** null ***";
    }
    return periodColumn && null;
}

}  // namespace

// The order is essential: the period subqueries in deletions and inserts need the periods to
// exist, and deletions running after the inserts could remove the new rows. A failing statement is
// logged and the run goes on with the next.
void VPassportCsvImport::Execute() {
    ProgressSetMessage(m_progress, 0, L"Обновление периодов действия");
    ProgressSetPosition(m_progress, 0, 0);
    ProgressSetRange(m_progress, 0, m_periods.size());
    for (const VPeriodKey& key : m_periods) {
        std::wstring error;
        // A false result with an empty error text is passed over without a log line.
        if (!EnsureLatestPeriod(m_database, m_transaction, key, m_sections, error, m_today) && !error.empty())
            VLogStream(1) << DbTextToWString(LatestPeriodQuery(key.table, !key.trainType.empty())) << L"\n" << error;
        Step(m_progress);
    }

    ProgressSetMessage(m_progress, 0, L"Удаление устаревших данных");
    ProgressSetPosition(m_progress, 0, 0);
    // One range covers both loops below, each of which steps once per item, failed items included.
    ProgressSetRange(m_progress, 0, m_deletions.size() + m_inserts.size());
    // The deletions of one text share one prepared statement.
    std::map<std::string, std::unique_ptr<VIBSqlStatement>> deletions;
    for (const auto& [written, deletion] : m_deletions) {
        try {
            const std::string text = WStringToDbTextQuietly(deletion.text);
            // The reference points at the map's own slot. If preparing throws, the slot stays null
            // and the next deletion with the same text tries again.
            std::unique_ptr<VIBSqlStatement>& statement = deletions[text];
            if (!statement) statement = PassportCsvStatement(m_database, *m_transaction, text);
            deletion.Bind(*statement);
            statement->Execute();
        } catch (const VServerError& e) {
            // The period step has already told of this case, so it goes to the log at level 4
            // only, without the statement.
            if (IsSeveralPeriods(e))
                GetLog().Write(VLogRecord(e.GetFullText(), 4));
            else
                VLogStream(1) << DbTextToWString(written) << L"\n\n" << CurrentDatabaseErrorText(written);
        } catch (...) {
            VLogStream(1) << DbTextToWString(written) << L"\n\n" << CurrentDatabaseErrorText(written);
        }
        Step(m_progress);
    }

    VInsertRowStatements statements(m_database, m_transaction);
    VRowFates fates(m_database, *m_transaction);
    VLog& log = GetLog();
    for (size_t i = 0; i < m_inserts.size(); ++i) {
        const VInsertRow& row = m_inserts[i];
        const std::wstring& description = row.GetDescription();
        ProgressSetMessage(m_progress, 0, description);
        log.Write(VLogRecord(description, 4));
        bool failed = false;
        // A refusal told in Russian alone, without the statement.
        std::wstring failure, russian;
        VRowFate fate = VRowFate::Stored;
        try {
            // The row is handed over as callbacks for its SQL, its binding and its execution. The
            // fate that comes back is looked at only when nothing was thrown.
            fate = fates.Store({row.GetTable(), [&row] { return row.BuildBoundInsertSql(); },
                                [&row](VIBSqlStatement& match) { row.Bind(match); }},
                               [&] { statements.Exec(row); });
        } catch (const VTooLongValue& e) {
            // Named by the file and its column, without the statement.
            failed = true;
            // With a marker, the value is named by the column as the clerk knows it; without one,
            // only the general description is available.
            russian = e.GetMarker() == VTooLongValue::kNoMarker ? e.GetDescription()
                                                                : e.Describe(InsertField(i, e.GetMarker()));
        } catch (const VServerError& e) {
            failed = true;
            // A period the run could not make leaves its rows without one.
            if (IsNullPeriod(e))
                russian = L"нет периода действия в таблице " + StringToWString(row.GetTable()) + L"_PERIOD";
            else if (IsSeveralPeriods(e))
                russian = L"у пути несколько текущих периодов в таблице " + Lower(StringToWString(row.GetTable())) +
                          L"_period";
            else
                failure = CurrentDatabaseErrorText(row.BuildInsertSql());
        } catch (...) {
            failed = true;
            failure = CurrentDatabaseErrorText(row.BuildInsertSql());
        }
        if (failed) {
            // Led by the file and line, the statement last.
            ++m_failedInserts;
            std::wstring text = InsertPlace(i) + L": строка не занесена: " + (russian.empty() ? failure : russian);
            if (russian.empty()) text += L"\n\n" + DbTextToWString(row.BuildInsertSql());
            log.Write(VLogRecord(std::move(text), 1));
        } else if (fate == VRowFate::Stored) {
            log.Write(VLogRecord(L"INSERT OK", 4));
        } else {
            m_rowFates.Add(fate);
            // A row whose key is stored with other values counts both in the tally and as a
            // failure. Rows already present or repeated count in the tally alone.
            if (fate == VRowFate::OtherValues) ++m_failedInserts;
            TellRowFate(fate, InsertPlace(i), nullptr, L"файла");
        }
        Step(m_progress);
    }

    // Rows already there or repeated are neither failures nor entered.
    const size_t failures = m_failedInserts + m_refusedRows;
    // Refused lines never became inserts, so they are added to both sums. With 38 inserts, 2 of
    // them failed, and 2 refused lines, this gives 4 of 40, or 10%. Failures cannot exceed rows,
    // so the division below is not by zero; it rounds down, and 1 of 300 shows as 0%.
    const size_t rows = m_inserts.size() + m_refusedRows;
    if (failures > 0)
        VLogStream(2) << WithRowTally(L"При занесении данных неудачей закончились " + std::to_wstring(failures) +
                                          L" операций из " + std::to_wstring(rows) + L" [" +
                                          std::to_wstring(failures * 100 / rows) + L"%]",
                                      m_rowFates, L"файлах");
    else
        VLogStream(3) << WithRowTally(L"Всего занесено " +
                                          std::to_wstring(m_inserts.size() - m_rowFates.present - m_rowFates.repeated) +
                                          L" записей",
                                      m_rowFates, L"файлах");
}

// A row without a known origin gets an empty place, leaving its description to identify it.
std::wstring VPassportCsvImport::InsertPlace(size_t insert) const {
    const LineOrigin origin = insert < insertOrigins_.size() ? insertOrigins_[insert] : LineOrigin();
    return RowPlaceText(PlaceOf(origin), L"", L"", m_inserts.at(insert).GetDescription());
}

void ImportPassportCSV(std::shared_ptr<VIBDatabase> database, std::shared_ptr<VIBTransaction> transaction,
                       const std::vector<std::wstring>& paths, VDirectionsHeld held,
                       std::chrono::milliseconds patience) {
    // The date is taken once, so a run that passes midnight still compares every period with the
    // same day.
    VPassportCsvImport run(std::move(database), std::move(transaction), VTime::Now().DateString());
    // A named object, so that it lives until the function returns and covers the reading,
    // processing and execution below.
    const VDbTextChanges changes([](const std::wstring& given, const std::wstring& stored, const std::wstring& why) {
        VLogStream(2) << DbTextChangeText(given, stored, why);
    });
    run.m_progress = MakeProgressWindow(1, L"Импорт паспортных данных КВЛП (CSV)", false);
    ProgressSetMessage(run.m_progress, 0, L"Загрузка административной структуры");
    run.LoadSections();
    for (const std::wstring& path : paths) run.ReadFile(path);
    // Comes after all files are read, because the directions to lock are those the files name, and
    // before any row looks for its section.
    run.LockDirections({L"импорт паспортных данных КВЛП (CSV)", held}, patience);
    run.ProcessTables();
    run.Execute();
}

// Both ends are included, so from 2 to 4 checks three cells. A row too short to have them all
// gives false; a range with from greater than to gives true.
bool CellsAreDigits(const VCsvRow& cells, size_t from, size_t to) {
    for (size_t i = from; i <= to; ++i)
        if (i >= cells.size() || !IsDigitsOnly(cells[i])) return false;
    return true;
}

// Converts without checking, so the cells should already have passed a number check such as
// BadNumberLeftOut or CellsAreDigits.
VWayCoord CellCoord(const std::wstring& km, const std::wstring& m) {
    return VWayCoord(CellToInt(km), float(CellToInt(m)));
}
