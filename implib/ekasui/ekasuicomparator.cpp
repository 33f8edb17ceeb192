/*
 * Compares a package's kilometre file with the stored kilometres on background threads and keeps
 * the differences in one result object. Start allocates the slots and detaches a governor, which
 * hands each started step a slot of its own. The step copies the connection settings, checks the
 * file, opens its own connection, reads both sides into memory, disconnects and then merges them.
 * Slots carry progress and failure text under their mutex, while the result has no lock and is
 * read only once IsFinished is true. Threads use the comparator by reference, so it must stay
 * alive until then.
 */
#include "implib/ekasui/ekasuicomparator.h"

#include <algorithm>
#include <climits>
#include <locale>
#include <optional>
#include <system_error>
#include <thread>

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "baselib/text.h"
#include "dblib/dblib.h"
#include "dblib/services.h"
#include "implib/ekasui/ekasuistatements.h"
#include "implib/ekasui/ekasuixmlreader.h"
#include "implib/common/dberrortext.h"
#include "implib/common/importvalues.h"
#include "implib/common/packagefile.h"
#include "implib/common/requiredvalues.h"

// The sort by km matters: ReadDatabaseKms appends rows as they come, and the merge needs each
// way's list ascending. Columns are read by position, 0 to 5. There is no filter by road or
// period.
const char* const kNonStandardKmQuery =
    "select d.code, w.CODE, k.KM, k.START_M, k.END_M, k.LEN from TPL_NST_KM k left join TPL_NST_KM_PERIOD p "
    "\t\t\ton k.TPL_NST_KM_PERIOD_ID = p.id left join ADM_WAY w on p.ADM_WAY_ID = w.id left join ADM_DIRECTION d "
    "\t\t\ton w.ADM_DIRECTION_ID = d.ID order by d.code, w.code, k.km";

