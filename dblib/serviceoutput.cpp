#include "dblib/serviceoutput.h"

#include <boost/format.hpp>
#include <chrono>
#include <cstring>
#include <thread>

#include "baselib/log.h"
#include "baselib/progress.h"
#include "baselib/exceptions.h"
#include "baselib/text.h"
#include "dblib/errortexts.h"
#include "dblib/ibapi.h"
#include "dblib/service.h"
#include "dblib/servicerequest.h"

namespace {

// Queries spent on reading the output that follows a reported failure.
constexpr size_t MaxDrainQueries = 100000;

void LogEndMark(int mark, bool newline) {
    std::string text = (boost::format(newline ? "Ошибка ... <%d>\n" : "Ошибка ... <%d>") % mark).str();
    GetLog().Write(VLogRecord(StringToWString(text), 4));
}

}  // namespace

VServiceOutput RunServiceOutput(const VServiceQuery& query, VProgressInterface* window,
                                const VServiceLineHandler& onLine) {
    VServiceOutput result;
    unsigned char answer[ServiceAnswerSize];
    for (;;) {
        std::memset(answer, 0, sizeof(answer));
        query(reinterpret_cast<char*>(answer), ServiceAnswerSize);
        if (answer[0] != isc_info_svc_line) return result;
        const size_t length = size_t(answer[1]) | (size_t(answer[2]) << 8);
        if (length > sizeof(answer) - 4) {
            // A line that claims more bytes than the answer holds.
            LogEndMark(signed(isc_info_truncated), true);
            result.failed = true;
            return result;
        }
        if (length == 0) {
            const signed char mark = static_cast<signed char>(answer[3]);
            if (mark == isc_info_end) {
                GetLog().Write(VLogRecord(L"Завершение операции", 4));
            } else {
                LogEndMark(mark, false);
                result.failed = true;
            }
            return result;
        }
        const std::string line(reinterpret_cast<const char*>(answer) + 3, length);
        GetLog().Write(VLogRecord(StringToWString(line), 4));
        ++result.lines;
        if (onLine) onLine(line);
        if (window) window->SetPosition(0, 1);
        const signed char next = static_cast<signed char>(answer[3 + length]);
        if (next != isc_info_end && next != isc_info_truncated) {
            LogEndMark(next, true);
            result.failed = true;
            return result;
        }
    }
}

namespace {

// Queries one line of the service's output. The server reports an error of
// the action through the status of a query while its output goes on; the rest
// is read (and logged) before the error is thrown, so that the attachment is
// free for the next action.
void QueryLine(VIBService& service, char* answer, unsigned short size) {
    std::string failure;
    std::vector<std::string> failureLines;
    for (size_t queries = 0;; ++queries) {
        ISC_STATUS status[20] = {0};
        isc_svc_handle handle = service.handle;
        isc_resv_handle reserved = static_cast<isc_resv_handle>(service.reserved);
        const char request = isc_info_svc_line;
        std::memset(answer, 0, size);
        isc_service_query(status, &handle, &reserved, 0, nullptr, 1, &request, size, answer);
        if (ibapi::Failed(status)) {
            if (!failure.empty()) THROW_SERVICE_STATUS(status);
            failure = FormatErrorText(StatusToWString(status), __FILE__, __LINE__);
            failureLines = StatusLines(status);
        }
        if (failure.empty()) return;
        const auto* bytes = reinterpret_cast<const unsigned char*>(answer);
        const size_t length = size_t(bytes[1]) | (size_t(bytes[2]) << 8);
        if (bytes[0] != isc_info_svc_line || length == 0 || length > size_t(size) - 4 || queries >= MaxDrainQueries) {
            throw VServiceFailure(failure, std::move(failureLines));
        }
        GetLog().Write(VLogRecord(StringToWString(std::string(answer + 3, length)), 4));
    }
}

}  // namespace

VServiceOutput RunServiceOutput(VIBService& service, VProgressInterface* window, const VServiceLineHandler& onLine) {
    return RunServiceOutput([&service](char* answer, unsigned short size) { QueryLine(service, answer, size); }, window,
                            onLine);
}

void FinishServiceAction(VIBService& service) {
    char answer[ServiceAnswerSize];
    for (size_t queries = 0; queries < MaxDrainQueries; ++queries) {
        QueryLine(service, answer, sizeof(answer));
        const auto* bytes = reinterpret_cast<const unsigned char*>(answer);
        if (bytes[0] != isc_info_svc_line || (bytes[1] == 0 && bytes[2] == 0)) return;
    }
}

void WaitOneSecond() { std::this_thread::sleep_for(std::chrono::seconds(1)); }
