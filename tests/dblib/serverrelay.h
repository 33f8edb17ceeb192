#pragma once
// A way to the local Firebird server that a test can cut: what a client sees
// when the server goes away, without taking the server down.
#include <atomic>
#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <thread>

namespace dbtest {

// Relays TCP connections from a port of its own on the loopback interface to
// the server's port, byte for byte, each way on a thread of its own.
class ServerRelay {
public:
    ServerRelay();
    // Cuts every connection and stops.
    ~ServerRelay();
    ServerRelay(const ServerRelay&) = delete;
    ServerRelay& operator=(const ServerRelay&) = delete;

    // The server as a client names it: "127.0.0.1/<port>".
    std::string Server() const;
    // Breaks the connections it carries now, as a server that went away
    // breaks them; new ones are relayed as before.
    void Cut();
    // Takes no more connections: a client is refused as by a server that is
    // not there.
    void Refuse();

private:
    struct Link {
        int client = -1;
        int server = -1;
        std::thread up, down;
    };
    void Accept();

    int listener_ = -1;
    unsigned short port_ = 0;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    bool refusing_ = false;
    std::list<Link> links_;
    std::thread acceptor_;
};

}  // namespace dbtest
