/*
 * Turns a semicolon-separated file into rows of trimmed cells. The whole file is loaded as bytes
 * and cut at line feeds; each line is then converted to wide text and split.
 */
#include "implib/common/csvlines.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "baselib/text.h"
#include "implib/common/importvalues.h"

namespace {

VCsvRow Split(std::wstring_view line) {
    VCsvRow cells;
    // There is one cell more than there are semicolons: "a;;b" has two and gives "a", "" and "b".
    cells.reserve(size_t(std::count(line.begin(), line.end(), L';')) + 1);
    size_t start = 0;
    while (true) {
        const size_t end = line.find(L';', start);
        cells.push_back(TrimWhiteSpace(line.substr(start, end == std::wstring_view::npos ? end : end - start)));
        if (end == std::wstring_view::npos) break;
        start = end + 1;
    }
    return cells;
}

// The file's bytes; false when it cannot be opened or read (a folder too).
bool ReadWholeFile(const std::string& path, std::string& bytes) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) return false;
    char buffer[65536];
    size_t count;
    while ((count = std::fread(buffer, 1, sizeof(buffer), file.get())) > 0) bytes.append(buffer, count);
    // fread gives 0 both at the end and on an error; only ferror tells a complete file from one
    // that broke off.
    return std::ferror(file.get()) == 0;
}

}  // namespace

VCsvRow SplitCsvLine(std::wstring_view line) { return Split(line); }

bool ReadCsvRows(const std::wstring& path, std::vector<VCsvRow>& rows) {
    rows.clear();
    std::string bytes;
    if (!ReadWholeFile(WStringToUTF8(path), bytes)) return false;

    std::wstring line;
    size_t start = 0;
    while (true) {
        // Cutting before the conversion splits no character: in UTF-8 the line feed byte never
        // occurs inside a longer sequence.
        const size_t end = bytes.find('\n', start);
        std::string_view piece(bytes.data() + start, (end == std::string::npos ? bytes.size() : end) - start);
        if (!piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
        AssignPackageText(line, piece);
        rows.push_back(Split(line));
        // The check follows the push, so "a\nb\n" gives three rows and an empty file gives one row
        // with one empty cell.
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return true;
}
