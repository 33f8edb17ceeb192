#include "implib/common/importstatements.h"

VSqlTexts ImportStatementTexts() {
    VSqlTexts texts;
    return texts;
}
