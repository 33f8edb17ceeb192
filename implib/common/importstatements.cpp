/*
 * Gathers the SQL texts of the KVL-P conversion and the passport CSV import into one list.
 */
#include "implib/common/importstatements.h"

#include "implib/kvlpconvert/kvlpconvertstatements.h"
#include "implib/passportcsv/passportcsvstatements.h"

VSqlTexts ImportStatementTexts() {
    VSqlTexts texts;
    AppendSqlTexts(texts, KvlpConvertStatementTexts());
    AppendSqlTexts(texts, PassportCsvStatementTexts());
    return texts;
}
