/*
 * Imports rail attributes by giving the shared stretch worker a profile, an insert description and
 * a few overridden hooks for each kind. Three kinds differ only in data, so one worker reads the
 * type text, uses it as an index into the kind's id table and binds the id found. Continuous
 * welded rail has a worker of its own, which turns one package row into two inserts. Two workers
 * read NAKL with opposite tests in Taken, so a row there belongs to exactly one of them. The kinds
 * are constants that the workers and the column declarations refer to without copying.
 */
#include "implib/kvlp/kvlprailworkers.h"

#include <span>

#include "dblib/dblib.h"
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
// Same file and table as the bolt-hole profile, but with its own entity and summary, so the two
// passes over NAKL stay distinct.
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
// The ids follow no numeric order, so the position alone carries the meaning: type 0 gives 15 and
// type 10 gives 14. Inserting or moving an entry changes the id of the types behind it. With 11
// entries, type 11 is the first one refused.
const std::int32_t kBraces[] = {15, 7, 4, 17, 18, 20, 11, 10, 21, 8, 14};
// Id 3 is skipped, so type 2 gives 4 and type 3 gives 5.
const std::int32_t kRails[] = {1, 2, 4, 5};

// The NAKL type of continuous welded rail, compared as text.
const wchar_t* const kLongRailType = L"2";

// The kinds whose own column is a package type mapped by a table: the
// worker's profile, table, whether refused rows report their start, the
// column, the ids, the report of a type out of the table, and whether the
// insert carries the row stamp and id (the package gives neither: both are
// 0).
struct KvlpTypedKind {
    const VKVLPWorkerProfile* profile;
    const char* table;
    bool bindStart;
    // Used both to declare the parameter and to set it, so the two cannot disagree.
    const char* column;
    // A view of one of the static tables above; its size is also the bound for accepted types.
    std::span<const std::int32_t> ids;
    const wchar_t* failure;
    bool provenance;
};
const KvlpTypedKind kKvlpBoltslotKind = {
    .profile = &kKVLPBoltslotProfile,
    .table = "APR_BOLTSLOT",
    .bindStart = false,
    .column = "enu_norma_diameter_id",
    .ids = kDiameters,
    .failure = L"Ошибочный тип диаметров отверстий пути: ",
    .provenance = false,
};
const KvlpTypedKind kKvlpRailsBraceKind = {
    .profile = &kKVLPRailsBraceProfile,
    .table = "APR_RAILS_BRACE",
    .bindStart = false,
    .column = "enu_brace_type_id",
    .ids = kBraces,
    .failure = L"Ошибочный тип: ",
    .provenance = false,
};
const KvlpTypedKind kKvlpRailsSectionsKind = {
    .profile = &kKVLPRailsSectionsProfile,
    .table = "APR_RAILS_SECTIONS",
    .bindStart = true,
    .column = "enu_rails_type_id",
    .ids = kRails,
    .failure = L"Ошибочный тип рельсов: ",
    .provenance = true,
};
// Read only to collect the statement texts. A new typed kind must be added here besides getting a
// worker, or its texts will be absent from KvlpRailStatementTexts.
const KvlpTypedKind* const kKvlpTypedKinds[] = {&kKvlpBoltslotKind, &kKvlpRailsBraceKind, &kKvlpRailsSectionsKind};

VKVLPStretchInsert KvlpTypedInsert(const KvlpTypedKind& kind) {
    // The lambda holds a reference to the kind and can run after this function has returned, so
    // the kind must outlive the returned insert. The callers here pass namespace constants.
    return {kind.table, [&kind](VIBStatement& insert) {
                insert.AddLongParam(kind.column, VIBStatement::Input);
                if (!kind.provenance) return;
                insert.AddInt64Param("rowstamp", VIBStatement::NullableInput);
                insert.AddLongParam("bpd_id", VIBStatement::Input);
            }};
}

// One APR_LONG_RAILS row a rail; the package gives no row stamps and ids.
void DeclareKvlpLongRailColumns(VIBStatement& insert) {
    // Declared as a short, which is why InsertRow sets it with SetShort.
    insert.AddShortParam("enu_side_id", VIBStatement::Input);
    insert.AddVarcharParam("num", VIBStatement::Input, 255);
    insert.AddInt64Param("rowstamp", VIBStatement::NullableInput);
    insert.AddLongParam("bpd_id", VIBStatement::Input);
}
const VKVLPStretchInsert kKvlpLongRailsInsert = {"APR_LONG_RAILS", DeclareKvlpLongRailColumns};

