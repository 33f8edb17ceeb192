#pragma once
// Parts of a test run in a child process: as another user (the tests run as
// root, whose writes no permission stops), or where the part may end the
// process, as a kill would.
#include <sys/types.h>

#include <csignal>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace calctest {

// A user's ids and supplementary groups.
struct Identity {
    uid_t user = 0;
    gid_t group = 0;
    std::vector<gid_t> groups;
};

// How a child ended and what it said.
struct ChildEnd {
    // Ended by exit (with its status), else by the signal in status.
    bool exited = false;
    int status = 0;
    // What the body returned; none when it did not return.
    std::string text;

    bool Killed() const { return !exited && status == SIGKILL; }
    // For a failure message.
    std::string Describe() const;
};

// Runs body in a child process, with the identity's ids when one is given,
// and waits for its end, up to the bound of the tests' waits (a child still
// running then is killed, and its end says so in its text). The child exits
// with 0 once body returns, with 2 when it cannot take the identity.
ChildEnd RunChild(const std::function<std::string()>& body, const std::optional<Identity>& as = std::nullopt);

// Body's text, run as the user; a child that ends otherwise gives a text
// that says how.
std::string RunAs(const Identity& who, const std::function<std::string()>& body);

}  // namespace calctest
