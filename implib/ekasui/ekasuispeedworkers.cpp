/*
 * Loads the permitted speeds of way sections, together with their fast train variants, and the
 * temporary speed restrictions. Two workers give VEKASUIWorker a profile of tables, columns and
 * texts and override its hooks for whatever the profile cannot express. An ordinary speed row is
 * written from its profile, then the Inserted hook adds up to five fast train rows with the same
 * section and BPD_ID. A restriction row picks its period by its own dates instead. The closing
 * function lists the statement texts from the same profiles and declaring functions that the
 * workers use, so the two stay in step.
 */
#include "implib/ekasui/ekasuispeedworkers.h"

#include <array>
#include <map>
#include <memory>
#include <set>

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "baselib/text.h"
#include "dblib/dblib.h"
#include "implib/ekasui/ekasuiimportcontext.h"
#include "implib/common/importvalues.h"
#include "implib/common/srvreporter.h"
#include "implib/ekasui/ekasuiwayresolution.h"

namespace {

// An empty or absent speed is NULL; any other text that is no count refuses
// the row.
const VWorkerField kSpeedFields[] = {
    {.attribute = L"VPASS",
     .column = "speed1",
     .type = VFieldType::Count,
     .optional = true,
     .emptyIsNull = true,
     .absentIsNull = true,
     .failureText = L"Ошибочная скорость (пасс): "},
    {.attribute = L"VGR",
     .column = "speed2",
     .type = VFieldType::Count,
     .optional = true,
     .emptyIsNull = true,
     .absentIsNull = true,
     .failureText = L"Ошибочная скорость (груз): "},
    {.attribute = L"VPOR",
     .column = "speed3",
     .type = VFieldType::Count,
     .optional = true,
     .emptyIsNull = true,
     .absentIsNull = true,
     .failureText = L"Ошибочная скорость (прж): "},
};

// The columns and reading rules come from kSpeedFields, so the worker needs no SetFields of its
// own. The two statements take different ids: deleteSql is bound to the BPD_ID of one source row,
// clearSql to a period's id.
const VEKASUIWorkerProfile kSpeedsProfile = {
    .name = "ImportSpeeds",
    .stem = L"VUS",
    .entity = "vus",
    .kindLabel = L"Скорости",
    .table = "APR_SPEED",
    .deleteSql = "delete from apr_speed where bpd_id = ?",
    .periodTable = L"APR_SPEED_PERIOD",
    .periodColumn = "apr_speed_period_id",
    .clearSql = L"DELETE FROM APR_SPEED where apr_speed_period_id = ?",
    .periodFailure = L"Не удалось определить период скоростей пути ",
    .notImported = L". Скорости этого пути не загружены.",
    .rowstampLog = L"VUS: ROWSTAMP не является целым числом: ",
    .rowstampReport = L"VUS: ROWSTAMP не является целым числом: ",
    .summary = L"скоростей: %d из %d",
    .coordinates = VWorkerCoordinates::Section,
    .fields = kSpeedFields,
    .logDeleteRowstamp = false,
};

const wchar_t kTrClear[] = L"DELETE FROM APR_SPEED_TR where apr_speed_tr_period_id = ?";
// Names no train kind: the fast rows written for one source row share its BPD_ID, so a single run
// removes them for all kinds.
const wchar_t kTrDelete[] = L"delete from apr_speed_tr where bpd_id = ?";
const char kFastTable[] = "APR_SPEED_TR";

// The insert of a fast train speed.
void DeclareFastInsert(VIBStatement& insert) {
    insert.AddLongParam("apr_speed_tr_period_id", VIBStatement::Input);
    for (const char* column : kSectionColumns) insert.AddLongParam(column, VIBStatement::Input);
    insert.AddLongParam("speed", VIBStatement::Input);
    // The only nullable column here, so Inserted must give a value to each of the others before it
    // executes the statement.
    insert.AddInt64Param("rowstamp", VIBStatement::NullableInput);
    insert.AddLongParam("bpd_id", VIBStatement::Input);
}

// The fast train kinds in the order every row takes them; the speed key
// carries the train type (4, 6, 5, 7, 8).
struct FastKind {
    const wchar_t* attribute;
    // The key text keeps the kinds' periods on one way apart, although the kinds share one table
    // and one clear statement.
    VWorkerPeriod period;
    // The word of the value's failure text.
    const wchar_t* word;
};
// A kind's position here is also its index into periods_, whose size is taken from this array. A
// kind added here therefore gets a period map of its own without further changes.
const FastKind kFastKinds[] = {
    {L"VSAPS",
     {L"___SPEED_SAPSAN___", kTrClear, L"Не удалось определить период скоростей Сапсана на пути ",
      L"Не удалось определить период скоростей Сапсана пути ", L". Скорости Сапсана этого пути не загружены."},
     L"Сапсан"},
    {L"VLAST",
     {L"___SPEED_LASTOCHKA___", kTrClear, L"Не удалось определить период скоростей Ласточки на пути ",
      L"Не удалось определить период скоростей Ласточки пути ", L". Скорости Ласточки этого пути не загружены."},
     L"Ласточка"},
    {L"VSTRIJ",
     {L"___SPEED_STRIJ___", kTrClear, L"Не удалось определить период скоростей Стрижа на пути ",
      L"Не удалось определить период скоростей Стрижа пути ", L". Скорости Стрижа этого пути не загружены."},
     L"Стриж"},
    {L"VALLEGRO",
     {L"___SPEED_ALLEGRO___", kTrClear, L"Не удалось определить период скоростей Аллегро на пути ",
      L"Не удалось определить период скоростей Аллегро пути ", L". Скорости Аллегро этого пути не загружены."},
     L"Аллегро"},
    {L"VALLEGRO_NK",
     {L"___SPEED_ALLEGRO_NK___", kTrClear,
      L"Не удалось определить период скоростей Аллегро с наклоном кузова на пути ",
      L"Не удалось определить период скоростей Аллегро с наклоном кузова пути ",
      L". Скорости Аллегро с наклоном кузова этого пути не загружены."},
     L"Аллегро с наклоном кузова"},
};

// Keeps the fast train rows in step with the ordinary row: Deleted removes the old ones, Inserted
// writes the new ones. Both statements run in the worker's transaction_, so the two tables are
// committed or rolled back together.
class VSpeedsWorker : public VEKASUIWorker {
public:
    explicit VSpeedsWorker(VEKASUIImportContext& context) : VEKASUIWorker(context, kSpeedsProfile) {}

private:
    // The statements are built here and not in the constructor because the need for the delete
    // depends on IsUpdate(). In a full import fastDelete_ stays null, so Deleted must not be
    // reached then.
    void ModeChosen() override {
        fast_ = std::make_unique<VIBStatement>(context_.m_database, &transaction_, kFastTable);
        DeclareFastInsert(*fast_);
        fast_->Init();
        if (IsUpdate())
            fastDelete_ = std::make_unique<VIBSqlStatement>(context_.m_database, transaction_, kTrDelete);
    }

