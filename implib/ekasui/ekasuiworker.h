#pragma once
// The frame of an EKASUI import worker. Every worker reads one package file
// (STEM.xml), resolves each row to a way and the way's current period, and
// inserts one row per package row into its table, in a transaction of its
// own on the shared connection; its problems become SRV_REPORT rows. A
// worker is a profile (file, entity, texts, tables, period table,
// coordinates, kind columns) and, where its data asks for more, a few hooks.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "dblib/dblib.h"
#include "implib/common/rowfate.h"

// The columns of a section and the package attributes they come from.
const char* const kSectionColumns[] = {"start_km", "start_m", "end_km", "end_m"};
const wchar_t* const kSectionAttributes[] = {L"BEGIN_KM", L"BEGIN_M", L"END_KM", L"END_M"};

// Why a package file is not read when the package has none.
inline constexpr const wchar_t* kFileMissing = L"файла нет в пакете";

class VEKASUIImportContext;
class VEKASUIXmlReader;
class VIBSqlStatement;
class VIBStatement;
class VSrvReporter;

// The position columns of a worker's rows.
enum class VWorkerCoordinates {
    // The worker sets its own.
    None,
    // KM (32-bit) into "km", M (decimal, two decimals kept) into "m".
    Point,
    // KM and M (32-bit each) into "km" and "m".
    WholePoint,
    // BEGIN_KM, BEGIN_M, END_KM and END_M (32-bit each) into "start_km",
    // "start_m", "end_km" and "end_m".
    Section,
};

enum class VFieldType {
    // Database text of at most `length` bytes; every text converts.
    Text,
    // A decimal number (the first "," read as the point) into a double column.
    Decimal,
    // A 32-bit integer, through `convert` when the worker gives one.
    Integer,
    // A count (ReadCount: a kilometre, a length, a speed): a text that is no
    // count refuses the row (E -7), counted under its reason, optional or
    // not; an optional field's empty text is NULL as below.
    Count,
    // The 32-bit `fixed` for every row; no attribute is read.
    Fixed,
};

// A kind column of the insert, filled from one attribute of the row.
struct VWorkerField {
    const wchar_t* attribute;
    const char* column;
    VFieldType type;
    std::int16_t length = 0;
    // A value that does not convert refuses the row (E -7); an optional one
    // is written as NULL after a report (W -7) instead.
    bool optional = false;
    // An empty text of an optional field is NULL without a report, and so
    // is a missing attribute with `absentIsNull`.
    bool emptyIsNull = false;
    bool absentIsNull = false;
    // The start of the problem's text; the attribute as read follows it.
    const wchar_t* failureText = L"";
    // The column's value of an Integer text; none refuses it. Without it the
    // text must be a whole 32-bit number.
    std::optional<std::int32_t> (*convert)(const std::wstring& text) = nullptr;
    std::int32_t fixed = 0;
};

