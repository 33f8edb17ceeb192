/*
 * Hands out a default-constructed VSqlTexts; no text is filled in here.
 */
#include "dblib/sqlcatalogue.h"

VSqlTexts DbStatementTexts() {
    VSqlTexts texts;
    return texts;
}
