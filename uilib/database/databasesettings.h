#pragma once
// What the database settings dialog reads and writes, without a window: the
// reminder limits as the dialog's choices show them, and the values kept in
// the database itself (the ride-file folder with its comment, the default
// kilometre length).
#include <cstdint>
#include <string>
#include <vector>

#include "dblib/dblib.h"

class VIBDatabase;

// The limit that stands for "never remind".
extern const wchar_t* const NEVER_REMIND_TEXT;  // "Не предупреждать"
// "3", "5", "7", "10", "14", "30", "Не предупреждать".
const std::vector<std::wstring>& GetLimitChoices();
// "0", "1000".
const std::vector<std::wstring>& GetKmLengthChoices();
// The number in decimal up to 30 (a negative one too), "Не предупреждать" above.
std::wstring LimitToText(std::int32_t days);
// 2147483647 for "Не предупреждать", otherwise the number the text starts with
// (0 when none).
std::int32_t LimitFromText(const std::wstring& text);
// The choices with the text appended when it is not among them and not empty,
// so that a read-only choice can show a stored value it does not offer.
std::vector<std::wstring> ChoicesWith(const std::vector<std::wstring>& choices, const std::wstring& text);

// The statements the dialog sends; the folder, its comment and the length
// go in through the markers.
extern const char* const SELECT_LOCAL_FOLDER_STATEMENT;  // "select path, DESCRIPTION from SRV_LOCAL_FOLDER"
extern const char* const SELECT_KM_LENGTH_STATEMENT;     // "select default_km_length from srv_options"
// Every row, when the folder row was found.
extern const char* const UPDATE_LOCAL_FOLDER_STATEMENT;  // "update SRV_LOCAL_FOLDER set path=?, DESCRIPTION=?"
// The row with id 1, when none was found.
extern const char* const INSERT_LOCAL_FOLDER_STATEMENT;  // "insert into SRV_LOCAL_FOLDER(id,path,DESCRIPTION) values (1,?,?)"
extern const char* const UPDATE_KM_LENGTH_STATEMENT;     // "update SRV_OPTIONS set DEFAULT_KM_LENGTH = ?"
// The length as the update takes it: the text must be an integer
// (VSimpleException otherwise).
std::int64_t KmLengthFromText(const std::wstring& length);

// The length that stands in when the database has none.
extern const wchar_t* const DEFAULT_KM_LENGTH_TEXT;  // "1000"

// The values as read from the database.
struct VDatabaseSettings {
    bool folderRowFound = false;
    std::wstring folder;
    std::wstring comment;
    // Empty until read.
    std::wstring kmLength;
};

// Reads the values into settings in one transaction of its own, as far as it
// gets: a failure rolls the transaction back and is thrown, leaving what was
// read before it. A database without a kilometre length gets "1000" and an
// error line in the log.
void ReadDatabaseSettings(VIBDatabase& database, VDatabaseSettings& settings);

// Writes the folder row (updated when it was found, else inserted) in a
// transaction of its own, then, when kmLength differs from the one read, the
// kilometre length in another. A failure rolls its transaction back and is
// thrown; a failed folder write skips the length.
void WriteDatabaseSettings(VIBDatabase& database, const VDatabaseSettings& read, const std::wstring& folder,
                           const std::wstring& comment, const std::wstring& kmLength);

// The statements above, for the list of the program's texts.
VSqlTexts DatabaseSettingsStatementTexts();
