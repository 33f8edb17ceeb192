#pragma once
// A wide format over the classic locale: numbers with a point and no digit
// groups, whatever the user's locale.
#include <boost/format.hpp>
#include <locale>

inline boost::wformat ClassicFormat(const wchar_t* format) { return boost::wformat(format, std::locale::classic()); }