    void Deleted() override {
        // The exception ends in this hook: a failed delete becomes a warning with the row's
        // ROWSTAMP, and the caller carries on without learning of it.
        try {
            fastDelete_->SetInt32(0, row_.bpdId);
            fastDelete_->Execute();
        } catch (const VException& e) {
            GetLog().Write(VLogRecord(e.GetFullText(), 1));
            const std::wstring rowstamp = Value(L"ROWSTAMP");
            reporter_->Report('W', -5, L"TR: Ошибка удаления записи с ROWSTAMP = " + rowstamp, row_.direction,
                              row_.way, "", rowstamp);
        }
    }

    // The fast train speeds of a row that reached its insert. A kind without
    // a value (absent, empty or "0") leaves its period alone.
    void Inserted() override {
        for (size_t k = 0; k < std::size(kFastKinds); ++k) {
            const FastKind& kind = kFastKinds[k];
            // The empty default makes an absent attribute look like an empty one, so one test
            // below covers both.
            const std::wstring text = Value(kind.attribute, L"");
            if (text.empty() || text == L"0") continue;
            // Counted before the period and the speed are checked, so a value refused further down
            // is included in the count.
            ++extraRows_;
            // The period is resolved before the speed is read, so a value that turns out to be no
            // count has already passed through PeriodOf.
            const std::optional<std::int32_t> period = PeriodOf(kind.period, periods_[k]);
            if (!period) continue;
            const std::optional<std::int32_t> speed = ReadCount(text);
            if (!speed) {
                RefuseNumber(L"Ошибочная скорость (" + std::wstring(kind.word) + L"): " + text);
                continue;
            }
            // The bounds below are dereferenced without a check, which holds only because the
            // row's own insert has already accepted the same attributes. Index 0 is read as a
            // kilometre (0 % 2 == 0) and index 1 as a metre, so the column and attribute arrays
            // must keep the same order.
            fast_->SetLong("apr_speed_tr_period_id", *period);
            // The section read before the row's insert (SetCoordinates):
            // kilometres and metres alternate.
            for (size_t c = 0; c < std::size(kSectionColumns); ++c)
                fast_->SetLong(kSectionColumns[c], *ReadBound(Value(kSectionAttributes[c]), c % 2 == 0));
            fast_->SetLong("speed", *speed);
            fast_->SetLong("bpd_id", row_.bpdId);
            // One statement serves all kinds and rows, so a missing stamp is set to NULL
            // explicitly and not just left out.
            if (const std::optional<std::int64_t> stamp = ReadInt64(Value(L"ROWSTAMP")))
                fast_->SetInt64("rowstamp", *stamp);
            else
                fast_->SetNull("rowstamp");
            ExecInsert(*fast_);
        }
    }

