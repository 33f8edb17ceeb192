#include "app/commands/appstatements.h"

VSqlTexts AppStatementTexts() {
    VSqlTexts texts;
    return texts;
}
