#pragma once
// Databases on the local server for the program's tests.
#include <string>
#include <vector>

namespace app_testing {

// A new passport database "start.fdb" on the local server in the folder
// (opened to the server), a copy of the run's passport template
// (dbtest::NewPassportDatabase) attached as the program's user, and then the
// given statements, each committed in a transaction of its own. Gives the path, or an empty text after a reported
// failure.
std::string CreateServerDatabase(const std::string& folder, const std::vector<std::string>& statements = {});

}  // namespace app_testing
