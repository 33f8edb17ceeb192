#pragma once
// A locale that writes and reads numbers in wide streams the same way
// everywhere: the user's locale with the classic wide number punctuation
// (a point, no digit groups).
#include <locale>

class no_th_sep : public std::numpunct<wchar_t> {
public:
    explicit no_th_sep(size_t refs = 0) : std::numpunct<wchar_t>(refs) {}

protected:
    wchar_t do_decimal_point() const override { return L'.'; }
    wchar_t do_thousands_sep() const override { return L','; }
    std::string do_grouping() const override { return std::string(); }
};

// Builds that locale; also used by the tests to rebuild it under another
// environment.
std::locale MakeNoThSepLocale();

// The user's locale (from the environment) with no_th_sep for wide numbers;
// the classic locale stands in when the environment's locale is not installed.
extern const std::locale NO_TH_SEP_LOCALE;
