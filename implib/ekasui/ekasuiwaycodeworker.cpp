#include "implib/ekasui/ekasuiwaycodeworker.h"

#include <limits>
#include <map>
#include <set>

#include "baselib/log.h"
#include "baselib/text.h"
#include "dblib/dblib.h"
#include "implib/ekasui/ekasuiimportcontext.h"
#include "implib/common/presentrows.h"
#include "implib/common/rowfate.h"
#include "implib/common/srvreporter.h"
#include "implib/ekasui/ekasuiidentifierholder.h"
#include "implib/ekasui/ekasuiidentifierlock.h"

namespace {

const VEKASUIWorkerProfile kWayCodeProfile = {
    .name = "ImportEkasuiCode",
    .stem = L"WAY",
    .entity = "ekasui_code",
    .kindLabel = L"Коды путей ЕКАСУИ",
    .table = "ADM_EKASUI_CODE",
    .deleteSql = "delete from ADM_EKASUI_CODE where bpd_id = ?",
    .periodColumn = "adm_way_id",
    .summary = L"кодов пути ЕКАСУИ: %d из %d",
    .spacedIdentityLog = true,
    .coordinateFromStart = false,
    .notLoadedReport = L"Коды путей ЕКАСУИ: Файл WAY.xml не загружен.",
    .wayAttribute = L"NOM",
    .rowstamp = false,
};

// The table's rows above an ID, in the order of their IDs: the identifiers
// are read once a run and then as the table grows, by its primary key, so
// that a row costs the same however many the table holds.
const wchar_t* const kIdentifiersAboveSql =
    L"select id, ekasui_id, adm_way_id from ADM_EKASUI_CODE where id > ? order by id";
// The codes and the id of a way that holds the identifier, found by the way.
const wchar_t* const kWayHolderSql =
    L"select first 1 w.code, d.code, w.id from ADM_EKASUI_CODE c join ADM_WAY w on w.id = c.adm_way_id join "
    L"ADM_DIRECTION d on d.id = w.adm_direction_id where c.adm_way_id = ? and c.ekasui_id = ?";

// The server compares texts without their trailing blanks.
std::wstring Compared(std::wstring identifier) {
    identifier.erase(identifier.find_last_not_of(L' ') + 1);
    return identifier;
}

void DeclareWayCodeFields(VIBStatement& insert) {
    insert.AddLongParam("adm_road_id", VIBStatement::Input);
    insert.AddVarcharParam("ekasui_id", VIBStatement::Input, std::int16_t(kEKASUIIdentifierBytes));
}

class VWayCodeWorker : public VEKASUIWorker {
public:
    explicit VWayCodeWorker(VEKASUIImportContext& context) : VEKASUIWorker(context, kWayCodeProfile) {}

private:
    void ImportRows(const std::wstring& version) override {
        const std::optional<std::int32_t> road = RoadIdInUiTransaction();
        if (!road) return;
        road_ = *road;
        // Another identifier import at the same time would decide about the
        // same identifiers: the run writes nothing without the lock.
        bool savedSince = false;
        std::optional<std::wstring> refusal = LockWayIdentifiers(context_.m_database, transaction_, &savedSince);
        if (refusal && savedSince) {
            // Another clerk saved identifiers after this transaction began;
            // it has written none yet (its report lines are kept): one begun
            // now sees them and may take the lock.
            VLogStream(4) << *refusal;
            context_.m_database->Commit(transaction_);
            transaction_ = context_.m_database->StartTransaction();
            refusal = LockWayIdentifiers(context_.m_database, transaction_);
        }
        if (refusal) {
            NotLoaded(L"не загружены", *refusal);
            return;
        }
        presentRows_ = std::make_unique<VPresentRows>(Fates(), kWayCodeProfile.table, kWayCodeProfile.periodColumn);
        VEKASUIWorker::ImportRows(version);
    }

