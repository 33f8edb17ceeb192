#include "uilib/database/databasesettings.h"

#include <algorithm>

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "dblib/database.h"
#include "dblib/datahandler.h"
#include "dblib/transactionguard.h"
#include "dblib/sqltext.h"
#include "uilib/database/databaselist.h"

const wchar_t* const NEVER_REMIND_TEXT = L"Не предупреждать";
const char* const SELECT_LOCAL_FOLDER_STATEMENT = "select path, DESCRIPTION from SRV_LOCAL_FOLDER";
const char* const SELECT_KM_LENGTH_STATEMENT = "select default_km_length from srv_options";
const wchar_t* const DEFAULT_KM_LENGTH_TEXT = L"1000";

namespace {

// The largest limit shown as its number.
const std::int32_t kLargestShownLimit = 30;

bool IsInteger(const std::wstring& text) {
    size_t i = !text.empty() && (text[0] == L'-' || text[0] == L'+') ? 1 : 0;
    if (i >= text.size()) return false;
    for (; i < text.size(); ++i) {
        if (text[i] < L'0' || text[i] > L'9') return false;
    }
    return true;
}

}  // namespace

const std::vector<std::wstring>& GetLimitChoices() {
    static const std::vector<std::wstring> choices{L"3", L"5", L"7", L"10", L"14", L"30", NEVER_REMIND_TEXT};
    return choices;
}

const std::vector<std::wstring>& GetKmLengthChoices() {
    static const std::vector<std::wstring> choices{L"0", L"1000"};
    return choices;
}

std::wstring LimitToText(std::int32_t days) {
    return days <= kLargestShownLimit ? std::to_wstring(days) : std::wstring(NEVER_REMIND_TEXT);
}

std::int32_t LimitFromText(const std::wstring& text) {
    if (text == NEVER_REMIND_TEXT) return VDatabaseEntry::NEVER;
    return ParseDatabaseEntryNumber(text);
}

std::vector<std::wstring> ChoicesWith(const std::vector<std::wstring>& choices, const std::wstring& text) {
    std::vector<std::wstring> result = choices;
    if (!text.empty() && std::find(result.begin(), result.end(), text) == result.end()) result.push_back(text);
    return result;
}

std::wstring MakeLocalFolderStatement(bool rowFound, const std::wstring& folder, const std::wstring& comment) {
    if (rowFound) {
        return L"update SRV_LOCAL_FOLDER set path=" + SqlTextLiteral(folder) +
               L", DESCRIPTION=" + SqlTextLiteral(comment);
    }
    return L"insert into SRV_LOCAL_FOLDER(id,path,DESCRIPTION) values (1," + SqlTextLiteral(folder) + L"," +
           SqlTextLiteral(comment) + L")";
}

std::wstring MakeKmLengthStatement(const std::wstring& length) {
    if (!IsInteger(length)) throw V_SIMPLE_EXCEPTION(L"Длина километра должна быть целым числом.", length);
    return L"update SRV_OPTIONS set DEFAULT_KM_LENGTH = " + length;
}

void ReadDatabaseSettings(VIBDatabase& database, VDatabaseSettings& settings) {
    RunInOwnTransaction(database, [&](VIBTransaction& transaction) {
        VIBDataHandlerParameter folder;
        database.Query(transaction, SELECT_LOCAL_FOLDER_STATEMENT, folder);
        settings.folderRowFound = folder.GetRowCount() > 0;
        if (settings.folderRowFound) {
            settings.folder = folder.GetValue(0, 0).AsString();
            settings.comment = folder.GetValue(0, 1).AsString();
        }
        VIBDataHandlerParameter length;
        database.Query(transaction, SELECT_KM_LENGTH_STATEMENT, length);
        if (length.GetRowCount() > 0) {
            settings.kmLength = length.GetValue(0, 0).AsString();
        } else {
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
    RunInOwnTransaction(database, [&](VIBTransaction& transaction) {
        database.ExecuteImmediate(transaction, MakeLocalFolderStatement(read.folderRowFound, folder, comment));
    });
    if (kmLength == read.kmLength) return;
    const std::wstring statement = MakeKmLengthStatement(kmLength);
    RunInOwnTransaction(database, [&](VIBTransaction& transaction) { database.ExecuteImmediate(transaction, statement); });
}
