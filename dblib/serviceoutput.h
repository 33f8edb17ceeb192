#pragma once
// Reading the verbose output of a running service action line by line.
#include <cstddef>
#include <functional>
#include <string>

#include "dblib/servicerequest.h"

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

// Fills the answer buffer with the reply to the request item "one line of
// output" (62); throws on a failed query.
using VServiceQuery = std::function<void(char* answer, unsigned short size)>;
// Sees every non-empty line after it is logged and before the gauge pulses.
using VServiceLineHandler = std::function<void(const std::string& line)>;

// Size of the answer buffer of one query.
constexpr unsigned short ServiceAnswerSize = 512;

// Reads lines until the output ends: each line goes to the log at level 4 and
// makes the window's gauge pulse once. The end of the output is logged as
// "Завершение операции"; any other end mark as "Ошибка ... <%d>" and reported
// through VServiceOutput::failed. The window may be null.
VServiceOutput RunServiceOutput(const VServiceQuery& query, VProgressInterface* window,
                                const VServiceLineHandler& onLine = {});
// The same on the service's own output, read to its end so that the
// attachment is free for the next action. The first failure the server
// reports through a query is thrown as VServiceFailure afterwards; failures
// reported after it are logged at level 4.
VServiceOutput RunServiceOutput(VIBService& service, VProgressInterface* window,
                                const VServiceLineHandler& onLine = {});

// Waits for the end of an action that has no output of interest (user and
// property changes), without logging its lines; the first error the server
// reports for it throws VServiceFailure.
void FinishServiceAction(VIBService& service);

// The one-second pause between the steps of maintenance actions.
void WaitOneSecond();
