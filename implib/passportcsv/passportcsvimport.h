#pragma once
// The import of KVL-P passport tables saved as semicolon-separated files
// (seventeen kinds, each known by its title) into the period tables of the
// passport database, PCH section by PCH section. Every file is read and
// turned into work first (deletions of the rows the new data replaces, the
// periods that must exist, the rows to insert); then the periods are made
// sure of, all deletions run and then all inserts, each statement on its
// own, in the caller's transaction, which the import neither starts, commits
// nor rolls back. No windows: the progress window goes through its interface.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "baselib/progress.h"
#include "dblib/dblib.h"
#include "implib/common/csvlines.h"
#include "implib/common/insertrow.h"
#include "implib/common/directionlock.h"
#include "implib/common/rowfate.h"
#include "implib/passportcsv/passportcsvperiods.h"
#include "implib/passportcsv/passportcsvsection.h"

constexpr int kPassportCsvKindCount = 17;
// The title of a kind from 1 to 17; null for another number.
const wchar_t* PassportCsvTitle(int kind);
// The kind whose title is exactly the text; 0 for none.
int PassportCsvKind(const std::wstring& title);

// One file as the import read it.
struct VCsvTable {
    std::vector<VCsvRow> rows;
    std::wstring fileName;
    std::int32_t kind = 0;
};

// The working state of one run and its steps. ImportPassportCSV runs the
// steps in order; a test may run a step alone on a state it set up.
// The PCH sections of every way current on a date (the date twice).
extern const char* const kPassportCsvSectionsQuery;

class VPassportCsvImport {
public:
    // `today` is "YYYY-MM-DD", the date of every comparison of the run.
    VPassportCsvImport(std::shared_ptr<VIBDatabase> database, std::shared_ptr<VIBTransaction> transaction,
                       std::string today);
    VPassportCsvImport(const VPassportCsvImport&) = delete;
    VPassportCsvImport& operator=(const VPassportCsvImport&) = delete;

    // The PCH sections whose distance section period is current today, in
    // the order of the query; a failed query is logged and leaves none.
    void LoadSections();
    // A section made of one distance section: its range joins the last
    // section of the list when that one has the same three texts.
    void AddSection(VPchSection section);
    // Reads one file; an unreadable file and a file without one of the
    // titles are logged and left out.
    void ReadFile(const std::wstring& path);
    // The directions the files name («Направление: … (код)»), each once,
    // whether the database has them or not.
    std::vector<std::wstring> DirectionsOfFiles() const;
    // Those directions locked in the transaction (LockDirectionsInTransaction),
    // the sections read again where it began anew; the lines of a direction
    // refused are left out (FindSection), the direction told once in the log.
    void LockDirections(const VDirectionHolder& holder, std::chrono::milliseconds patience);
    // The files in kind order, each row through its header rules or its kind.
    void ProcessTables();
    // Header lines set the direction, way and PCH texts; the lines above
    // the first direction line (the title and the column captions), blank
    // lines, lines of column titles (first cell "ПЧ") and the lines of a
    // station's block are passed over; a line under a direction line whose
    // code does not read, and a line with a number cell that holds no number,
    // are left out (LeaveOut); every other line goes to the kind's handler,
    // which stores it or tells why not.
    void ProcessTable(const VCsvTable& table);
    // Periods, then deletions, then inserts, and the closing log line.
    void Execute();

