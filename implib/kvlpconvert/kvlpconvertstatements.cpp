#include "implib/kvlpconvert/kvlpconvertstatements.h"

VSqlTexts KvlpConvertStatementTexts() {
    VSqlTexts texts;
    for (VSqlTexts (*list)() :
         {KvlpConvertDriverStatementTexts, KvlpAdminStatementTexts, KvlpWayStatementTexts, KvlpKmStatementTexts,
          KvlpStretchStatementTexts, KvlpStationStatementTexts, KvlpTestRunStatementTexts, KvlpStructureStatementTexts})
        AppendSqlTexts(texts, list());
    return texts;
}
