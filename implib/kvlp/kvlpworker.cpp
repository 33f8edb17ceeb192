/*
 * Runs one import kind in its own transaction, from opening the package table to the summary, and
 * shares its progress with a waiting driver. Run wraps Work so that a failure, too, ends in a
 * closed transaction, released statements and the done mark. The default Work opens and checks the
 * table, counts its rows, clears, prepares, imports row by row and finishes. ReadCodes sets the
 * direction, way and key that the filter, the period look-up and the reports then use. Refusals
 * are written to the report at once and also collected for the results box.
 */
#include "implib/kvlp/kvlpworker.h"

#include <mutex>
#include <stdexcept>

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "baselib/text.h"
#include "dblib/dblib.h"
#include "implib/common/currentfailure.h"
#include "implib/common/dberrortext.h"
#include "implib/common/importvalues.h"
#include "implib/kvlp/kvlpimportcontext.h"
#include "implib/kvlp/kvlppackagereader.h"
#include "implib/kvlp/kvlpsrvreporter.h"
#include "implib/common/logcapture.h"
#include "implib/common/packagefile.h"
#include "implib/common/requiredvalues.h"
#include "implib/common/srvreporter.h"
#include "implib/common/wayqueries.h"

void VKVLPWorkerCells::Mark(std::atomic<bool>& flag) {
    {
        // Under the lock, so that a driver between its check and its wait
        // cannot miss the mark.
        std::lock_guard<std::mutex> lock(mutex_);
        flag.exchange(true);
    }
    // Notified after the lock is released, so a woken driver does not block on it straight away.
    marked_.notify_all();
}

bool VKVLPWorkerCells::WaitForStart(std::chrono::milliseconds interval) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Done is accepted as well, because a worker that ends early may not have marked its start.
    // False means the interval ran out.
    return marked_.wait_for(lock, interval, [this] { return started_.load() || done_.load(); });
}

bool VKVLPWorkerCells::WaitForEnd(std::chrono::milliseconds interval) {
    std::unique_lock<std::mutex> lock(mutex_);
    return marked_.wait_for(lock, interval, [this] { return done_.load(); });
}

// With an interval of 2 and one attempt per row, the counts before the first four rows are 0, 1, 2
// and 3; 3 is the first above 2, so the fourth row is due and the count starts again at 0.
bool VCommitCounter::Attempted(std::uint16_t attempts) {
    // The count before the row's last attempt decides.
    const bool due = count_ + attempts - 1 > interval_;
    count_ = due ? 0 : count_ + attempts;
    return due;
}

VKVLPWorker::VKVLPWorker(VKVLPImportContext& context, VKVLPWorkerCells& cells, const VKVLPWorkerProfile& profile)
    : context_(context), cells_(cells), profile_(profile), commits_(context.m_commitInterval) {}

// Defined here, where the reporter and reader headers are included, so that the owning pointers
// destroy complete types.
VKVLPWorker::~VKVLPWorker() = default;

void VKVLPWorker::Run() noexcept {
    {
        const VXmlSilence silence;
        try {
            Work();
        } catch (...) {
            // Has to be asked for inside the handler, while the exception is still current.
            const VFailure failure = CurrentFailure();
            if (failure.text.empty())
                Fail(L"Unknown error", L"Unknown error");
            else
                Fail(failure.text, failure.description);
        }
        // Runs after success and failure alike, and tries to commit, so rows and reports written
        // before a failure are kept where possible.
        EndTransaction();
        try {
            // Comes after the transaction has ended; a failure in it is logged and does not hold
            // back the release below.
            Recover();
        } catch (...) {
            VLogStream(1) << profile_.name << L": Unknown error";
        }
        // Everything that holds a handle on the connection goes before the done flag.
        statements_.clear();
        fates_.reset();
        reporter_.reset();
        reader_.reset();
    }
    // The last step, outside the block, so a driver that sees the mark finds the statements,
    // reporter and reader already gone.
    cells_.MarkDone();
}

