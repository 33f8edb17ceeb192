/*
 * Loads one source file into three tables at once. The TYPE text of a row picks an entry of
 * kStructureTables, and that choice, kept in class_, decides the insert, delete, period column,
 * period map and message ending for the rest of the row. The base worker drives the run and owns
 * the bridge statements, while the subclass adds those for tunnels and crossings and hands out the
 * right one through its overrides. RowInsert must therefore run before the other row overrides,
 * since it alone sets class_.
 */
#include "implib/ekasui/ekasuistructureworkers.h"

#include <array>
#include <map>
#include <memory>
#include <string>

#include "baselib/log.h"
#include "baselib/text.h"
#include "dblib/dblib.h"
#include "implib/ekasui/ekasuiimportcontext.h"
#include "implib/common/importvalues.h"
#include "implib/common/srvreporter.h"

namespace {

// The values are indexes into kStructureTables and into the three-slot arrays of the worker, so
// the order here must match the order of the table entries, and a new class needs a new entry and
// wider arrays.
enum StructureClass { Bridge, Tunnel, Crossing };

struct StructureTable {
    // The TYPE texts of the class, compared exactly.
    std::initializer_list<const wchar_t*> types;
    const char* table;
    const char* deleteSql;
    // Used twice, as the first column declared in the class's insert and as the answer of
    // RowPeriodColumn, so that both name the same column.
    const char* periodColumn;
    VWorkerPeriod period;
    // Ends the text of a bad coordinate.
    const wchar_t* coordinateEnd;
};

// One entry per StructureClass, in the order of the enum. A TYPE text belongs in one entry only,
// because RowInsert takes the first match in the order bridge, tunnel, crossing.
const StructureTable kStructureTables[] = {
    {{L"0", L"1", L"2", L"4", L"6"},
     "BLD_BRIDGE_SECTION",
     "delete from BLD_BRIDGE_SECTION where bpd_id = ?",
     "bld_bridge_section_period_id",
     {L"BLD_BRIDGE_SECTION_PERIOD", L"DELETE FROM BLD_BRIDGE_SECTION where bld_bridge_section_period_id = ?",
      L"Не удалось определить период мостов пути ", L"Не удалось определить период мостов пути ",
      L". Мосты этого пути не загружены."},
     L". Данный мост не загружен."},
    {{L"3"},
     "BLD_TUNNEL_SECTION",
     "delete from BLD_TUNNEL_SECTION where bpd_id = ?",
     "bld_tunnel_section_period_id",
     {L"BLD_TUNNEL_SECTION_PERIOD", L"DELETE FROM BLD_TUNNEL_SECTION where bld_tunnel_section_period_id = ?",
      L"Не удалось определить период туннелей пути ", L"Не удалось определить период туннелей пути ",
      L". Туннели этого пути не загружены."},
     L"."},
    {{L"5"},
     "APR_CROSSINGS",
     "delete from APR_CROSSINGS where bpd_id = ?",
     "apr_crossings_period_id",
     {L"APR_CROSSINGS_PERIOD", L"DELETE FROM APR_CROSSINGS where apr_crossings_period_id = ?",
      L"Не удалось определить период переездов пути ", L"Не удалось определить период переездов пути ",
      L". Переезды этого пути не загружены."},
     L". Данный переезд не загружен."},
};

// The profile is that of the bridges, the class whose statements the base worker holds. It copies
// pointers out of kStructureTables while it is initialised, so that table has to stay defined
// above it.
const VEKASUIWorkerProfile kISSOProfile = {
    .name = "ImportISSO",
    .stem = L"ISSOEXT",
    .entity = "isso",
    .kindLabel = L"Искусственные сооружения",
    .table = kStructureTables[Bridge].table,
    .deleteSql = kStructureTables[Bridge].deleteSql,
    .periodTable = L"BLD_BRIDGE_SECTION_PERIOD",
    .periodColumn = kStructureTables[Bridge].periodColumn,
    .clearSql = kStructureTables[Bridge].period.clearSql,
    .periodFailure = L"Не удалось определить период мостов пути ",
    .notImported = L". Мосты этого пути не загружены.",
    .rowstampLog = L"ISSO: ROWSTAMP не является целым числом: ",
    .rowstampReport = L"ISSO: ROWSTAMP не является целым числом: ",
    .summary = L"искусственных сооружений: %d из %d",
    .coordinates = VWorkerCoordinates::Section,
    .bareRowReports = true,
    .bareIdentityRowstamp = true,
    .logDeleteRowstamp = false,
    .notLoadedLogStop = false,
    .updateMode = L"Режим обновления БПД",
    .fullMode = L"Режим полного импорта БПД",
};

// Indexed by the same counter as kSectionColumns and kSectionAttributes in SetFields: even
// positions are kilometres, odd ones metres, the start before the end.
const wchar_t* const kSectionTexts[] = {L"Ошибочный начальный километр: ", L"Ошибочный начальный метр: ",
                                        L"Ошибочный конечный километр: ", L"Ошибочный конечный метр: "};

// The class's columns between its period and "rowstamp".
void DeclareStructure(VIBStatement& insert, StructureClass kind) {
    for (const char* column : kSectionColumns) insert.AddLongParam(column, VIBStatement::Input);
    // Only a crossing's name is declared as not nullable, which is why SetFixedValues gives it an
    // empty text where the other classes get null.
    insert.AddVarcharParam("name", kind == Crossing ? VIBStatement::Input : VIBStatement::NullableInput, 255);
    if (kind == Bridge) insert.AddLongParam("enu_bridge_type_id", VIBStatement::Input);
    if (kind == Crossing) insert.AddLongParam("enu_side_id", VIBStatement::Input);
    insert.AddLongParam("enu_point_object_type_id", VIBStatement::Input);
}

// The whole insert of a class, as the worker declares it.
void DeclareStructureInsert(VIBStatement& insert, StructureClass kind) {
    // The worker uses this for tunnels and crossings only. For bridges it serves the statement
    // texts, as the live bridge insert gets its own columns through DeclareFields.
    insert.AddLongParam(kStructureTables[kind].periodColumn, VIBStatement::Input);
    DeclareStructure(insert, kind);
    insert.AddInt64Param("rowstamp", VIBStatement::NullableInput);
    insert.AddLongParam("bpd_id", VIBStatement::Input);
}

// Every bridge is of one type; crossings have an empty name, not none.
void SetFixedValues(VIBStatement& insert, StructureClass kind) {
    // Crossings leave early: they have a side column that the others lack, and the null name set
    // below would not fit their declaration.
    if (kind == Crossing) {
        insert.SetVarchar("name", "");
        insert.SetLong("enu_side_id", 0);
        insert.SetLong("enu_point_object_type_id", 41);
        return;
    }
    insert.SetNull("name");
    if (kind == Bridge) insert.SetLong("enu_bridge_type_id", 1);
    insert.SetLong("enu_point_object_type_id", 100);
}

class VISSOWorker : public VEKASUIWorker {
public:
    explicit VISSOWorker(VEKASUIImportContext& context) : VEKASUIWorker(context, kISSOProfile) {}

private:
    // Builds the tunnel and crossing statements once the mode is known, because only an update
    // needs deletes. In a full import deletes_ stays empty and RowDelete answers null for these
    // two classes.
    void ModeChosen() override {
        for (StructureClass kind : {Tunnel, Crossing}) {
            const StructureTable& table = kStructureTables[kind];
            auto insert = std::make_unique<VIBStatement>(context_.m_database, &transaction_, table.table);
            DeclareStructureInsert(*insert, kind);
            insert->Init();
            // Set once for the whole run: SetFields writes only the section columns, so the
            // statement has to keep these values from row to row.
            SetFixedValues(*insert, kind);
            inserts_[kind] = std::move(insert);
            if (IsUpdate())
                deletes_[kind] = std::make_unique<VIBSqlStatement>(context_.m_database, transaction_, table.deleteSql);
        }
    }