class VTypedWorker : public VKVLPStretchWorker {
public:
    // The base is constructed before kind_ is bound, so its arguments come from the parameter and
    // must not be rewritten to use the member.
    VTypedWorker(VKVLPImportContext& context, VKVLPWorkerCells& cells, const KvlpTypedKind& kind)
        : VKVLPStretchWorker(context, cells, *kind.profile, KvlpTypedInsert(kind), kind.bindStart), kind_(kind) {}

protected:
    // Returning false refuses the row after its raw text has been reported; true leaves the mapped
    // id bound. For fastenings, "3" is inside the 11 entries and binds 17, while "11" is reported.
    bool SetColumns(VIBStatement& insert) override {
        const std::wstring text = Value(L"type");
        const std::optional<std::int32_t> type = ReadKVLPInteger(text);
        // The order matters: the optional is tested before it is dereferenced, and a negative type
        // is turned down before the cast to an unsigned size.
        if (!type || *type < 0 || size_t(*type) >= kind_.ids.size()) {
            ReportRowValue(kind_.failure, text);
            return false;
        }
        insert.SetLong(kind_.column, kind_.ids[size_t(*type)]);
        return true;
    }

private:
    const KvlpTypedKind& kind_;
};

class VKVLPBoltslotWorker : public VTypedWorker {
public:
    VKVLPBoltslotWorker(VKVLPImportContext& context, VKVLPWorkerCells& cells)
        : VTypedWorker(context, cells, kKvlpBoltslotKind) {}

protected:
    bool Counted() override { return Taken(); }
    // The text is compared exactly, so an empty type or "02" is taken here too, and SetColumns
    // decides whether it maps to an id. Counted follows the same test, which keeps welded-rail
    // rows out of this worker's count.
    bool Taken() override { return Value(L"type") != kLongRailType; }
};

class VRailsBraceWorker : public VTypedWorker {
public:
    VRailsBraceWorker(VKVLPImportContext& context, VKVLPWorkerCells& cells)
        : VTypedWorker(context, cells, kKvlpRailsBraceKind) {}
};

class VRailsSectionsWorker : public VTypedWorker {
public:
    VRailsSectionsWorker(VKVLPImportContext& context, VKVLPWorkerCells& cells)
        : VTypedWorker(context, cells, kKvlpRailsSectionsKind) {}
};

class VKVLPLongRailsWorker : public VKVLPStretchWorker {
public:
    VKVLPLongRailsWorker(VKVLPImportContext& context, VKVLPWorkerCells& cells)
        : VKVLPStretchWorker(context, cells, kKVLPLongRailsProfile, kKvlpLongRailsInsert, false) {}

protected:
    bool Counted() override { return Taken(); }
    bool Taken() override { return Value(L"type") == kLongRailType; }

    // The number is the same for both rails and for all rows, so it is bound once here; InsertRow
    // changes only the side.
    void Prepared(VIBStatement& insert) override { insert.SetVarchar("num", " "); }

    // One row a rail, right then left; the row counts by its first rail,
    // whose fate, when it is not stored, is told for the row.
    void InsertRow(VIBStatement& insert) override {
        // Both rails go through the same statement with the stretch already bound, so only the
        // side is set again: 1 for the right rail, -1 for the left.
        insert.SetShort("enu_side_id", 1);
        if (TryInsert(insert)) ++imported_;
        insert.SetShort("enu_side_id", -1);
        StoreRow(insert);
        // Two inserts were tried, so two attempts are counted, whatever their outcome.
        CountAttempts(2);
    }
};

}  // namespace

void KVLP_ImportBoltslot(VKVLPImportContext& context, VKVLPWorkerCells& cells) {
    RunKVLPWorker<VKVLPBoltslotWorker>(context, cells);
}

// Handles only the type "2" rows of NAKL; KVLP_ImportBoltslot has to run as well for the other
// rows to be imported.
void KVLP_ImportLongRails(VKVLPImportContext& context, VKVLPWorkerCells& cells) {
    RunKVLPWorker<VKVLPLongRailsWorker>(context, cells);
}

void KVLP_ImportRailsBrace(VKVLPImportContext& context, VKVLPWorkerCells& cells) {
    RunKVLPWorker<VRailsBraceWorker>(context, cells);
}

void KVLP_ImportRailsSections(VKVLPImportContext& context, VKVLPWorkerCells& cells) {
    RunKVLPWorker<VRailsSectionsWorker>(context, cells);
}

VSqlTexts KvlpRailStatementTexts() {
    // Built from the same insert descriptions as the workers use, so a changed column reaches
    // both.
    VSqlTexts texts = StretchWorkerTexts(kKvlpLongRailsInsert);
    for (const KvlpTypedKind* kind : kKvlpTypedKinds) AppendSqlTexts(texts, StretchWorkerTexts(KvlpTypedInsert(*kind)));
    return texts;
}
