#pragma once
// The test runs of one machine share its Firebird server. An entry whose work
// on the server can reach other attachments' has the server alone: no entry
// of this run or of another run on the machine uses it meanwhile. The server
// reading a database with damaged pages, or writing one onto a disk that
// fills, may stop more than that database's work; and its own read of a
// backup file cut short closes the file's descriptor twice, by which time the
// number may belong to another attachment's connection or file (the program
// sends a backup through the service's input instead).
#include <chrono>
#include <functional>
#include <string>

namespace testing_support {

// What a turn tells while it waits: a line once the wait has lasted `first`,
// then one every `every`, each naming who holds the file waited for.
struct TurnWaitReports {
    std::function<void(const std::string&)> tell;
    std::chrono::milliseconds first{std::chrono::seconds(5)};
    std::chrono::milliseconds every{std::chrono::minutes(2)};
};

// A turn on the local server, held while this object lives: the file "lock"
// locked shared, or alone. An entry waiting to have the server alone holds
// the file "queue" meanwhile, which every later one passes through first: no
// shared turn that comes after it goes before it. Both files must exist; they
// are only locked, never made or changed.
class LocalServerTurn {
public:
    // Waits for the turn until the end at most, telling the wait as asked.
    LocalServerTurn(const std::string& lock, const std::string& queue, bool alone,
                    std::chrono::steady_clock::time_point end, const TurnWaitReports& reports = {});
    ~LocalServerTurn();
    LocalServerTurn(const LocalServerTurn&) = delete;
    LocalServerTurn& operator=(const LocalServerTurn&) = delete;

    bool Held() const { return failure_.empty(); }
    // False when a lock file could not be opened (nothing waited then).
    bool Opened() const { return opened_; }
    // Why the turn was not had: a lock file that could not be opened, or the
    // end that came first with the holders of the file seen then.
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

// Takes this process's turn on the local server as the variable asks and
// holds it to the process's end. The locks are taken on the server's own
// programs (/usr/sbin/firebird, and /usr/sbin/fbguard for the queue), which
// every run of the machine sees whatever its TMPDIR and user: no run makes a
// file of its own for them. A wait of more than a few seconds is told on
// standard error with who holds the file; the wait takes at most half the
// entry's time limit, and a turn not had then ends the process with what it
// saw. Files that cannot be opened are told and the process goes on.
void TakeLocalServerTurn();

}  // namespace testing_support
