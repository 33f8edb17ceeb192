/*
 * Collects SQL texts of the passport CSV import under readable names and defines the look-up and
 * repair deletion texts that the import shares. Fixed statements come from their constants, period
 * statements are built for each period table, and deletions are taken from a local import run. The
 * builders are those the import itself uses, so a change in them shows up in the list.
 */
#include "implib/passportcsv/passportcsvstatements.h"

#include "baselib/text.h"
#include "implib/passportcsv/passportcsvimport.h"
#include "implib/passportcsv/passportcsvperiods.h"
#include "implib/passportcsv/passportcsvsection.h"
#include "implib/passportcsv/passportcsvconditions.h"

const char* const kPassportCsvCrossMarkLookup = "select id from enu_cross_mark where itype = ?";
const char* const kPassportCsvPointTypeLookup = "select id from enu_point_object_type where number = ?";
const char* const kPassportCsvNormaWidthLookup = "select id from enu_norma_width where norma = ?";
// The two halves need a condition between them: the first ends in "and " and the second begins
// with " and ".
const char* const kPassportCsvRepairDeletionStart = "delete from repair_project where adm_way_id = ? and ";
const char* const kPassportCsvRepairDeletionEnd = " and id not in (select distinct repair_project_id from repair_estim);";

VSqlTexts PassportCsvStatementTexts() {
    VSqlTexts texts = {{"passport CSV sections", UTF8ToWString(kPassportCsvSectionsQuery)},
                       {"passport CSV kilometre length", UTF8ToWString(kPassportCsvKmLengthQuery)}};
    // These look-ups are wide texts already and need no conversion.
    for (const wchar_t* lookup : kPassportCsvSideLookups) texts.push_back({"passport CSV curve side", lookup});
    // The period statements are made from the name of the period table.
    for (const char* table : {"tpl_nst_km_period", "apr_speed_period", "apr_speed_tr_period"}) {
        // Only the train table's statements take a train type: its latest-period query has four
        // markers where the others have two, and its insert four where the others have three.
        const bool train = std::string(table) == "apr_speed_tr_period";
        texts.push_back({std::string("passport CSV latest period ") + table,
                         UTF8ToWString(LatestPeriodQuery(table, train))});
        texts.push_back({std::string("passport CSV period insert ") + table,
                         UTF8ToWString(PeriodInsert(table, train))});
    }
    texts.push_back({"passport CSV switch mark", UTF8ToWString(kPassportCsvCrossMarkLookup)});
    texts.push_back({"passport CSV switch kind", UTF8ToWString(kPassportCsvPointTypeLookup)});
    texts.push_back({"passport CSV gauge norm", UTF8ToWString(kPassportCsvNormaWidthLookup)});

    // The deletions and period references as a section of one range makes
    // them: each condition shape once.
    VPassportCsvImport run(nullptr, nullptr, "2000-01-01");
    VPchSection section;
    // A default range is enough here, since only the texts of the deletions are read out at the
    // end and not their values.
    section.ranges.push_back(VKmRange());
    run.AddDeletion(VBoundSql(kPassportCsvRepairDeletionStart) +
                    run.StartOrEndCondition(section, "start_km", "start_m", "end_km", "end_m") +
                    kPassportCsvRepairDeletionEnd);
    // The kilometre table appears twice because its deletion has two condition shapes, one over
    // whole kilometres and one that passes the literal 2 where the switch deletion passes a metre
    // column.
    run.AddDeletion("tpl_nst_km", "tpl_nst_km_period_id", run.PeriodReference(section, "tpl_nst_km_period"),
                    run.KmRangesCondition(section, "km"));
    run.AddDeletion("tpl_nst_km", "tpl_nst_km_period_id", run.PeriodReference(section, "tpl_nst_km_period"),
                    run.RangesCondition(section, "km", "2"));
    run.AddDeletion("tpl_switch", "tpl_switch_period_id", run.PeriodReference(section, "tpl_switch_period"),
                    run.RangesCondition(section, "km", "m"));
    run.AddDeletion("apr_speed_tr", "apr_speed_tr_period_id",
                    BuildTrainPeriodIdQuery("apr_speed_tr_period", "4", 0, "2000-01-01"),
                    run.StartOrEndCondition(section, "start_km", "start_m", "end_km", "end_m"));
    run.AddDeletion("apr_zline_level", "apr_zline_period_id", run.PeriodReference(section, "apr_zline_period"),
                    run.StartOrEndCondition(section, "lvl_start_km", "lvl_start_m", "lvl_end_km", "lvl_end_m"));
    // Just the SQL text is kept from each deletion; the bound values are dropped, and the entries
    // share one name.
    for (const auto& [written, deletion] : run.m_deletions) texts.push_back({"passport CSV deletion", deletion.text});
    return texts;
}