    // A commit with retaining lets the lock go: it is taken again, and the
    // rows after a failure are passed over.
    void Retained() override {
        if (lost_) return;
        if (const std::optional<std::wstring> refusal = LockWayIdentifiers(context_.m_database, transaction_)) {
            lost_ = true;
            NotLoaded(L"загружены не все", *refusal);
        }
    }
    bool RowWanted() override {
        if (lost_) ++passedOver_;
        return !lost_;
    }
    // The rows passed over after the lock was lost are failures of the run,
    // and its version is not the database's.
    void RowsDone() override {
        if (!lost_) return;
        const std::wstring text = RowFile() + L": строк не загружено после потери блокировки кодов путей: " +
                                  std::to_wstring(passedOver_) + L"; версия пакета для кодов путей ЕКАСУИ не записана";
        VLogStream(1) << text;
        TellInResults(text);
    }
    bool VersionHolds() const override { return !lost_; }

    // The refusal of the rest of the file: logged, reported and in the results.
    void NotLoaded(const std::wstring& what, const std::wstring& reason) {
        const std::wstring text = RowFile() + L": идентификаторы путей ЕКАСУИ " + what + L": " + reason;
        EndEarly(kDbError, text);
        TellInResults(text);
    }

    // The way itself; a full import adds identifiers and deletes none.
    std::optional<std::int32_t> RowPeriod() override {
        return WayOf(ways_,
                     L"Не удалось определить ID пути. Идентификатор пути ЕКАСУИ не загружен. Направление-путь: " +
                         row_.key,
                     L"Ошибочный ID в базе: ", L"");
    }

    void DeclareFields(VIBStatement& insert) override { DeclareWayCodeFields(insert); }

    // A missing identifier is refused as an empty one.
    bool SetFields(VIBStatement& insert) override {
        insert.SetLong("adm_road_id", road_);
        const std::wstring identifier = Code(L"ASSETNUM");
        if (IsBlankText(identifier)) {
            const std::wstring text = L"Пустой идентификатор пути ЕКАСУИ. Направление-путь: " + row_.key;
            const std::wstring rowstamp = Value(L"ROWSTAMP");
            VLogStream(1) << text;
            VLogStream(4) << L"RS: " << rowstamp;
            reporter_->Report('E', -20, text, row_.direction, row_.way, "", rowstamp);
            return false;
        }
        if (const std::optional<std::wstring> refusal = AlteredKey(L"ASSETNUM", identifier)) {
            ReportValue('E', *refusal);
            return false;
        }
        const std::string bytes = WStringToDbText(identifier);
        if (bytes.size() > kEKASUIIdentifierBytes) {
            ReportValue('E', L"Идентификатор пути ЕКАСУИ длиннее 40 байт: " + identifier);
            return false;
        }
        if (const std::optional<std::wstring> refusal = HeldByOtherWay(identifier)) {
            ReportValue('E', *refusal);
            return false;
        }
        insert.SetVarchar("ekasui_id", bytes);
        return true;
    }

    // The ways the table holds each identifier on, brought up to the rows
    // the transaction sees now: those above the largest ID read so far, and
    // the rows this run stored.
    // Every way that ever held it stays among them; the look-up by the way
    // tells whether it still does.
    void ReadNewHolders() {
        if (!identifiersAbove_)
            identifiersAbove_ =
                std::make_unique<VIBSqlStatement>(context_.m_database, transaction_, kIdentifiersAboveSql);
        identifiersAbove_->SetAll(largestId_);
        identifiersAbove_->Execute();
        while (identifiersAbove_->Fetch()) {
            largestId_ = identifiersAbove_->GetInt64(0);
            holders_[Compared(identifiersAbove_->GetWText(1))].insert(identifiersAbove_->GetInt64(2));
        }
    }

