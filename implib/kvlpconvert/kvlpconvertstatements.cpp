/*
 * Joins the statement lists of the loaders into one, in the fixed order in which the loop names
 * them.
 */
#include "implib/kvlpconvert/kvlpconvertstatements.h"

VSqlTexts KvlpConvertStatementTexts() {
    VSqlTexts texts;
    for (VSqlTexts (*list)() :
         {KvlpAdminStatementTexts, KvlpWayStatementTexts, KvlpKmStatementTexts,
          KvlpStretchStatementTexts, KvlpStationStatementTexts, KvlpTestRunStatementTexts, KvlpStructureStatementTexts})
        AppendSqlTexts(texts, list());
    return texts;
}