    void DeclareFields(VIBStatement& insert) override { DeclareStructure(insert, Bridge); }

    // Compares TYPE with the texts of each class and remembers the class found. For example, "3"
    // sets class_ to Tunnel and returns inserts_[1]. A text in no entry, such as "7", returns null
    // and leaves class_ as an earlier row set it.
    VIBStatement* RowInsert(VIBStatement& bridges) override {
        const std::wstring type = Value(L"TYPE");
        for (StructureClass kind : {Bridge, Tunnel, Crossing}) {
            for (const wchar_t* text : kStructureTables[kind].types) {
                if (type != text) continue;
                class_ = kind;
                if (kind == Bridge) {
                    // The bridge insert is made by the base worker and reaches this class only as
                    // an argument, so its fixed values are set here for each bridge row and not in
                    // ModeChosen.
                    SetFixedValues(bridges, Bridge);
                    return &bridges;
                }
                return inserts_[kind].get();
            }
        }
        return nullptr;
    }

    VIBSqlStatement* RowDelete(VIBSqlStatement* bridges) override {
        return class_ == Bridge ? bridges : deletes_[class_].get();
    }
    const char* RowPeriodColumn() const override { return kStructureTables[class_].periodColumn; }
    // A way has a separate period in each of the three tables, so each class passes its own map.
    // One shared map would mix period IDs of different tables.
    std::optional<std::int32_t> RowPeriod() override {
        return PeriodOf(kStructureTables[class_].period, periods_[class_]);
    }