struct VEKASUIWorkerProfile {
    // The worker's name: its start log line is ">>>" + name + "()".
    const char* name;
    // The file STEM.xml, its root STEM_result, its rows named as the stem in
    // lower case, the row identity in the attribute STEM + "ID".
    const wchar_t* stem;
    // The reporter's entity and the key of the stored package version.
    const char* entity;
    // The mode texts: label + ": " + the update's or the full import's word.
    // (A worker with a skeleton of its own leaves out what it does not use.)
    const wchar_t* kindLabel = L"";
    const char* table = "";
    // The update's delete by the row identity: one 32-bit marker.
    const char* deleteSql = "";
    const wchar_t* periodTable = L"";
    const char* periodColumn = "";
    // The full import's clearing of a period; its one marker is the period id.
    const wchar_t* clearSql = L"";
    // -6: failure text + way code + " направления " + direction code; the log
    // line adds the not-imported sentence.
    const wchar_t* periodFailure = L"";
    const wchar_t* notImported = L"";
    // A ROWSTAMP that is not a whole 64-bit number: the error-level log text
    // (none: only the debug line "RS: " + ROWSTAMP) and the warning's text,
    // each followed by the value.
    const wchar_t* rowstampLog = nullptr;
    const wchar_t* rowstampReport = L"";
    // The summary line: "%d" the inserted rows, then "%d" the rows of the file.
    const wchar_t* summary = L"";
    VWorkerCoordinates coordinates = VWorkerCoordinates::None;
    std::span<const VWorkerField> fields = {};
    // The report rows of a refused identity (-4), a failed delete (-5) and an
    // unresolved period (-6) carry no way codes; the -6 one no row stamp
    // either, the -4 and -5 ones none only with `bareIdentityRowstamp`.
    bool bareRowReports = false;
    bool bareIdentityRowstamp = false;
    // The -4 log line puts a blank before "RS: ".
    bool spacedIdentityLog = false;
    // A refused identity is reported (E -4), not only logged.
    bool reportBadIdentity = true;
    // A failed delete is reported (W -5), not only logged.
    bool reportDeleteFailure = true;
    // A period id that is not a number adds the debug line "WROND PERIOD ID: ".
    bool logWrongPeriodId = true;
    // The reporter takes the row's kilometre and metre from the start; else
    // the worker attaches them itself (AttachCoordinate).
    bool coordinateFromStart = true;
    // A failed delete writes the debug line "ROWSTAMP: " + ROWSTAMP.
    bool logDeleteRowstamp = true;
    // The log line of a file not loaded ends with a full stop, as its report.
    bool notLoadedLogStop = true;
    // A file not loaded: the report's text and the log line's, when other
    // than "Файл " + STEM + ".xml не загружен." (the log line as the report
    // unless given).
    const wchar_t* notLoadedReport = nullptr;
    const wchar_t* notLoadedLog = nullptr;
    // The attribute of the way code.
    const wchar_t* wayAttribute = L"PUT_NOM";
    // The insert writes the row stamp into "rowstamp".
    bool rowstamp = true;
    const wchar_t* updateMode = L"обновление";
    const wchar_t* fullMode = L"полный импорт";
};

// A period table (or speed key, see ResolvePeriodKey) with the texts of its
// clearing and of its failure.
struct VWorkerPeriod {
    const wchar_t* table;
    // The full import's clearing; its one marker is the period id.
    const wchar_t* clearSql;
    // -6: failure text + way code + " направления " + direction code; the log
    // line begins with `logFailure` and adds the not-imported sentence.
    const wchar_t* logFailure;
    const wchar_t* reportFailure;
    const wchar_t* notImported;
    // The log line's texts when the period id is not a number, if other.
    const wchar_t* wrongIdLogFailure = nullptr;
    const wchar_t* wrongIdNotImported = nullptr;
};

class VEKASUIWorker {
public:
    VEKASUIWorker(VEKASUIImportContext& context, const VEKASUIWorkerProfile& profile);
    virtual ~VEKASUIWorker();
    VEKASUIWorker(const VEKASUIWorker&) = delete;
    VEKASUIWorker& operator=(const VEKASUIWorker&) = delete;

    // The whole run, from the start handshake to the cleared running flag.
    // Never throws: a failure outside the guarded row steps is logged,
    // reported (E -32766) when the transaction allows it, and what was
    // written is committed.
    void Run() noexcept;

protected:
    // The worker's own run between the handshake and its end: the profile's
    // skeleton (file, road, rows) unless a worker has its own.
    virtual void Work();
    // Its first steps: the own transaction, the reporter and the start line.
    void Begin();
    // The file or road checks failed: the error row; the run commits and ends.
    void EndEarly(std::int16_t code, const std::wstring& text);
    void EndEarly(std::int16_t code, const std::wstring& text, const std::wstring& logText);
    // The road's ADM_ROAD id by the package's road code (SiteId), looked up
    // unquoted in the user interface's transaction: none after the report
    // (E -8 when there is none or the code is not a whole number, E -7 when
    // the id is not one) with the first row's ROWSTAMP, or an empty one
    // without `firstRowstamp`.
    std::optional<std::int32_t> RoadIdInUiTransaction(bool firstRowstamp = true);

    // The row in hand; km and m are what the reporter writes, 0 until the
    // first row sets them.
    struct Row {
        std::wstring direction;
        std::wstring way;
        std::wstring key;
        std::int32_t bpdId = 0;
        std::int32_t periodId = 0;
        std::int32_t km = 0;
        std::int32_t m = 0;
        // The end of a section row.
        std::int32_t endKm = 0;
        std::int32_t endM = 0;
    };

