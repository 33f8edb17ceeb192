#include "implib/kvlp/kvlpdirectionworkers.h"

#include <cwctype>
#include <locale>
#include <map>
#include <utility>
#include <vector>

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "baselib/text.h"
#include "dblib/dblib.h"
#include "implib/common/dberrortext.h"
#include "implib/common/importvalues.h"
#include "implib/common/requiredvalues.h"
#include "implib/common/wayqueries.h"
#include "implib/kvlp/kvlpimportcontext.h"
#include "implib/kvlp/kvlpsrvreporter.h"
#include "implib/kvlp/kvlpstatements.h"

namespace {

const VKVLPWorkerProfile kDirProfile = {
    .name = "KVLP_ImportDir",
    .file = L"UP.00.xml",
    .table = L"up",
    .entity = "up",
    .summary = L"направлений: %d из %d",
};

const VKVLPWorkerProfile kWayProfile = {
    .name = "KVLP_ImportWay",
    .file = L"WAY.00.xml",
    .table = L"way",
    .entity = "way",
    .summary = L"путей: %d из %d",
};

// Directions and ways are emptied, table by table, before the rows when the
// import is told to clear them: those of the directions the import holds
// (every direction of the database when it began, where a driver runs it),
// never one another import made meanwhile. A table that cannot be emptied
// (other data still refers to its rows) keeps what it held and gets no rows:
// its stage says why in the report and the summary, and writes nothing.
class VClearingWorker : public VKVLPWorker {
protected:
    // `items` names the table's rows for the user ("Направления").
    VClearingWorker(VKVLPImportContext& context, VKVLPWorkerCells& cells, const VKVLPWorkerProfile& profile,
                    const wchar_t* clearSql, const wchar_t* items)
        : VKVLPWorker(context, cells, profile), clearSql_(clearSql), items_(items) {}

    // False after a refusal was logged, reported and put into the summary.
    bool Clear() override {
        if (!context_.m_clearDirectionsAndWays) return true;
        // All of the table's rows or none.
        ExecuteImmediate(L"SAVEPOINT KVLP_CLEARING");
        try {
            std::vector<std::wstring> directions;
            if (context_.m_heldDirections)
                directions.assign(context_.m_heldDirections->begin(), context_.m_heldDirections->end());
            else
                QueryColumn(context_.m_database, transaction_, std::wstring(kDirectionCodesSql), directions);
            VIBSqlStatement clear(context_.m_database, transaction_, clearSql_);
            for (const std::wstring& direction : directions) {
                clear.SetAll(direction);
                clear.Execute();
            }
            ExecuteImmediate(L"RELEASE SAVEPOINT KVLP_CLEARING");
            return true;
        } catch (const VException& e) {
            ExecuteImmediate(L"ROLLBACK TO SAVEPOINT KVLP_CLEARING");
            GetLog().Write(VLogRecord(e.GetFullText(), 1));
            const std::wstring table = ForeignKeyTable(e.GetDescription());
            std::wstring cause = table.empty() ? e.GetDescription() : L"на них ссылаются данные таблицы " + table;
            while (!cause.empty() && std::iswspace(cause.back())) cause.pop_back();
            const std::wstring text =
                std::wstring(items_) + L" не удалены: " + cause + L". " + items_ + L" не загружены.";
            VLogStream(1) << text;
            reporter_->Report('E', kDbError, text, L"", L"", "", L"");
            AddSummaryLine(text);
            return false;
        }
    }

private:
    const wchar_t* clearSql_;
    const wchar_t* items_;
};

}  // namespace

void DeclareKvlpDirectionColumns(VIBStatement& insert) {
    insert.AddLongParam("enu_dir_type_id", VIBStatement::Input);
    insert.AddVarcharParam("code", VIBStatement::Input, 16);
    insert.AddVarcharParam("name", VIBStatement::Input, 255);
}

void DeclareKvlpWayColumns(VIBStatement& insert) {
    insert.AddVarcharParam("code", VIBStatement::Input, 16);
    insert.AddLongParam("adm_direction_id", VIBStatement::Input);
}

namespace {

class VDirWorker : public VClearingWorker {
public:
    VDirWorker(VKVLPImportContext& context, VKVLPWorkerCells& cells)
        : VClearingWorker(context, cells, kDirProfile, kClearDirectionsSql, L"Направления") {}

protected:
    void Prepare() override {
        insert_ = &NewInsert("ADM_DIRECTION");
        DeclareKvlpDirectionColumns(*insert_);
        insert_->Init();
    }

