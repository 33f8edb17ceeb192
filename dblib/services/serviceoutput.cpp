#include "dblib/services/serviceoutput.h"

#include <boost/format.hpp>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <exception>
#include <istream>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "baselib/log.h"
#include "baselib/progress.h"
#include "baselib/exceptions.h"
#include "baselib/text.h"
#include "baselib/vtime.h"
#include "dblib/client/errortexts.h"
#include "dblib/client/ibapi.h"
#include "dblib/services/service.h"
#include "dblib/services/servicerequest.h"

namespace {

// Queries spent on waiting for the end of an action without output.
constexpr size_t MaxQueries = 100000;

void LogEndMark(int mark) {
    GetLog().Write(VLogRecord(StringToWString((boost::format("Ошибка ... <%d>") % mark).str()), 4));
}

// The output as the reading thread hands it over.
struct OutputShare {
    std::mutex mutex;
    std::condition_variable ready;
    std::string bytes;
    bool done = false;
    int mark = isc_info_end;
    std::exception_ptr error;
};

void ReadOutput(const VServiceQuery& query, OutputShare& share) {
    std::vector<unsigned char> answer(ServiceAnswerSize);
    try {
        for (;;) {
            std::fill(answer.begin(), answer.end(), 0);
            query(reinterpret_cast<char*>(answer.data()), ServiceAnswerSize);
            VServiceAnswer parsed = ParseServiceAnswer(answer.data(), answer.size());
            {
                std::lock_guard<std::mutex> lock(share.mutex);
                share.bytes += parsed.bytes;
                if (!parsed.more) {
                    share.done = true;
                    share.mark = parsed.mark;
                }
            }
            share.ready.notify_one();
            if (!parsed.more) return;
        }
    } catch (...) {
        std::lock_guard<std::mutex> lock(share.mutex);
        share.error = std::current_exception();
        share.done = true;
    }
    share.ready.notify_one();
}

}  // namespace

VServiceAnswer ParseServiceAnswer(const unsigned char* answer, size_t size) {
    VServiceAnswer result;
    if (size < 4 || answer[0] != isc_info_svc_to_eof) return result;
    result.mark = isc_info_end;
    const size_t length = size_t(answer[1]) | (size_t(answer[2]) << 8);
    if (length > size - 4) {
        result.mark = isc_info_truncated;
        return result;
    }
    result.bytes.assign(reinterpret_cast<const char*>(answer) + 3, length);
    const signed char next = static_cast<signed char>(answer[3 + length]);
    // Truncated: the buffer was full; not ready or timed out: nothing yet.
    if (next == isc_info_truncated || next == isc_info_data_not_ready || next == isc_info_svc_timeout) {
        result.more = true;
    } else if (next != isc_info_end) {
        result.mark = next;
    }
    return result;
}

namespace {

// Runs the queries on a thread of their own until the output ends, handing
// each piece read to onBytes on the caller's thread; onTick runs at most every
// ServiceProgressInterval while the output goes on and once at its end. The
// end is logged and its mark reported as in RunServiceOutput.
bool PumpOutput(const VServiceQuery& query, const std::function<void(const std::string& bytes)>& onBytes,
                const std::function<void(bool done)>& onTick) {
    OutputShare share;
    std::thread reader(ReadOutput, std::cref(query), std::ref(share));
    // The reader ends with the output; it is waited for on every way out.
    struct Join {
        std::thread& thread;
        ~Join() { thread.join(); }
    } join{reader};

    auto tickedAt = std::chrono::steady_clock::now() - ServiceProgressInterval;
    bool done = false;
    int mark = 0;
    std::exception_ptr error;
    std::string bytes;
    while (!done) {
        {
            std::unique_lock<std::mutex> lock(share.mutex);
            share.ready.wait_for(lock, ServiceProgressInterval, [&share] { return share.done || !share.bytes.empty(); });
            bytes.swap(share.bytes);
            share.bytes.clear();
            done = share.done;
            mark = share.mark;
            error = share.error;
        }
        if (!bytes.empty()) onBytes(bytes);
        bytes.clear();
        const auto now = std::chrono::steady_clock::now();
        if (done || now - tickedAt >= ServiceProgressInterval) {
            onTick(done);
            tickedAt = now;
        }
    }
    if (error) std::rethrow_exception(error);
    if (mark == isc_info_end) {
        GetLog().Write(VLogRecord(L"Завершение операции", 4));
    } else if (mark != 0) {
        LogEndMark(mark);
        return true;
    }
    return false;
}

}  // namespace