    // After the mode of the run is chosen and reported: the row loop and the
    // finish; a worker that collects before it writes takes it over.
    virtual void ImportRows(const std::wstring& version);

    // Hooks of the row loop, in the order of the run.
    // After the mode of the run is chosen and reported, before the statements.
    virtual void ModeChosen() {}
    // False passes the row over silently, before the way filter.
    virtual bool RowWanted() { return true; }
    // The insert of the row, after the way filter: the profile's unless the
    // worker has several; none passes the row over silently. The delete by
    // identity and the period column go with it.
    virtual VIBStatement* RowInsert(VIBStatement& profileInsert) { return &profileInsert; }
    virtual VIBSqlStatement* RowDelete(VIBSqlStatement* profileDelete) { return profileDelete; }
    virtual const char* RowPeriodColumn() const { return profile_.periodColumn; }
    // The id of the row's period; none skips the row (after any report).
    virtual std::optional<std::int32_t> RowPeriod();
    // The kind's columns between the period column and "rowstamp".
    virtual void DeclareFields(VIBStatement& insert);
    // Reads, checks and sets those columns for the row in hand; false (after
    // the report) refuses the row.
    virtual bool SetFields(VIBStatement& insert);
    // Columns after "bpd_id", set after the row stamp; they never refuse a row.
    virtual void DeclareTrailingFields(VIBStatement&) {}
    virtual void SetTrailingFields(VIBStatement&) {}
    // The row's insert (ExecInsert unless the row makes more than one record).
    virtual void InsertRow(VIBStatement& insert) { ExecInsert(insert); }
    // After the row's insert and its commit counting.
    virtual void Inserted() {}
    // After the update's delete of the row by its identity.
    virtual void Deleted() {}
    // After the last row, before the summary.
    virtual void RowsDone() {}
    // After the final commit.
    virtual void Committed() {}
    // After a commit with retaining that the row count made due.
    virtual void Retained() {}
    // Last of all, on every way out, with the worker's transaction ended.
    virtual void Recover() {}
    // Whether the run loaded what its package version stands for: false
    // leaves the stored version as it was.
    virtual bool VersionHolds() const { return true; }