    // One identifier names one way: the refusal of a row whose identifier
    // another way holds; none when no other way holds it. The row's way is
    // resolved before its fields are set.
    std::optional<std::wstring> HeldByOtherWay(const std::wstring& identifier) {
        ReadNewHolders();
        const auto ways = holders_.find(Compared(identifier));
        if (ways == holders_.end()) return std::nullopt;
        if (!wayHolder_) wayHolder_ = std::make_unique<VIBSqlStatement>(context_.m_database, transaction_, kWayHolderSql);
        VIBDataHandlerParameter holder;
        for (const std::int64_t way : ways->second) {
            if (way == row_.periodId) continue;
            QueryBoundRows(*wayHolder_, holder, way, identifier);
            if (holder.GetRowCount() > 0) break;
        }
        if (holder.GetRowCount() == 0) return std::nullopt;
        const auto given = givenByRun_.find(Compared(identifier));
        const std::wstring where = given != givenByRun_.end() && given->second.way == holder.GetValue(0, 2).AsInt64()
                                       ? L" (строка пакета с WAYID " + std::to_wstring(given->second.bpdId) + L")"
                                       : L" в базе данных";
        return RowPlaceText(RowFile(), row_.direction, row_.way, L"ASSETNUM " + identifier) + L": " +
               IdentifierHeldText(holder.GetValue(0, 0).AsString(), holder.GetValue(0, 1).AsString(), where);
    }

    // An identifier already there with the same way, road and row is not
    // stored again, nor one the package repeats.
    void InsertRow(VIBStatement& insert) override {
        ExecInsert(insert, [&] {
            const VRowFate fate = presentRows_->Store(insert, row_.periodId);
            if (fate == VRowFate::Stored) {
                // The run's own rows take IDs from the identity, which may lie
                // below the largest ID read: they are held here, not reread.
                const std::wstring identifier = Compared(Value(L"ASSETNUM", L""));
                givenByRun_.insert_or_assign(identifier, Given{row_.periodId, row_.bpdId});
                holders_[identifier].insert(row_.periodId);
            }
            return fate;
        });
    }

    void Recover() override {
        presentRows_.reset();
        identifiersAbove_.reset();
        wayHolder_.reset();
    }

    std::int32_t road_ = 0;
    // The lock was lost after a commit and could not be taken again; the
    // rows passed over since.
    bool lost_ = false;
    std::int64_t passedOver_ = 0;
    std::map<std::wstring, std::int32_t> ways_;
    std::unique_ptr<VPresentRows> presentRows_;
    std::unique_ptr<VIBSqlStatement> identifiersAbove_;
    std::unique_ptr<VIBSqlStatement> wayHolder_;
    // The ways of each identifier (as the server compares it) and the
    // largest ID read.
    std::map<std::wstring, std::set<std::int64_t>> holders_;
    std::int64_t largestId_ = std::numeric_limits<std::int32_t>::min();
    // The way and the row (WAYID) this run gave each identifier to last.
    struct Given {
        std::int64_t way;
        std::int32_t bpdId;
    };
    std::map<std::wstring, Given> givenByRun_;
};

}  // namespace

void ImportEkasuiCode(VEKASUIImportContext* context) { VWayCodeWorker(*context).Run(); }

VSqlTexts WayCodeWorkerStatementTexts() {
    VSqlTexts texts;
    AppendSqlTexts(texts, ProfileStatementTexts(kWayCodeProfile, DeclareWayCodeFields));
    VIBStatement insert(nullptr, nullptr, kWayCodeProfile.table);
    DeclareProfileInsert(insert, kWayCodeProfile, DeclareWayCodeFields);
    AppendSqlTexts(texts, VPresentRows::StatementTexts(kWayCodeProfile.table, insert.InsertText(),
                                                       kWayCodeProfile.periodColumn));
    texts.push_back({"ekasui ImportEkasuiCode identifiers above", kIdentifiersAboveSql});
    texts.push_back({"ekasui ImportEkasuiCode way holder", kWayHolderSql});
    return texts;
}
