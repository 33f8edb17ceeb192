/*
 * Implements the shared row path of the workers that write stretches of a way. Prepare builds one
 * insert from the table's description, and ImportRow refills it for each row, stopping at the
 * first step that fails. The same declarer also feeds the lists of statement texts, so text and
 * insert share their columns.
 */
#include "implib/kvlp/kvlpstretchworker.h"

#include <cctype>
#include <utility>

#include "baselib/text.h"
#include "dblib/dblib.h"
#include "implib/common/commonstatements.h"
#include "implib/kvlp/kvlpsrvreporter.h"
#include "implib/kvlp/kvlpstatements.h"

std::string StretchPeriodColumn(const std::string& table) {
    std::string column = table;
    // tolower is undefined for a negative char, hence the cast. TPL_NST_KM becomes
    // tpl_nst_km_period_id.
    for (char& c : column) c = char(std::tolower(static_cast<unsigned char>(c)));
    return column + "_period_id";
}

void DeclareStretchInsert(const VKVLPStretchInsert& columns, VIBStatement& insert) {
    insert.AddLongParam(StretchPeriodColumn(columns.table), VIBStatement::Input);
    for (const char* column : {"start_km", "start_m", "end_km", "end_m"})
        insert.AddLongParam(column, VIBStatement::Input);
    // A table without further columns may leave declare empty.
    if (columns.declare) columns.declare(insert);
}

VSqlText StretchInsertText(const VKVLPStretchInsert& columns) {
    return {std::string("DeclareStretchInsert ") + columns.table,
            DeclaredInsertText(columns.table, [&](VIBStatement& insert) { DeclareStretchInsert(columns, insert); })};
}

VSqlTexts StretchWorkerTexts(const VKVLPStretchInsert& columns) {
    VSqlTexts texts = {StretchInsertText(columns)};
    AppendSqlTexts(texts, KvlpPeriodStatementTexts(StringToWString(columns.table)));
    return texts;
}

// columns_ takes over the parameter, so the table name is read from the member; columns_ has to
// stay declared before table_ and periodColumn_.
VKVLPStretchWorker::VKVLPStretchWorker(VKVLPImportContext& context, VKVLPWorkerCells& cells,
                                       const VKVLPWorkerProfile& profile, VKVLPStretchInsert columns, bool bindStart)
    : VKVLPWorker(context, cells, profile),
      columns_(std::move(columns)),
      table_(columns_.table),
      periodColumn_(StretchPeriodColumn(table_)),
      bindStart_(bindStart) {}

void VKVLPStretchWorker::Prepare() {
    insert_ = &NewInsert(table_);
    // The columns have to be declared before Init.
    DeclareStretchInsert(columns_, *insert_);
    insert_->Init();
    Prepared(*insert_);
    // The reporter keeps these pointers and reads them at a database error, so such a row shows
    // the stretch SetStretch read last.
    if (bindStart_) reporter_->SetCoordinate(&stretch_.startKm, &stretch_.startM);
}

void VKVLPStretchWorker::ImportRow() {
    if (!Taken()) return;
    // The codes come before the period, which is looked up by the direction_ and way_ they set.
    if (!ReadCodes() || !PassesDirectionFilter()) return;
    if (!SetPeriod(*insert_, StringToWString(table_), periods_, periodColumn_)) return;
    if (!SetStretch(*insert_) || !SetColumns(*insert_)) return;
    InsertRow(*insert_);
}

void VKVLPStretchWorker::InsertRow(VIBStatement& insert) {
    // A refused insert is not counted as imported but still counts towards the next commit.
    if (TryInsert(insert)) ++imported_;
    CountAttempts();
}

std::wstring VKVLPStretchWorker::RowWhere() const {
    return StretchPlaceText(stretch_.startKm, stretch_.startM, stretch_.endKm, stretch_.endM);
}

bool VKVLPStretchWorker::SetPeriod(VIBStatement& insert, const std::wstring& key, VKVLPPeriodCache& cache,
                                   const std::string& column) {
    std::int32_t period = 0;
    if (!WayPeriod(key, cache, period)) return false;
    insert.SetLong(column, period);
    return true;
}
