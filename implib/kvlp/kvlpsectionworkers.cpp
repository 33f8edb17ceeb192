/*
 * Imports stretch attributes that need little or no mapping: each worker hands the shared stretch
 * worker a profile and an insert description, then fills its own columns. Crossties, left sides
 * and way categories set a single column. Speeds are the involved case, where one package row
 * feeds a main insert with three nullable speeds and then up to five more inserts through a second
 * statement. That statement is made in Prepared, has its own period column and caches, and takes
 * the stretch already read for the row, so Prepared must run before any InsertRow.
 */
#include "implib/kvlp/kvlpsectionworkers.h"

#include "dblib/dblib.h"
#include "implib/common/importvalues.h"
#include "implib/kvlp/kvlpnumbers.h"
#include "implib/kvlp/kvlpstretchworker.h"

namespace {

const VKVLPWorkerProfile kKVLPSpeedsProfile = {
    .name = "KVLP_ImportSpeeds",
    .file = L"VUS.00.xml",
    .table = L"vus",
    .entity = "vus",
    .summary = L"скоростей: %d из %d",
    .missingFile = L"Файл VUS.xml не существует.",
};
const VKVLPWorkerProfile kKVLPCrosstieProfile = {
    .name = "KVLP_ImportCrossstie",
    .file = L"GB.00.xml",
    .table = L"gb",
    .entity = "gb",
    .summary = L"типов шпал: %d из %d",
};
const VKVLPWorkerProfile kKVLPLSideProfile = {
    .name = "KVLP_ImportLSide",
    .file = L"LRR.00.xml",
    .table = L"lrr",
    .entity = "lrr",
    .summary = L"участков с левой рихтовочной нитью: %d из %d",
};
const VKVLPWorkerProfile kKVLPWayCatProfile = {
    .name = "KVLP_ImportWayCat",
    .file = L"CAT.00.xml",
    .table = L"cat",
    .entity = "cat",
    .summary = L"категорий пути: %d из %d",
};

// The speeds of a VUS row: its attribute, column and the report of a value
// that is no count.
struct KvlpSpeedColumn {
    const wchar_t* attribute;
    const char* column;
    const wchar_t* failure;
};
// Both the declaration of the columns and SetColumns walk this table, so a speed added here is
// declared and set without further changes.
const KvlpSpeedColumn kKvlpSpeedColumns[] = {{L"vpass", "speed1", L"Ошибочная скорость (пасс): "},
                                             {L"vgr", "speed2", L"Ошибочная скорость (груз): "},
                                             {L"vpor", "speed3", L"Ошибочная скорость (прж): "}};

// The inserts of these workers: the speeds of a row (VUS into APR_SPEED,
// with one APR_SPEED_TR row a fast train), crosstie types, left rail sides
// and way categories.
void DeclareKvlpSpeedColumns(VIBStatement& insert) {
    // Nullable because an empty speed is stored as NULL.
    for (const KvlpSpeedColumn& speed : kKvlpSpeedColumns)
        insert.AddLongParam(speed.column, VIBStatement::NullableInput);
}
// Not nullable, since InsertRow skips a train without a speed before it reaches this statement.
void DeclareKvlpFastSpeedColumns(VIBStatement& insert) { insert.AddLongParam("speed", VIBStatement::Input); }
void DeclareKvlpCrosstieColumns(VIBStatement& insert) {
    insert.AddLongParam("enu_crosstie_type_id", VIBStatement::Input);
}
void DeclareKvlpLSideColumns(VIBStatement& insert) { insert.AddLongParam("enu_side_id", VIBStatement::Input); }
void DeclareKvlpWayCatColumns(VIBStatement& insert) { insert.AddLongParam("enu_waycat_id", VIBStatement::Input); }

const VKVLPStretchInsert kKvlpSpeedInsert = {"APR_SPEED", DeclareKvlpSpeedColumns};
// Not handed to the base constructor like the other inserts; the speeds worker builds this
// statement itself.
const VKVLPStretchInsert kKvlpFastSpeedInsert = {"APR_SPEED_TR", DeclareKvlpFastSpeedColumns};
const VKVLPStretchInsert kKvlpCrosstieInsert = {"APR_CROSSTIE", DeclareKvlpCrosstieColumns};
const VKVLPStretchInsert kKvlpLSideInsert = {"APR_STRAIGHT_SIDE", DeclareKvlpLSideColumns};
const VKVLPStretchInsert kKvlpWayCatInsert = {"APR_WAYCAT", DeclareKvlpWayCatColumns};

// The fast-train speeds of a VUS row, in the order they are examined.
struct FastTrain {
    const wchar_t* attribute;
    // Passed to SetPeriod to choose the period, together with the cache at the same index.
    const wchar_t* key;
    // Put in brackets into the report of a speed that is no count.
    const wchar_t* word;
};
const FastTrain kFastTrains[] = {
    {L"vsaps", L"___SPEED_SAPSAN___", L"Сапсан"},
    {L"vlast", L"___SPEED_LASTOCHKA___", L"Ласточка"},
    {L"vstrij", L"___SPEED_STRIJ___", L"Стриж"},
    {L"vallegro", L"___SPEED_ALLEGRO___", L"Аллегро"},
    {L"vallegro_nk", L"___SPEED_ALLEGRO_NK___", L"Аллегро с наклоном кузова"},
};
// Also sizes the period caches, so a train added to the list gets its own cache.
constexpr size_t kFastTrainCount = std::size(kFastTrains);

class VKVLPSpeedsWorker : public VKVLPStretchWorker {
public:
    VKVLPSpeedsWorker(VKVLPImportContext& context, VKVLPWorkerCells& cells)
        : VKVLPStretchWorker(context, cells, kKVLPSpeedsProfile, kKvlpSpeedInsert, true) {}

protected:
    void Prepared(VIBStatement&) override {
        // Only the address of the new statement is kept and this class never deletes it, so it
        // must stay valid for as long as rows are processed. The columns are declared before Init;
        // after that InsertRow only sets values.
        fastInsert_ = &NewInsert(kKvlpFastSpeedInsert.table);
        DeclareStretchInsert(kKvlpFastSpeedInsert, *fastInsert_);
        fastInsert_->Init();
    }

