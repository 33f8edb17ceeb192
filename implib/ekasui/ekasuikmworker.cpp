#include "implib/ekasui/ekasuikmworker.h"

#include <optional>
#include <string>

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "dblib/dblib.h"
#include "implib/ekasui/ekasuiimportcontext.h"
#include "implib/common/importvalues.h"
#include "implib/common/kmtrigger.h"
#include "implib/common/srvreporter.h"

// The kilometres' report rows of a refused identity, delete or period carry
// neither way codes nor a row stamp, and the reporter takes the kilometre and
// start metre only once the mode is chosen.
const VEKASUIWorkerProfile kKmProfile = {
    .name = "ImportKm",
    .stem = L"KM",
    .entity = "km",
    .kindLabel = L"Нестандартные километры",
    .table = "TPL_NST_KM",
    .deleteSql = "delete from tpl_nst_km where bpd_id = ?",
    .periodTable = L"TPL_NST_KM_PERIOD",
    .periodColumn = "tpl_nst_km_period_id",
    .clearSql = L"DELETE FROM TPL_NST_KM where tpl_nst_km_period_id = ?",
    .periodFailure = L"Не удалось определить период километров пути ",
    .notImported = L". Километры этого пути не загружены.",
    .rowstampLog = nullptr,
    .rowstampReport = L"KM: ROWSTAMP не является целым числом: ",
    .summary = L"нестандартных километров: %d из %d",
    .coordinates = VWorkerCoordinates::None,
    .bareRowReports = true,
    .bareIdentityRowstamp = true,
    .spacedIdentityLog = true,
    .coordinateFromStart = false,
};

namespace {

class VKmWorker : public VEKASUIWorker {
public:
    explicit VKmWorker(VEKASUIImportContext& context) : VEKASUIWorker(context, kKmProfile) {}

protected:
    // A full load's rows pass the trigger, marked in the worker's own
    // transaction; a trigger an earlier import left off is switched on.
    void ModeChosen() override {
        if (const std::optional<std::wstring> failure =
                KmTriggerRestoreFailure(context_.m_database, context_.m_heldPatience)) {
            reporter_->Report('W', kDbError, *failure, L"", L"", "", L"");
            TellInResults(*failure);
        }
        AttachCoordinate();
    }

    // The mark is set again in a transaction the worker began anew.
    void InsertRow(VIBStatement& insert) override {
        if (!IsUpdate()) fullLoad_.Keep(*context_.m_database, transaction_);
        ExecInsert(insert);
    }

    std::wstring RowWhere() const override { return L"километр " + std::to_wstring(row_.km); }

    void DeclareFields(VIBStatement& insert) override {
        for (const char* column : {"km", "start_m", "end_m", "len"})
            insert.AddLongParam(column, VIBStatement::Input);
    }

    // KM, LENGTH, BEGIN_M and END_M in this order; the first that does not
    // read (ReadBound: the kilometre and the length counts) refuses the row. KM and BEGIN_M are the report's
    // kilometre and metre.
    bool SetFields(VIBStatement& insert) override {
        struct Column {
            const wchar_t* attribute;
            const char* column;
            const wchar_t* failureText;
            std::int32_t Row::*coordinate;
            // A kilometre's number or length: a count.
            bool count;
        };
        static const Column columns[] = {
            {L"KM", "km", L"Ошибочный номер километра: ", &Row::km, true},
            {L"LENGTH", "len", L"Ошибочная длина километра: ", nullptr, true},
            {L"BEGIN_M", "start_m", L"Ошибочный начальный метр: ", &Row::m, false},
            {L"END_M", "end_m", L"Ошибочный конечный метр: ", nullptr, false},
        };
        const std::wstring way = L". Путь " + row_.way + L", направление " + row_.direction;
        for (const Column& c : columns) {
            const std::optional<std::int32_t> value = ReadBound(Value(c.attribute), c.count);
            if (!value) {
                // Past the kilometre itself the log line names it.
                const std::wstring which = &c == &columns[0] ? L"" : L", километр №" + Value(L"KM");
                return Refuse(c.failureText + Shown(c.attribute), way + which + L". Данный километр не загружен.");
            }
            if (c.coordinate) row_.*c.coordinate = *value;
            insert.SetLong(c.column, *value);
        }
        return true;
    }

private:
    bool Refuse(const std::wstring& description, const std::wstring& logTail) {
        VLogStream(1) << description << logTail;
        VLogStream(4) << L"RS: " << Value(L"ROWSTAMP");
        reporter_->Report('E', -7, description, row_.direction, row_.way, "", L"");
        CountBadNumber();
        return false;
    }

    VKmFullLoadMark fullLoad_;
};

}  // namespace

void ImportKm(VEKASUIImportContext* context) { VKmWorker(*context).Run(); }