    // For the hooks.
    // The row's attribute, "NULL" (or the fallback) when it is missing.
    std::wstring Value(const std::wstring& name) const;
    // A code or name of the row: the attribute's text, empty when the row
    // lacks it, so that an absent attribute is the empty value a blank one is.
    std::wstring Code(const std::wstring& name) const { return Value(name, L""); }
    std::wstring Value(const std::wstring& name, const std::wstring& fallback) const;
    bool Has(const std::wstring& name) const;
    // The row's attribute as a refusal shows it: "(не указано)" when it is
    // absent or blank, the same empty value.
    std::wstring Shown(const std::wstring& name) const;
    // The attribute's text into a text column; a text longer than the column
    // throws VSimpleException naming the attribute and the file, the value's
    // start, its length and the limit.
    void SetAttributeText(VIBStatement& insert, const char* column, const wchar_t* attribute);
    // The same for a key value (a number rows are known by): a text that would
    // not reach the database as given throws VAlteredKey (AlteredKey).
    void SetAttributeKey(VIBStatement& insert, const char* column, const wchar_t* attribute);
    // Their common part: the database text into the column.
    void SetAttributeBytes(VIBStatement& insert, const char* column, const wchar_t* attribute,
                           const std::string& bytes);
    // The id of the row's way period in `period`, through the cache of one
    // run (-1 for a failure: reported once, then silent); cleared at its first
    // use in a full import.
    std::optional<std::int32_t> PeriodOf(const VWorkerPeriod& period, std::map<std::wstring, std::int32_t>& cache);
    // The ADM_WAY id of the row's way, found or made, through the cache of
    // one run: a failure logs `failureLog`, reports E -17 once and writes
    // `wrongIdLog` + the id text at debug level for an id that is no number.
    // A new way is cleared with `clearSql` (its marker the id) unless it is empty.
    std::optional<std::int32_t> WayOf(std::map<std::wstring, std::int32_t>& cache, const std::wstring& failureLog,
                                      const wchar_t* wrongIdLog, const std::wstring& clearSql);
    // Executes an insert of the row: counted when it succeeds; a row that is
    // not stored is told (TellRowFate) or, refused by the database for
    // another reason, reported (E -32766 with its query text); either way it
    // counts towards the next commit.
    // `store` runs the insert when the row is decided by another than the
    // worker's VRowFates (a table without a unique key, VPresentRows).
    using VStore = std::function<VRowFate()>;
    void ExecInsert(VIBStatement& insert, const VStore& store = nullptr);
    // Its parts: the insert with the telling of its failure, and the commit
    // with retaining that falls due after so many inserts were tried.
    bool TryInsert(VIBStatement& insert, const VStore& store = nullptr);
    // The insert with a refusal logged at the error level; the rest is the
    // caller's. A row the decision of VRowFates keeps out carries its fate.
    struct VInsertFailure {
        std::wstring description;
        std::string sql;
        VRowFate fate = VRowFate::Stored;
        // The database refused the row for another reason.
        bool Refused() const { return fate == VRowFate::Stored; }
    };
    std::optional<VInsertFailure> ExecLogged(VIBStatement& insert, const VStore& store = nullptr);
    // A refusal reported, any other row not stored told.
    void ReportInsertFailure(const VInsertFailure& failure);
    // A row not stored for its fate: counted in the summary; a repeat in the
    // package told as a warning, a row whose key the database holds with
    // other values as an error (E -32766), each at the row's place.
    void TellRowFate(VRowFate fate);
    // The telling alone, for a worker that counts its rows itself.
    void TellNotStored(VRowFate fate);
    // The place of the row in hand as a clerk reads it (RowPlaceText): its
    // file (RowFile), the row's way and RowWhere, unless the worker says.
    virtual std::wstring RowPlace() const;
    // The file the rows in hand come from: the profile's STEM.xml unless the
    // worker reads another one now (ReadingFile).
    std::wstring RowFile() const;
    // The worker reads the rows of `file` from now on; empty: its STEM.xml.
    void ReadingFile(const std::wstring& file) { rowFile_ = file; }
    // Its kilometres and number: by the profile's coordinates unless the
    // worker names them.
    virtual std::wstring RowWhere() const;
    void CountInserts(std::uint16_t inserts);
    void CountImported() { ++imported_; }
    // A row identical to one already there, not stored again: the summary counts it.
    void CountPresent() { tally_.Add(VRowFate::Present); }
    // A row of an update that the date filter passes over: not newer than the
    // stored version.
    void CountOlder() { ++tally_.older; }
    // The decision about the rows of the worker's inserts (in its transaction).
    VRowFates& Fates() { return *fates_; }
    // The profile's coordinate columns: declared, and read, checked and set
    // (false after the report refuses the row).
    void DeclareCoordinates(VIBStatement& insert);
    bool SetCoordinates(VIBStatement& insert);
    void AttachCoordinate();
    // The refusal of a key value (a code or number that rows are looked up
    // or cleared by) that would not reach the database as given, naming the
    // attribute and the file (RowFile unless given); none for a value that
    // goes as given.
    std::optional<std::wstring> AlteredKey(const std::wstring& attribute, const std::wstring& value,
                                           const std::wstring& file = L"") const;
    // The attribute as a key refusal names it, in the file (RowFile unless
    // given).
    std::wstring KeyField(const std::wstring& attribute, const std::wstring& file = L"") const;
    // The same for the row's direction (UP_NOM) and way (the profile's way
    // attribute) codes, after the refusal of an empty one (RequiredRefusal).
    // A direction code refused so is one no direction may have: the results
    // tell its rows not loaded, as HeldDirection tells a direction not held.
    std::optional<std::wstring> AlteredRowCodes(const std::wstring& rowstamp, const std::wstring& file = L"");
    // The refusal of an empty or blank value of an attribute that fills a
    // column the schema needs a value in (IsMissingValue): the field and its
    // file (RowFile unless given), the constraint's sentence and the row's
    // ROWSTAMP; none for a value the table takes.
    std::optional<std::wstring> RequiredRefusal(const char* table, const char* column, const std::wstring& attribute,
                                                const std::wstring& value, const std::wstring& rowstamp,
                                                const std::wstring& file = L"") const;
    // A refused value: the error-level line text + " Направление-путь: " +
    // key, "RS: " + ROWSTAMP at debug level, and the report (E or W, -7) with
    // the way codes and the row stamp.
    void ReportValue(char type, const std::wstring& text);
    // A row refused for a count that is none (ReadCount): reported as an
    // error (ReportValue) and counted in the summary under its reason.
    void RefuseNumber(const std::wstring& text);
    // The count alone, for a worker that tells the refusal itself.
    void CountBadNumber() { ++tally_.badNumbers; }
    bool IsUpdate() const { return update_; }
    // The connection's statements in the worker's transaction.
    void ExecuteImmediate(const std::wstring& sql);
    // A statement with one marker for an id, run once in the worker's transaction.
    void ExecuteWithId(const std::wstring& sql, std::int32_t id);
    // The way filter of the row in hand (W -27 for an unknown direction
    // kind); a direction the import does not hold is told (HeldDirection).
    bool PassesWayFilter();
    // A line of the results box: " • " + text.
    void TellInResults(const std::wstring& text);
    // The package version of `file`'s kind stored for the road
    // (StoreEKASUIVersion: a transaction of its own, another import that
    // writes the same row waited for); a refusal is logged and told in the
    // results box with the file.
    void StoreVersion(const std::wstring& entity, const std::wstring& version, const std::wstring& file);
    // A package file the run could not read (`reason`, FailureText or that
    // it is missing): the results box names it with the kind the driver runs.
    void FileNotRead(const std::wstring& file, const std::wstring& reason);
    // A package file read whose root holds no row: the kind has nothing to
    // load from it, told in the report and the results box.
    void FileWithoutRows(const std::wstring& file);
    // The summary with these counts, the stored version and the commit.
    void Finish(const std::wstring& version, std::int64_t imported, std::int64_t total);
    VEKASUIXmlReader& Reader() { return *reader_; }
    const std::wstring& SiteId() const { return siteId_; }

