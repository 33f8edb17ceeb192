#pragma once
// The update of a database's structure to the program's structure version:
// one script "alter_N.sql" a version step, each run in a transaction of its
// own that commits after every structure statement and at the end. A script
// writes its version row last, so that one that fails half-way leaves the
// version as it was and runs again from its start the next time.
#include <cstdint>
#include <optional>
#include <string>

class VIBDatabase;
class VProgressInterface;

// The structure version the program works with.
constexpr std::int32_t PROGRAM_STRUCTURE_VERSION = 1400;
// The oldest structure version that can be updated.
constexpr std::int32_t FIRST_UPDATABLE_VERSION = 1000;

// "alter_%1%.sql" with the version in decimal: the script that brings the
// structure from version N-1 to N.
std::string MakeAlterScriptName(std::int32_t version);

// Why a step of the update stopped it.
struct VStructureUpdateFailure {
    // The step's script file did not open.
    bool missing = false;
    std::string scriptPath;
    // The failure's own text (message and the server's status text), empty
    // for a missing script.
    std::wstring text;
};

// Runs the scripts of the versions current+1 to target from the folder, in
// order, each in a transaction of its own, stopping at the first missing or
// failing script (whose transaction is rolled back; the earlier steps stay).
// Progress line 0 gets "Обновление до версии N" and one step a version.
// Nothing when all ran.
std::optional<VStructureUpdateFailure> RunAlterScripts(VIBDatabase& database, std::int32_t current,
                                                       std::int32_t target, const std::string& sqlFolder,
                                                       VProgressInterface* progress);
