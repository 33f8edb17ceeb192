/*
 * Converts reminder limits and the kilometre length between numbers and the texts a dialog offers,
 * and moves the stored settings between the database and a VDatabaseSettings. The record filled by
 * the read goes back into the write, where it selects update or insert for the folder and tells
 * whether the length has changed. So a read has to come before a write on the same database.
 */
#include "uilib/database/databasesettings.h"

#include <algorithm>

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "baselib/text.h"
#include "dblib/dblib.h"
#include "uilib/database/integertext.h"
#include "uilib/database/databaselist.h"

const wchar_t* const NEVER_REMIND_TEXT = L"Не предупреждать";
const char* const SELECT_LOCAL_FOLDER_STATEMENT = "select path, DESCRIPTION from SRV_LOCAL_FOLDER";
const char* const SELECT_KM_LENGTH_STATEMENT = "select default_km_length from srv_options";
const char* const UPDATE_LOCAL_FOLDER_STATEMENT = "update SRV_LOCAL_FOLDER set path=?, DESCRIPTION=?";
const char* const INSERT_LOCAL_FOLDER_STATEMENT = "insert into SRV_LOCAL_FOLDER(id,path,DESCRIPTION) values (1,?,?)";
const char* const UPDATE_KM_LENGTH_STATEMENT = "update SRV_OPTIONS set DEFAULT_KM_LENGTH = ?";
const wchar_t* const DEFAULT_KM_LENGTH_TEXT = L"1000";

namespace {

// The largest limit shown as its number.
const std::int32_t kLargestShownLimit = 30;

}  // namespace

const std::vector<std::wstring>& GetLimitChoices() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<std::wstring> choices{L"3", L"5", L"7", L"10", L"14", L"30", NEVER_REMIND_TEXT};
    return choices;
}

const std::vector<std::wstring>& GetKmLengthChoices() {
    static const std::vector<std::wstring> choices{L"0", L"1000"};
    return choices;
}

std::wstring LimitToText(std::int32_t days) {
    // The way back is not exact: 30 stays "30", but 45 shows as the never text and LimitFromText
    // then gives NEVER.
    return days <= kLargestShownLimit ? std::to_wstring(days) : std::wstring(NEVER_REMIND_TEXT);
}

std::int32_t LimitFromText(const std::wstring& text) {
    // Has to come before the number is parsed, because a text without leading digits would give 0
    // days.
    if (text == NEVER_REMIND_TEXT) return VDatabaseEntry::NEVER;
    return ParseDatabaseEntryNumber(text);
}

std::vector<std::wstring> ChoicesWith(const std::vector<std::wstring>& choices, const std::wstring& text) {
    std::vector<std::wstring> result = choices;
    if (!text.empty() && std::find(result.begin(), result.end(), text) == result.end()) result.push_back(text);
    return result;
}

std::int64_t KmLengthFromText(const std::wstring& length) {
    const std::optional<std::int64_t> number = IntegerOfText(length);
    // The whole text must be a number, unlike in LimitFromText: "1000 m" throws here instead of
    // being cut to 1000.
    if (!number) throw V_SIMPLE_EXCEPTION(L"Длина километра должна быть целым числом.", length);
    return *number;
}

void ReadDatabaseSettings(VIBDatabase& database, VDatabaseSettings& settings) {
    RunInOwnTransaction(database, [&](VIBTransaction& transaction) {
        VIBDataHandlerParameter folder;
        database.Query(transaction, SELECT_LOCAL_FOLDER_STATEMENT, folder);
        settings.folderRowFound = folder.GetRowCount() > 0;
        if (settings.folderRowFound) {
            // The column numbers follow the select list: 0 is the path, 1 the description. Without
            // a row both members keep what the caller passed in.
            settings.folder = folder.GetValue(0, 0).AsString();
            settings.comment = folder.GetValue(0, 1).AsString();
        }
        VIBDataHandlerParameter length;
        database.Query(transaction, SELECT_KM_LENGTH_STATEMENT, length);
        if (length.GetRowCount() > 0) {
            settings.kmLength = length.GetValue(0, 0).AsString();
        } else {
            // The default goes only into settings, not into the database. If the dialog hands back
            // "1000" unchanged, WriteDatabaseSettings sees no difference and sends no update.
            settings.kmLength = DEFAULT_KM_LENGTH_TEXT;
            GetLog().Write(VLogRecord(std::wstring(L"В настройках БД отсутствует длина километра по-умолчанию. "
                                                   L"Установлено значение ") +
                                          DEFAULT_KM_LENGTH_TEXT + L" м.",
                                      1));
        }
    });
}

void WriteDatabaseSettings(VIBDatabase& database, const VDatabaseSettings& read, const std::wstring& folder,
                           const std::wstring& comment, const std::wstring& kmLength) {
    // Both statements take the path first and the description second, so one parameter list serves
    // either.
    const char* write = read.folderRowFound ? UPDATE_LOCAL_FOLDER_STATEMENT : INSERT_LOCAL_FOLDER_STATEMENT;
    RunInOwnTransaction(database, [&](VIBTransaction& transaction) {
        ExecuteBoundSql(database, transaction, {StringToWString(write), {folder, comment}});
    });
    // The texts are compared, not the numbers. Returning before the conversion also means that an
    // unchanged length is never refused for its form, even if it is not an integer.
    if (kmLength == read.kmLength) return;
    const std::int64_t length = KmLengthFromText(kmLength);
    RunInOwnTransaction(database, [&](VIBTransaction& transaction) {
        ExecuteBoundSql(database, transaction, {StringToWString(UPDATE_KM_LENGTH_STATEMENT), {length}});
    });
}

VSqlTexts DatabaseSettingsStatementTexts() {
    VSqlTexts texts;
    for (const char* text : {SELECT_LOCAL_FOLDER_STATEMENT, SELECT_KM_LENGTH_STATEMENT, UPDATE_LOCAL_FOLDER_STATEMENT,
                             INSERT_LOCAL_FOLDER_STATEMENT, UPDATE_KM_LENGTH_STATEMENT})
        texts.push_back({"database settings", StringToWString(text)});
    return texts;
}
