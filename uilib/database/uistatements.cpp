#include "uilib/database/uistatements.h"

VSqlTexts UiStatementTexts() {
    VSqlTexts texts;
    return texts;
}
