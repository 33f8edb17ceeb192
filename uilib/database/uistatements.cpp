#include "uilib/database/uistatements.h"

#include "uilib/grid/gridstatements.h"

VSqlTexts UiStatementTexts() {
    VSqlTexts texts;
    AppendSqlTexts(texts, GridStatementTexts());
    return texts;
}
