/*
 * Extends the a-priori curve statement texts with two more, each a title and its SQL, and returns
 * the joined list.
 */
#include "app/commands/appstatements.h"

#include "app/commands/aprcurvecommands.h"
#include "app/commands/reportcommands.h"
#include "app/mainwindow/wayinfo.h"

VSqlTexts AppStatementTexts() {
    VSqlTexts texts = AprCurveStatementTexts();
    texts.push_back({"way periods valid today", WAY_PERIODS_QUERY});
    texts.push_back({"way sections of the reports", SQL_WAY_SECTIONS});
    return texts;
}
