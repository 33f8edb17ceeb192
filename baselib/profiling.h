#pragma once
// Measures a stretch of work and reports its start and duration to a sink.
#include <cstdint>
#include <functional>
#include <string>

class VProfileScope {
public:
    using Sink = std::function<void(const std::string&)>;

    // Sends "Profile scope: <name>", then starts the clock. Throws
    // std::bad_function_call for an empty sink.
    VProfileScope(const std::string& name, Sink sink);
    // Sends "Complete in <seconds> sec.".
    ~VProfileScope();

    VProfileScope(const VProfileScope&) = delete;
    VProfileScope& operator=(const VProfileScope&) = delete;

private:
    std::string name_;
    Sink sink_;
    int64_t start_ = 0;  // monotonic clock readings, milliseconds
    int64_t end_ = 0;
};
