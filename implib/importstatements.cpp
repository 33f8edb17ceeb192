#include "implib/importstatements.h"

#include "implib/common/commonstatements.h"
#include "implib/ekasui/ekasuistatements.h"
#include "implib/kvlp/kvlpstatements.h"
#include "implib/kvlpconvert/kvlpconvertstatements.h"
#include "implib/passportcsv/passportcsvstatements.h"

VSqlTexts ImportStatementTexts() {
    VSqlTexts texts;
    AppendSqlTexts(texts, ImportCommonStatementTexts());
    AppendSqlTexts(texts, EkasuiStatementTexts());
    AppendSqlTexts(texts, KvlpStatementTexts());
    AppendSqlTexts(texts, KvlpConvertStatementTexts());
    AppendSqlTexts(texts, PassportCsvStatementTexts());
    return texts;
}
