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

// The About text with the versions asked for now: the client library's, the
// local server's ("не удалось соединиться: " and the failure when it does not
// answer) and cairo's.
std::wstring MakeAboutText(const std::wstring& title);
// MakeAboutText in a box captioned "О программе" with an OK button, without a
// parent window.
void ShowAbout(const std::wstring& title);
