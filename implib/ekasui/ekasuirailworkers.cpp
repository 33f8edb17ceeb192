/*
 * Two workers read the same NAKL package and share its rows out by TYPE, so that a row belongs to
 * exactly one of them. The bolt-hole rows follow the base class with a one-field profile. The
 * jointless rows become two records that differ only in the side, and a savepoint around the pair
 * lets both be undone together. The outcome of the two inserts is then told as one row.
 */
#include "implib/ekasui/ekasuirailworkers.h"

#include "dblib/dblib.h"
#include "implib/common/importvalues.h"

namespace {

// BoltslotDiameter gives no id for anything but 0 and 1, so a TYPE of "3" ends in this failure
// text.
const VWorkerField kBoltslotFields[] = {
    {.attribute = L"TYPE",
     .column = "enu_norma_diameter_id",
     .type = VFieldType::Integer,
     .failureText = L"Ошибочный тип диаметров отверстий пути: ",
     .convert = BoltslotDiameter},
};

const VEKASUIWorkerProfile kBoltslotProfile = {
    .name = "ImportBoltslot",
    .stem = L"NAKL",
    .entity = "nakl",
    .kindLabel = L"Диаметр отверстий",
    .table = "APR_BOLTSLOT",
    .deleteSql = "delete from APR_BOLTSLOT where bpd_id = ?",
    .periodTable = L"APR_BOLTSLOT_PERIOD",
    .periodColumn = "apr_boltslot_period_id",
    .clearSql = L"DELETE FROM APR_BOLTSLOT where apr_boltslot_period_id = ?",
    .periodFailure = L"Не удалось определить период диаметров отверстий пути ",
    .notImported = L". Диаметры отверстий этого пути не загружены.",
    .rowstampLog = L"NAKL: ROWSTAMP не является целым числом: ",
    .rowstampReport = L"NAKL: ROWSTAMP не является целым числом: ",
    .summary = L"диаметров отверстий: %d из %d",
    .coordinates = VWorkerCoordinates::Section,
    .fields = kBoltslotFields,
};

// Reads the same package as the bolt-hole profile but under its own entity name. It lists no
// fields, because the side and num are declared and set by the worker.
const VEKASUIWorkerProfile kLongRailsProfile = {
    .name = "ImportLongRails",
    .stem = L"NAKL",
    .entity = "nakl_lr",
    .kindLabel = L"Бесстыковой путь",
    .table = "APR_LONG_RAILS",
    .deleteSql = "delete from APR_LONG_RAILS where bpd_id = ?",
    .periodTable = L"APR_LONG_RAILS_PERIOD",
    .periodColumn = "apr_long_rails_period_id",
    .clearSql = L"DELETE FROM APR_LONG_RAILS where apr_long_rails_period_id = ?",
    .periodFailure = L"Не удалось определить период бесстыкового пути ",
    .notImported = L"Бесстыковой путь не загружен.",
    .rowstampLog = L"NAKL_LR: ROWSTAMP не является целым числом: ",
    .rowstampReport = L"NAKL_LR: ROWSTAMP не является целым числом: ",
    .summary = L"бесстыковых путей: %d из %d",
    .coordinates = VWorkerCoordinates::Section,
};

// The log line of a period not found spells the kind and the sentence as
// the stored logs have always shown them.
const VWorkerPeriod kLongRailsPeriod = {
    .table = L"APR_LONG_RAILS_PERIOD",
    .clearSql = L"DELETE FROM APR_LONG_RAILS where apr_long_rails_period_id = ?",
    .logFailure = L"Не удалось определить период бысстыкового пути ",
    .reportFailure = L"Не удалось определить период бесстыкового пути ",
    .notImported = L"Бесстыковой путь не загружены.",
    .wrongIdLogFailure = L"Не удалось определить период бесстыкового пути ",
    .wrongIdNotImported = L"Бесстыковой путь не загружен.",
};

// Both RowWanted tests compare with this one text, one for equality and one for inequality.
// Changing it moves rows from one worker to the other and leaves none in both or neither.
const wchar_t kJointlessType[] = L"2";

class VBoltslotWorker : public VEKASUIWorker {
public:
    explicit VBoltslotWorker(VEKASUIImportContext& context) : VEKASUIWorker(context, kBoltslotProfile) {}

private:
    bool RowWanted() override { return Value(L"TYPE") != kJointlessType; }
};

// A jointless section is a record for each rail, written both or neither.
void DeclareLongRailFields(VIBStatement& insert) {
    DeclareProfileCoordinates(insert, kLongRailsProfile);
    insert.AddShortParam("enu_side_id", VIBStatement::Input);
    insert.AddVarcharParam("num", VIBStatement::Input, 255);
}

// Takes its period texts from kLongRailsPeriod instead of the profile, and replaces the single
// insert with a pair.
class VLongRailsWorker : public VEKASUIWorker {
public:
    explicit VLongRailsWorker(VEKASUIImportContext& context) : VEKASUIWorker(context, kLongRailsProfile) {}

private:
    bool RowWanted() override { return Value(L"TYPE") == kJointlessType; }
    std::optional<std::int32_t> RowPeriod() override { return PeriodOf(kLongRailsPeriod, periods_); }