void VKVLPWorker::Work() {
    // Open has reported the reason; the report row is committed by EndTransaction, without a
    // summary.
    if (!Open()) return;
    CountRows();
    // When Clear returns false the rows are left alone, but Finish still writes the summary and
    // commits.
    if (Clear()) {
        Prepare();
        ImportRows();
        RowsDone();
    }
    Finish();
}

bool VKVLPWorker::Open() {
    Begin();
    // A kind with its own text for a missing file gets it logged too; otherwise FileExists writes
    // the general text to the report alone.
    if (profile_.missingFile && !PackageFileExists(context_.m_packageFolder, profile_.file)) {
        EndEarly(-2, profile_.missingFile, true);
        return false;
    }
    if (!FileExists(profile_.file)) return false;
    reader_ = OpenTable(profile_.file, profile_.table);
    if (!reader_) return false;
    TakeVersion(*reader_);
    std::wstring road;
    // The id is not needed here; the call matters for its check and its report.
    return CheckRoad(*reader_, road);
}

void VKVLPWorker::Begin() {
    transaction_ = context_.m_database->StartTransaction();
    fates_ = std::make_unique<VRowFates>(context_.m_database, transaction_);
    // Needs the transaction started above. It is given the address of transaction_, so it follows
    // the member rather than a copy.
    reporter_ = std::make_unique<VKVLPSrvReporter>(context_.m_importNumber, profile_.entity, context_.m_database,
                                                   &transaction_, &context_.m_directionWays);
    VLogStream(4) << L">>>" << profile_.name << L"()";
}

bool VKVLPWorker::FileExists(const std::wstring& file) {
    if (PackageFileExists(context_.m_packageFolder, file)) return true;
    EndEarly(-2, L"Файл " + file + L" не существует.", false);
    return false;
}

std::unique_ptr<VKVLPPackageReader> VKVLPWorker::OpenTable(const std::wstring& file, const std::wstring& table) {
    // The reader finds the data by folder and table name; the file name serves the message alone.
    auto reader = std::make_unique<VKVLPPackageReader>(context_.m_packageFolder, table);
    if (reader->IsLoaded()) return reader;
    EndEarly(-3, FormatText(L"Файл %s не загружен", {file}), true);
    return nullptr;
}

void VKVLPWorker::TakeVersion(const VKVLPPackageReader& reader) {
    try {
        reporter_->SetVersionBD(reader.GetVersion());
    } catch (const VException& e) {
        // A version the report cannot hold leaves the rows without one.
        GetLog().Write(VLogRecord(e.GetFullText(), 1));
    }
}

bool VKVLPWorker::CheckRoad(const VKVLPPackageReader& reader, std::wstring& roadId) {
    const std::wstring& road = reader.GetRoadCode();
    // A code no road may have meets no statement.
    if (const std::optional<std::wstring> refused = RoadRowsNotLoadedText(road)) {
        EndEarly(-23, *refused, false);
        KVLP_TellOnce(context_, *refused);
        return false;
    }
    // The id comes back as text, and an empty one means the road is not in the database.
    roadId = QueryBoundValue(context_.m_database, transaction_, kRoadIdSql, road);
    if (!roadId.empty()) return true;
    EndEarly(-23, FormatText(L"В БД ЗЕМТ-7 отсутствует дорога с номером %s", {road}), true);
    return false;
}

// Writes the reason and nothing more: the caller has to return by itself, and Run ends the
// transaction.
void VKVLPWorker::EndEarly(std::int16_t code, const std::wstring& text, bool log) {
    if (log) VLogStream(1) << text;
    reporter_->Report('E', code, text, L"", L"", "", L"");
}

void VKVLPWorker::CountRows() {
    std::uint32_t count = 0;
    do {
        if (Counted()) ++count;
    } while (reader_->Next());
    // The total is stored before the start is marked, so a driver woken by the mark reads the
    // finished count.
    cells_.total.exchange(count);
    cells_.MarkStarted();
    // Counting has run the reader to its end, so it is opened again for the import. A failure is
    // thrown and reaches Fail through Run.
    if (!reader_->Open() || !reader_->IsLoaded())
        throw V_SIMPLE_EXCEPTION(L"Ошибка!", FormatText(L"Файл %s не загружен", {profile_.file}));
}

