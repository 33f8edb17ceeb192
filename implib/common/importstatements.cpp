#include "implib/common/importstatements.h"

#include "implib/common/commonstatements.h"
#include "implib/ekasui/ekasuistatements.h"
#include "implib/kvlp/kvlpstatements.h"

VSqlTexts ImportStatementTexts() {
    VSqlTexts texts;
    AppendSqlTexts(texts, ImportCommonStatementTexts());
    AppendSqlTexts(texts, EkasuiStatementTexts());
    AppendSqlTexts(texts, KvlpStatementTexts());
    return texts;
}
