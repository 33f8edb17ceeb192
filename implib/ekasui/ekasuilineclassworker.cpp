/*
 * Imports the sections of a way with their line class and line group. The shared run of
 * VEKASUIWorker calls the overrides here: ImportRows settles the road first, RowPeriod yields the
 * way a row belongs to, and SetFields fills the insert. A wrong section refuses the row, while a
 * wrong class or group is reported and stored as 0. The same declaring function serves the worker
 * and the list of statement texts.
 */
#include "implib/ekasui/ekasuilineclassworker.h"

#include <map>

#include "baselib/log.h"
#include "baselib/text.h"
#include "dblib/dblib.h"
#include "implib/ekasui/ekasuiimportcontext.h"
#include "implib/common/importvalues.h"
#include "implib/common/srvreporter.h"

namespace {

// The period column is adm_way_id because these rows hang on the way itself; for the same reason
// no period table or clearing statement is set.
const VEKASUIWorkerProfile kLineClassProfile = {
    .name = "ImportLineClass",
    .stem = L"CLASS_LINE",
    .entity = "class_line",
    .kindLabel = L"Класс линии",
    .table = "APR_LINECLASS",
    .deleteSql = "delete from APR_LINECLASS where bpd_id = ?",
    .periodColumn = "adm_way_id",
    .rowstampLog = L"CLASS_LINE: ROWSTAMP не является целым числом: ",
    .rowstampReport = L"CLASS_LINE: ROWSTAMP не является целым числом: ",
    .summary = L"классов линий: %d из %d",
    .coordinates = VWorkerCoordinates::Section,
    .spacedIdentityLog = true,
    .coordinateFromStart = false,
    .notLoadedReport = L"Класс линии: Файл CLASS_LINE.xml не загружен.",
};

// A free function, so that LineClassWorkerStatementTexts can declare the same columns without a
// worker.
void DeclareLineClassFields(VIBStatement& insert) {
    DeclareProfileCoordinates(insert, kLineClassProfile);
    insert.AddLongParam("enu_lineclass_id", VIBStatement::Input);
    insert.AddLongParam("enu_special_lines_id", VIBStatement::Input);
}

class VLineClassWorker : public VEKASUIWorker {
public:
    explicit VLineClassWorker(VEKASUIImportContext& context) : VEKASUIWorker(context, kLineClassProfile) {}

private:
    // The road's id first; from then on the report rows carry the row's start.
    void ImportRows(const std::wstring& version) override {
        // Without the road's id no row is read, and the coordinate is not attached to the report.
        if (!RoadIdInUiTransaction()) return;
        AttachCoordinate();
        VEKASUIWorker::ImportRows(version);
    }

    // The way in place of a period; a full import adds to what the ways hold.
    std::optional<std::int32_t> RowPeriod() override {
        // The id returned goes where other kinds put a period id; without one the row cannot be
        // stored.
        return WayOf(ways_, L"Не удалось определить ID пути. Классы линии этого пути не загружены. Направление-путь: " +
                                row_.key,
                     L"Ошибочный ID в базе: ", L"");
    }

    void DeclareFields(VIBStatement& insert) override { DeclareLineClassFields(insert); }

    // The section refuses the row; a wrong class or group is stored as 0.
    bool SetFields(VIBStatement& insert) override {
        // Checked first, so a row refused for its section gets no report about its class or group.
        if (!SetCoordinates(insert)) return false;
        insert.SetLong("enu_lineclass_id", LineClass());
        insert.SetLong("enu_special_lines_id", Group());
        return true;
    }

    // CLASS is preferred, and CLASS_NOM stands in when CLASS is missing or blank. Blank in both is
    // a warning (-22), a value outside 1 to 5 an error (-18); both give 0. CLASS "3" gives 3,
    // CLASS "6" gives 0.
    std::int32_t LineClass() {
        std::wstring text = Value(L"CLASS", L"");
        if (IsBlankText(text)) text = Code(L"CLASS_NOM");
        const std::wstring rowstamp = Value(L"ROWSTAMP");
        if (IsBlankText(text)) {
            VLogStream(2) << L"Пустой класс линии у записи с ROWSTAMP " << rowstamp;
            reporter_->Report('W', -22, L"Пустой класс линии", row_.direction, row_.way, "", rowstamp);
            return 0;
        }
        const std::wstring problem = L"Ошибочный класс линии: " + text + L" Направление-путь: " + row_.key;
        std::int32_t value = 0;
        if (const std::optional<std::int32_t> number = ReadInteger<std::int32_t>(text))
            value = *number;
        else
            ReportClass(-7, problem, rowstamp);
        if (value >= 1 && value <= 5) return value;
        ReportClass(-18, problem, rowstamp);
        return 0;
    }

    void ReportClass(std::int16_t code, const std::wstring& text, const std::wstring& rowstamp) {
        VLogStream(1) << text;
        VLogStream(4) << L"RS: " << rowstamp;
        reporter_->Report('E', code, text, row_.direction, row_.way, "", rowstamp);
    }

    // Differs from the class in its source, a letter instead of a number; blank and unknown
    // letters both end as 0, told apart in the report by -22 and -18.
    std::int32_t Group() {
        const std::wstring code = Code(L"GROUP_CODE");
        const std::wstring rowstamp = Value(L"ROWSTAMP");
        if (IsBlankText(code)) {
            VLogStream(2) << L"Пустая группа линии у записи с ROWSTAMP " << rowstamp;
            reporter_->Report('W', -22, L"Пустая группа линии", row_.direction, row_.way, "", rowstamp);
            return 0;
        }
        if (const std::optional<std::int32_t> group = LineGroup(code)) return *group;
        VLogStream(2) << L"Ошибочная группа линии у записи с ROWSTAMP " << rowstamp;
        reporter_->Report('E', -18, L"Ошибочная группа линии", row_.direction, row_.way, "", rowstamp);
        return 0;
    }

    // Handed to WayOf with each row; a member, so that its contents last for the whole run.
    std::map<std::wstring, std::int32_t> ways_;
};

}  // namespace

std::optional<std::int32_t> LineGroup(const std::wstring& code) {
    // В, the Latin C, П, Г, О, Т, М.
    static const wchar_t groups[] = L"\u0412C\u041F\u0413\u041E\u0422\u041C";
    // A longer text is refused even when it starts with a valid letter.
    if (code.size() != 1) return std::nullopt;
    const wchar_t upper = UpperCase(code[0]);
    // The position in the string is the stored number, so the letters must not be reordered: П
    // stands at index 2 and gives 3. The Cyrillic С is another character than the Latin C at index
    // 1 and finds no group.
    for (size_t i = 0; groups[i]; ++i)
        if (groups[i] == upper) return std::int32_t(i + 1);
    return std::nullopt;
}

void ImportLineClass(VEKASUIImportContext* context) { VLineClassWorker(*context).Run(); }

VSqlTexts LineClassWorkerStatementTexts() {
    VSqlTexts texts;
    AppendSqlTexts(texts, ProfileStatementTexts(kLineClassProfile, DeclareLineClassFields));
    return texts;
}