    void Committed() override { fastDelete_.reset(); }
    void Recover() override {
        fast_.reset();
        fastDelete_.reset();
    }

    std::unique_ptr<VIBStatement> fast_;
    std::unique_ptr<VIBSqlStatement> fastDelete_;
    // One map for each kind, because the same way has a different period for each of them; a
    // shared map would mix their ids.
    std::array<std::map<std::wstring, std::int32_t>, std::size(kFastKinds)> periods_;
};

// Lists no fields: the reason and the three speeds are declared by DeclareTempSpeedFields and
// filled by SetFields.
const VEKASUIWorkerProfile kTempSpeedProfile = {
    .name = "ImportTempSpeed",
    .stem = L"WRN",
    .entity = "wrn",
    .kindLabel = L"Временные ограничения",
    .table = "APR_TEMPSPEED",
    .deleteSql = "delete from APR_TEMPSPEED where bpd_id = ?",
    .periodTable = L"APR_TEMPSPEED_PERIOD",
    .periodColumn = "apr_tempspeed_period_id",
    .clearSql = L"DELETE FROM APR_TEMPSPEED where apr_tempspeed_period_id = ?",
    .periodFailure = L"Не удалось определить период временных ограничений ",
    .notImported = L". Временные ограничения этого пути не загружены.",
    .rowstampLog = L"TempSpeeds: ROWSTAMP не является целым числом: ",
    .rowstampReport = L"TempSpeeds: ROWSTAMP не является целым числом: ",
    .summary = L"временных ограничений: %d из %d",
    .coordinates = VWorkerCoordinates::Section,
};

// The restriction reasons of the codes the table names; any other code is 0.
std::int32_t RestrictionReason(std::int32_t code) {
    static const std::map<std::int32_t, std::int32_t> reasons = {
        {440, 2}, {512, 3}, {513, 4}, {514, 5}, {515, 6}, {522, 7}, {525, 8},
        {550, 9}, {551, 10}, {552, 11}, {553, 12}, {561, 13}, {562, 14},
    };
    const auto reason = reasons.find(code);
    // Code 512 gives 3, while 516 is not in the table and gives 0. That 0 is stored as a value,
    // unlike a code that cannot be read, which is stored as NULL.
    return reason == reasons.end() ? 0 : reason->second;
}

const char* const kSpeedColumns[] = {"speed1", "speed2", "speed3"};

// A restriction goes under the way's period of exactly its own dates, looked
// up for every row; each such period loses its older restrictions once in a
// full import.
void DeclareTempSpeedFields(VIBStatement& insert) {
    // This is a free function so that SpeedWorkerStatementTexts can declare the same insert
    // without creating a worker.
    insert.AddLongParam("enu_tempspeed_reason_id", VIBStatement::NullableInput);
    DeclareProfileCoordinates(insert, kTempSpeedProfile);
    for (const char* column : kSpeedColumns) insert.AddLongParam(column, VIBStatement::NullableInput);
}

class VTempSpeedWorker : public VEKASUIWorker {
public:
    explicit VTempSpeedWorker(VEKASUIImportContext& context) : VEKASUIWorker(context, kTempSpeedProfile) {}

private:
    bool RowWanted() override { return Value(L"cancelled") != L"0"; }