namespace {

const wchar_t* const kComparedRoadSql = L"select first 1 ID from ADM_ROAD where CODE = ?";
// Used only for the progress range, not for the comparison.
const wchar_t* const kStoredKmCountSql = L"select count(id) from tpl_nst_km";

const wchar_t* const kNonStandardKmName = L"Нестандартные километры";

void Log(const std::wstring& text, int level) { GetLog().Write(VLogRecord(text, level)); }

// Sets the slot done when the step ends, however it ends. A step declares it
// first, so that it runs after everything else of the step is gone.
class DoneGuard {
public:
    explicit DoneGuard(VComparisonSlot& slot) : slot_(slot) {}
    // Once done is true the owner may drop the comparator, so nothing may touch the slot after
    // this store.
    ~DoneGuard() { slot_.done.exchange(true); }
    DoneGuard(const DoneGuard&) = delete;
    DoneGuard& operator=(const DoneGuard&) = delete;

private:
    VComparisonSlot& slot_;
};

// An early end: the line goes to the log and stays with the slot.
void Fail(VComparisonSlot& slot, const std::wstring& line) {
    Log(line, 1);
    std::lock_guard<std::mutex> lock(slot.lock);
    // A further line goes below the earlier one instead of replacing it.
    if (!slot.failure.empty()) slot.failure += L"\n";
    slot.failure += line;
}

void SetPhase(VComparisonSlot& slot, std::int32_t phase) {
    std::lock_guard<std::mutex> lock(slot.lock);
    slot.phase = phase;
}

// A package row that is skipped: its line at error level, its rowstamp at
// debug level.
void SkipRow(const std::wstring& line, const std::wstring& rowstamp) {
    Log(line, 1);
    Log(L"RS: " + rowstamp, 4);
}

// The package's kilometres; rows with a bad field are logged and skipped.
VEKASUIKmLists ReadPackageKms(VEKASUIXmlReader& reader) {
    // Groups the rows by direction and way. A skipped row uses continue, which in a do-while still
    // evaluates reader.Next(), so the loop moves on to the next row.
    VEKASUIKmLists kms;
    if (!reader.First()) return kms;
    do {
        // An absent code is the empty one a blank attribute gives.
        const std::wstring direction = reader.GetValue(L"UP_NOM", L"");
        const std::wstring way = reader.GetValue(L"PUT_NOM", L"");
        const std::wstring rowstamp = reader.GetValue(L"ROWSTAMP", L"NULL");
        // Checked before the map is touched, so a row without a code creates no direction or way
        // entry.
        std::optional<std::wstring> missing =
            MissingValueRefusal("ADM_DIRECTION", "CODE", direction, FieldInFile(L"UP_NOM", L"KM.xml"), 0);
        if (!missing) missing = MissingValueRefusal("ADM_WAY", "CODE", way, FieldInFile(L"PUT_NOM", L"KM.xml"), 0);
        if (missing) {
            SkipRow(L"Ошибка в направлении-пути: " + direction + L"-" + way + L". " + *missing, rowstamp);
            continue;
        }
        // The entry is made before the numbers are checked, so a way whose rows are all skipped
        // keeps an empty list. The merge treats that like a missing way: the database's
        // kilometres, where there are some, are reported alone.
        std::vector<VEKASUIKmRecord>& list = kms[direction][way];
        const std::wstring where = L". (" + direction + L"-" + way + L")";
        VEKASUIKmRecord record;
        bool valid = true;
        const struct {
            const wchar_t* field;
            const wchar_t* error;
            std::int32_t* value;
        } numbers[] = {{L"KM", L"Ошибочный номер километра: ", &record.km},
                       {L"BEGIN_M", L"Ошибочный начальный метр: ", &record.startM},
                       {L"END_M", L"Ошибочный конечный метр: ", &record.endM}};
        for (const auto& number : numbers) {
            // A missing attribute reads as the word NULL, which is no number, so the row is
            // skipped and the log shows that word.
            const std::wstring text = reader.GetValue(number.field, L"NULL");
            const std::optional<std::int32_t> value = ReadInteger<std::int32_t>(text);
            if (!value) {
                SkipRow(number.error + text + where, rowstamp);
                valid = false;
                // Leaves only the inner loop; the flag tells the outer one to drop the row. Only
                // the first bad number of a row is logged.
                break;
            }
            *number.value = *value;
        }
        if (!valid) continue;
        const std::wstring length = reader.GetValue(L"LENGTH", L"");
        // An absent length is valid data here, unlike an absent km or metre; only text that is no
        // number drops the row.
        if (length.empty()) {
            record.lengthAbsent = 1;
        } else if (const auto value = ReadInteger<std::int32_t>(length)) {
            record.length = *value;
        } else {
            SkipRow(L"Ошибочная длина: " + length + where, rowstamp);
            continue;
        }
        list.push_back(record);
    } while (reader.Next());
    // The file may list kilometres in any order, but MergeWay walks them ascending. The stable
    // sort keeps records of equal km in file order, and that order decides which of them are
    // paired.
    for (auto& [direction, ways] : kms)
        for (auto& [way, list] : ways)
            std::stable_sort(list.begin(), list.end(),
                             [](const VEKASUIKmRecord& a, const VEKASUIKmRecord& b) { return a.km < b.km; });
    return kms;
}

VEKASUIKmLists ReadDatabaseKms(VIBDatabase& database, VIBTransaction& transaction) {
    VIBDataHandlerParameter rows;
    database.Query(transaction, kNonStandardKmQuery, rows);
    const std::locale classic = std::locale::classic();
    VEKASUIKmLists kms;
    for (size_t row = 0; row < rows.GetRowCount(); ++row) {
        VEKASUIKmRecord record;
        record.km = std::int32_t(rows.GetValue(row, 2).AsInt64());
        record.startM = std::int32_t(rows.GetValue(row, 3).AsInt64());
        record.endM = std::int32_t(rows.GetValue(row, 4).AsInt64());
        // The flag keeps a NULL length apart from a stored 0, which SameKm treats as different.
        record.lengthAbsent = rows.GetValue(row, 5).IsNull() ? 1 : 0;
        if (!record.lengthAbsent) record.length = std::int32_t(rows.GetValue(row, 5).AsInt64());
        kms[rows.GetValue(row, 0).AsString(classic)][rows.GetValue(row, 1).AsString(classic)].push_back(record);
    }
    return kms;
}

// The step's work; every early end returns after Fail. Its connection and
// reader are gone when it returns or throws.
void RunNonStandardKm(VEKASUI_Comparator& comparator, VComparisonSlot& slot) {
    {
        // Phase and status change under one lock, so a reader holding it cannot see the new phase
        // with the old text.
        std::lock_guard<std::mutex> lock(slot.lock);
        slot.phase = 1;
        slot.status = L"Подготовка к сравнению нестандартных километров";
    }
    std::string server, path;
    std::wstring folder;
    comparator.CopySettings(server, path, folder);

    // The file is found and loaded before the database is opened, so a package without a usable
    // KM.xml never costs a connection.
    const std::wstring file = FindPackageFile(folder, L"KM.xml");
    if (file.empty()) return Fail(slot, L"Файл KM.xml не существует.");
    VEKASUIXmlReader reader(file, L"KM_result", L"km", VEKASUIXmlReader::Attributes);
    if (!reader.IsLoaded()) return Fail(slot, L"Файл KM.xml не загружен.");

    auto database = std::make_shared<VIBDatabase>();
    try {
        database->Open(server.c_str(), path.c_str(), ProgramUser, ProgramPassword, true);
        // A bare path is a database of the embedded engine.
        if (!database->IsConnected() && server.empty()) database->Attach(true);
    } catch (const VException& e) {
        // A refusal of the program's own (a database shut down) has no
        // server text: its sentence is the reason.
        return Fail(slot, e.GetDescription().empty() ? e.GetMessage() : e.GetDescription());
    }
    if (!database->IsConnected()) return Fail(slot, L"Нет соединения с базой данных.");

    // Taken from the row the reader stands on after loading. This one value stands for the whole
    // package; the SITEID of later rows is not compared with it.
    const std::wstring siteId = reader.GetValue(L"SITEID", L"NULL");
    // Declared outside the transaction's block because the merge uses both lists after the
    // connection is closed.
    VEKASUIKmLists kept, package;
    bool roadFound = false;
    {
        // Only read: the transaction ends without a commit.
        VIBTransaction transaction = database->StartTransaction();
        // The answer is kept in a flag instead of returning here, so that the transaction has
        // ended before Disconnect is called.
        roadFound = !QueryText(database, transaction, kComparedRoadSql, siteId).empty();
        if (roadFound) {
            std::int32_t rows = 0;
            // The first row is counted without a Next call: with three rows the count goes 1, 2, 3
            // and the third Next ends it. The limit keeps the counter from overflowing.
            do ++rows;
            while (reader.Next() && rows < INT32_MAX);
            // Counting moved the reader to the end, so it is put back to the first row.
            reader.First();
            const std::wstring stored = QueryText(database, transaction, kStoredKmCountSql);
            slot.current.exchange(0);
            // With 120 stored rows and 3 in the file the range is 123. A count that cannot be read
            // as a number adds 0.
            slot.total.exchange(ReadInteger<std::int32_t>(stored).value_or(0) + rows);

            package = ReadPackageKms(reader);
            kept = ReadDatabaseKms(*database, transaction);
        }
    }
    if (!roadFound) {
        database->Disconnect();
        return Fail(slot, FormatText(L"В БД ЗЕМТ-7 отсутствует дорога с номером %s", {siteId}));
    }
    try {
        database->Disconnect();
    } catch (const VException& e) {
        // A failed disconnect ends the step before the merge, so the slot has a failure and the
        // result gets no pairs from it.
        return Fail(slot, e.GetDescription());
    }

    SetPhase(slot, 2);
    // Works on the two in-memory lists only. Phase 3 is set only when the merge returned; an early
    // end leaves the phase where it was.
    MergeKmLists(kept, package, comparator.Result());
    SetPhase(slot, 3);
}

}  // namespace