void VKVLPWorker::ImportRows() {
    do {
        // Counted before the row is handled, so a refused row moves the progress as well.
        cells_.processed.fetch_add(1);
        ImportRow();
    } while (reader_->Next());
}

std::wstring VKVLPWorker::Value(const std::wstring& name) const { return reader_->GetField(name); }

std::wstring VKVLPWorker::Decimal(const std::wstring& name) const { return ReplaceFirstComma(Value(name)); }

bool VKVLPWorker::Has(const std::wstring& name) const { return !Value(name).empty(); }

bool VKVLPWorker::ReadCodes() {
    // The three fields are set even when the codes are then refused, because the refusal is
    // reported under them.
    direction_ = Value(L"up_nom");
    way_ = Value(L"put_nom");
    key_ = direction_ + L" - " + way_;
    // The way is checked once the direction has passed, so a row with both codes bad is reported
    // for its direction.
    if (KeyKept(direction_, L"up_nom")) return KeyKept(way_, L"put_nom");
    if (!context_.HoldsDirection(direction_)) KVLP_TellOnce(context_, KVLP_NotHeldText(context_, direction_));
    return false;
}

bool VKVLPWorker::KeyKept(const std::wstring& value, const std::wstring& attribute) {
    const std::optional<std::wstring> refusal = AlteredKeyText(FieldInFile(attribute, RowFile()), value);
    if (!refusal) return true;
    // The last refusal is kept in refusal_ as well as reported.
    refusal_ = *refusal;
    ReportValue(refusal_);
    return false;
}

bool VKVLPWorker::PassesDirectionFilter() {
    const auto type = context_.m_directionKinds.find(direction_);
    if (type == context_.m_directionKinds.end()) {
        const std::wstring text =
            L"Не удалось определить тип направления " + direction_ + L". Направление не загружено.";
        VLogStream(1) << text;
        reporter_->Report('W', -27, text, L"", L"", "", L"");
        // The warning above is written for each such row, but insert succeeds once per direction,
        // so the results box names the direction a single time.
        if (untyped_.insert(direction_).second)
            AddSummaryLine(context_.RowsNotLoadedText(direction_, L"направления нет в базе данных"));
        return false;
    }
    // Type 0 passes MAIN_WAYS and type 2 passes STATION_WAYS, while type -1 passes neither;
    // ONE_WAY goes by the direction's code whatever its type.
    switch (context_.m_wayMode) {
        case MAIN_WAYS: return type->second == 0;
        case STATION_WAYS: return type->second != 0 && type->second != -1;
        case ONE_WAY: return direction_ == context_.m_chosenDirection;
        default: return true;
    }
}

bool VKVLPWorker::WayPeriod(const std::wstring& key, VKVLPPeriodCache& cache, std::int32_t& periodId) {
    return KVLP_GetWayPeriod(context_, periodId, direction_, way_, key, transaction_, cache, *reporter_);
}

VIBStatement& VKVLPWorker::NewInsert(const std::string& table) {
    // Each statement is held through its own pointer, so the returned reference stays valid when
    // more are added, until Run clears the list.
    statements_.push_back(std::make_unique<VIBStatement>(context_.m_database, &transaction_, table));
    return *statements_.back();
}

bool VKVLPWorker::SetText(VIBStatement& insert, const std::string& column, const std::wstring& text,
                          const std::wstring& attribute) {
    // A missing required value is refused here, with its file, attribute and line, before the
    // database would reject the row.
    if (const std::optional<std::wstring> refusal =
            MissingValueRefusal(insert.GetTable(), column, text, FieldInFile(attribute, RowFile()), RowLine())) {
        refusal_ = *refusal;
        ReportValue(refusal_);
        return false;
    }
    try {
        insert.SetVarchar(column, WStringToDbText(text));
        return true;
    } catch (const VTooLongValue& e) {
        // A value too long for the column is described with the attribute and file it came from;
        // other failures below give the database's description and the value.
        refusal_ = e.Describe(FieldInFile(attribute, RowFile()));
        ReportValue(refusal_, refusal_);
        return false;
    } catch (const VException& e) {
        refusal_ = e.GetDescription();
        GetLog().Write(VLogRecord(e.GetFullText(), 1));
        ReportValue(e.GetDescription() + L": " + text);
        return false;
    }
}

