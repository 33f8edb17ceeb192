#pragma once
// The driver's view of a running worker: every poll reads the worker's row
// counters and shows them on line 0 of the import's progress window.
#include <cstdint>
#include <string>

#include "baselib/progress.h"
#include "implib/common/progresstexts.h"

class VEKASUIImportContext;

// How a worker's progress reads.
enum class VProgressForm {
    // The progress text, the percentage and the counts.
    Counts,
    // The progress text alone.
    TextOnly,
    // The park import: a text per phase, and a new range whenever the worker
    // restarts its counters for the next phase.
    Phases,
};

// The text of a park phase (0 to 4), "Импорт парков (неизвестная фаза): " for
// any other.
const wchar_t* ParkPhaseText(std::uint8_t phase);

class VWorkerProgress {
public:
    VWorkerProgress(VEKASUIImportContext& context, VProgressInterface& progress, std::wstring text,
                    VProgressForm form);

    // One poll. The first one that finds rows sets the range of line 0 and
    // shows nothing else; every later one shows the text and moves the gauge.
    void Poll();

private:
    VEKASUIImportContext& context_;
    VProgressInterface& progress_;
    std::wstring text_;
    VProgressForm form_;
    bool ranged_ = false;
    unsigned shift_ = 0;
};