    // Reads the four bounds in turn and refuses the row at the first bad one, after counting and
    // reporting it. A bad text at position 2, for example, is reported as the end kilometre.
    // Columns already set do no harm to a later row, which must set all four before it is
    // accepted.
    bool SetFields(VIBStatement& insert) override {
        for (size_t c = 0; c < std::size(kSectionColumns); ++c) {
            const std::wstring text = Value(kSectionAttributes[c]);
            const std::optional<std::int32_t> value = ReadBound(text, c % 2 == 0);
            if (!value) {
                CountBadNumber();
                const std::wstring lead = kSectionTexts[c] + text;
                const std::wstring full = lead + L". Путь " + row_.way + L", направление " + row_.direction +
                                          kStructureTables[class_].coordinateEnd;
                VLogStream(1) << full;
                if (class_ == Tunnel) VLogStream(4) << L"RS: " << Value(L"ROWSTAMP");
                // A tunnel's report carries only the lead with the bad text, while the other
                // classes report the full text with way and direction, as the log has it.
                reporter_->Report('E', -7, class_ == Tunnel ? lead : full, row_.direction, row_.way, "", L"");
                return false;
            }
            // The row's place is the start of its section, so the end bounds at positions 2 and 3
            // are not kept in row_.
            if (c == 0) row_.km = *value;
            if (c == 1) row_.m = *value;
            insert.SetLong(kSectionColumns[c], *value);
        }
        // A crossing's unreadable ROWSTAMP is only logged here and does not refuse the row.
        if (class_ == Crossing && !ReadInt64(Value(L"ROWSTAMP"))) VLogStream(4) << L"RS: " << Value(L"ROWSTAMP");
        return true;
    }

    // Drops the deletes but keeps the inserts. From here on RowDelete answers null for tunnels and
    // crossings.
    void Committed() override { deletes_ = {}; }
    // Drops every statement this class owns. ModeChosen is the one place that fills them again.
    // The period maps are left as they are.
    void Recover() override {
        inserts_ = {};
        deletes_ = {};
    }

    StructureClass class_ = Bridge;
    // The Bridge slot of inserts_ and deletes_ stays empty, since the base worker passes its
    // bridge statements in. In periods_ all three slots are used.
    std::array<std::unique_ptr<VIBStatement>, 3> inserts_;
    std::array<std::unique_ptr<VIBSqlStatement>, 3> deletes_;
    std::array<std::map<std::wstring, std::int32_t>, 3> periods_;
};

}  // namespace

void ImportISSO(VEKASUIImportContext* context) { VISSOWorker(*context).Run(); }

VSqlTexts StructureWorkerStatementTexts() {
    VSqlTexts texts;
    AppendSqlTexts(texts, ProfileStatementTexts(kISSOProfile));
    for (StructureClass kind : {Bridge, Tunnel, Crossing}) {
        const StructureTable& table = kStructureTables[kind];
        // Built without a database or transaction and not initialised: it only has to yield its
        // insert text from the declared columns.
        VIBStatement insert(nullptr, nullptr, table.table);
        DeclareStructureInsert(insert, kind);
        texts.push_back({std::string("ekasui ImportISSO insert ") + table.table, StringToWString(insert.InsertText())});
        // The bridge delete and clear SQL are already part of kISSOProfile, so only the other two
        // classes add theirs here.
        if (kind != Bridge) {
            texts.push_back({std::string("ekasui ImportISSO delete ") + table.table, StringToWString(table.deleteSql)});
            texts.push_back({std::string("ekasui ImportISSO clear ") + table.table, table.period.clearSql});
        }
    }
    return texts;
}
