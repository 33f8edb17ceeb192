#pragma once
// The saved list of databases: one entry's record and its one-line text
// form, and the rules by which the list and the current database are kept
// in the settings file ".databases".
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class wxConfigBase;
class wxFileConfig;

class VDatabaseEntry {
public:
    // The "never remind" day count.
    static constexpr int32_t NEVER = 2147483647;

    // Empty texts, never remind.
    VDatabaseEntry() = default;
    // A new entry: both day counts NEVER.
    VDatabaseEntry(const std::wstring& name, const std::wstring& server,
                   const std::wstring& databasePath, const std::wstring& rideFolder);

    // The six fields joined by ";", the numbers in plain decimal.
    std::wstring ToString() const;
    // "server:path", or the path alone when the server is empty.
    std::wstring GetConnectionString() const;

    bool operator==(const VDatabaseEntry& other) const = default;

    std::wstring name;
    std::wstring server;
    std::wstring databasePath;
    std::wstring rideFolder;
    int32_t daysWithoutBackup = NEVER;
    int32_t daysWithoutCheck = NEVER;
};

// Builds an entry from its text form of four, five or six fields. A record
// with another number of fields throws std::runtime_error
// "Ошибка разбора строки: <record> [<source>:<line>]". An empty text gives
// four empty texts with the four-field day counts (7 and never).
VDatabaseEntry ParseDatabaseEntry(const std::wstring& text);

// A field's number as the C library reads it: leading white space, an optional
// sign, the digits up to the first other character; no digits give 0.
// Values beyond the 32-bit range are held at its ends.
int32_t ParseDatabaseEntryNumber(const std::wstring& field);

// The key of the current database.
extern const wchar_t* const CURRENT_DATABASE_KEY;  // "Database"
// "Database" followed by the number of a list entry (1, 2, ...).
std::wstring GetDatabaseKey(int number);

// The current database, or nothing when the key is missing. A value that does
// not parse throws the parse error.
std::optional<VDatabaseEntry> ReadCurrentDatabase(wxConfigBase& config);
void WriteCurrentDatabase(wxConfigBase& config, const VDatabaseEntry& entry);

// The raw values of Database1, Database2, ... up to the first missing number.
std::vector<std::wstring> ReadDatabaseListTexts(wxConfigBase& config);
// The same values parsed; the first value that does not parse throws.
std::vector<VDatabaseEntry> ReadDatabaseList(wxConfigBase& config);

// One row of the open dialog: a list entry with its number.
struct VDatabaseListRow {
    int number = 0;
    VDatabaseEntry entry;
};
// A list record that does not parse: its key and the parse error's text.
struct VDatabaseListFault {
    std::wstring key;
    std::wstring error;
};
// The list entries that parse, in list order, each with its number; a record
// that does not parse is left out and named in the faults, so that one bad
// record hides only itself.
std::vector<VDatabaseListRow> ReadDatabaseListRows(wxConfigBase& config, std::vector<VDatabaseListFault>& faults);

// The list entry of a number, parsed (a missing key gives the empty entry);
// the parse error is thrown.
VDatabaseEntry ReadDatabaseEntry(wxConfigBase& config, int number);
// Writes the entry's text form under the key of the number.
void WriteDatabaseEntry(wxConfigBase& config, int number, const VDatabaseEntry& entry);

// Where the writers append an entry:
// the open dialog: the number of rows it shows plus one;
int NextDatabaseNumberByRowCount(wxConfigBase& config);
// the create command: the first number whose key is missing;
int NextDatabaseNumberByProbe(wxConfigBase& config);
// the create-from-backup command: the number of keys at the root, counted
// after "Database" has been written.
int NextDatabaseNumberByKeyCount(wxConfigBase& config);

// Removes entry k: every later entry moves one number down and the key of the
// last number goes. A k outside the list changes nothing and gives false.
bool DeleteDatabaseEntry(wxConfigBase& config, int number);

// Stores the entry as the current database, then writes it over the first
// list entry of the same name (exact comparison), if there is one. Returns
// the number of the list entry written, 0 when none matched.
int StoreCurrentDatabaseAndListEntry(wxConfigBase& config, const VDatabaseEntry& entry);

// A settings file as the main window keeps ".trelvik" and ".databases": no
// application or vendor name, the given local file, no global file, the
// automatic text converter. A missing file is created when first written.
std::unique_ptr<wxFileConfig> OpenSettingsFile(const std::wstring& path);
