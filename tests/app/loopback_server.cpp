/*
 * Answers HTTP requests on the loopback interface with canned responses, from one background
 * thread that takes clients one at a time. Serve stores a complete raw response under a path, and
 * Run looks the path up for each request, records it for Requests and falls back to a 404. The
 * response table and the request log are shared with the calling threads under mutex_.
 */
#include "app/loopback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace app_testing {

LoopbackServer::LoopbackServer() {
    socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port; getsockname then reads the chosen one back into
    // address.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (socket_ < 0 || bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(socket_, 8) != 0 || getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Run(); });
}

// Joins before closing, so Run never polls a closed descriptor. An idle Run notices stop_ within
// its 20 ms poll.
LoopbackServer::~LoopbackServer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (socket_ >= 0) close(socket_);
}

std::string LoopbackServer::Url(const std::string& path) { return "http://127.0.0.1" + path; }

void LoopbackServer::Serve(const std::string& path, const std::string& response) {
    std::lock_guard<std::mutex> lock(mutex_);
    responses_[path] = response;
}

std::vector<std::string> LoopbackServer::Requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

std::string LoopbackServer::Ok(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// Each line in headers must end with its own "\r\n", because Content-Length follows directly.
std::string LoopbackServer::Status(const std::string& statusLine, const std::string& headers) {
    return "HTTP/1.1 " + statusLine + "\r\n" + headers + "Content-Length: 0\r\nConnection: close\r\n\r\n";
}

void LoopbackServer::Run() {
    while (!stop_) {
        pollfd waiting{socket_, POLLIN, 0};
        if (poll(&waiting, 1, 20) <= 0) continue;
        const int client = accept4(socket_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        std::string request;
        char piece[1024];
        while (request.find("\r\n\r\n") == std::string::npos) {
            pollfd reading{client, POLLIN, 0};
            // A client silent for two seconds ends the reading; what has arrived is still parsed
            // and answered.
            if (poll(&reading, 1, 2000) <= 0) break;
            const ssize_t got = recv(client, piece, sizeof piece, 0);
            if (got <= 0) break;
            request.append(piece, size_t(got));
        }
        // "GET /path HTTP/1.1"
        const size_t start = request.find(' ') + 1;
        // For "GET /a HTTP/1.1" start is 4 and the next space is at 6, giving "/a". An empty
        // request gives an empty path.
        const std::string path = request.substr(start, request.find(' ', start) - start);
        std::string response = Status("404 Not Found");
        {
            std::lock_guard<std::mutex> lock(mutex_);
            requests_.push_back(path);
            if (auto found = responses_.find(path); found != responses_.end()) response = found->second;
        }
        // send may take only part of the response, so the loop goes on from the first unsent byte.
        for (size_t sent = 0; sent < response.size();) {
            const ssize_t put = send(client, response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
            if (put <= 0) break;
            sent += size_t(put);
        }
        shutdown(client, SHUT_RDWR);
        close(client);
    }
}

}  // namespace app_testing
