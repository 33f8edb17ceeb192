#pragma once
// What the export settings confirmation shows per ride data file: the file
// name, the car's vendor, name and EKASUI identifier from the file's ride
// header (else from the detection options) and the three data sources of the
// detection options.
#include <array>
#include <string>
#include <vector>

// The detection option values of the table, read once.
struct VExportOptionValues {
    std::wstring vendor;             // VPS_VENDOR
    std::wstring vps;                // VPS
    std::wstring ekasui;             // VPS_EKASUI
    std::wstring widthSource;        // WIDTH_SOURCE
    std::wstring zazorSource;        // ZAZOR_SOURCE
    std::wstring temperatureSource;  // TEMPERATURE_SOURCE
};

// From the loaded detection option set; a set not loaded throws
// std::runtime_error "Object class VDetectOptions is not initialaized. [...]".
VExportOptionValues ReadExportOptionValues();

// The text after the last "/" or "\" of the path; the whole path without one.
std::wstring ExportFileName(const std::wstring& path);

// The column of the car's EKASUI identifier.
constexpr int kExportCarIdColumn = 3;

// The column labels, in order.
extern const std::array<const wchar_t*, 7> kExportSettingsLabels;

struct VExportSettingsRow {
    std::array<std::wstring, 7> cells;
    // The identifier shown holds something else than A-Z, a-z and 0-9.
    bool badCarId = false;
};

// True when the text holds a character outside A-Z, a-z and 0-9 (ASCII
// only: a Cyrillic letter is one); the empty text is fine.
bool IsBadCarId(const std::wstring& shown);

// One row per path, in order. A file that cannot be opened, is damaged or
// whose ride header does not load gets the option values; an empty header
// value takes its option value too. Each file is read into a data set of its
// own and closed again.
std::vector<VExportSettingsRow> ReadExportSettingsRows(const std::vector<std::wstring>& paths,
                                                       const VExportOptionValues& options);