// Before a reader is open the profile's file stands in, and RowLine gives 0, which RowAt leaves
// out of the text.
std::wstring VKVLPWorker::RowFile() const { return reader_ ? reader_->GetPartFile() : profile_.file; }

std::uint32_t VKVLPWorker::RowLine() const { return reader_ ? reader_->GetRowLine() : 0; }

bool VKVLPWorker::TryInsert(VIBStatement& insert, const VStore& store) {
    const std::optional<VRowFate> fate = StoreRow(insert, store);
    refused_ = !fate;
    // A refused row also leaves Stored here, so refused_ has to be looked at before lastFate_.
    lastFate_ = fate.value_or(VRowFate::Stored);
    if (fate == VRowFate::Stored) return true;
    if (fate) TellRowFate(*fate);
    return false;
}

std::optional<VRowFate> VKVLPWorker::StoreRow(VIBStatement& insert, const VStore& store) {
    try {
        // A caller may bring its own way of storing; it runs under the same error handling as the
        // plain insert.
        return store ? store() : fates_->Store(insert);
    } catch (const VException& e) {
        refusal_ = e.GetDescription();
        GetLog().Write(VLogRecord(e.GetFullText(), 1));
        const std::string sql = insert.GetQueryText();
        VLogStream(4) << DbTextToWString(sql);
        // The report row is written at once with the statement's text, while TellRefusal keeps the
        // reason for Finish.
        reporter_->Report('E', kDbError, e.GetDescription(), direction_, way_, sql, L"");
        TellRefusal(RowRefusalReason(e));
        return std::nullopt;
    }
}

void VKVLPWorker::TellRowFate(VRowFate fate) {
    tally_.Add(fate);
    ::TellRowFate(fate, RowPlace(), [this](char type, const std::wstring& text) {
        reporter_->Report(type, kDbError, text, direction_, way_, "", L"");
    });
}

std::wstring VKVLPWorker::RowPlace() const { return RowPlaceText(RowFile(), direction_, way_, RowWhere()); }

void VKVLPWorker::CountAttempts(std::uint16_t attempts) {
    // The retaining commit keeps the transaction's context open, so the prepared statements go on
    // working for the next rows.
    if (commits_.Attempted(attempts)) context_.m_database->CommitRetaining(transaction_);
}

// Reads the four bounds in order and stops at the first that does not read. The earlier ones are
// then already in stretch_ and the insert, so the caller must drop the row on false.
bool VKVLPWorker::SetStretch(VIBStatement& insert, const VRefusal& refuse) {
    const struct {
        const wchar_t* attribute;
        const char* column;
        const wchar_t* failure;
        std::int32_t Stretch::*field;
        bool kilometre;
    } coordinates[] = {
        {L"begin_km", "start_km", L"Ошибочный начальный километр: ", &Stretch::startKm, true},
        {L"begin_m", "start_m", L"Ошибочный начальный метр: ", &Stretch::startM, false},
        {L"end_km", "end_km", L"Ошибочный конечный километр: ", &Stretch::endKm, true},
        {L"end_m", "end_m", L"Ошибочный конечный метр: ", &Stretch::endM, false},
    };
    for (const auto& c : coordinates) {
        const std::wstring text = Value(c.attribute);
        // The flag picks the rule: a kilometre is read as a count, a metre as a whole number.
        const std::optional<std::int32_t> value = ReadBound(text, c.kilometre);
        if (!value) {
            CountBadNumber();
            if (refuse)
                refuse(c.failure, text);
            else
                ReportRowValue(c.failure, text);
            return false;
        }
        // The member feeds RowWhere and a bound report coordinate, the insert feeds the database;
        // both need the value.
        stretch_.*c.field = *value;
        insert.SetLong(c.column, *value);
    }
    return true;
}

