#pragma once
// A small HTTP server on the loopback interface for the update check's tests:
// it answers each request for a known path with the bytes given for it (a
// whole response, which may be cut short on purpose) and every other path
// with 404, one connection at a time, and notes the paths asked for.
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace app_testing {

class LoopbackServer {
public:
    LoopbackServer();
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    unsigned short Port() const { return port_; }
    // "http://127.0.0.1" followed by the path (the port is not in it).
    static std::string Url(const std::string& path);
    void Serve(const std::string& path, const std::string& response);
    // The paths asked for so far, in order.
    std::vector<std::string> Requests() const;

    // A complete 200 response with the body.
    static std::string Ok(const std::string& body);
    // A response with a status line and no body.
    static std::string Status(const std::string& statusLine, const std::string& headers = "");

private:
    void Run();

    int socket_ = -1;
    unsigned short port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::map<std::string, std::string> responses_;
    std::vector<std::string> requests_;
    std::thread thread_;
};

}  // namespace app_testing
