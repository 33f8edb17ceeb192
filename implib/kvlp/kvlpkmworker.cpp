#include "implib/kvlp/kvlpkmworker.h"

#include <optional>
#include <string>

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "dblib/dblib.h"
#include "implib/common/currentfailure.h"
#include "implib/common/kmtrigger.h"
#include "implib/kvlp/kvlpimportcontext.h"
#include "implib/kvlp/kvlpnumbers.h"
#include "implib/kvlp/kvlpsrvreporter.h"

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
    // The trigger goes off in a transaction of its own before the first
    // row; a switch that cannot be made loads the rows with the trigger on.
    void Prepare() override {
        VIBDatabase& database = *context_.m_database;
        triggerOff_ = Switch(false);
        database.Commit(transaction_);
        transaction_ = database.StartTransaction();

        reporter_->SetCoordinate(&km_, &startM_);
        insert_ = &NewInsert("TPL_NST_KM");
        DeclareKvlpKmColumns(*insert_);
        insert_->Init();
        insert_->SetNull("len");
    }

    void ImportRow() override {
        if (!ReadCodes() || !PassesDirectionFilter()) return;
        std::int32_t period = 0;
        if (!WayPeriod(L"TPL_NST_KM", periods_, period)) return;
        insert_->SetLong("tpl_nst_km_period_id", period);

        const std::wstring kmText = Value(L"km");
        const std::wstring where = L". Путь " + way_ + L", направление " + direction_;
        const std::optional<std::int32_t> km = ReadKVLPInteger(kmText);
        if (!km) {
            const std::wstring text = L"Ошибочный номер километра: " + kmText;
            ReportValue(text, text + where + L". Данный километр не загружен.");
            return;
        }
        km_ = *km;
        insert_->SetLong("km", *km);
        const std::wstring kilometre = where + L", километр №" + kmText + L". Данный километр не загружен.";
        const struct {
            const wchar_t* attribute;
            const char* column;
            const wchar_t* failure;
            std::int32_t* target;
        } metres[] = {{L"begin_m", "start_m", L"Ошибочный начальный метр: ", &startM_},
                      {L"end_m", "end_m", L"Ошибочный конечный метр: ", nullptr}};
        for (const auto& metre : metres) {
            const std::wstring text = Value(metre.attribute);
            const std::optional<std::int32_t> value = ReadKVLPInteger(text);
            if (!value) {
                ReportValue(metre.failure + text, metre.failure + text + kilometre);
                return;
            }
            if (metre.target) *metre.target = *value;
            insert_->SetLong(metre.column, *value);
        }
        if (TryInsert(*insert_)) ++imported_;
        CountAttempts();
    }

    void RowsDone() override {
        // A switch not made is told; the run does not try it again.
        if (triggerOff_) Switch(true);
        triggerOff_ = false;
    }

    std::wstring RowWhere() const override { return L"километр " + std::to_wstring(km_); }

    // A run that ended before its rows were done turns the trigger on again.
    void Recover() override {
        if (!triggerOff_) return;
        try {
            if (!KmTriggerSwitchFailure(*context_.m_database, true, context_.m_heldPatience)) triggerOff_ = false;
        } catch (...) {
            VLogStream(1) << CurrentFailure().text;
        }
    }

private:
    // The trigger switched, waiting for another import that switches it; a
    // switch not made is reported and named in the results box.
    bool Switch(bool active) {
        const std::optional<std::wstring> failure =
            KmTriggerSwitchFailure(*context_.m_database, active, context_.m_heldPatience);
        if (failure) {
            reporter_->Report(active ? 'E' : 'W', kDbError, *failure, L"", L"", "", L"");
            AddSummaryLine(*failure);
        }
        return !failure;
    }

    VIBStatement* insert_ = nullptr;
    VKVLPPeriodCache periods_;
    bool triggerOff_ = false;
    std::int32_t km_ = 0;
    std::int32_t startM_ = 0;
};

}  // namespace

void KVLP_ImportKm(VKVLPImportContext& context, VKVLPWorkerCells& cells) { RunKVLPWorker<VKVLPKmWorker>(context, cells); }