void VKVLPWorker::ReportRowValue(const std::wstring& text, const std::wstring& value, std::int16_t code) {
    const std::wstring description = RowAt() + L": " + text + value + L" Направление-путь: " + key_;
    VLogStream(1) << description;
    reporter_->Report('E', code, description, direction_, way_, "", L"");
}

std::wstring VKVLPWorker::RowAt() const {
    const std::uint32_t line = RowLine();
    return RowFile() + (line > 0 ? L", строка " + std::to_wstring(line) : L"");
}

namespace {

// The refusals a kind tells one by one in the results box.
constexpr size_t kRefusalsTold = 10;

}  // namespace

void VKVLPWorker::TellRefusal(const std::wstring& reason) {
    refusals_.push_back(RowPlaceText(RowAt(), direction_, way_, RowWhere()) + L": строка не занесена: " + reason);
}

void VKVLPWorker::TellRefusals() {
    // With 13 refusals the first 10 are listed and one closing line gives the remaining 3; with
    // exactly 10 there is no closing line.
    for (size_t i = 0; i < refusals_.size() && i < kRefusalsTold; ++i) AddSummaryLine(refusals_[i]);
    if (refusals_.size() > kRefusalsTold)
        AddSummaryLine(L"ещё строк, не занесённых по отказу базы данных: " +
                       std::to_wstring(refusals_.size() - kRefusalsTold) + L" (причины в отчёте импорта)");
    refusals_.clear();
}

void VKVLPWorker::RefuseNumber(const std::wstring& text, const std::wstring& value) {
    ReportRowValue(text, value);
    CountBadNumber();
}

void VKVLPWorker::ReportValue(const std::wstring& text, const std::wstring& logText) {
    VLogStream(1) << logText;
    reporter_->Report('E', -7, text, direction_, way_, "", L"");
}

void VKVLPWorker::ExecuteImmediate(const std::wstring& sql) {
    context_.m_database->ExecuteImmediate(transaction_, sql);
}

void VKVLPWorker::Finish(std::int64_t imported, std::int64_t total) {
    const std::wstring summary =
        WithRowTally(FormatText(profile_.summary, {std::to_wstring(imported), std::to_wstring(total)}), tally_);
    const std::wstring text = L"Импортировано " + summary;
    // Written before the commit below, so the summary row is saved together with the last data
    // rows.
    reporter_->ReportInfo(text);
    VLogStream(3) << text;
    AddSummaryLine(summary);
    // Follows the summary line, so the refusals appear beneath the kind they belong to.
    TellRefusals();
    context_.m_database->Commit(transaction_);
}

void VKVLPWorker::AddSummaryLine(const std::wstring& text) {
    // The summary belongs to the shared context, so appending takes its lock.
    std::lock_guard<std::mutex> lock(context_.m_summaryMutex);
    context_.m_importSummary += L" • " + text + L"\n";
}

void VKVLPWorker::Fail(const std::wstring& text, const std::wstring& description) {
    try {
        GetLog().Write(VLogRecord(text, 1));
        // The results box names what the run could not load.
        AddSummaryLine(L"Файл " + std::wstring(profile_.file) + L" загружен не до конца: " + description);
        // There may be no reporter if the failure came during Begin, and no active transaction if
        // it came after the final commit.
        if (reporter_ && transaction_.IsActive()) reporter_->Report('E', kDbError, description, L"", L"", "", L"");
    } catch (...) {
        // The report is written where it can be; the transaction still ends.
    }
}

void VKVLPWorker::EndTransaction() {
    // After a normal Finish the transaction is already committed and there is nothing to do.
    if (!transaction_.IsActive()) return;
    try {
        context_.m_database->TryCommit(transaction_);
    } catch (...) {
        // When even that throws, the member is replaced by a fresh object, and Run goes on to
        // release the rest.
        transaction_ = VIBTransaction();
    }
}
