// Loader of test-run sections: stretches of a way with their own dates,
// speed and, where the warning kind names one, machine type.
#include <boost/algorithm/string/trim.hpp>
#include <cstdint>
#include <string>

#include "baselib/text.h"
#include "implib/common/importvalues.h"
#include "implib/kvlpconvert/kvlpconvertcontext.h"
#include "implib/kvlpconvert/kvlpconvertloaders.h"
#include "implib/kvlpconvert/kvlpconvertmerge.h"
#include "implib/kvlpconvert/kvlpconvertstatements.h"
#include "implib/kvlpconvert/kvlpconvertway.h"
#include "implib/common/packagefile.h"
#include "implib/common/rowsetxmlreader.h"

namespace {

using Value = VKVLPSqlValue;

// Test runs have no period table: the scope is the way itself, and both deletes are limited by
// adm_way_id.
const VKVLPMergeTarget kTestRuns = {L"APR_TESTRUN", L"adm_way_id",
                                    L"DELETE from APR_TESTRUN where (ID not in (?)) and adm_way_id=?",
                                    L"DELETE FROM APR_TESTRUN where adm_way_id = ?"};

// The machine type of a warning kind's short name; 0 for none.
std::int32_t MachineType(VRowsetXmlReader& kinds, const std::wstring& code) {
    // The reader is shared by all test-run rows and stays where the last search stopped, so each
    // search has to go back to the first row.
    if (!kinds.First()) return 0;
    do {
        // In a do-while, continue jumps to the condition, so Next() still moves the reader on.
        if (kinds.GetValue(L"KOD_PREDUPR") != code) continue;
        // The first row with the code decides; later rows with the same code are not looked at.
        const std::wstring name = boost::algorithm::trim_copy(kinds.GetValue(L"Small_Naim"));
        // After trimming, " обкатка 3 " gives 3. A name with another number, such as "обкатка 5",
        // matches none and gives 0.
        for (std::int32_t type : {2, 3, 4})
            if (EqualsIgnoringCase(name, L"обкатка " + std::to_wstring(type))) return type;
        return 0;
    } while (kinds.Next());
    return 0;
}

// A date of the file from its characters 0-3, 5-6 and 8-9; NULL when missing.
Value DateValue(const VKVLPRow& row, const wchar_t* attribute) {
    const std::wstring text = row.Raw(attribute);
    // Checked before parsing, so a missing date becomes NULL while a date that is present but
    // unreadable throws with its attribute and text.
    if (row.IsMissing(attribute)) return Value::Null();
    std::int32_t day = 0;
    if (!ParseIscDate(text, day)) throw VKVLPValueError(attribute, text);
    return Value::Date({day});
}

// The statements of a test-run row; a machine type of 0 is none.
VKVLPRowStatements TestRunRow(const Value& way, std::int32_t type, const VKVLPRow& row) {
    // The order follows the markers of the first insert below, from the way to the speed.
    std::vector<VKVLPCompare> columns = {{L"adm_way_id=", way},
                                         {L"start_km=", row.Integer(L"KMN")},
                                         {L"start_m=", row.Integer(L"MN")},
                                         {L"end_km=", row.Integer(L"KMK")},
                                         {L"end_m=", row.Integer(L"MK")},
                                         {L"start_date=", DateValue(row, L"DATE_ND")},
                                         {L"end_date=", DateValue(row, L"DATE_KD")},
                                         {L"speed1=", row.Integer(L"V")}};
    // Without a machine type the column is neither compared nor inserted, so the select can also
    // find a stored run that has one, if the other eight values agree.
    if (type == 0) {
        return KVLPRowOf(L"APR_TESTRUN", columns,
                         L"insert into apr_testrun(adm_way_id, start_km, start_m, end_km, end_m, "
                         L"start_date, end_date, speed1) values(?, ?, ?, ?, ?, ?, ?, ?)");
    }
    // Put in front because the second insert names the machine type first; the other eight values
    // move up one place to fill its nine markers.
    columns.insert(columns.begin(), {L"enu_machine_type_id=", Value::Integer(type)});
    return KVLPRowOf(L"APR_TESTRUN", columns,
                     L"insert into apr_testrun(enu_machine_type_id, adm_way_id, start_km, start_m, "
                     L"end_km, end_m, start_date, end_date, speed1) values(?, ?, ?, ?, ?, ?, "
                     L"?, ?, ?)");
}

}  // namespace

// Lists both forms of the insert: type 0 gives the one without a machine type, type 2 the one with
// it.
VSqlTexts KvlpTestRunStatementTexts() {
    VSqlTexts texts;
    KVLPListTarget(texts, kTestRuns);
    KVLPListRow(texts, "test run", TestRunRow(Value::Integer(1), 0, KVLPSampleRow()));
    KVLPListRow(texts, "test run of a machine type", TestRunRow(Value::Integer(1), 2, KVLPSampleRow()));
    return texts;
}

void KVLP_LoadTestRuns(VKVLPConvertContext& context, const std::wstring& putglId, const std::wstring& wayText) {
    const std::wstring sectionPath = FindPackageFile(context.m_folder, L"kv_pko.xml");
    if (sectionPath.empty()) return;
    std::wstring wayId;
    // The way's id takes the place that a period id has in the other loaders.
    if (!KVLP_FindOrCreateWay(context, wayId, wayText)) return;
    VRowsetXmlReader sections(sectionPath, L"");
    const std::wstring kindPath = FindPackageFile(context.m_folder, L"kv_predupr_spr.xml");
    // When the lookup finds no file, the reader still gets the full expected path instead of an
    // empty one.
    VRowsetXmlReader kinds(kindPath.empty() ? JoinPackagePath(context.m_folder, L"kv_predupr_spr.xml") : kindPath, L"");
    // Both files need at least one row. Without warning kinds nothing is merged or finished, even
    // if there are sections.
    if (!sections.HasRow() || !kinds.HasRow()) return;

    VKVLPTableMerge merge(context, kTestRuns, wayId, wayText);
    const Value way = merge.Scope();
    // Two readers move independently: the outer walk advances sections, while MachineType searches
    // kinds anew for each merged row.
    ForEachWayRow(sections, putglId, [&](const VKVLPRow& row) {
        merge.MergeRow(L"kv_pko.xml", row,
                       [&] { merge.Merge(TestRunRow(way, MachineType(kinds, row.Raw(L"H_ID_VPRED")), row)); });
    });
    merge.Finish();
}
