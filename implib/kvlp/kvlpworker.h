#pragma once
// The frame of a KVL-P package import worker. A worker runs on a thread of
// its own while the driver polls four atomic cells it owns: the worker
// checks its package table (NAME.00.xml and its further parts) and the
// package's road, counts the rows, says that it has started, then writes its
// rows in a transaction of its own on the shared connection, one table row
// per package row, under each way's current period; its problems become
// SRV_REPORT rows. It sets its done flag last of all, once it has finished
// with the connection, on every way out.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "dblib/dblib.h"
#include "implib/common/rowfate.h"
#include "implib/kvlp/kvlpperiods.h"

class VIBStatement;
class VKVLPImportContext;
class VKVLPPackageReader;
class VKVLPSrvReporter;

// Shared by the driver and one worker. The worker increments `processed`,
// stores `total` once counted, marks its start once its checks passed (so a
// kind that counts no row still runs) and its end as its very last act. Each
// mark wakes the driver where it waits for one.
class VKVLPWorkerCells {
public:
    std::atomic<std::uint32_t> processed{0};
    std::atomic<std::uint32_t> total{0};

    // Worker side.
    void MarkStarted() { Mark(started_); }
    void MarkDone() { Mark(done_); }

    // Driver side.
    bool Started() const { return started_.load(); }
    bool Done() const { return done_.load(); }
    // Wait at most `interval` for the start or the end (WaitForStart), or
    // for the end alone (WaitForEnd); true when it came.
    bool WaitForStart(std::chrono::milliseconds interval);
    bool WaitForEnd(std::chrono::milliseconds interval);

private:
    void Mark(std::atomic<bool>& flag);

    std::atomic<bool> started_{false};
    std::atomic<bool> done_{false};
    std::mutex mutex_;
    std::condition_variable marked_;
};

using VKVLPWorkerFunction = void (*)(VKVLPImportContext& context, VKVLPWorkerCells& cells);

struct VKVLPWorkerProfile {
    // The start log line is ">>>" + name + "()".
    const char* name;
    // The first part's file name, its table name for the reader (lower case).
    const wchar_t* file;
    const wchar_t* table;
    const char* entity;
    // The summary line: "%d" rows written, "%d" rows of the table.
    const wchar_t* summary;
    // A missing file's fixed text, logged as well as reported; none reports
    // "Файл " + file + " не существует." only.
    const wchar_t* missingFile = nullptr;
};

// The intermediate commits of a worker: a commit falls due when more than
// `interval` insert attempts were counted before the last one of a row.
class VCommitCounter {
public:
    explicit VCommitCounter(std::uint16_t interval) : interval_(interval) {}
    // A row's attempts; true when the commit is due (the count restarts).
    bool Attempted(std::uint16_t attempts = 1);
    void Restart() { count_ = 0; }

private:
    std::uint16_t interval_;
    std::uint32_t count_ = 0;
};

class VKVLPWorker {
public:
    VKVLPWorker(VKVLPImportContext& context, VKVLPWorkerCells& cells, const VKVLPWorkerProfile& profile);
    virtual ~VKVLPWorker();
    VKVLPWorker(const VKVLPWorker&) = delete;
    VKVLPWorker& operator=(const VKVLPWorker&) = delete;

    // The whole run. Never throws: a failure outside the rows' own handling
    // is logged and reported (E -32766 with its text), what was written is
    // committed (rolled back when the commit fails), and the done flag is set.
    void Run() noexcept;

protected:
    // The run after the start: the table counted, the clearing, the
    // statements prepared, the rows, the summary. Workers that collect
    // before they write take it over.
    virtual void Work();
    // Whether the current row counts in the total.
    virtual bool Counted() { return true; }
    // A clearing of its own before the statements; false (after its report)
    // leaves every row out, and the run goes on to the summary.
    virtual bool Clear() { return true; }
    // The worker's statements, after the count.
    virtual void Prepare() {}
    // One row, after the processed counter took it.
    virtual void ImportRow() {}
    // After the last row, before the summary.
    virtual void RowsDone() {}
    // Last of all on every way out, with the worker's transaction ended.
    virtual void Recover() {}