void CompareNonStandardKm(VEKASUI_Comparator& comparator, VComparisonSlot& slot) {
    // Must stay the first declaration: the handlers below still write the failure through Fail,
    // and done may be set only after that.
    DoneGuard done(slot);
    try {
        RunNonStandardKm(comparator, slot);
    } catch (const VException& e) {
        Log(e.GetFullText(), 1);
        Fail(slot, e.GetText());
    } catch (const std::exception& e) {
        Fail(slot, StringToWString(e.what()));
    } catch (...) {
        // An exception that left the function of a detached thread would end the whole program, so
        // even unknown types are caught.
        Fail(slot, L"Неизвестное исключение.");
    }
}

VEKASUI_Comparator::VEKASUI_Comparator(const std::shared_ptr<VIBDatabase>& database, const std::wstring& folder)
    : folder_(folder) {
    SetStep(0, kNonStandardKmName, CompareNonStandardKm);
    if (database) {
        server_ = database->GetServer();
        databasePath_ = database->GetDatabasePath();
    }
}

// Takes no lock, while the governor reads the map on its own thread, so steps must be set before
// Start.
void VEKASUI_Comparator::SetStep(std::int32_t id, const std::wstring& name, VComparisonStep step) {
    stepNames_[id] = name;
    steps_[id] = step;
}

