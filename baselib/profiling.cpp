/*
 * Times the life of a scope: the constructor announces the name through the sink and reads a
 * steady clock, and the destructor reads it again and sends the difference.
 */
#include "baselib/profiling.h"

#include <chrono>
#include <locale>
#include <sstream>

namespace {

int64_t ReadClock() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

VProfileScope::VProfileScope(const std::string& name, Sink sink) : name_(name), sink_(std::move(sink)) {
    if (!sink_) throw std::bad_function_call();
    sink_("Profile scope: " + name_);
    start_ = end_ = ReadClock();
}

VProfileScope::~VProfileScope() {
    end_ = ReadClock();
    std::ostringstream text;
    // The classic locale keeps "." as decimal separator: 1500 ms gives "Complete in 1.5 sec."
    text.imbue(std::locale::classic());
    text << "Complete in " << (static_cast<double>(end_) - static_cast<double>(start_)) / 1000.0 << " sec.";
    try {
        sink_(text.str());
    } catch (...) {
        // A destructor must not throw: a failing sink loses the line only.
    }
}
