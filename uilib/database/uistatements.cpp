/*
 * Gathers the statement texts of the user interface modules into one list, and turns typed text
 * into a 64-bit integer.
 */
#include "uilib/database/uistatements.h"

#include <stdexcept>

#include "dblib/dblib.h"
#include "uilib/database/backupcheck.h"
#include "uilib/database/databasesettings.h"
#include "uilib/grid/gridstatements.h"
#include "uilib/imports/stationfilename.h"
#include "uilib/rides/opmarkbinding.h"
#include "uilib/trees/railwaytexts.h"

VSqlTexts UiStatementTexts() {
    VSqlTexts texts;
    AppendSqlTexts(texts, DatabaseSettingsStatementTexts());
    AppendSqlTexts(texts, BackupCheckStatementTexts());
    AppendSqlTexts(texts, StationFileStatementTexts());
    AppendSqlTexts(texts, OpMarkStatementTexts());
    AppendSqlTexts(texts, RailwayTreeStatementTexts());
    AppendSqlTexts(texts, GridStatementTexts());
    return texts;
}

std::optional<std::int64_t> IntegerOfText(const std::wstring& text) {
    // A lone "-" gives i = 1, equal to the size, and is refused like an empty text.
    size_t i = !text.empty() && (text[0] == L'-' || text[0] == L'+') ? 1 : 0;
    if (i >= text.size()) return std::nullopt;
    // stoll alone would skip leading blanks and read "12a" as 12, so the digits are checked first.
    for (size_t k = i; k < text.size(); ++k)
        if (text[k] < L'0' || text[k] > L'9') return std::nullopt;
    try {
        return std::stoll(text);
    } catch (const std::out_of_range&) {
        return std::nullopt;
    }
}

