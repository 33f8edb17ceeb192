#include "implib/kvlp/kvlprailworkers.h"

#include <span>

#include "dblib/statement.h"
#include "implib/kvlp/kvlpnumbers.h"
#include "implib/kvlp/kvlpstretchworker.h"

namespace {

const VKVLPWorkerProfile kKVLPBoltslotProfile = {
    .name = "KVLP_ImportBoltslot",
    .file = L"NAKL.00.xml",
    .table = L"nakl",
    .entity = "nakl",
    .summary = L"диаметров отверстий: %d из %d",
};
const VKVLPWorkerProfile kKVLPLongRailsProfile = {
    .name = "KVLP_ImportLongRails",
    .file = L"NAKL.00.xml",
    .table = L"nakl",
    .entity = "nakl_lr",
    .summary = L"бесстыковых путей: %d из %d",
};
const VKVLPWorkerProfile kKVLPRailsBraceProfile = {
    .name = "KVLP_ImportRailsBrace",
    .file = L"SCR.00.xml",
    .table = L"scr",
    .entity = "scr",
    .summary = L"типов скреплений: %d из %d",
};
const VKVLPWorkerProfile kKVLPRailsSectionsProfile = {
    .name = "KVLP_ImportRailsSections",
    .file = L"RLT.00.xml",
    .table = L"rlt",
    .entity = "rlt",
    .summary = L"типов рельсов: %d из %d",
};

// Package type n is the id at index n.
const std::int32_t kDiameters[] = {2, 1};
const std::int32_t kBraces[] = {15, 7, 4, 17, 18, 20, 11, 10, 21, 8, 14};
const std::int32_t kRails[] = {1, 2, 4, 5};

// The NAKL type of continuous welded rail, compared as text.
const wchar_t* const kLongRailType = L"2";

// A worker whose own column is a package type mapped by a table.
class VTypedWorker : public VKVLPStretchWorker {
public:
    VTypedWorker(VKVLPImportContext& context, VKVLPWorkerCells& cells, const VKVLPWorkerProfile& profile,
                 const std::string& table, bool bindStart, const char* column, std::span<const std::int32_t> ids,
                 const wchar_t* failure, bool provenance)
        : VKVLPStretchWorker(context, cells, profile, table, bindStart),
          column_(column),
          ids_(ids),
          failure_(failure),
          provenance_(provenance) {}

protected:
    // The package gives no row stamps and ids: both are 0.
    void DeclareColumns(VIBStatement& insert) override {
        insert.AddLongParam(column_, VIBStatement::Input);
        if (!provenance_) return;
        insert.AddInt64Param("rowstamp", VIBStatement::NullableInput);
        insert.AddLongParam("bpd_id", VIBStatement::Input);
    }

    bool SetColumns(VIBStatement& insert) override {
        const std::wstring text = Value(L"type");
        const std::optional<std::int32_t> type = ReadKVLPInteger(text);
        if (!type || *type < 0 || size_t(*type) >= ids_.size()) {
            ReportRowValue(failure_, text);
            return false;
        }
        insert.SetLong(column_, ids_[size_t(*type)]);
        return true;
    }

private:
    const char* column_;
    std::span<const std::int32_t> ids_;
    const wchar_t* failure_;
    bool provenance_;
};

class VKVLPBoltslotWorker : public VTypedWorker {
public:
    VKVLPBoltslotWorker(VKVLPImportContext& context, VKVLPWorkerCells& cells)
        : VTypedWorker(context, cells, kKVLPBoltslotProfile, "APR_BOLTSLOT", false, "enu_norma_diameter_id", kDiameters,
                       L"Ошибочный тип диаметров отверстий пути: ", false) {}

protected:
    bool Counted() override { return Taken(); }
    bool Taken() override { return Value(L"type") != kLongRailType; }
};

class VRailsBraceWorker : public VTypedWorker {
public:
    VRailsBraceWorker(VKVLPImportContext& context, VKVLPWorkerCells& cells)
        : VTypedWorker(context, cells, kKVLPRailsBraceProfile, "APR_RAILS_BRACE", false, "enu_brace_type_id", kBraces,
                       L"Ошибочный тип: ", false) {}
};

class VRailsSectionsWorker : public VTypedWorker {
public:
    VRailsSectionsWorker(VKVLPImportContext& context, VKVLPWorkerCells& cells)
        : VTypedWorker(context, cells, kKVLPRailsSectionsProfile, "APR_RAILS_SECTIONS", true, "enu_rails_type_id", kRails,
                       L"Ошибочный тип рельсов: ", true) {}
};

class VKVLPLongRailsWorker : public VKVLPStretchWorker {
public:
    VKVLPLongRailsWorker(VKVLPImportContext& context, VKVLPWorkerCells& cells)
        : VKVLPStretchWorker(context, cells, kKVLPLongRailsProfile, "APR_LONG_RAILS", false) {}

protected:
    bool Counted() override { return Taken(); }
    bool Taken() override { return Value(L"type") == kLongRailType; }

    void DeclareColumns(VIBStatement& insert) override {
        insert.AddShortParam("enu_side_id", VIBStatement::Input);
        insert.AddVarcharParam("num", VIBStatement::Input, 255);
        insert.AddInt64Param("rowstamp", VIBStatement::NullableInput);
        insert.AddLongParam("bpd_id", VIBStatement::Input);
    }
    void Prepared(VIBStatement& insert) override { insert.SetVarchar("num", " "); }

    // One row a rail, right then left; the row counts when the first is stored.
    void InsertRow(VIBStatement& insert) override {
        insert.SetShort("enu_side_id", 1);
        if (TryInsert(insert)) ++imported_;
        insert.SetShort("enu_side_id", -1);
        TryInsert(insert);
        CountAttempts(2);
    }
};

}  // namespace

void KVLP_ImportBoltslot(VKVLPImportContext& context, VKVLPWorkerCells& cells) {
    RunKVLPWorker<VKVLPBoltslotWorker>(context, cells);
}

void KVLP_ImportLongRails(VKVLPImportContext& context, VKVLPWorkerCells& cells) {
    RunKVLPWorker<VKVLPLongRailsWorker>(context, cells);
}

void KVLP_ImportRailsBrace(VKVLPImportContext& context, VKVLPWorkerCells& cells) {
    RunKVLPWorker<VRailsBraceWorker>(context, cells);
}

void KVLP_ImportRailsSections(VKVLPImportContext& context, VKVLPWorkerCells& cells) {
    RunKVLPWorker<VRailsSectionsWorker>(context, cells);
}
