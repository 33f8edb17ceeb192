#pragma once
// Reading the verbose output of a running service action.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

#include "dblib/services/servicerequest.h"

class VIBService;
class VProgressInterface;

// What the output of one action came to.
struct VServiceOutput {
    // Non-empty lines read.
    size_t lines = 0;
    // The answer ended with a mark other than the end of the output (the
    // server reported an error, or the answer was cut short).
    bool failed = false;
};

// Fills the answer buffer with the reply to the request item "output to its
// end" (63): as much output as the buffer holds, or the rest when the action
// ends first. Throws on a failed query.
using VServiceQuery = std::function<void(char* answer, unsigned short size)>;
// Sees every non-empty line after it is logged.
using VServiceLineHandler = std::function<void(const std::string& line)>;

// Size of the answer buffer of one query: the output comes in pieces of up
// to this many bytes.
constexpr unsigned short ServiceAnswerSize = 32000;
// The progress window hears of the output at most this often.
constexpr std::chrono::milliseconds ServiceProgressInterval{250};

// One answer of the output query, taken apart.
struct VServiceAnswer {
    // The output bytes the answer holds.
    std::string bytes;
    // The action's output goes on after these bytes.
    bool more = false;
    // With no more output: isc_info_end when the output ended well, else the
    // mark it ended with (the server's error mark, or isc_info_truncated for
    // an answer that claims more bytes than it holds); 0 for an answer
    // without an output item.
    int mark = 0;
};
VServiceAnswer ParseServiceAnswer(const unsigned char* answer, size_t size);

// Reads the output to its end. The queries run on a thread of their own, so
// the caller's thread never waits on the server: it logs each line at level
// 4 and, at most every ServiceProgressInterval and at the end, shows the last
// line as the window's message and makes its gauge pulse, which repaints the
// window and lets the toolkit run. The end of the output is logged as
// "Завершение операции"; any other end mark as "Ошибка ... <%d>" and reported
// through VServiceOutput::failed. The window may be null. An exception of the
// query is thrown after the output thread ended.
VServiceOutput RunServiceOutput(const VServiceQuery& query, VProgressInterface* window,
                                const VServiceLineHandler& onLine = {});
// The same on the service's own output, read to its end so that the
// attachment is free for the next action. The first failure the server
// reports through a query is thrown as VServiceFailure afterwards; failures
// reported after it are logged at level 4.
VServiceOutput RunServiceOutput(VIBService& service, VProgressInterface* window,
                                const VServiceLineHandler& onLine = {});

// Sees the bytes of the output as they arrive.
using VServiceByteHandler = std::function<void(const std::string& bytes)>;
// Reads an output of bytes, not lines (a backup the server sends to this
// side), as RunServiceOutput reads lines: each piece goes to onBytes and
// nothing to the log; the window's message says how much arrived.
VServiceOutput RunServiceStream(const VServiceQuery& query, VProgressInterface* window,
                                const VServiceByteHandler& onBytes);
VServiceOutput RunServiceStream(VIBService& service, VProgressInterface* window, const VServiceByteHandler& onBytes);
// Reads the output of an action whose product this process writes as it
// comes (a backup the local server writes into a pipe) as RunServiceOutput
// reads lines, but the window's message says how much is written, as
// `written` tells; onLine sees every line.
VServiceOutput RunServiceWriteOutput(VIBService& service, VProgressInterface* window,
                                     const std::function<std::uint64_t()>& written,
                                     const VServiceLineHandler& onLine = {});

// The largest piece of standard input one query sends: the query's items,
// this piece among them, fit in 65535 bytes.
constexpr size_t ServiceInputPiece = 65524;
// Runs an action that reads its standard input from this side (a restore of
// the backup "stdin"): sends the input in the pieces the server asks for, to
// the input's end, and reads the action's output as RunServiceOutput does.
// Input that cannot be read to its end throws std::runtime_error, the first
// failure the server reports VServiceFailure, each after the action ended.
VServiceOutput RunServiceInput(VIBService& service, VProgressInterface* window, std::istream& input,
                               const VServiceLineHandler& onLine = {});

// Logs at level 3 that a service action ended, with its time, as
// "<done> за ЧЧ:ММ:СС" (done such as "Резервное копирование БД выполнено").
void LogServiceDone(const std::wstring& done, std::chrono::steady_clock::duration elapsed);

// Waits for the end of an action that has no output of interest (user and
// property changes), without logging its lines; the first error the server
// reports for it throws VServiceFailure.
void FinishServiceAction(VIBService& service);

// The one-second pause between the steps of maintenance actions.
void WaitOneSecond();
