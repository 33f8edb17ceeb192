/*
 * Gathers the statement texts of the import packages into one list and ends it with the row-fate
 * look-ups made from that list.
 */
#include "implib/importstatements.h"

#include "implib/common/commonstatements.h"
#include "implib/common/rowfate.h"
#include "implib/ekasui/ekasuistatements.h"
#include "implib/kvlp/kvlpstatements.h"
#include "implib/kvlpconvert/kvlpconvertstatements.h"
#include "implib/passportcsv/passportcsvstatements.h"

VSqlTexts ImportStatementTexts() {
    // A new group belongs before the RowFateStatementTexts call, which works on what has been
    // appended by then.
    VSqlTexts texts;
    AppendSqlTexts(texts, ImportCommonStatementTexts());
    AppendSqlTexts(texts, EkasuiStatementTexts());
    AppendSqlTexts(texts, KvlpStatementTexts());
    AppendSqlTexts(texts, KvlpConvertStatementTexts());
    AppendSqlTexts(texts, PassportCsvStatementTexts());
    // The look-ups the decision about a refused row makes of every insert.
    AppendSqlTexts(texts, RowFateStatementTexts(texts));
    return texts;
}
