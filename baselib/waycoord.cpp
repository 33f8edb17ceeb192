#include "baselib/waycoord.h"

#include <boost/format.hpp>
#include <cmath>
#include <cwchar>

namespace {
double RoundedMetres(float m) { return std::round(static_cast<double>(m)); }
}  // namespace

std::wstring VWayCoord::Format() const {
    return (boost::wformat(L"%1% км %2% м") % km % RoundedMetres(m)).str();
}

std::wstring VWayCoord::FormatShort() const {
    // Whole metres below a million print in the stream's default form as
    // plain integers; the rest go the general way.
    const double metres = RoundedMetres(m);
    if (std::fabs(metres) < 1e6 && !(metres == 0 && std::signbit(metres))) {
        wchar_t text[32];
        const int length = std::swprintf(text, 32, L"%d:%d", int(km), int(metres));
        if (length > 0) return std::wstring(text, size_t(length));
    }
    return (boost::wformat(L"%1%:%2%") % km % metres).str();
}

std::wstring VKmRange::Format() const { return start.FormatShort() + L"-" + end.FormatShort(); }
