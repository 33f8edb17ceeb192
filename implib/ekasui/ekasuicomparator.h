#pragma once
// The comparison of the database with an EKASUI passport package folder. Its
// work is split into numbered steps; each runs on a detached thread of its
// own with a connection of its own (the program's database user), started by
// a detached governor thread. The caller polls IsFinished and then takes the
// result. Step 0, the only one, compares the non-standard kilometres of
// KM.xml with TPL_NST_KM.
#include "dblib/dblib.h"
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <queue>
#include <set>
#include <string>
#include <vector>

#include "implib/ekasui/ekasuicomparison.h"

class VIBDatabase;
class VEKASUI_Comparator;

// The state of one slot, written by the step that runs in it.
struct VComparisonSlot {
    // Progress position and range (rows of TPL_NST_KM plus rows of KM.xml).
    std::atomic<std::int32_t> current{0};
    std::atomic<std::int32_t> total{0};
    // Guards phase, status and failure.
    std::mutex lock;
    // 0 not started, 1 preparing, 2 comparing, 3 finished.
    std::int32_t phase = 0;
    std::wstring status;
    // Set when the step ended without its findings: the line it logged.
    std::wstring failure;
    // Set once, as the last act of the step on shared state, however it ended.
    std::atomic<bool> done{false};
};

using VComparisonStep = void (*)(VEKASUI_Comparator& comparator, VComparisonSlot& slot);

class VEKASUI_Comparator {
public:
    // Registers the steps and copies the connection's server and database
    // path; opens nothing.
    VEKASUI_Comparator(const std::shared_ptr<VIBDatabase>& database, const std::wstring& folder);
    VEKASUI_Comparator(const VEKASUI_Comparator&) = delete;
    VEKASUI_Comparator& operator=(const VEKASUI_Comparator&) = delete;

    // Step id to the name the dialog lists.
    const std::map<std::int32_t, std::wstring>& GetStepNames() const { return stepNames_; }

    // Starts the chosen steps (at most once) and returns the slot count: the
    // smaller of the processor count less one (unsigned, so 0 processors give
    // the number of steps) and the number of steps, at least 1.
    std::uint64_t Start(const std::set<std::int32_t>& steps);
    // The same with a given processor count.
    std::uint64_t Start(const std::set<std::int32_t>& steps, std::uint64_t processors);
    // False while the governor runs; then true once every slot is done. A
    // slot the governor could not start counts as done.
    bool IsFinished() const;
    // The comparison XML (VEKASUIComparisonResult::ToXml); only after
    // IsFinished.
    std::wstring GetResultXml() const { return result_.ToXml(); }
    // The lines of the steps that ended without their findings, in slot
    // order; only after IsFinished.
    std::vector<std::wstring> GetFailures() const;

    // For the steps: the copied settings, and the result they write.
    void CopySettings(std::string& server, std::string& path, std::wstring& folder) const;
    VEKASUIComparisonResult& Result() { return result_; }

    // Replaces the function of a step id (a test's own steps).
    void SetStep(std::int32_t id, const std::wstring& name, VComparisonStep step);

private:
    // The governor: starts one step a slot, never waits for a slot to free.
    void thread_governor(std::queue<std::int32_t> steps);
    // Marks the slots from `first` on done, unstarted; a reason, when given,
    // is their failure.
    void GiveUpSlots(size_t first, const std::wstring& reason);

    std::map<std::int32_t, std::wstring> stepNames_;
    std::map<std::int32_t, VComparisonStep> steps_;
    mutable std::mutex settingsLock_;
    std::string server_;
    std::string databasePath_;
    std::wstring folder_;
    std::uint64_t slotCount_ = 0;
    std::unique_ptr<VComparisonSlot[]> slots_;
    std::atomic<bool> running_{false};
    VEKASUIComparisonResult result_;
};

// Step 0: compares the non-standard kilometres of the package's KM.xml with
// the database's TPL_NST_KM (every period). Every way out sets the slot done;
// an early end logs its line at error level and keeps it as the slot's
// failure.
void CompareNonStandardKm(VEKASUI_Comparator& comparator, VComparisonSlot& slot);

// The query of the database side, as the step sends it.
extern const char* const kNonStandardKmQuery;

// The statement texts of the comparison.
VSqlTexts ComparatorStatementTexts();
