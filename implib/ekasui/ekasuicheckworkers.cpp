/*
 * Loads measured track sections through the shared EKASUI worker: a constant profile supplies the
 * table, SQL and message texts, and two tables of measures drive both the declaration and the
 * filling of the insert's parameters. For a row, the coordinates and the required statistics are
 * set first and can refuse it, while the trailing measures fall back to NULL. The same declaring
 * functions serve the worker and the list of statement texts, so both describe the same columns in
 * the same order.
 */
#include "implib/ekasui/ekasuicheckworkers.h"

#include <cstdint>
#include <optional>

#include "dblib/dblib.h"
#include "implib/common/importvalues.h"

namespace {

// One profile serves the worker, the coordinate parameters and the statement texts. The period
// column is spelled both in periodColumn and inside clearSql, so a rename must change both; the
// summary carries two %d places that a new wording has to keep.
const VEKASUIWorkerProfile kCheckSectionsProfile = {
    .name = "ImportCheckSections",
    .stem = L"CTRLUCH",
    .entity = "ctrluch",
    .kindLabel = L"Контрольные участки",
    .table = "APR_CHECK_SECTIONS",
    .deleteSql = "delete from apr_check_sections where bpd_id = ?",
    .periodTable = L"APR_CHECK_SECTIONS_PERIOD",
    .periodColumn = "apr_check_sections_period_id",
    .clearSql = L"DELETE FROM APR_CHECK_SECTIONS where apr_check_sections_period_id = ?",
    .periodFailure = L"Не удалось определить период контрольных участков пути ",
    .notImported = L". Контрольные участки этого пути не загружены.",
    .rowstampLog = L"CTRLUCH: ROWSTAMP не является целым числом: ",
    .rowstampReport = L"CTRLUCH: ROWSTAMP не является целым числом: ",
    .summary = L"контрольных участков: %d из %d",
    .coordinates = VWorkerCoordinates::Section,
};

// A value of a measured section: a whole number (scale 0), a decimal kept
// to `scale` decimals, or a single-precision number.
struct Measure {
    // Names the source value, both when it is read and when a failed one is shown in the report.
    const wchar_t* attribute;
    // Used to declare the parameter and later to set it, so both steps address the same column.
    const char* column;
    // Zero selects a whole number unless `single` is set; the scale is passed on only when a
    // decimal parameter is declared.
    std::uint8_t scale;
    // A prefix: the offending value is appended directly, hence the trailing colon and blank.
    const wchar_t* failureText;
    // Takes precedence over the scale: UR_MO has scale 0 and is still read as a decimal, not as an
    // integer.
    bool single = false;
};

// Required: a bad one refuses the row.
const Measure kStatistics[] = {
    {L"SH_MO", "avg_width", 2, L"Ошибочное МО ШК: "},
    {L"UR_MO", "avg_level", 0, L"Ошибочное МО уровня: ", true},
    {L"SH_SKO", "sko_width", 2, L"Ошибочное СКО ШК: "},
    {L"UR_SKO", "sko_level", 0, L"Ошибочное СКО уровня: ", true},
};

// Optional: a bad or absent one is NULL after its report.
const Measure kMeasures[] = {
    {L"GAB_MO", "GAB_MO", 0, L"Ошибочное МО габарита приближения левой стороны: "},
    {L"R_GAB_MO", "R_GAB_MO", 0, L"Ошибочное МО габарита приближения правой стороны: "},
    {L"DKOL_MO", "DKOL_MO", 0, L"Ошибочное МО диаметра колеса: "},
    {L"BOX_MO", "BOX_MO", 0, L"Ошибочное МО заполнения шпальных ящиков: "},
    {L"IZN_NG_MO", "IZN_NG_MO", 0, L"Ошибочное МО износа нерабочей грани левой нити: "},
    {L"R_IZN_NG_MO", "R_IZN_NG_MO", 0, L"Ошибочное МО износа нерабочей грани правой нити: "},
    {L"PODUKL_MO", "PODUKL_MO", 3, L"Ошибочное МО нормы подуклонки левой нити: "},
    {L"R_PODUKL_MO", "R_PODUKL_MO", 3, L"Ошибочное МО нормы подуклонки правой нити: "},
    {L"PLECHO_MO", "PLECHO_MO", 0, L"Ошибочное МО плеча балластной призмы левой нити: "},
    {L"R_PLECHO_MO", "R_PLECHO_MO", 0, L"Ошибочное МО плеча балластной призмы правой нити: "},
    {L"SHGR_MO", "SHGR_MO", 1, L"Ошибочное МО ширины головки рельса левой нити: "},
    {L"R_SHGR_MO", "R_SHGR_MO", 1, L"Ошибочное МО ширины головки рельса правой нити: "},
    {L"GAB_SKO", "GAB_SKO", 0, L"Ошибочное СКО габарита приближения левой стороны: "},
    {L"R_GAB_SKO", "R_GAB_SKO", 0, L"Ошибочное СКО габарита приближения правой стороны: "},
    {L"DKOL_SKO", "DKOL_SKO", 0, L"Ошибочное СКО диаметра колеса: "},
    {L"BOX_SKO", "BOX_SKO", 0, L"Ошибочное СКО заполнения шпальных ящиков: "},
    {L"IZN_NG_SKO", "IZN_NG_SKO", 0, L"Ошибочное СКО износа нерабочей грани левой нити: "},
    {L"R_IZN_NG_SKO", "R_IZN_NG_SKO", 0, L"Ошибочное СКО износа нерабочей грани правой нити: "},
    {L"PODUKL_SKO", "PODUKL_SKO", 2, L"Ошибочное СКО нормы подуклонки левой нити: "},
    {L"R_PODUKL_SKO", "R_PODUKL_SKO", 2, L"Ошибочное СКО нормы подуклонки правой нити: "},
    {L"PLECHO_SKO", "PLECHO_SKO", 0, L"Ошибочное СКО плеча балластной призмы левой нити: "},
    {L"R_PLECHO_SKO", "R_PLECHO_SKO", 0, L"Ошибочное СКО плеча балластной призмы правой нити: "},
    {L"SHGR_SKO", "SHGR_SKO", 1, L"Ошибочное СКО ширины головки рельса левой нити: "},
    {L"R_SHGR_SKO", "R_SHGR_SKO", 1, L"Ошибочное СКО ширины головки рельса правой нити: "},
};

// The choice of parameter type here must stay in step with the setter chosen in Set: float, long
// or numeric for the same measure.
void Declare(VIBStatement& insert, const Measure& measure, std::int32_t kind) {
    if (measure.single)
        insert.AddFloatParam(measure.column, kind);
    else if (measure.scale == 0)
        insert.AddLongParam(measure.column, kind);
    else
        insert.AddNumericParam(measure.column, kind, measure.scale);
}

// The kind's columns of the insert, and its trailing measures.
void DeclareCheckSectionFields(VIBStatement& insert) {
    DeclareProfileCoordinates(insert, kCheckSectionsProfile);
    for (const Measure& m : kStatistics) Declare(insert, m, VIBStatement::Input);
}
void DeclareCheckSectionMeasures(VIBStatement& insert) {
    // Nullable, because SetTrailingFields stores NULL for a value that does not convert.
    for (const Measure& m : kMeasures) Declare(insert, m, VIBStatement::NullableInput);
}

class VCheckSectionsWorker : public VEKASUIWorker {
public:
    explicit VCheckSectionsWorker(VEKASUIImportContext& context) : VEKASUIWorker(context, kCheckSectionsProfile) {}

private:
    void DeclareFields(VIBStatement& insert) override { DeclareCheckSectionFields(insert); }
    void DeclareTrailingFields(VIBStatement& insert) override { DeclareCheckSectionMeasures(insert); }