    std::optional<std::int32_t> RowPeriod() override {
        // Only the first ten characters count, so a time after the date is cut off; a shorter text
        // is kept whole.
        const std::wstring start = Value(L"B_DATE").substr(0, 10);
        const std::wstring end = Value(L"E_DATE").substr(0, 10);
        std::wstring idText;
        bool found = false;
        // A date that is no date, and any server error of the look-up, fail the row's period.
        std::int32_t day = 0;
        // Parsing serves only as a check: day is overwritten and never used, and the look-up gets
        // the texts themselves.
        if (ParseIscDate(start, day) && ParseIscDate(end, day)) {
            try {
                found = FindOrCreateDatedPeriod(context_, idText, row_.direction, row_.way, profile_.periodTable,
                                                start, end, transaction_);
            } catch (const VException& e) {
                GetLog().Write(VLogRecord(e.GetFullText(), 1));
            } catch (const std::exception& e) {
                VLogStream(1) << e.what();
            }
        }
        // The id comes back as text, so there are two ways to have none: the look-up failed, or it
        // succeeded with a text that is no integer. Only the second logs the text below.
        const std::optional<std::int32_t> id = found ? ReadInteger<std::int32_t>(idText) : std::nullopt;
        if (!id) {
            const std::wstring text = profile_.periodFailure + row_.way + L" направления " + row_.direction;
            VLogStream(1) << text << profile_.notImported;
            reporter_->Report('E', -6, text, row_.direction, row_.way, "", L"");
            if (found) VLogStream(4) << L"WROND PERIOD ID: " << idText;
            return std::nullopt;
        }
        // insert().second is true only when the id is new to the set. Rows on periods 17, 17 and
        // 18 clear on the first and third row, so the second does not wipe out what the first one
        // wrote.
        if (!IsUpdate() && cleared_.insert(*id).second)
            ExecuteWithId(profile_.clearSql, *id);
        return id;
    }

    void DeclareFields(VIBStatement& insert) override { DeclareTempSpeedFields(insert); }

    // A bad reason is NULL after its report and the row goes on; a speed
    // that is no count refuses the row.
    bool SetFields(VIBStatement& insert) override {
        if (const std::optional<std::int32_t> code = ReadInteger<std::int32_t>(Value(L"KOD"))) {
            insert.SetLong("enu_tempspeed_reason_id", RestrictionReason(*code));
        } else {
            ReportValue('E', L"Ошибочный код причины: " + Value(L"CODE"));
            insert.SetNull("enu_tempspeed_reason_id");
        }
        // False refuses the whole row, before its speed is looked at.
        if (!SetCoordinates(insert)) return false;
        const std::optional<std::int32_t> speed = ReadCount(Value(L"SPEED"));
        if (!speed) {
            RefuseNumber(L"Ошибочная скорость: " + Shown(L"SPEED"));
            return false;
        }
        // A restriction has a single speed, which fills all three columns: SPEED 60 gives 60 in
        // speed1, speed2 and speed3.
        for (const char* column : kSpeedColumns) insert.SetLong(column, *speed);
        return true;
    }

    std::set<std::int32_t> cleared_;
};

}  // namespace

void ImportSpeeds(VEKASUIImportContext* context) { VSpeedsWorker(*context).Run(); }
void ImportTempSpeed(VEKASUIImportContext* context) { VTempSpeedWorker(*context).Run(); }

VSqlTexts SpeedWorkerStatementTexts() {
    VSqlTexts texts;
    AppendSqlTexts(texts, ProfileStatementTexts(kSpeedsProfile, [](VIBStatement& s) { DeclareProfileFields(s, kSpeedsProfile); }));
    AppendSqlTexts(texts, ProfileStatementTexts(kTempSpeedProfile, DeclareTempSpeedFields));
    texts.push_back({"ekasui ImportSpeeds fast clear", kTrClear});
    texts.push_back({"ekasui ImportSpeeds fast delete", kTrDelete});
    // Null database and transaction are enough here because the statement is only declared and
    // asked for its text, never executed.
    VIBStatement fast(nullptr, nullptr, kFastTable);
    DeclareFastInsert(fast);
    texts.push_back({"ekasui ImportSpeeds fast insert", StringToWString(fast.InsertText())});
    return texts;
}
