#pragma once
// What the About box adds to the program's version texts (baselib/version.h):
// the toolkit version and the About text.
#include <string>

#include "baselib/version.h"

// The toolkit version the program was built against, "3.2.2".
std::wstring GetToolkitVersion();

// The About box text: the title, then the revision, the build date and time,
// the toolkit, cairo and Boost versions and the server and client versions,
// one a line.
std::wstring FormatAboutText(const std::wstring& title, const std::wstring& cairoVersion,
                             const std::wstring& serverVersion, const std::wstring& clientVersion);
