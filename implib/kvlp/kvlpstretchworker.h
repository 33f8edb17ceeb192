#pragma once
// The KVL-P workers whose rows are stretches of a way: each row, under the
// current period of its way in the worker's table, with its start and end
// kilometre and metre and the worker's own columns.
#include <cstdint>
#include <string>

#include "implib/kvlp/kvlpworker.h"

class VKVLPStretchWorker : public VKVLPWorker {
public:
    // `table` is the target table and the period key; the period column is
    // its name in lower case + "_period_id". With `bindStart` the reports of
    // refused inserts carry the row's start kilometre and metre.
    VKVLPStretchWorker(VKVLPImportContext& context, VKVLPWorkerCells& cells, const VKVLPWorkerProfile& profile,
                       const std::string& table, bool bindStart);

protected:
    // The insert: period column, start_km, start_m, end_km, end_m, then
    // DeclareColumns; Prepared follows Init.
    void Prepare() override;
    // A row: Taken, codes, direction filter, period, stretch, SetColumns,
    // InsertRow.
    void ImportRow() override;

    virtual void DeclareColumns(VIBStatement&) {}
    virtual void Prepared(VIBStatement&) {}
    // Whether the row belongs to this worker (read before anything else).
    virtual bool Taken() { return true; }
    // The worker's columns; false (after the report) ends the row.
    virtual bool SetColumns(VIBStatement&) { return true; }
    // The insert, counted and towards the next commit.
    virtual void InsertRow(VIBStatement& insert);

    // The row's period of a key into `column`; false ends the row.
    bool SetPeriod(VIBStatement& insert, const std::wstring& key, VKVLPPeriodCache& cache, const std::string& column);

    const std::string table_;
    const std::string periodColumn_;
    const bool bindStart_;
    VIBStatement* insert_ = nullptr;
    VKVLPPeriodCache periods_;
};