    // The start: Begin, then the profile's file (-2), its reader (-3), the
    // version and the road (-23); false, after the report, ends the run.
    bool Open();
    // Its steps. The transaction, the reporter and the start log line.
    void Begin();
    // The first part of a table in the package folder; without it E -2
    // "Файл " + file + " не существует." (not logged) and false.
    bool FileExists(const std::wstring& file);
    // The table's reader; null after E -3 "Файл %s не загружен" (logged)
    // when its first part does not load.
    std::unique_ptr<VKVLPPackageReader> OpenTable(const std::wstring& file, const std::wstring& table);
    // The package version of the table for every later report row.
    void TakeVersion(const VKVLPPackageReader& reader);
    // The package's road in ADM_ROAD (its id text); false after E -23, and
    // for a code no road may have (RoadRowsNotLoadedText) told once in the
    // results too.
    bool CheckRoad(const VKVLPPackageReader& reader, std::wstring& roadId);
    // A report that ends the run (logged when asked).
    void EndEarly(std::int16_t code, const std::wstring& text, bool log);
    // Counts the rows into the total, says that the worker started and
    // stands on the first row again.
    void CountRows();
    // Every row: the processed counter, then ImportRow.
    void ImportRows();

    // The current row's attribute (its lower-case name) without the blanks
    // around it; empty when the row lacks it (VKVLPPackageReader::GetField).
    // With its first "," as a point; whether it holds a value.
    std::wstring Value(const std::wstring& name) const;
    std::wstring Decimal(const std::wstring& name) const;
    bool Has(const std::wstring& name) const;
    // up_nom and put_nom into the row's codes and its direction-way text;
    // false after the row's refusal when a code would not reach the database
    // as given (KeyKept). Such a direction, which the import does not hold,
    // is told once in the results as one too long for its column is.
    bool ReadCodes();
    // Whether a key value of the row (a code or number that rows are looked
    // up or cleared by) reaches the database as given; false after the row's
    // refusal (logged, E -7 with the row's codes) naming the attribute and
    // the file of the row (RowFile).
    bool KeyKept(const std::wstring& value, const std::wstring& attribute);
    // The part of the package table the row in hand came from ("GB.01.xml"),
    // and the row's line in it (0 when not known).
    virtual std::wstring RowFile() const;
    virtual std::uint32_t RowLine() const;
    // The direction filter: W -27 for a direction without a type (not in
    // the database), told once in the results, then the mode.
    bool PassesDirectionFilter();
    // The row's way period of a key (KVLP_GetWayPeriod with the worker's
    // transaction and reporter).
    bool WayPeriod(const std::wstring& key, VKVLPPeriodCache& cache, std::int32_t& periodId);
    // A statement of the run, freed before the done flag.
    VIBStatement& NewInsert(const std::string& table);
    // Sets a text column read from the row's attribute; a text longer than
    // the column takes is the row's error (logged, E -7 with the row's codes,
    // naming the attribute, the value's start, its length and the limit) and
    // gives false, and so is a text the table refuses empty (no value or
    // spaces only in a code or name, MissingValueRefusal), before the insert.
    bool SetText(VIBStatement& insert, const std::string& column, const std::wstring& text,
                 const std::wstring& attribute);
    // The insert: true when it wrote its row. A row the decision of
    // VRowFates keeps out is counted and told (TellRowFate); a refusal is
    // logged and reported (E -32766 with the insert's text and the row's
    // codes). `store` runs the insert when another decides about the row (a
    // table without a unique key, VPresentRows).
    using VStore = std::function<VRowFate()>;
    bool TryInsert(VIBStatement& insert, const VStore& store = nullptr);
    // The insert alone: its row's fate, told to no one; none after the
    // refusal was logged and reported.
    std::optional<VRowFate> StoreRow(VIBStatement& insert, const VStore& store = nullptr);
    // What became of the row of the last TryInsert: its fate, Stored also
    // for a refusal, which WasRefused tells.
    VRowFate LastFate() const { return lastFate_; }
    bool WasRefused() const { return refused_; }
    // A row not stored for its fate: counted in the summary; a repeat in the
    // package told as a warning, a row whose key the database holds with
    // other values as an error (E -32766), each at the row's place.
    void TellRowFate(VRowFate fate);
    // The place of the row in hand as a clerk reads it: its file, its way
    // and RowWhere (RowPlaceText).
    std::wstring RowPlace() const;
    // Its kilometres and number, as the worker knows them.
    virtual std::wstring RowWhere() const { return L""; }
    // The decision about the rows of the worker's inserts (in its transaction).
    VRowFates& Fates() { return *fates_; }
    // The row's inserts count towards the next commit.
    void CountAttempts(std::uint16_t attempts = 1);
    // The stretch of the row: begin_km, begin_m, end_km and end_m into
    // start_km, start_m, end_km and end_m of the insert and into `stretch_`;
    // the first that does not read (ReadBound: a kilometre is a count, a
    // metre a whole number) ends the row after `refuse` (its text,
    // "Ошибочный начальный километр: " and so on, and the value), by default
    // ReportRowValue, and counts it under its reason.
    using VRefusal = std::function<void(const std::wstring& text, const std::wstring& value)>;
    bool SetStretch(VIBStatement& insert, const VRefusal& refuse = nullptr);
    // A value that is not usable: the row's file and line (RowAt), ": ",
    // text + value + " Направление-путь: " + the row's direction-way text,
    // logged and reported (E, code) with the codes.
    void ReportRowValue(const std::wstring& text, const std::wstring& value, std::int16_t code = -7);
    // The row in hand as a refusal names it: its file and, where known, its
    // line ("KM.00.xml, строка 4").
    std::wstring RowAt() const;
    // A row the database refused, told in the results box after the kind's
    // line at its place (RowAt, the way, RowWhere) with the reason: the
    // first few of a kind one by one, the rest by their count. A worker that
    // tells its refused rows itself tells nothing here.
    virtual void TellRefusal(const std::wstring& reason);
    // The refusals' lines of the results box.
    void TellRefusals();
    // A row refused for a number that does not read (ReadCount, ReadBound):
    // reported (ReportRowValue) and counted in the summary under its reason.
    void RefuseNumber(const std::wstring& text, const std::wstring& value);
    // The count alone, for a worker that tells the refusal itself.
    void CountBadNumber() { ++tally_.badNumbers; }
    // A value that is not usable: `logText` at error level, E -7 `text`
    // with the row's codes.
    void ReportValue(const std::wstring& text, const std::wstring& logText);
    void ReportValue(const std::wstring& text) { ReportValue(text, text); }
    void ExecuteImmediate(const std::wstring& sql);
    // The summary (with the profile's format), its report and log lines and
    // the final commit.
    void Finish(std::int64_t imported, std::int64_t total);
    // A line of the import's summary: " • " + text.
    void AddSummaryLine(const std::wstring& text);
    void Finish() { Finish(imported_, std::int64_t(cells_.total.load()) + extraRows_); }

