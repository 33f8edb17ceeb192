#pragma once
// Semicolon-separated text files as the CSV imports read them: UTF-8 only
// (a malformed sequence becomes U+FFFD, a byte-order mark stays in front of
// the first cell), composed as PackageText composes, one row of cells a line.
#include <string>
#include <string_view>
#include <vector>

using VCsvRow = std::vector<std::wstring>;

// The cells of one line: split at every ";" with empty cells kept (a line
// without ";" is one cell, an empty line one empty cell), each cell without
// its leading and trailing white space (TrimWhiteSpace: any locale alike).
VCsvRow SplitCsvLine(std::wstring_view line);

// Every line of the file as a row, in order. A line ends at a line feed and
// loses a carriage return at its end; a final line feed yields a last empty
// line. The path reaches the file system as UTF-8. False, with no rows, when
// the file cannot be read.
bool ReadCsvRows(const std::wstring& path, std::vector<VCsvRow>& rows);