    // What the kinds share. The section of the current direction, way and
    // PCH texts, or null after the line's refusal: no way number yet, no
    // such section, or its road held by another import.
    VPchSection* FindSection();
    // Whether a PCH line came before the line; false after its refusal.
    bool HasPch();
    // The subquery of the section's current period in the period table,
    // with the way id and the run's date as its values.
    VBoundSql PeriodReference(const VPchSection& section, const std::string& periodTable) const;
    // The kilometre-metre (or kilometre) condition of the section's ranges,
    // built once per section and columns.
    const VBoundSql& RangesCondition(const VPchSection& section, const std::string& km, const std::string& m);
    const VBoundSql& KmRangesCondition(const VPchSection& section, const std::string& km);
    // "(" the ranges condition of the start columns " or " that of the end
    // columns ")": a row that begins or ends in the section.
    VBoundSql StartOrEndCondition(const VPchSection& section, const std::string& startKm, const std::string& startM,
                                  const std::string& endKm, const std::string& endM);
    // "delete from T where C = (P) and <condition>;". Equal deletions (text
    // and values) run once.
    void AddDeletion(const std::string& table, const std::string& periodColumn, const VBoundSql& periodReference,
                     const VBoundSql& condition);
    void AddDeletion(VBoundSql deletion);
    // True the first time a kind asks for a deletion of this key (a short
    // text of its own) for the section: the many lines of a section build
    // their equal deletion texts once.
    bool IsNewDeletion(const VPchSection& section, const std::string& key);
    void RegisterPeriod(const std::string& periodTable, const VPchSection& section,
                        const std::string& trainType = std::string());
    // The line ProcessTable is at, refused for its shape: the file's path,
    // ", строка " and its number, the kind's message and the cells, at
    // level 1, and counted as left out.
    void ReportBadFormat(const wchar_t* message);
    // The line ProcessTable is at, left out for the reason given: LinePlace,
    // ": ", the reason and the cells in parentheses, logged at `level` and
    // counted among the failures of the summary.
    void LeaveOut(const std::wstring& reason, int level = 1);
    // The line ProcessTable is at, of the kind, left out (LeaveOut) when a
    // cell that holds a number holds something else: true then.
    bool BadNumberLeftOut(int kind, const VCsvRow& cells);
    // "<file's path>, строка <number>" of the line ProcessTable is at, its
    // number as an editor shows it (the title is line 1).
    std::wstring LinePlace() const;
    // A row of the table with its period column set to the reference.
    static VInsertRow StartRow(const std::string& table, const std::string& periodColumn, VBoundSql periodReference);
    // Queues the row, remembered as a row of the line ProcessTable is at.
    void AddInsert(VInsertRow row, const std::wstring& description);
    // The field of the queued insert that holds the statement's marker, as
    // the clerk reads it: the file's column, with the file's name.
    std::wstring InsertField(size_t insert, size_t marker) const;
    // A key cell of the file ProcessTable is at (a number rows are known
    // by): its database text, or none after the line's refusal (logged,
    // naming the table's column and the file) when the database would alter it.
    std::optional<std::string> KeyCell(const std::string& table, const std::string& column, const std::wstring& cell);
    // VPchSection::Describe, made once per section.
    const std::wstring& Describe(const VPchSection& section);

    std::shared_ptr<VIBDatabase> m_database;
    std::shared_ptr<VIBTransaction> m_transaction;
    std::string m_today;
    std::vector<VPchSection> m_sections;
    std::vector<VCsvTable> m_tables;
    // The directions LockDirections did not take, by their codes.
    std::map<std::wstring, VDirectionRefusal> m_refusedDirections;
    std::wstring m_directionCode;
    std::wstring m_wayNumber;
    std::wstring m_pchNumber;
    // By the text with the values written in: equal ones once, run in the
    // byte order of their written texts.
    std::map<std::string, VBoundSql> m_deletions;
    std::set<VPeriodKey> m_periods;
    std::vector<VInsertRow> m_inserts;
    // Null: no progress shown.
    VProgressPtr m_progress;
    // Inserts the database refused, rows whose key the database holds with
    // other values among them.
    size_t m_failedInserts = 0;
    // Lines of the files refused before an insert was made of them (a key
    // the database would alter, a line of unknown format, no PCH line or way
    // number above it, a section missing, a value the kind does not know):
    // failed, and counted among the rows.
    size_t m_refusedRows = 0;
    // The rows not stored for their fate.
    VRowTally m_rowFates;

private:
    std::map<std::tuple<const VPchSection*, std::string, std::string, bool>, VBoundSql> conditions_;
    std::map<const VPchSection*, std::wstring> descriptions_;
    std::set<std::pair<const VPchSection*, std::string>> deletionKeys_;
    // The files ProcessTable went through, the one and the line it is at,
    // and the file and line of each queued insert by its place.
    static constexpr std::uint32_t kNoFile = std::uint32_t(-1);
    struct LineOrigin {
        std::uint32_t file = kNoFile;
        std::uint32_t line = 0;
    };
    std::vector<std::wstring> files_;
    LineOrigin current_;
    const VCsvRow* currentRow_ = nullptr;
    std::vector<LineOrigin> insertOrigins_;

    // A table's column as the clerk reads it, named with the file (none: without).
    std::wstring CellField(const std::string& table, const std::string& column, std::uint32_t file) const;
    // The file and line of a queued insert and the place of its row, for
    // the telling of its fate.
    std::wstring InsertPlace(size_t insert) const;
    std::wstring PlaceOf(const LineOrigin& origin) const;
};

// The command "Импорт паспортных данных КВЛП (CSV)" for the chosen files,
// under a progress window, in the given transaction, which holds the
// directions the files name as `held` says (the window's: until the clerk
// saves or cancels); another import that holds one is waited for `patience`
// or until the clerk cancels the wait in the progress window. Throws
// nothing of its own; an exception while the files are read (a value beyond
// what a column may take) ends the run before any statement and reaches the
// caller.
void ImportPassportCSV(std::shared_ptr<VIBDatabase> database, std::shared_ptr<VIBTransaction> transaction,
                       const std::vector<std::wstring>& paths, VDirectionsHeld held = VDirectionsHeld::ToTheEnd,
                       std::chrono::milliseconds patience = kHeldPatience);
