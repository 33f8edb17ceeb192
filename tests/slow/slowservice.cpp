// Preloaded into a program, makes the local server's service manager answer
// late, as a server on a busy machine or across a network does: each start of
// a request waits a while before it goes to the server, and each query waits
// a little. The program and the server work as ever otherwise.
//
//   TRELVIK_SLOW_START_MS  the wait before each isc_service_start, "LOW-HIGH"
//                          milliseconds (a random length between) or one
//                          number; 1000-3000 when unset
//   TRELVIK_SLOW_QUERY_MS  the wait before each isc_service_query; 50 when unset
#include <dlfcn.h>
#include <ibase.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <random>

namespace {

struct Range {
    long low;
    long high;
};

Range RangeOf(const char* name, Range unset) {
    const char* text = std::getenv(name);
    if (!text || !*text) return unset;
    long low = 0, high = 0;
    const int read = std::sscanf(text, "%ld-%ld", &low, &high);
    if (read < 1 || low < 0) return unset;
    if (read == 1 || high < low) high = low;
    return {low, high};
}

void Wait(Range range) {
    static thread_local std::minstd_rand random{std::random_device{}()};
    const long length = range.low + (range.high > range.low ? long(random() % (range.high - range.low + 1)) : 0);
    timespec left{length / 1000, (length % 1000) * 1000000};
    while (nanosleep(&left, &left) != 0) {
    }
}

template <class Call>
Call Next(const char* name) {
    return reinterpret_cast<Call>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" ISC_STATUS ISC_EXPORT isc_service_start(ISC_STATUS* status, isc_svc_handle* service,
                                                   isc_resv_handle* reserved, unsigned short length,
                                                   const ISC_SCHAR* request) {
    using Call = ISC_STATUS (*)(ISC_STATUS*, isc_svc_handle*, isc_resv_handle*, unsigned short, const ISC_SCHAR*);
    static const Call next = Next<Call>("isc_service_start");
    Wait(RangeOf("TRELVIK_SLOW_START_MS", {1000, 3000}));
    return next(status, service, reserved, length, request);
}

extern "C" ISC_STATUS ISC_EXPORT isc_service_query(ISC_STATUS* status, isc_svc_handle* service,
                                                   isc_resv_handle* reserved, unsigned short sendLength,
                                                   const ISC_SCHAR* send, unsigned short askLength,
                                                   const ISC_SCHAR* ask, unsigned short answerLength,
                                                   ISC_SCHAR* answer) {
    using Call = ISC_STATUS (*)(ISC_STATUS*, isc_svc_handle*, isc_resv_handle*, unsigned short, const ISC_SCHAR*,
                                unsigned short, const ISC_SCHAR*, unsigned short, ISC_SCHAR*);
    static const Call next = Next<Call>("isc_service_query");
    Wait(RangeOf("TRELVIK_SLOW_QUERY_MS", {50, 50}));
    return next(status, service, reserved, sendLength, send, askLength, ask, answerLength, answer);
}