void VEKASUI_Comparator::CopySettings(std::string& server, std::string& path, std::wstring& folder) const {
    std::lock_guard<std::mutex> lock(settingsLock_);
    server = server_;
    path = databasePath_;
    folder = folder_;
}

std::uint64_t VEKASUI_Comparator::Start(const std::set<std::int32_t>& steps) {
    return Start(steps, std::thread::hardware_concurrency());
}

std::uint64_t VEKASUI_Comparator::Start(const std::set<std::int32_t>& steps, std::uint64_t processors) {
    // A second call starts nothing and returns the count of the first, whatever steps it names.
    if (slots_) return slotCount_;
    // With 8 processors and 1 step this is min(7, 1) = 1. With an empty set the minimum is 0 and
    // is raised to 1; the governor then marks that single slot done without a failure.
    slotCount_ = std::max<std::uint64_t>(1, std::min<std::uint64_t>(processors - 1, steps.size()));
    slots_ = std::make_unique<VComparisonSlot[]>(slotCount_);
    std::queue<std::int32_t> queue;
    for (const std::int32_t id : steps) queue.push(id);
    // Set before the thread exists: the governor clears it as its last act, and setting it
    // afterwards could overwrite that, leaving IsFinished false for good.
    running_.exchange(true);
    try {
        std::thread(&VEKASUI_Comparator::thread_governor, this, std::move(queue)).detach();
    } catch (const std::system_error& e) {
        // Without a governor nobody else would finish the slots, and a polling caller would wait
        // forever.
        GiveUpSlots(0, StringToWString(e.what()));
        running_.exchange(false);
    }
    return slotCount_;
}

void VEKASUI_Comparator::thread_governor(std::queue<std::int32_t> steps) {
    Log(L"VEKASUI_Comparator::thread_governor started", 4);
    size_t slot = 0;
    std::wstring failure;
    try {
        for (; slot < slotCount_ && !steps.empty(); ++slot) {
            // An id that was never registered makes at() throw, which ends the loop; steps already
            // started run on.
            const VComparisonStep step = steps_.at(steps.front());
            // The slot is passed by reference because it holds a mutex and atomics and cannot be
            // copied. If the thread cannot be created, the index has not advanced yet, so this
            // slot is among those given up below.
            std::thread(step, std::ref(*this), std::ref(slots_[slot])).detach();
            steps.pop();
        }
        Log(L"VEKASUI_Comparator::thread_governor stopped", 4);
    } catch (const std::out_of_range&) {
        failure = L"Не удалось запустить поток импорта";
        Log(failure, 1);
        Log(L"out_of_range", 4);
    } catch (const std::exception& e) {
        failure = L"Не удалось запустить поток импорта";
        Log(failure, 1);
        Log(StringToWString(e.what()), 4);
    }
    // A slot that no step was started in would never be done.
    GiveUpSlots(slot, failure);
    // The governor's last use of the object; after it, only the slots hold back IsFinished.
    running_.exchange(false);
}

void VEKASUI_Comparator::GiveUpSlots(size_t first, const std::wstring& reason) {
    for (size_t i = first; i < slotCount_; ++i) {
        if (!reason.empty()) {
            std::lock_guard<std::mutex> lock(slots_[i].lock);
            // Written before done is set, so whoever sees the slot done also finds the reason.
            slots_[i].failure = reason;
        }
        slots_[i].done.exchange(true);
    }
}

bool VEKASUI_Comparator::IsFinished() const {
    // Tested first, because the governor may still be starting steps or giving up slots. Before
    // Start there are no slots, and the answer is true.
    if (running_.load()) return false;
    for (size_t i = 0; i < slotCount_; ++i)
        if (!slots_[i].done.load()) return false;
    return true;
}

std::vector<std::wstring> VEKASUI_Comparator::GetFailures() const {
    std::vector<std::wstring> failures;
    for (size_t i = 0; i < slotCount_; ++i) {
        std::lock_guard<std::mutex> lock(slots_[i].lock);
        // Slots without a failure are left out, so an index in this list is not a slot number.
        if (!slots_[i].failure.empty()) failures.push_back(slots_[i].failure);
    }
    return failures;
}

VSqlTexts ComparatorStatementTexts() {
    return {{"ekasui comparator non-standard km", StringToWString(kNonStandardKmQuery)},
            {"ekasui comparator road", kComparedRoadSql},
            {"ekasui comparator stored km", kStoredKmCountSql}};
}
