/*
 * Turns the worker's shared row counters into a range, a text and a gauge position. ranged_
 * carries the state between polls: unset, a poll only tries to set the range; set, it draws, until
 * a phase restart unsets it again.
 */
#include "implib/ekasui/ekasuiworkerprogress.h"

#include <mutex>

#include "implib/ekasui/ekasuiimportcontext.h"

const wchar_t* ParkPhaseText(std::uint8_t phase) {
    static const wchar_t* const texts[] = {
        L"Импорт парков: ",
        L"Импорт парков (пути): ",
        L"Импорт парков (стрелки): ",
        L"Импорт парков (изостыки): ",
        L"Импорт парков (искусственные сооружения): ",
    };
    return phase < std::size(texts) ? texts[phase] : L"Импорт парков (неизвестная фаза): ";
}

VWorkerProgress::VWorkerProgress(VEKASUIImportContext& context, VProgressInterface& progress, std::wstring text,
                                 VProgressForm form)
    : context_(context), progress_(progress), text_(std::move(text)), form_(form) {}

void VWorkerProgress::Poll() {
    std::uint32_t total = 0, current = 0;
    std::uint8_t phase = 0;
    {
        // The counters are copied under the mutex and shown after its release, so the worker never
        // waits for the window.
        std::lock_guard<std::mutex> lock(context_.m_counterMutex);
        total = context_.m_totalRows;
        if (ranged_) {
            current = context_.m_processedRows;
            phase = context_.m_parkPhase;
            // Looked at only once a range is set; a restart raised earlier stays pending and costs
            // one more ranging round.
            if (form_ == VProgressForm::Phases && context_.m_phaseRestart == 1) {
                context_.m_phaseRestart = 0;
                ranged_ = false;
                return;
            }
        }
    }
    if (!ranged_) {
        // With no total yet ranged_ stays false, so the next poll tries again.
        if (total == 0) return;
        progress_.SetRange(0, FitRange(total, shift_));
        ranged_ = true;
        return;
    }
    switch (form_) {
        case VProgressForm::Counts:
            progress_.SetMessage(0, (text_ + FormatRowProgress(current, total)).c_str());
            break;
        case VProgressForm::TextOnly: progress_.SetMessage(0, text_.c_str()); break;
        case VProgressForm::Phases:
            progress_.SetMessage(0, (ParkPhaseText(phase) + FormatRowProgress(current, total)).c_str());
            break;
    }
    // Scaled by the shift_ that went to FitRange with the total: with 2, row 1000 is position 250.
    progress_.SetPosition(0, current >> shift_);
}
