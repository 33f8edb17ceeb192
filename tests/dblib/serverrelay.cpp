/*
 * Carries TCP connections between a loopback port chosen by the system and the server's port, and
 * breaks or refuses them on demand. The constructor opens the listener and starts the accepting
 * thread, which connects to the server for each client and starts two Pump threads, one for each
 * direction. That thread shares links_ and refusing_ with the callers of Cut and Refuse under
 * mutex_. Shutting a link's sockets is what ends its pumps; the descriptors are closed in the
 * destructor, after the pumps are joined.
 */
#include "serverrelay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace dbtest {

namespace {

// The local server's port.
constexpr unsigned short kServerPort = 3050;

sockaddr_in Loopback(unsigned short port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Copies what comes from one socket to the other until either ends; then
// both are shut, as one broken connection.
void Pump(int from, int to) {
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(from, buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        ssize_t done = 0;
        while (done < got) {
            // send may take only part of the data, so the loop goes on from done. Without
            // MSG_NOSIGNAL, writing to a closed connection would raise SIGPIPE and end the test
            // process.
            const ssize_t n = send(to, buffer + done, size_t(got - done), MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += n;
        }
        // The break above leaves the inner loop only; a short count carries the failure out here.
        if (done < got) break;
    }
    // Shut but not closed: the other pump may still be blocked in a read on these descriptors. The
    // shutdown wakes it, and the numbers cannot be reused meanwhile.
    shutdown(from, SHUT_RDWR);
    shutdown(to, SHUT_RDWR);
}

}  // namespace

ServerRelay::ServerRelay() {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Port 0 lets the system pick a free port; getsockname then writes the choice back into
    // address.
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof(address);
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(listener_, 16) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // No destructor runs when a constructor throws, so the socket is closed here.
        if (listener_ >= 0) close(listener_);
        throw std::runtime_error("the relay cannot listen");
    }
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { Accept(); });
}

ServerRelay::~ServerRelay() {
    // The order counts: with the acceptor joined, links_ can no longer grow, so Cut reaches every
    // link and each pump ends before its join.
    stopping_ = true;
    acceptor_.join();
    Cut();
    for (Link& link : links_) {
        link.up.join();
        link.down.join();
        close(link.client);
        close(link.server);
    }
}

std::string ServerRelay::Server() const { return "127.0.0.1/" + std::to_string(port_); }

void ServerRelay::Cut() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (Link& link : links_) {
        shutdown(link.client, SHUT_RDWR);
        shutdown(link.server, SHUT_RDWR);
    }
}

void ServerRelay::Refuse() {
    std::lock_guard<std::mutex> lock(mutex_);
    refusing_ = true;
}

void ServerRelay::Accept() {
    while (!stopping_) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (refusing_) break;
        }
        pollfd ready{listener_, POLLIN, 0};
        // A timeout or an error leads back to the flags, so a stop or a refusal is noticed even
        // when no client comes.
        if (poll(&ready, 1, 100) <= 0) continue;
        const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        const int server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_in address = Loopback(kServerPort);
        if (server < 0 || connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
            close(client);
            if (server >= 0) close(server);
            continue;
        }
        // Taken only after the connection to the server is made, so that Cut does not wait for it.
        std::lock_guard<std::mutex> lock(mutex_);
        Link& link = links_.emplace_back();
        link.client = client;
        link.server = server;
        link.up = std::thread(Pump, client, server);
        link.down = std::thread(Pump, server, client);
    }
    // A port nobody listens on refuses every connection.
    close(listener_);
    listener_ = -1;
}

}  // namespace dbtest