    bool SetFields(VIBStatement& insert) override {
        if (!SetCoordinates(insert)) return false;
        // Stops at the first statistic that fails, so a row with several bad ones gets a report
        // for just the first.
        for (const Measure& m : kStatistics)
            if (!Set(insert, m)) return false;
        return true;
    }
    void SetTrailingFields(VIBStatement& insert) override {
        // Failures do not end the loop: each bad measure gets its own report, and every column
        // ends up with a value or NULL.
        for (const Measure& m : kMeasures)
            if (!Set(insert, m)) insert.SetNull(m.column);
    }

    // False after the value's report (E -7) when it does not convert.
    bool Set(VIBStatement& insert, const Measure& measure) {
        const std::wstring text = Value(measure.attribute);
        // Whole-number measures have no decimal fallback, and their text is not passed through
        // ReplaceFirstComma. SH_MO with scale 2 takes the other branch, where a text such as
        // "1520,5" has its comma replaced before conversion.
        if (measure.scale == 0 && !measure.single) {
            if (const std::optional<std::int32_t> value = ReadInteger<std::int32_t>(text)) {
                insert.SetLong(measure.column, *value);
                return true;
            }
        } else if (const std::optional<double> value = ReadDecimal(ReplaceFirstComma(text))) {
            if (measure.single)
                insert.SetFloat(measure.column, float(*value));
            else
                insert.SetNumeric(measure.column, *value);
            return true;
        }
        // Reached from either branch when the conversion gave no value; the caller decides whether
        // that refuses the row or stores NULL.
        ReportValue('E', measure.failureText + Shown(measure.attribute));
        return false;
    }
};

}  // namespace

// The context is dereferenced at once, so it must not be null; the worker lives only for this
// call.
void ImportCheckSections(VEKASUIImportContext* context) { VCheckSectionsWorker(*context).Run(); }

VSqlTexts CheckWorkerStatementTexts() {
    VSqlTexts texts;
    // Built from the profile and the declaring functions alone, without a worker or an import
    // context. A column added to either measure table therefore reaches these texts too.
    AppendSqlTexts(texts, ProfileStatementTexts(kCheckSectionsProfile, DeclareCheckSectionFields, DeclareCheckSectionMeasures));
    return texts;
}
