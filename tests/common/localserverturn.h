#pragma once
// The test runs of one machine share its Firebird server. The server's own
// read of a backup cut short closes the backup's descriptor twice; by the
// second close the number may belong to another attachment's connection or
// file, which then breaks, and the server may go down. An entry that hands the
// server such a file, or a damaged database, has the server alone: no entry of
// this run or of another run on the machine uses it meanwhile.
#include <chrono>
#include <string>

namespace testing_support {

// A turn on the local server, held while this object lives: the lock file
// "<base>.lock" locked shared, or alone. An entry waiting to have the server
// alone holds "<base>.queue" meanwhile, which every later one passes through
// first: no shared turn that comes after it goes before it.
class LocalServerTurn {
public:
    // Waits for the turn until the end at most.
    LocalServerTurn(const std::string& base, bool alone, std::chrono::steady_clock::time_point end);
    ~LocalServerTurn();
    LocalServerTurn(const LocalServerTurn&) = delete;
    LocalServerTurn& operator=(const LocalServerTurn&) = delete;

    bool Held() const { return failure_.empty(); }
    // False when a lock file could not be opened (nothing waited then).
    bool Opened() const { return opened_; }
    // Why the turn was not had: a lock file that could not be opened, or the
    // end that came first.
    const std::string& Failure() const { return failure_; }

private:
    int lock_ = -1;
    int queue_ = -1;
    bool opened_ = false;
    std::string failure_;
};

// The variable by which an entry says how it uses the local server: "shared"
// or "alone"; unset, the process takes no turn. Once the turn is taken it
// reads "held", so that the process's children take none.
extern const char* const kLocalServerVariable;  // "TRELVIK_LOCAL_SERVER"

// Takes this process's turn on the local server as the variable asks, with
// the lock files /tmp/trelvik-local-server.*, shared by every run on the
// machine whatever its TMPDIR, and holds it to the process's end. The wait
// takes at most half the entry's time limit; a turn not had then ends the
// process with the reason. Lock files that cannot be opened are told and the
// process goes on.
void TakeLocalServerTurn();

}  // namespace testing_support
