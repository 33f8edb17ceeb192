#pragma once
// Where Connect, Create and the connection line take the server's version
// text from: GetServerVersion unless another source is set. Tests put a fixed
// text here to see how a server of another version is treated.
#include <functional>
#include <string>

using VServerVersionSource = std::function<std::wstring(const char* server)>;

// An empty source restores GetServerVersion.
void SetServerVersionSource(VServerVersionSource source);
// The version text of the server from the current source.
std::wstring AskServerVersion(const char* server);