namespace {

// Reads lines as RunServiceOutput tells; show runs at most every
// ServiceProgressInterval and at the end, with the last line read.
VServiceOutput ReadLines(const VServiceQuery& query, const VServiceLineHandler& onLine,
                         const std::function<void(const std::string& last)>& show) {
    VServiceOutput result;
    std::string carry, last;
    const auto take = [&](std::string line) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) return;
        GetLog().Write(VLogRecord(StringToWString(line), 4));
        ++result.lines;
        if (onLine) onLine(line);
        last = std::move(line);
    };
    const auto onBytes = [&](const std::string& bytes) {
        carry += bytes;
        size_t from = 0;
        for (size_t end; (end = carry.find('\n', from)) != std::string::npos; from = end + 1)
            take(carry.substr(from, end - from));
        carry.erase(0, from);
    };
    const auto onTick = [&](bool done) {
        if (done) take(std::move(carry));
        show(last);
    };
    result.failed = PumpOutput(query, onBytes, onTick);
    return result;
}

}  // namespace

VServiceOutput RunServiceOutput(const VServiceQuery& query, VProgressInterface* window,
                                const VServiceLineHandler& onLine) {
    std::string shown;
    return ReadLines(query, onLine, [&](const std::string& last) {
        if (!window) return;
        if (last != shown) {
            window->SetMessage(0, StringToWString(last).c_str());
            shown = last;
        }
        window->SetPosition(0, 1);
    });
}

namespace {

// Shows the amount of bytes in the window's message and makes its gauge pulse.
void ShowBytes(VProgressInterface* window, const wchar_t* format, std::uint64_t bytes) {
    if (!window) return;
    const std::wstring text = (boost::wformat(format) % (double(bytes) / 1048576.0)).str();
    window->SetMessage(0, text.c_str());
    window->SetPosition(0, 1);
}

}  // namespace

VServiceOutput RunServiceStream(const VServiceQuery& query, VProgressInterface* window,
                                const VServiceByteHandler& onBytes) {
    VServiceOutput result;
    std::uint64_t received = 0;
    const auto take = [&](const std::string& bytes) {
        received += bytes.size();
        onBytes(bytes);
    };
    const auto onTick = [&](bool) { ShowBytes(window, L"Получено: %.1f МБ", received); };
    result.failed = PumpOutput(query, take, onTick);
    return result;
}

namespace {

// The queries of one action's output, one line each. The first status that
// reports a failure is kept for the caller: it names the cause, and what the
// server reports after it (such as "Exiting before completion due to errors")
// goes to the log at level 4. The same report given again more fully (the
// same first code and more lines) takes the kept one's place.
class ActionQueries {
public:
    ActionQueries(VIBService& service, char item) : service_(service), item_(item) {}

    void Query(char* answer, unsigned short size) {
        ISC_STATUS status[20] = {0};
        std::memset(answer, 0, size);
        ServiceCalls().Query(service_, item_, answer, size, status);
        Keep(status);
    }

    // A query that sends items as well; true where it failed. The answer of
    // a failed query is left as the server gave it: a late server sends the
    // action's last lines and its failure in one answer.
    bool Exchange(const std::string& send, const std::string& ask, char* answer, unsigned short size) {
        ISC_STATUS status[20] = {0};
        std::memset(answer, 0, size);
        ServiceCalls().Exchange(service_, send, ask, answer, size, status);
        Keep(status);
        return ibapi::Failed(status);
    }

    void ThrowFailure() const {
        if (first_) throw *first_;
    }

private:
    void Keep(const ISC_STATUS* status) {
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

    VIBService& service_;
    char item_;
    std::unique_ptr<VServiceFailure> first_;
};

}  // namespace

VServiceOutput RunServiceOutput(VIBService& service, VProgressInterface* window, const VServiceLineHandler& onLine) {
    ActionQueries queries(service, char(isc_info_svc_to_eof));
    const VServiceOutput output =
        RunServiceOutput([&queries](char* answer, unsigned short size) { queries.Query(answer, size); }, window, onLine);
    queries.ThrowFailure();
    return output;
}

VServiceOutput RunServiceStream(VIBService& service, VProgressInterface* window, const VServiceByteHandler& onBytes) {
    ActionQueries queries(service, char(isc_info_svc_to_eof));
    const VServiceOutput output = RunServiceStream(
        [&queries](char* answer, unsigned short size) { queries.Query(answer, size); }, window, onBytes);
    queries.ThrowFailure();
    return output;
}

VServiceOutput RunServiceWriteOutput(VIBService& service, VProgressInterface* window,
                                     const std::function<std::uint64_t()>& written, const VServiceLineHandler& onLine) {
    ActionQueries queries(service, char(isc_info_svc_to_eof));
    const VServiceOutput output =
        ReadLines([&queries](char* answer, unsigned short size) { queries.Query(answer, size); }, onLine,
                  [&](const std::string&) { ShowBytes(window, L"Записано: %.1f МБ", written()); });
    queries.ThrowFailure();
    return output;
}

namespace {

// The standard input of a running action, sent from this side. Each query
// sends the piece of the input the server asked for in the answer before (an
// empty piece once the input has ended), waiting up to a second for the
// server, and asks for more output. Its answer is handed on as the output
// query's, so that the action's output is read as any other's.
class InputQueries {
public:
    InputQueries(VIBService& service, std::istream& input)
        : queries_(service, char(isc_info_svc_to_eof)), input_(input) {}

