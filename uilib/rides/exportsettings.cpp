/*
 * Collects the texts of the export settings table, one row per ride data file. The option values
 * are read once and passed in; for each file the vendor, name and identifier of its ride header
 * take precedence over them, while the three sources come from the options alone. A file that
 * fails costs only its own header values, so the row count matches the path count.
 */
#include "uilib/rides/exportsettings.h"

#include <exception>

#include "baselib/detectoptions.h"
#include "baselib/exceptions.h"
#include "baselib/filepath.h"
#include "baselib/text.h"
#include "calclib/dataset/dataset.h"
#include "calclib/dataset/mainfile.h"

namespace {

// The ride header's strings.
constexpr std::int32_t kRideHeaderCode = 191;

const std::wstring& OptionValue(const VDetectOptions& options, const wchar_t* key) {
    return options.GetOption(key).GetValue();
}

// Header texts of one file; an empty one makes OrOption fall back to the option value.
struct VHeaderValues {
    std::wstring vendor;
    std::wstring vps;
    std::wstring ekasui;
};

// The file's header values; empty ones for a file that does not open, is
// damaged or has no ride header. The file is closed again.
VHeaderValues ReadHeaderValues(const std::wstring& path) {
    VHeaderValues values;
    // A data set of its own: the header strings of an earlier file would
    // otherwise stand for the keys this one lacks.
    VDataSet data;
    try {
        data.Open(VFilePath(path), 1);
        // The load is tried only on an open file, and the getters are read only after it succeeds.
        if (data.GetFile().IsOpen() && data.Load(kRideHeaderCode)) {
            values.vps = data.GetVPS();
            values.ekasui = data.GetVPSEkasui();
            values.vendor = data.GetVPSVendor();
        }
    } catch (const VException&) {
        // Drops what was read before the exception, so that a row does not mix part of a failed
        // header with option values.
        values = VHeaderValues();
    } catch (const std::exception&) {
        values = VHeaderValues();
    }
    // Outside the try block, so it runs after a handled failure as well.
    data.Close();
    return values;
}

// Returns a reference to one of its arguments, so both must outlive the use of the result; the
// caller copies it into a cell.
const std::wstring& OrOption(const std::wstring& value, const std::wstring& option) {
    return value.empty() ? option : value;
}

}  // namespace

// The order must match that of the cells filled in ReadExportSettingsRows; the identifier stands
// at index 3, which is kExportCarIdColumn.
const std::array<const wchar_t*, 7> kExportSettingsLabels = {
    L"Имя файла",   L"Производитель",    L"Название ВПС",         L"ID вагона",
    L"Источник ШК", L"Источник зазоров", L"Источник температуры",
};

VExportOptionValues ReadExportOptionValues() {
    const VDetectOptions& options = RequireInitialized(GetDetectOptions());
    // The values follow the field order of VExportOptionValues. All six are strings, so a swapped
    // pair would still compile.
    return {OptionValue(options, L"VPS_VENDOR"),   OptionValue(options, L"VPS"),
            OptionValue(options, L"VPS_EKASUI"),   OptionValue(options, L"WIDTH_SOURCE"),
            OptionValue(options, L"ZAZOR_SOURCE"), OptionValue(options, L"TEMPERATURE_SOURCE")};
}

std::wstring ExportFileName(const std::wstring& path) {
    // Both separators count: "data/run1.dat" gives "run1.dat", and a path ending in a separator
    // gives an empty text.
    const size_t separator = path.find_last_of(L"/\\");
    return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

bool IsBadCarId(const std::wstring& shown) { return !IsLatinAlnum(shown); }

std::vector<VExportSettingsRow> ReadExportSettingsRows(const std::vector<std::wstring>& paths,
                                                       const VExportOptionValues& options) {
    std::vector<VExportSettingsRow> rows;
    rows.reserve(paths.size());
    for (const std::wstring& path : paths) {
        const VHeaderValues header = ReadHeaderValues(path);
        VExportSettingsRow row;
        row.cells = {ExportFileName(path),
                     OrOption(header.vendor, options.vendor),
                     OrOption(header.vps, options.vps),
                     OrOption(header.ekasui, options.ekasui),
                     options.widthSource,
                     options.zazorSource,
                     options.temperatureSource};
        // Tests the text finally shown, so an identifier taken from the options is checked like
        // one from the header.
        row.badCarId = IsBadCarId(row.cells[kExportCarIdColumn]);
        rows.push_back(std::move(row));
    }
    return rows;
}
