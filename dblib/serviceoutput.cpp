#include "dblib/serviceoutput.h"

#include <boost/format.hpp>
#include <chrono>
#include <cstring>
#include <memory>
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

// Queries spent on waiting for the end of an action without output.
constexpr size_t MaxQueries = 100000;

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

// The queries of one action's output, one line each. The first status that
// reports a failure is kept for the caller: it names the cause, and what the
// server reports after it (such as "Exiting before completion due to errors")
// goes to the log at level 4. The same report given again more fully (the
// same first code and more lines) takes the kept one's place.
class ActionQueries {
public:
    explicit ActionQueries(VIBService& service) : service_(service) {}

    void Query(char* answer, unsigned short size) {
        ISC_STATUS status[20] = {0};
        std::memset(answer, 0, size);
        ServiceCalls().Query(service_, char(isc_info_svc_line), answer, size, status);
        if (!ibapi::Failed(status)) return;
        VServiceFailure failure = MakeServiceFailure(status, __FILE__, __LINE__);
        if (!first_) {
            first_ = std::make_unique<VServiceFailure>(std::move(failure));
        } else if (failure.Code() == first_->Code() && failure.Lines().size() > first_->Lines().size()) {
            *first_ = std::move(failure);
        } else {
            GetLog().Write(VLogRecord(StatusToWString(status), 4));
        }
    }

    void ThrowFailure() const {
        if (first_) throw *first_;
    }

private:
    VIBService& service_;
    std::unique_ptr<VServiceFailure> first_;
};

}  // namespace

VServiceOutput RunServiceOutput(VIBService& service, VProgressInterface* window, const VServiceLineHandler& onLine) {
    ActionQueries queries(service);
    const VServiceOutput output =
        RunServiceOutput([&queries](char* answer, unsigned short size) { queries.Query(answer, size); }, window, onLine);
    queries.ThrowFailure();
    return output;
}

void FinishServiceAction(VIBService& service) {
    ActionQueries queries(service);
    char answer[ServiceAnswerSize];
    for (size_t count = 0; count < MaxQueries; ++count) {
        queries.Query(answer, sizeof(answer));
        const auto* bytes = reinterpret_cast<const unsigned char*>(answer);
        if (bytes[0] != isc_info_svc_line || (bytes[1] == 0 && bytes[2] == 0)) break;
    }
    queries.ThrowFailure();
}

void WaitOneSecond() { std::this_thread::sleep_for(std::chrono::seconds(1)); }
