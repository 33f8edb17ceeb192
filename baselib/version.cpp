/*
 * Builds the version texts from the wide constants, while VVersion::Current() takes the numeric
 * ones. The two sets repeat the same numbers and nothing ties them together, so a new release has
 * to change both. GetFullVersionNarrow() goes through GetFullVersion(), so a change of its format
 * reaches both texts.
 */
#include "baselib/version.h"

#include <boost/format.hpp>
#include <boost/version.hpp>

#include "baselib/text.h"

namespace {

// Fixed when the program is built.
const wchar_t* const VERSION = L"3.77";
const wchar_t* const REVISION = L"29218";
const wchar_t* const BUILD_DATE = L"2026-04-21";
const wchar_t* const SUFFIX = L"";
const char* const RELEASE_CHANNEL = "stable";
const int32_t CURRENT_MAJOR = 3;
const int32_t CURRENT_MINOR = 77;
const int32_t CURRENT_BUILD = 29218;

}  // namespace

std::wstring GetVersionWithDate() {
    return (boost::wformat(L"%1%[%2%]") % VERSION % BUILD_DATE).str();
}

std::wstring GetFullVersion() {
    return (boost::wformat(L"%1%.%2%%3%") % VERSION % REVISION % SUFFIX).str();
}

std::string GetFullVersionNarrow() {
    std::string narrow = WStringToString(GetFullVersion());
    std::erase_if(narrow, [](char c) { return c == '\n' || c == '\r'; });
    return narrow;
}

std::string GetReleaseChannel() {
    return RELEASE_CHANNEL;
}

std::wstring GetBoostVersion() {
    return StringToWString(BOOST_LIB_VERSION);
}

VVersion VVersion::Current() {
    return VVersion(CURRENT_MAJOR, CURRENT_MINOR, CURRENT_BUILD);
}

std::wstring VVersion::ToString() const {
    return (boost::wformat(L"%1%.%2%.%3%") % major_ % minor_ % build_).str();
}

bool VVersion::IsNotDefault() const {
    return !(major_ == 3 && minor_ == 0 && build_ == 0);
}

bool VVersion::Less(const VVersion& other) const {
    // The first part that differs decides, so {3, 9, 500} is older than {3, 77, 1}. Equal versions
    // give false both ways.
    if (major_ != other.major_) return major_ < other.major_;
    if (minor_ != other.minor_) return minor_ < other.minor_;
    return build_ < other.build_;
}
