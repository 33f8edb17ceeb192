#include "baselib/waycoord.h"

#include <boost/format.hpp>
#include <cmath>

namespace {
double RoundedMetres(float m) { return std::round(static_cast<double>(m)); }
}  // namespace

std::wstring VWayCoord::Format() const {
    return (boost::wformat(L"%1% км %2% м") % km % RoundedMetres(m)).str();
}

std::wstring VWayCoord::FormatShort() const { return (boost::wformat(L"%1%:%2%") % km % RoundedMetres(m)).str(); }

std::wstring VKmRange::Format() const { return start.FormatShort() + L"-" + end.FormatShort(); }
