/*
 * Writes a table of texts to a delimited file and reads one back against headers set beforehand.
 * The texts are kept column by column, so writing gathers each row from the columns and reading
 * spreads each record over them. Read decodes the bytes first, then RecordReader hands out one
 * record at a time; the first must equal the headers before any stored row is replaced. Both
 * directions ask GetListSeparator afresh and use its first character. SetHeader comes first, since
 * AddRow and Read measure rows against the number of headers.
 */
#include "uilib/grid/exportimporttextfile.h"

#include <algorithm>
#include <boost/format.hpp>
#include <cwctype>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "baselib/exceptions.h"
#include "baselib/htmltable.h"
#include "baselib/text.h"

namespace {

const wchar_t Quote = L'"';

// White space as the C library's locale classifies it; a line feed ends a
// line and is never trimmed away.
bool IsFieldBlank(wchar_t c) { return c != L'\n' && std::iswspace(wint_t(c)) != 0; }

bool NeedsQuotes(const std::wstring& field, wchar_t separator) {
    // An empty field is written bare and must leave here first, because front and back need at
    // least one character.
    if (field.empty()) return false;
    if (IsFieldBlank(field.front()) || IsFieldBlank(field.back())) return true;
    return field.find_first_of(std::wstring{separator, Quote, L'\n', L'\r'}) != std::wstring::npos;
}

std::wstring FieldText(const std::wstring& field, wchar_t separator) {
    if (!NeedsQuotes(field, separator)) return field;
    std::wstring quoted(1, Quote);
    // Doubling lets the reader tell a quote of the text from the closing one: a"b is written as
    // "a""b".
    for (wchar_t c : field) {
        quoted += c;
        if (c == Quote) quoted += Quote;
    }
    return quoted + Quote;
}

void WriteLine(VUTF8Writer& out, const std::vector<std::wstring>& fields, wchar_t separator) {
    for (size_t i = 0; i < fields.size(); ++i) {
        // The separator stands between fields only: with a semicolon, a row of 1 and an empty text
        // gives "1;", which reads back as two fields.
        if (i > 0) out << separator;
        out << FieldText(fields[i], separator);
    }
    out << L'\n';
}

// The records of a decoded file: lines trimmed of white space at both ends,
// split at the separator; a field that begins with a quote runs to its
// closing quote, line breaks and separators included.
class RecordReader {
public:
    RecordReader(std::wstring text, wchar_t separator) : text_(std::move(text)), separator_(separator) {}

    // False at the end of the text.
    bool Next(std::vector<std::wstring>& fields) {
        // A line feed that ends the last record leaves nothing behind it, so it adds no empty
        // record; an empty line is a record with one empty field.
        if (at_ >= text_.size()) return false;
        const size_t start = at_;
        // A quote that is never closed has no meaning: its line is read as
        // it stands.
        if (!Parse(true, fields)) Parse(false, fields);
        recordLine_ = nextLine_;
        nextLine_ += size_t(std::count(text_.begin() + std::ptrdiff_t(start), text_.begin() + std::ptrdiff_t(at_), L'\n'));
        return true;
    }

    // The line of the text, from 1, on which the record read last begins.
    size_t RecordLine() const { return recordLine_; }

private:
    // Moves at_ only on success, so after a false return the caller can parse the same record
    // again. With quotes off, open is never set and the parse cannot fail.
    bool Parse(bool quotes, std::vector<std::wstring>& fields) {
        fields.clear();
        size_t i = at_;
        while (i < text_.size() && IsFieldBlank(text_[i])) ++i;
        std::wstring field;
        size_t kept = 0;  // the field's first characters that trimming must keep
        bool quoted = false, open = false;
        auto finish = [&](bool last) {
            if (last) {
                // Trimming stops at kept: a quoted text of blank, a, blank sets kept to 3, so
                // blanks after the closing quote go and the quoted one stays.
                size_t end = field.size();
                while (end > kept && IsFieldBlank(field[end - 1])) --end;
                field.resize(end);
            }
            fields.push_back(field);
            field.clear();
            kept = 0;
            quoted = false;
        };
        for (;;) {
            if (i >= text_.size()) {
                if (open) return false;
                finish(true);
                at_ = i;
                return true;
            }
            const wchar_t c = text_[i++];
            if (open) {
                if (c != Quote) {
                    field += c;
                } else if (i < text_.size() && text_[i] == Quote) {
                    field += Quote;
                    ++i;
                } else {
                    open = false;
                    kept = field.size();
                }
            } else if (c == L'\n') {
                finish(true);
                at_ = i;
                return true;
            } else if (c == separator_) {
                finish(false);
            } else if (c == Quote && quotes && field.empty() && !quoted) {
                quoted = open = true;
            } else {
                field += c;
            }
        }
    }

