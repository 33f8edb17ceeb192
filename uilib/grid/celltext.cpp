/*
 * Builds the locale in which cells are written and turns the editor's dates into day-first text.
 * MakeCellLocale starts from the user's locale, puts in classic number punctuation and adds a
 * facet for the date pattern. The pattern is read when the locale is made, so a later change of
 * the user's format does not reach a locale already in use.
 */
#include "uilib/grid/celltext.h"

#include <boost/format.hpp>
#include <stdexcept>

#include "baselib/platform.h"
#include "baselib/text.h"

namespace {

// Writes "%x" in the cell date pattern; everything else as the locale does.
class VCellTimePut : public std::time_put<wchar_t> {
public:
    explicit VCellTimePut(const std::string& pattern) : pattern_(pattern.begin(), pattern.end()) {}

protected:
    iter_type do_put(iter_type out, std::ios_base& stream, wchar_t fill, const std::tm* time, char format,
                     char modifier) const override {
        // put walks the pattern and calls do_put again for each % item, so the pattern must not
        // hold a plain %x itself.
        if (format == 'x' && modifier == 0)
            return put(out, stream, fill, time, pattern_.data(), pattern_.data() + pattern_.size());
        return std::time_put<wchar_t>::do_put(out, stream, fill, time, format, modifier);
    }

private:
    std::wstring pattern_;
};

std::locale UserLocale() {
    for (const char* name : {"", "C.UTF-8"}) {
        try {
            return std::locale(name);
        } catch (const std::runtime_error&) {
            // Not installed: the next one.
        }
    }
    return std::locale::classic();
}

// The caller has already checked that these characters exist and are digits: "2024-03-15" from 5,
// count 2, gives 3.
int Number(const std::wstring& text, size_t from, size_t count) {
    int n = 0;
    for (size_t i = from; i < from + count; ++i) n = n * 10 + (text[i] - L'0');
    return n;
}

}  // namespace

std::string MakeCellDatePattern(const std::string& userPattern) {
    std::string pattern;
    for (size_t i = 0; i < userPattern.size(); ++i) {
        // The letter is taken together with its %, so "%%y" keeps its plain y.
        if (userPattern[i] == '%' && i + 1 < userPattern.size()) {
            const char c = userPattern[++i];
            if (c == 'y')
                pattern += "%Y";
            else if (c == 'D')
                pattern += "%m/%d/%Y";
            else
                (pattern += '%') += c;
            continue;
        }
        pattern += userPattern[i];
    }
    return pattern;
}

std::string GetCellDatePattern() { return MakeCellDatePattern(platform::GetUserDateFormat()); }

std::locale MakeCellLocale() {
    const std::locale classic = std::locale::classic();
    std::locale locale = UserLocale().combine<std::numpunct<char>>(classic).combine<std::numpunct<wchar_t>>(classic);
    // The locale owns the facet and deletes it with its last copy.
    return std::locale(locale, new VCellTimePut(GetCellDatePattern()));
}

std::wstring EditorDateToCellText(const std::wstring& text) {
    if (text.size() != 10 || text[4] != L'-' || text[7] != L'-') return text;
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (!IsDigit(text[i])) return text;
    const int year = Number(text, 0, 4), month = Number(text, 5, 2), day = Number(text, 8, 2);
    // February has 29 days here; the leap test below then returns 2023-02-29 unchanged.
    static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1 || day > days[month - 1]) return text;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (month == 2 && day == 29 && !leap) return text;
    return (boost::wformat(L"%02d.%02d.%04d") % day % month % year).str();
}