    VKVLPImportContext& context_;
    VKVLPWorkerCells& cells_;
    const VKVLPWorkerProfile& profile_;
    VIBTransaction transaction_;
    std::unique_ptr<VKVLPSrvReporter> reporter_;
    std::unique_ptr<VKVLPPackageReader> reader_;
    VCommitCounter commits_;
    struct Stretch {
        std::int32_t startKm = 0;
        std::int32_t startM = 0;
        std::int32_t endKm = 0;
        std::int32_t endM = 0;
    };

    std::wstring direction_;
    std::wstring way_;
    std::wstring key_;
    Stretch stretch_;
    std::int32_t imported_ = 0;
    // Rows not stored for their fate.
    VRowTally tally_;
    // Added to the table's rows in the summary.
    std::int64_t extraRows_ = 0;
    // Why the last SetText or TryInsert that failed refused its row.
    std::wstring refusal_;
    // The rows the database refused, each at its place with the reason.
    std::vector<std::wstring> refusals_;

private:
    std::unique_ptr<VRowFates> fates_;
    VRowFate lastFate_ = VRowFate::Stored;
    bool refused_ = false;
    // The directions without a type the results told.
    std::set<std::wstring> untyped_;

    void Fail(const std::wstring& text, const std::wstring& description);
    void EndTransaction();

    std::vector<std::unique_ptr<VIBStatement>> statements_;
};

// The body of a worker function: the worker made and run on the context.
template <class Worker>
void RunKVLPWorker(VKVLPImportContext& context, VKVLPWorkerCells& cells) {
    Worker(context, cells).Run();
}
