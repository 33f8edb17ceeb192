#include "implib/common/importstatements.h"

#include "implib/ekasui/ekasuistatements.h"

VSqlTexts ImportStatementTexts() {
    VSqlTexts texts;
    AppendSqlTexts(texts, EkasuiStatementTexts());
    return texts;
}
