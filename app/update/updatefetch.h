#pragma once
// The update check's HTTP: the update description and the files it names,
// fetched with plain GET requests (no redirect followed), without windows.
#include <string>

#include "app/update/updateinfo.h"

// Where the update description is asked for: a host and a port (80 but for
// tests).
struct VUpdateServer {
    std::string host;
    unsigned short port = 80;
};

// The maker's update server.
VUpdateServer DefaultUpdateServer();

// "/software/quarvex/<channel>/x64-windows/latest.xml".
std::string UpdateDescriptionPath(const std::string& channel);

// Fetches and reads the channel's latest.xml; the empty answer, with a line
// at debug level, for a host that does not resolve, a failed request (status
// 400 or more included) and an unreadable description.
VUpdateInfo RequestLatestVersion(const VUpdateServer& server, const std::string& channel);

// Fetches the address's path from its host (on the given port; the
// address's own port is not used) into the target through "<target>.part",
// renamed to the target once the whole body has come. A target that exists
// already is not fetched again (true). False for a bad address, a failed
// request, a part file that cannot be made and a body that ends early (the
// part file then stays). Log lines at debug level.
bool FetchFile(const std::string& address, const std::wstring& target, unsigned short port = 80);