    // An empty speed is NULL; one that is no count (ReadCount) refuses the
    // row.
    bool SetColumns(VIBStatement& insert) override {
        // Each column is set on every accepted row, to a number or to NULL, because the statement
        // is reused and would otherwise carry over the speed of an earlier row. With vpass "120",
        // vgr empty and vpor "60" the row gets 120, NULL and 60. The first bad value ends the loop
        // and refuses the row.
        for (const KvlpSpeedColumn& speed : kKvlpSpeedColumns) {
            const std::wstring text = Value(speed.attribute);
            if (text.empty()) {
                insert.SetNull(speed.column);
                continue;
            }
            const std::optional<std::int32_t> value = ReadCount(text);
            if (!value) {
                RefuseNumber(speed.failure, text);
                return false;
            }
            insert.SetLong(speed.column, *value);
        }
        return true;
    }

    // The fast-train speeds follow the row's own insert, whether it was
    // stored or not.
    void InsertRow(VIBStatement& insert) override {
        VKVLPStretchWorker::InsertRow(insert);
        for (size_t i = 0; i < kFastTrainCount; ++i) {
            const FastTrain& train = kFastTrains[i];
            const std::wstring text = Value(train.attribute);
            // An absent speed and the exact text "0" both mean there is nothing to store for this
            // train, so neither counts nor reports anything. The three ordinary speeds differ:
            // there only an empty text is special.
            if (text.empty() || text == L"0") continue;
            // Every present value counts among the rows of the summary.
            ++extraRows_;
            // Each train has its own key and therefore its own cache, matched by index. When the
            // period cannot be set, this train alone is dropped, though it has already been
            // counted in extraRows_. The speed is read only afterwards, so a bad speed is reported
            // only for a train whose period was set.
            if (!SetPeriod(*fastInsert_, train.key, fastPeriods_[i], fastPeriodColumn_)) continue;
            const std::optional<std::int32_t> speed = ReadCount(text);
            if (!speed) {
                // The loop goes on after a bad speed, so one train cannot block the others. With
                // vsaps "200", vlast "0" and vstrij "x", extraRows_ grows by 2 and imported_ by at
                // most 1.
                RefuseNumber(std::wstring(L"Ошибочная скорость (") + train.word + L"): ", text);
                continue;
            }
            // This is a separate statement from the one passed in, so the stretch of the row has
            // to be copied into it.
            fastInsert_->SetLong("start_km", stretch_.startKm);
            fastInsert_->SetLong("start_m", stretch_.startM);
            fastInsert_->SetLong("end_km", stretch_.endKm);
            fastInsert_->SetLong("end_m", stretch_.endM);
            fastInsert_->SetLong("speed", *speed);
            if (TryInsert(*fastInsert_)) ++imported_;
            // Reached whether or not the insert succeeded, but not for trains skipped above.
            CountAttempts();
        }
    }

private:
    const std::string fastPeriodColumn_ = StretchPeriodColumn(kKvlpFastSpeedInsert.table);
    // Null until Prepared has run; InsertRow uses it without a check.
    VIBStatement* fastInsert_ = nullptr;
    // One cache for each entry of kFastTrains, in the same order.
    VKVLPPeriodCache fastPeriods_[kFastTrainCount];
};

class VCrosstieWorker : public VKVLPStretchWorker {
public:
    VCrosstieWorker(VKVLPImportContext& context, VKVLPWorkerCells& cells)
        : VKVLPStretchWorker(context, cells, kKVLPCrosstieProfile, kKvlpCrosstieInsert, true) {}

protected:
    // "1" exactly is type 1, every other text type 2.
    bool SetColumns(VIBStatement& insert) override {
        // No text is refused here, so an empty type is stored as 2 as well.
        insert.SetLong("enu_crosstie_type_id", Value(L"type") == L"1" ? 1 : 2);
        return true;
    }
};

// Reads no attribute of its own: the side is bound once before the rows and is never changed, so
// there is no SetColumns.
class VLSideWorker : public VKVLPStretchWorker {
public:
    VLSideWorker(VKVLPImportContext& context, VKVLPWorkerCells& cells)
        : VKVLPStretchWorker(context, cells, kKVLPLSideProfile, kKvlpLSideInsert, true) {}

protected:
    // Every row is of the left side.
    void Prepared(VIBStatement& insert) override { insert.SetLong("enu_side_id", -1); }
};

class VWayCatWorker : public VKVLPStretchWorker {
public:
    VWayCatWorker(VKVLPImportContext& context, VKVLPWorkerCells& cells)
        : VKVLPStretchWorker(context, cells, kKVLPWayCatProfile, kKvlpWayCatInsert, false) {}

protected:
    // The number is stored as it was read, with no id table and no range test, so category "3"
    // becomes 3. Only a text that gives no integer is reported and refuses the row.
    bool SetColumns(VIBStatement& insert) override {
        const std::wstring text = Value(L"cat");
        const std::optional<std::int32_t> category = ReadKVLPInteger(text);
        if (!category) {
            ReportRowValue(L"Ошибочная категория пути: ", text);
            return false;
        }
        insert.SetLong("enu_waycat_id", *category);
        return true;
    }
};

}  // namespace

