#include "implib/kvlp/kvlpstretchworker.h"

#include <cctype>

#include "dblib/statement.h"
#include "implib/kvlp/kvlpsrvreporter.h"
#include "baselib/text.h"

namespace {

std::string PeriodColumn(const std::string& table) {
    std::string column = table;
    for (char& c : column) c = char(std::tolower(static_cast<unsigned char>(c)));
    return column + "_period_id";
}

}  // namespace

VKVLPStretchWorker::VKVLPStretchWorker(VKVLPImportContext& context, VKVLPWorkerCells& cells,
                                       const VKVLPWorkerProfile& profile, const std::string& table, bool bindStart)
    : VKVLPWorker(context, cells, profile), table_(table), periodColumn_(PeriodColumn(table)), bindStart_(bindStart) {}

void VKVLPStretchWorker::Prepare() {
    insert_ = &NewInsert(table_);
    insert_->AddLongParam(periodColumn_, VIBStatement::Input);
    for (const char* column : {"start_km", "start_m", "end_km", "end_m"})
        insert_->AddLongParam(column, VIBStatement::Input);
    DeclareColumns(*insert_);
    insert_->Init();
    Prepared(*insert_);
    if (bindStart_) reporter_->SetCoordinate(&stretch_.startKm, &stretch_.startM);
}

void VKVLPStretchWorker::ImportRow() {
    if (!Taken()) return;
    ReadCodes();
    if (!PassesDirectionFilter()) return;
    if (!SetPeriod(*insert_, StringToWString(table_), periods_, periodColumn_)) return;
    if (!SetStretch(*insert_) || !SetColumns(*insert_)) return;
    InsertRow(*insert_);
}

void VKVLPStretchWorker::InsertRow(VIBStatement& insert) {
    if (TryInsert(insert)) ++imported_;
    CountAttempts();
}

bool VKVLPStretchWorker::SetPeriod(VIBStatement& insert, const std::wstring& key, VKVLPPeriodCache& cache,
                                   const std::string& column) {
    std::int32_t period = 0;
    if (!WayPeriod(key, cache, period)) return false;
    insert.SetLong(column, period);
    return true;
}