    void DeclareFields(VIBStatement& insert) override { DeclareLongRailFields(insert); }
    bool SetFields(VIBStatement& insert) override {
        // The parameter takes no NULL and the package's value is not read for it, so a single
        // space is stored.
        insert.SetVarchar("num", " ");
        return SetCoordinates(insert);
    }

    // The report of a failure follows the rollback, which would undo it.
    void InsertRow(VIBStatement& insert) override {
        // Marks the state before the first rail, so that undoing this row leaves the earlier rows
        // of the transaction alone.
        ExecuteImmediate(L"SAVEPOINT LONG_RAILS_ROW");
        insert.SetShort("enu_side_id", 1);
        // An empty result means the insert went through. The second insert reuses all values of
        // the first and changes only the side.
        const auto right = ExecLogged(insert);
        insert.SetShort("enu_side_id", -1);
        const auto left = ExecLogged(insert);
        const auto fateIs = [&](VRowFate fate) {
            return (right && right->fate == fate) || (left && left->fate == fate);
        };
        const bool refused = (right && right->Refused()) || (left && left->Refused());
        // Only two successful inserts count the row as imported.
        if (!right && !left) {
            ExecuteImmediate(L"RELEASE SAVEPOINT LONG_RAILS_ROW");
            CountImported();
        } else if (!refused && !fateIs(VRowFate::OtherValues) && !fateIs(VRowFate::Repeated)) {
            // A side already there: the row is, and a missing side joins it.
            ExecuteImmediate(L"RELEASE SAVEPOINT LONG_RAILS_ROW");
            // If the right rail was there and the left was not, the left stays stored and the row
            // still counts as present.
            CountPresent();
        } else {
            // Takes back a side that did go in: a right rail inserted before a refused left one
            // disappears with it.
            ExecuteImmediate(L"ROLLBACK TO SAVEPOINT LONG_RAILS_ROW");
            if (refused) {
                // Each refused side gets its own report, so one row can give two.
                for (const auto& failure : {right, left})
                    if (failure && failure->Refused()) ReportInsertFailure(*failure);
            } else {
                // The row is told once, by the worse of its sides.
                TellRowFate(fateIs(VRowFate::OtherValues) ? VRowFate::OtherValues : VRowFate::Repeated);
            }
        }
        // Two inserts are counted whatever became of them, since both sides are tried each time.
        CountInserts(2);
    }

    std::map<std::wstring, std::int32_t> periods_;
};

}  // namespace

// An empty optional equals no number, so unreadable text falls through both tests to "none", just
// as 2 does.
std::optional<std::int32_t> BoltslotDiameter(const std::wstring& text) {
    const std::optional<std::int32_t> type = ReadInteger<std::int32_t>(text);
    if (type == 0) return 2;
    if (type == 1) return 1;
    return std::nullopt;
}

void ImportBoltslot(VEKASUIImportContext* context) { VBoltslotWorker(*context).Run(); }
void ImportLongRails(VEKASUIImportContext* context) { VLongRailsWorker(*context).Run(); }

VSqlTexts RailWorkerStatementTexts() {
    VSqlTexts texts;
    // The listing passes only a statement to its callback, so the lambda supplies the profile.
    AppendSqlTexts(texts, ProfileStatementTexts(kBoltslotProfile,
                                                 [](VIBStatement& s) { DeclareProfileFields(s, kBoltslotProfile); }));
    AppendSqlTexts(texts, ProfileStatementTexts(kLongRailsProfile, DeclareLongRailFields));
    return texts;
}