    void Query(char* answer, unsigned short size) {
        std::string send = WaitItem();
        if (asked_ > 0) {
            piece_.resize(std::min<size_t>(asked_, ServiceInputPiece));
            input_.read(piece_.data(), std::streamsize(piece_.size()));
            const size_t read = size_t(input_.gcount());
            send += char(isc_info_svc_line);
            send += char(read & 0xFF);
            send += char((read >> 8) & 0xFF);
            send.append(piece_.data(), read);
        }
        send += char(isc_info_end);
        asked_ = 0;
        std::vector<char> reply(size);
        static const std::string ask{char(isc_info_svc_stdin), char(isc_info_svc_to_eof)};
        const bool failed = queries_.Exchange(send, ask, reply.data(), size);
        HandOn(reinterpret_cast<const unsigned char*>(reply.data()), reply.size(), answer, size, failed);
    }

    void ThrowFailure() const { queries_.ThrowFailure(); }

private:
    // The server answers at once when it has something, else within a second.
    static std::string WaitItem() { return std::string{char(isc_info_svc_timeout), 4, 0, 1, 0, 0, 0}; }

    // Takes the reply apart (the size of input asked for, the output, whether
    // the action goes on) and writes the output query's answer. The reply of
    // a failed query hands on its output and ends the action's: no query
    // follows a failure, nor is its end logged as the output's own.
    void HandOn(const unsigned char* reply, size_t length, char* answer, unsigned short size, bool failed) {
        if (length == 0 || reply[0] == 0) {
            // A failed query's empty reply.
            std::memset(answer, 0, size);
            return;
        }
        std::string output;
        bool more = false;
        size_t at = 0;
        while (at < length) {
            const unsigned char item = reply[at++];
            if (item == isc_info_svc_stdin && at + 4 <= length) {
                asked_ = std::uint32_t(ibapi::VaxInteger(reply + at, 4));
                at += 4;
                more = more || asked_ > 0;
            } else if (item == isc_info_svc_to_eof && at + 2 <= length) {
                const size_t bytes = size_t(ibapi::VaxInteger(reply + at, 2));
                at += 2;
                if (bytes > length - at) break;
                output.append(reinterpret_cast<const char*>(reply + at), bytes);
                more = more || bytes > 0;
                at += bytes;
            } else if (item == isc_info_svc_timeout || item == isc_info_data_not_ready || item == isc_info_truncated) {
                more = true;
            } else {
                break;
            }
        }
        output.resize(std::min<size_t>(output.size(), size_t(size) - 4));
        auto* out = reinterpret_cast<unsigned char*>(answer);
        out[0] = isc_info_svc_to_eof;
        out[1] = static_cast<unsigned char>(output.size() & 0xFF);
        out[2] = static_cast<unsigned char>((output.size() >> 8) & 0xFF);
        std::memcpy(out + 3, output.data(), output.size());
        out[3 + output.size()] = failed ? 0 : more ? isc_info_truncated : isc_info_end;
    }

    ActionQueries queries_;
    std::istream& input_;
    std::uint32_t asked_ = 0;
    std::vector<char> piece_;
};

}  // namespace

VServiceOutput RunServiceInput(VIBService& service, VProgressInterface* window, std::istream& input,
                               const VServiceLineHandler& onLine) {
    InputQueries queries(service, input);
    const VServiceOutput output =
        RunServiceOutput([&queries](char* answer, unsigned short size) { queries.Query(answer, size); }, window,
                         onLine);
    if (input.bad()) throw V_RUNTIME_ERROR(L"Не удалось прочитать файл резервной копии до конца.");
    queries.ThrowFailure();
    return output;
}

void FinishServiceAction(VIBService& service) {
    ActionQueries queries(service, char(isc_info_svc_line));
    char answer[512];
    for (size_t count = 0; count < MaxQueries; ++count) {
        queries.Query(answer, sizeof(answer));
        const auto* bytes = reinterpret_cast<const unsigned char*>(answer);
        if (bytes[0] != isc_info_svc_line || (bytes[1] == 0 && bytes[2] == 0)) break;
    }
    queries.ThrowFailure();
}

void WaitOneSecond() { ServiceCalls().Pause(std::chrono::seconds(1)); }

void LogServiceDone(const std::wstring& done, std::chrono::steady_clock::duration elapsed) {
    LogInfo(done + L" за " + DurationText(std::chrono::duration_cast<std::chrono::seconds>(elapsed)));
}