    void ImportRow() override {
        direction_ = Value(L"up_nom");
        way_.clear();
        if (context_.m_wayMode == ONE_WAY && direction_ != context_.m_chosenDirection) return;
        const std::int32_t type = KVLPDirectionType(Value(L"type"));
        if (context_.m_wayMode == MAIN_WAYS && type != 0) return;
        if (context_.m_wayMode == STATION_WAYS && (type == 0 || type == -1)) return;
        insert_->SetLong("enu_dir_type_id", type);
        if (!KeyKept(direction_, L"up_nom") || !SetText(*insert_, "code", direction_, L"up_nom") ||
            !SetText(*insert_, "name", Value(L"name"), L"name")) {
            TellRefused();
            return;
        }
        // A direction stored before is used, whatever its values: only a
        // refused one takes its ways along.
        if (TryInsert(*insert_))
            ++imported_;
        else if (WasRefused())
            TellRefused();
        CountAttempts();
    }

    // The results name the refused direction: its ways and what lies on them
    // are not loaded either.
    void TellRefused() {
        AddSummaryLine(RefusedDirectionText(direction_, refusal_));
    }
    // A direction the database refuses is told so, with what it takes along.
    void TellRefusal(const std::wstring&) override {}

private:
    VIBStatement* insert_ = nullptr;
};

class VWayWorker : public VClearingWorker {
public:
    VWayWorker(VKVLPImportContext& context, VKVLPWorkerCells& cells)
        : VClearingWorker(context, cells, kWayProfile, kClearWaysSql, L"Пути") {}

protected:
    void Prepare() override {
        ReadDirections();
        insert_ = &NewInsert("ADM_WAY");
        DeclareKvlpWayColumns(*insert_);
        insert_->Init();
    }

    void ImportRow() override {
        direction_ = Value(L"up_nom");
        way_.clear();
        // A way names its direction by its code: without one it has none.
        if (const std::optional<std::wstring> refusal = MissingValueRefusal(
                "ADM_DIRECTION", "CODE", direction_, FieldInFile(L"up_nom", RowFile()), RowLine())) {
            ReportValue(*refusal);
            return;
        }
        const auto listed = directions_.find(direction_);
        if (listed == directions_.end()) {
            const std::wstring text = L"Направление " + direction_ + L" отсутствует в БД";
            VLogStream(1) << text;
            reporter_->Report('E', -32, text, direction_, L"", "", L"");
            return;
        }
        const std::int32_t type = listed->second.second;
        if (context_.m_wayMode == MAIN_WAYS && type != 0) return;
        if (context_.m_wayMode == STATION_WAYS && (type == 0 || type == -1)) return;
        if (context_.m_wayMode == ONE_WAY && direction_ != context_.m_chosenDirection) return;
        insert_->SetLong("adm_direction_id", listed->second.first);
        number_ = Value(L"nom");
        if (!KeyKept(number_, L"nom") || !SetText(*insert_, "code", number_, L"nom")) return;
        if (TryInsert(*insert_)) ++imported_;
        CountAttempts();
    }

    std::wstring RowWhere() const override { return L"путь " + number_; }

private:
    // Direction code to (id, type), the first row of a code kept. A database
    // error is logged and reported; the list keeps what was read.
    void ReadDirections() {
        VIBDataHandlerParameter rows;
        try {
            context_.m_database->Query(transaction_, kKvlpDirectionsSql, rows);
        } catch (const VException& e) {
            GetLog().Write(VLogRecord(e.GetFullText(), 1));
            reporter_->Report('E', -32766, e.GetDescription(), L"", L"", "", L"");
        }
        const std::locale classic = std::locale::classic();
        for (size_t row = 0; row < rows.GetRowCount(); ++row)
            directions_.emplace(rows.GetValue(row, 0).AsString(classic),
                                std::make_pair(std::int32_t(rows.GetValue(row, 2).AsInt64()),
                                               std::int32_t(rows.GetValue(row, 1).AsInt64())));
    }

    VIBStatement* insert_ = nullptr;
    std::map<std::wstring, std::pair<std::int32_t, std::int32_t>> directions_;
    // The way number of the row in hand.
    std::wstring number_;
};

}  // namespace

std::int32_t KVLPDirectionType(const std::wstring& type) {
    static const std::pair<const wchar_t*, std::int32_t> types[] = {
        {L"Направление", 0}, {L"Станция", 1}, {L"Парк", 2}};
    for (const auto& [text, value] : types)
        if (EqualsIgnoringCase(type, text)) return value;
    return -1;
}

void KVLP_ImportDir(VKVLPImportContext& context, VKVLPWorkerCells& cells) {
    RunKVLPWorker<VDirWorker>(context, cells);
}

void KVLP_ImportWay(VKVLPImportContext& context, VKVLPWorkerCells& cells) {
    RunKVLPWorker<VWayWorker>(context, cells);
}
