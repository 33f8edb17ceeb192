#pragma once
// The KVL-P workers whose rows are stretches of a way: each row, under the
// current period of its way in the worker's table, with its start and end
// kilometre and metre and the worker's own columns.
#include <cstdint>
#include <functional>
#include <string>

#include "dblib/dblib.h"
#include "implib/kvlp/kvlpworker.h"

// A stretch table and the columns its worker declares after the stretch
// ones.
struct VKVLPStretchInsert {
    const char* table;
    std::function<void(VIBStatement&)> declare;
};

// The period column of a stretch table: its name in lower case +
// "_period_id".
std::string StretchPeriodColumn(const std::string& table);
// A stretch table's insert: the period column, start_km, start_m, end_km,
// end_m, then the worker's own columns.
void DeclareStretchInsert(const VKVLPStretchInsert& columns, VIBStatement& insert);
// The text of that insert, for the lists of texts.
VSqlText StretchInsertText(const VKVLPStretchInsert& columns);
// The texts a stretch worker runs for its table: the insert and those of
// the table's period.
VSqlTexts StretchWorkerTexts(const VKVLPStretchInsert& columns);

class VKVLPStretchWorker : public VKVLPWorker {
public:
    // The table of `columns` is the target table and the period key. With
    // `bindStart` the reports of refused inserts carry the row's start
    // kilometre and metre.
    VKVLPStretchWorker(VKVLPImportContext& context, VKVLPWorkerCells& cells, const VKVLPWorkerProfile& profile,
                       VKVLPStretchInsert columns, bool bindStart);

protected:
    // The insert of DeclareStretchInsert; Prepared follows Init.
    void Prepare() override;
    // A row: Taken, codes, direction filter, period, stretch, SetColumns,
    // InsertRow.
    void ImportRow() override;

    virtual void Prepared(VIBStatement&) {}
    // Whether the row belongs to this worker (read before anything else).
    virtual bool Taken() { return true; }
    // The worker's columns; false (after the report) ends the row.
    virtual bool SetColumns(VIBStatement&) { return true; }
    // The insert, counted and towards the next commit.
    virtual void InsertRow(VIBStatement& insert);

    // The row's stretch.
    std::wstring RowWhere() const override;

    // The row's period of a key into `column`; false ends the row.
    bool SetPeriod(VIBStatement& insert, const std::wstring& key, VKVLPPeriodCache& cache, const std::string& column);

    const VKVLPStretchInsert columns_;
    const std::string table_;
    const std::string periodColumn_;
    const bool bindStart_;
    VIBStatement* insert_ = nullptr;
    VKVLPPeriodCache periods_;
};
