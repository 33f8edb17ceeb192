#pragma once
// Passport databases made by the program's own creation path, for the tests
// of every layer that reads the database.
#include <memory>
#include <string>

#include "dblib/database.h"

namespace dbtest {

// The sql folder beside the test program, as the build lays it beside the
// program; the repository's own folder when the resources were not built.
std::string SqlFolder();

// A passport database made by the program's own creation path: Create as the
// program's user, then create.sql and insert.sql, each in a transaction of
// its own.
std::shared_ptr<VIBDatabase> CreatePassportDatabase(const std::string& server, const std::string& path);

}  // namespace dbtest