    std::wstring text_;
    wchar_t separator_;
    size_t at_ = 0;
    size_t recordLine_ = 0;
    size_t nextLine_ = 1;
};

std::wstring Decode(std::string bytes) {
    RemoveUTF8BOM(bytes);
    std::wstring text = UTF8ToWString(bytes);
    // A byte-order mark is not white space to the C library.
    if (!text.empty() && text.front() == L'\xFEFF') text.erase(0, 1);
    // CR LF becomes a lone line feed, inside quoted fields too, so the parser knows one line end;
    // a CR without a line feed after it is kept.
    std::wstring lines;
    lines.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n')) lines += text[i];
    return lines;
}

}  // namespace

VExportImportTextFile::VExportImportTextFile(const std::wstring& path, int format, const std::wstring& title)
    : path_(path), title_(title), format_(format) {}

void VExportImportTextFile::SetHeader(const std::vector<std::wstring>& headers) {
    // Sorting a copy puts equal texts side by side and leaves the caller's order for the columns.
    // The check comes before any change, so a throw keeps the old headers.
    std::vector<std::wstring> sorted = headers;
    std::sort(sorted.begin(), sorted.end());
    const auto repeated = std::adjacent_find(sorted.begin(), sorted.end());
    if (repeated != sorted.end())
        throw V_RUNTIME_ERROR((boost::wformat(L"Заголовки столбцов должны быть уникальны [%1%]") % *repeated).str());
    headers_ = headers;
    columns_.assign(headers_.size(), {});
}

void VExportImportTextFile::AddRow(const std::vector<std::wstring>& texts) {
    // Checked before the first push, so that all columns stay equally long; GetRowCount looks at
    // the first one alone.
    if (texts.size() != headers_.size())
        throw V_RUNTIME_ERROR(std::wstring(L"Число значений строки не совпадает с числом столбцов"));
    for (size_t i = 0; i < texts.size(); ++i) columns_[i].push_back(texts[i]);
}

const std::wstring& VExportImportTextFile::GetCell(int column, int row) const {
    return columns_.at(size_t(column)).at(size_t(row));
}

void VExportImportTextFile::Write() {
    VUTF8Writer out;
    if (format_ == 2) {
        out << MakeHtmlHeader(title_, L"", 1);
    } else {
        separator_ = GetListSeparator();
        const wchar_t separator = separator_.at(0);
        WriteLine(out, headers_, separator);
        std::vector<std::wstring> row(headers_.size());
        for (int r = 0; r < GetRowCount(); ++r) {
            for (size_t c = 0; c < headers_.size(); ++c) row[c] = columns_[c][size_t(r)];
            WriteLine(out, row, separator);
        }
    }
    out.Flush();
    if (!out.Save(path_)) throw V_RUNTIME_ERROR((boost::wformat(L"Не удалось записать файл (%1%)") % path_).str());
}

bool VExportImportTextFile::Read() {
    skipped_ = 0;
    std::ifstream file(WStringToString(path_), std::ios::binary);
    if (!file) throw V_RUNTIME_ERROR((boost::wformat(L"Не удалось открыть файл (%1%)") % path_).str());
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) throw V_RUNTIME_ERROR((boost::wformat(L"Не удалось открыть файл (%1%)") % path_).str());

    separator_ = GetListSeparator();
    RecordReader reader(Decode(std::move(bytes)), separator_.at(0));
    std::vector<std::wstring> fields;
    // Leaving here keeps the rows and line numbers stored before.
    if (!reader.Next(fields) || fields != headers_) return false;
    columns_.assign(headers_.size(), {});
    lines_.clear();
    while (reader.Next(fields)) {
        // With two or more headers an empty line is skipped here too, being a single field.
        if (fields.size() != headers_.size()) {
            ++skipped_;
            continue;
        }
        for (size_t i = 0; i < fields.size(); ++i) columns_[i].push_back(std::move(fields[i]));
        lines_.push_back(int(reader.RecordLine()));
    }
    return true;
}