void KVLP_ImportSpeeds(VKVLPImportContext& context, VKVLPWorkerCells& cells) {
    RunKVLPWorker<VKVLPSpeedsWorker>(context, cells);
}

void KVLP_ImportCrossstie(VKVLPImportContext& context, VKVLPWorkerCells& cells) {
    RunKVLPWorker<VCrosstieWorker>(context, cells);
}

void KVLP_ImportLSide(VKVLPImportContext& context, VKVLPWorkerCells& cells) {
    RunKVLPWorker<VLSideWorker>(context, cells);
}

void KVLP_ImportWayCat(VKVLPImportContext& context, VKVLPWorkerCells& cells) {
    RunKVLPWorker<VWayCatWorker>(context, cells);
}

VSqlTexts KvlpSectionStatementTexts() {
    // The fast-train insert is a second statement of the speeds worker and has no worker of its
    // own, so only its insert text is added. The four inserts below each belong to a worker and
    // bring the full set of worker texts.
    VSqlTexts texts = {StretchInsertText(kKvlpFastSpeedInsert)};
    for (const VKVLPStretchInsert* insert :
         {&kKvlpSpeedInsert, &kKvlpCrosstieInsert, &kKvlpLSideInsert, &kKvlpWayCatInsert})
        AppendSqlTexts(texts, StretchWorkerTexts(*insert));
    return texts;
}
