/*
 * Loads the kilometre rows of the package into TPL_NST_KM. Prepare sees to the trigger first and
 * builds one insert, which ImportRow fills and executes again for row after row. A row must pass
 * the direction filter, get the period id of its way and have its kilometre and both metres read
 * before the insert runs, so a bad number means no insert for that row. The place of the row in
 * hand sits in two members, which are handed to the reporter by address.
 */
#include "implib/kvlp/kvlpkmworker.h"

#include <optional>
#include <string>

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "dblib/dblib.h"
#include "implib/common/currentfailure.h"
#include "implib/common/kmtrigger.h"
#include "implib/kvlp/kvlpimportcontext.h"
#include "implib/common/importvalues.h"
#include "implib/kvlp/kvlpsrvreporter.h"

// The names must match those that Prepare and ImportRow set by text. Only len may be NULL.
void DeclareKvlpKmColumns(VIBStatement& insert) {
    for (const char* column : {"tpl_nst_km_period_id", "km", "start_m", "end_m"})
        insert.AddLongParam(column, VIBStatement::Input);
    insert.AddLongParam("len", VIBStatement::NullableInput);
}

namespace {

const VKVLPWorkerProfile kKmProfile = {
    .name = "KVLP_ImportKm",
    .file = L"KM.00.xml",
    .table = L"km",
    .entity = "km",
    .summary = L"нестандартных километров: %d из %d",
};

class VKVLPKmWorker : public VKVLPWorker {
public:
    VKVLPKmWorker(VKVLPImportContext& context, VKVLPWorkerCells& cells) : VKVLPWorker(context, cells, kKmProfile) {}

protected:
    // The rows pass the trigger, marked in the worker's own transaction; a
    // trigger an earlier import left off is switched on first.
    void Prepare() override {
        // A trigger that cannot be switched back on does not stop the load: its text goes out as a
        // warning and into the summary, and the insert is still prepared.
        if (const std::optional<std::wstring> failure =
                KmTriggerRestoreFailure(context_.m_database, context_.m_heldPatience)) {
            reporter_->Report('W', kDbError, *failure, L"", L"", "", L"");
            AddSummaryLine(*failure);
        }

        // The reporter holds addresses, so ImportRow has to write to these very members.
        reporter_->SetCoordinate(&km_, &startM_);
        insert_ = &NewInsert("TPL_NST_KM");
        DeclareKvlpKmColumns(*insert_);
        insert_->Init();
        // Set once for the run: ImportRow never touches len and relies on this NULL staying in the
        // statement.
        insert_->SetNull("len");
    }

    void ImportRow() override {
        if (!ReadCodes() || !PassesDirectionFilter()) return;
        std::int32_t period = 0;
        if (!WayPeriod(L"TPL_NST_KM", periods_, period)) return;
        insert_->SetLong("tpl_nst_km_period_id", period);

        const std::wstring kmText = Value(L"km");
        const std::wstring where = L". Путь " + way_ + L", направление " + direction_;
        const std::optional<std::int32_t> km = ReadCount(kmText);
        if (!km) {
            const std::wstring text = RowAt() + L": Ошибочный номер километра: " + kmText;
            ReportValue(text, text + where + L". Данный километр не загружен.");
            CountBadNumber();
            return;
        }
        // Stored before the metres are read, so that a refusal of a metre can already name this
        // kilometre.
        km_ = *km;
        insert_->SetLong("km", *km);
        const std::wstring kilometre = where + L", километр №" + kmText + L". Данный километр не загружен.";
        // A kilometre's own metres count from its post (ReadCount): the other
        // imports store none below zero (the table refuses a start below zero,
        // and an end not past its start where the kilometre has a length).
        const struct {
            const wchar_t* attribute;
            const char* column;
            const wchar_t* failure;
            std::int32_t* target;
        } metres[] = {{L"begin_m", "start_m", L"Ошибочный начальный метр: ", &startM_},
                      {L"end_m", "end_m", L"Ошибочный конечный метр: ", nullptr}};
        for (const auto& metre : metres) {
            const std::wstring text = Value(metre.attribute);
            const std::optional<std::int32_t> value = ReadCount(text);
            if (!value) {
                const std::wstring refused = RowAt() + L": " + metre.failure + text;
                ReportValue(refused, refused + kilometre);
                CountBadNumber();
                return;
            }
            // The end metre has no target, since the reporter's coordinate is a kilometre and its
            // start metre.
            if (metre.target) *metre.target = *value;
            insert_->SetLong(metre.column, *value);
        }
        // Stands after the last check, so a run whose rows are all refused never gets here; it
        // works in the transaction of the insert that follows.
        fullLoad_.Keep(*context_.m_database, transaction_);
        if (TryInsert(*insert_)) ++imported_;
        CountAttempts();
    }

    std::wstring RowWhere() const override { return L"километр " + std::to_wstring(km_); }

private:
    VIBStatement* insert_ = nullptr;
    // Holds periods of TPL_NST_KM alone, because its keys name a way but no table.
    VKVLPPeriodCache periods_;
    VKmFullLoadMark fullLoad_;
    std::int32_t km_ = 0;
    std::int32_t startM_ = 0;
};

}  // namespace

void KVLP_ImportKm(VKVLPImportContext& context, VKVLPWorkerCells& cells) { RunKVLPWorker<VKVLPKmWorker>(context, cells); }
