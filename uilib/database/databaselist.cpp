/*
 * Turns database entries into one-line records and back, and keeps them in a wxWidgets
 * configuration: the current one under its own key, the list under numbered keys from 1. The list
 * has no stored length. It ends at the first missing number, so reading, counting and appending
 * all depend on an unbroken run, and a deletion has to close the gap it makes. Records are moved
 * as raw text and parsed only where their fields are needed.
 */
#include "uilib/database/databaselist.h"

#include <wx/confbase.h>
#include <wx/fileconf.h>

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <stdexcept>

#include "baselib/exceptions.h"
#include "baselib/text.h"

namespace {

const wchar_t SEPARATOR = L';';

// Empty fields are kept, since the parser finds fields by position: "a;;b;" gives "a", "", "b" and
// "". An empty text gives one empty field.
std::vector<std::wstring> SplitFields(const std::wstring& text) {
    std::vector<std::wstring> fields;
    std::wstring::size_type start = 0;
    for (;;) {
        const auto end = text.find(SEPARATOR, start);
        if (end == std::wstring::npos) {
            fields.push_back(text.substr(start));
            return fields;
        }
        fields.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

bool ReadValue(wxConfigBase& config, const std::wstring& key, std::wstring& value) {
    wxString text;
    // A missing key leaves value as the caller set it; ReadDatabaseEntry relies on this to get an
    // empty text.
    if (!config.Read(wxString(key), &text)) return false;
    value = text.ToStdWstring();
    return true;
}

bool HasKey(wxConfigBase& config, const std::wstring& key) {
    return config.HasEntry(wxString(key));
}

void WriteValue(wxConfigBase& config, const std::wstring& key, const std::wstring& value) {
    config.Write(wxString(key), wxString(value));
}

// The number of list entries: Database1, Database2, ... without a gap.
int CountListEntries(wxConfigBase& config) {
    int count = 0;
    while (HasKey(config, GetDatabaseKey(count + 1))) ++count;
    return count;
}

}  // namespace

const wchar_t* const CURRENT_DATABASE_KEY = L"Database";

VDatabaseEntry::VDatabaseEntry(const std::wstring& name, const std::wstring& server,
                               const std::wstring& databasePath, const std::wstring& rideFolder)
    : name(name), server(server), databasePath(databasePath), rideFolder(rideFolder) {}

std::wstring VDatabaseEntry::ToString() const {
    // The order must match the positions ParseDatabaseEntry reads. Name "A", no server, path
    // "/d/a.fdb", folder "/r" and default limits give "A;;/d/a.fdb;/r;2147483647;2147483647".
    return name + SEPARATOR + server + SEPARATOR + databasePath + SEPARATOR + rideFolder +
           SEPARATOR + std::to_wstring(daysWithoutBackup) + SEPARATOR +
           std::to_wstring(daysWithoutCheck);
}

std::wstring VDatabaseEntry::GetConnectionString() const {
    if (server.empty()) return databasePath;
    return server + L":" + databasePath;
}

int32_t ParseDatabaseEntryNumber(const std::wstring& field) {
    const std::string narrow = WStringToString(field);
    errno = 0;
    // strtoll itself stops at the ends of long long, so even a very long digit string reaches the
    // clamping below: "99999999999" becomes 2147483647, the same value as NEVER.
    const long long value = std::strtoll(narrow.c_str(), nullptr, 10);
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

VDatabaseEntry ParseDatabaseEntry(const std::wstring& text) {
    VDatabaseEntry entry;
    // These stand for the fields a shorter record lacks: "a;b;c;d" keeps 7 and NEVER, "a;b;c;d;14"
    // gives 14 and NEVER. The member default is NEVER for both, so the 7 has to be set here.
    entry.daysWithoutBackup = 7;
    entry.daysWithoutCheck = VDatabaseEntry::NEVER;
    // Without this return an empty text would split into one field and be refused below.
    if (text.empty()) return entry;

    const std::vector<std::wstring> fields = SplitFields(text);
    if (fields.size() < 4 || fields.size() > 6) {
        throw V_RUNTIME_ERROR(L"Ошибка разбора строки: " + text);
    }
    entry.name = fields[0];
    entry.server = fields[1];
    entry.databasePath = fields[2];
    entry.rideFolder = fields[3];
    if (fields.size() >= 5) entry.daysWithoutBackup = ParseDatabaseEntryNumber(fields[4]);
    if (fields.size() == 6) entry.daysWithoutCheck = ParseDatabaseEntryNumber(fields[5]);
    return entry;
}

std::wstring GetDatabaseKey(int number) {
    return CURRENT_DATABASE_KEY + std::to_wstring(number);
}

std::optional<VDatabaseEntry> ReadCurrentDatabase(wxConfigBase& config) {
    std::wstring value;
    // Only a missing key gives nothing; a key with an empty value gives an entry with empty texts.
    if (!ReadValue(config, CURRENT_DATABASE_KEY, value)) return std::nullopt;
    return ParseDatabaseEntry(value);
}

void WriteCurrentDatabase(wxConfigBase& config, const VDatabaseEntry& entry) {
    WriteValue(config, CURRENT_DATABASE_KEY, entry.ToString());
}

std::vector<std::wstring> ReadDatabaseListTexts(wxConfigBase& config) {
    std::vector<std::wstring> texts;
    std::wstring value;
    // The next number follows from how many texts were read, so texts[i] belongs to number i + 1.
    while (ReadValue(config, GetDatabaseKey(static_cast<int>(texts.size()) + 1), value)) {
        texts.push_back(value);
    }
    return texts;
}

std::vector<VDatabaseEntry> ReadDatabaseList(wxConfigBase& config) {
    std::vector<VDatabaseEntry> entries;
    for (const auto& text : ReadDatabaseListTexts(config)) entries.push_back(ParseDatabaseEntry(text));
    return entries;
}

std::vector<VDatabaseListRow> ReadDatabaseListRows(wxConfigBase& config, std::vector<VDatabaseListFault>& faults) {
    std::vector<VDatabaseListRow> rows;
    const std::vector<std::wstring> texts = ReadDatabaseListTexts(config);
    for (size_t i = 0; i < texts.size(); ++i) {
        // The number comes from the position among all records, not from the rows kept: when
        // record 2 does not parse, the row after it still carries 3, and later writes by number
        // reach the right key.
        const int number = static_cast<int>(i) + 1;
        try {
            rows.push_back({number, ParseDatabaseEntry(texts[i])});
        } catch (const std::exception& e) {
            faults.push_back({GetDatabaseKey(number), StringToWString(e.what())});
        }
    }
    return rows;
}

VDatabaseEntry ReadDatabaseEntry(wxConfigBase& config, int number) {
    std::wstring value;
    ReadValue(config, GetDatabaseKey(number), value);
    return ParseDatabaseEntry(value);
}

void WriteDatabaseEntry(wxConfigBase& config, int number, const VDatabaseEntry& entry) {
    WriteValue(config, GetDatabaseKey(number), entry.ToString());
}

int NextDatabaseNumberByRowCount(wxConfigBase& config) {
    return static_cast<int>(ReadDatabaseListTexts(config).size()) + 1;
}

int NextDatabaseNumberByProbe(wxConfigBase& config) {
    int number = 1;
    while (HasKey(config, GetDatabaseKey(number))) ++number;
    return number;
}

int NextDatabaseNumberByKeyCount(wxConfigBase& config) {
    // The count is taken at the root, whatever group is current; the path is put back so that the
    // caller's relative keys still resolve. With "Database", "Database1" and "Database2" there,
    // the count is 3, the next number. This holds while the root has just the current key and an
    // unbroken list.
    const wxString group = config.GetPath();
    config.SetPath(wxS("/"));
    const int count = static_cast<int>(config.GetNumberOfEntries(false));
    config.SetPath(group);
    return count;
}

bool DeleteDatabaseEntry(wxConfigBase& config, int number) {
    const int last = CountListEntries(config);
    if (number < 1 || number > last) return false;
    // Going upwards, each value is copied down before its own key is overwritten. Deleting 2 of 4
    // copies 3 to 2 and 4 to 3, then removes key 4. The raw text is moved, so a record that does
    // not parse moves unchanged.
    for (int k = number; k < last; ++k) {
        std::wstring value;
        ReadValue(config, GetDatabaseKey(k + 1), value);
        WriteValue(config, GetDatabaseKey(k), value);
    }
    // The false keeps the group even when this was its last entry.
    config.DeleteEntry(wxString(GetDatabaseKey(last)), false);
    return true;
}

int StoreCurrentDatabaseAndListEntry(wxConfigBase& config, const VDatabaseEntry& entry) {
    // Written before the search, so the current database is stored even when no list entry has its
    // name.
    WriteCurrentDatabase(config, entry);
    const std::vector<std::wstring> texts = ReadDatabaseListTexts(config);
    for (size_t i = 0; i < texts.size(); ++i) {
        if (ParseDatabaseEntry(texts[i]).name == entry.name) {
            const int number = static_cast<int>(i) + 1;
            WriteDatabaseEntry(config, number, entry);
            // Returning at the first match leaves later entries of the same name as they were.
            return number;
        }
    }
    return 0;
}

std::unique_ptr<wxFileConfig> OpenSettingsFile(const std::wstring& path) {
    static wxConvAuto converter;
    return std::make_unique<wxFileConfig>(wxEmptyString, wxEmptyString, wxString(path),
                                          wxEmptyString,
                                          wxCONFIG_USE_LOCAL_FILE | wxCONFIG_USE_GLOBAL_FILE,
                                          converter);
}