    VEKASUIImportContext& context_;
    const VEKASUIWorkerProfile& profile_;
    VIBTransaction transaction_;
    std::unique_ptr<VSrvReporter> reporter_;
    Row row_;
    // Added to the file's rows in the summary.
    std::int32_t extraRows_ = 0;
    // The package's road code (SITEID of the first row) and whether the file
    // is an update.
    std::wstring siteId_;
    bool update_ = false;

private:
    void CountRows();
    void ImportRow(VIBStatement& insert);
    bool ReadIdentity(VIBStatement& insert);
    void DeleteRow(VIBSqlStatement& statement);
    bool ResolvePeriod(VIBStatement& insert);
    bool SetKindFields(VIBStatement& insert);
    void SetRowstamp(VIBStatement& insert);
    void Finish(const std::wstring& version);
    void Fail(const std::wstring& text, const std::wstring& description);
    void EndTransaction();

    std::unique_ptr<VEKASUIXmlReader> reader_;
    // The file of the rows in hand when it is not STEM.xml.
    std::wstring rowFile_;
    std::unique_ptr<VIBSqlStatement> delete_;
    std::unique_ptr<VIBStatement> insert_;
    std::wstring storedVersion_;
    std::map<std::wstring, std::int32_t> periods_;
    std::int32_t imported_ = 0;
    VRowTally tally_;
    std::unique_ptr<VRowFates> fates_;
    std::uint16_t commitCounter_ = 0;
};

// Declares columns of an insert.
using VDeclareColumns = std::function<void(VIBStatement&)>;
// The insert of a worker's rows: the period column, the kind's columns,
// "rowstamp" (where the profile writes it), "bpd_id", then the trailing columns.
void DeclareProfileInsert(VIBStatement& insert, const VEKASUIWorkerProfile& profile, const VDeclareColumns& fields,
                          const VDeclareColumns& trailing = {});
// The kind's columns a profile declares by itself: its coordinates, then its fields.
void DeclareProfileFields(VIBStatement& insert, const VEKASUIWorkerProfile& profile);
void DeclareProfileCoordinates(VIBStatement& insert, const VEKASUIWorkerProfile& profile);

// The texts of a profile: its update's delete, its full import's clearing
// and, when the kind's columns are given, the insert of its rows.
VSqlTexts ProfileStatementTexts(const VEKASUIWorkerProfile& profile, const VDeclareColumns& fields = {},
                                const VDeclareColumns& trailing = {});

// Runs the worker of a profile on the context: the body of a worker
// function.
void RunEKASUIWorker(VEKASUIImportContext* context, const VEKASUIWorkerProfile& profile);
