#pragma once
// The progress window: a small dialog with two messages, their gauges and a
// Cancel button, shown without a modal loop while a long operation runs
// on the user-interface thread.
#include <wx/dialog.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include <chrono>
#include <cstdint>
#include <optional>

#include "baselib/progress.h"

class wxStaticText;
class wxGauge;
class wxButton;
class wxCommandEvent;
class wxCloseEvent;

class VProgressWindow : public wxDialog, public VProgressInterface {
public:
    // Builds and shows the window; every other shown top-level window stays
    // disabled while it exists.
    VProgressWindow(uint64_t gauges, const wchar_t* title, bool cancellable);
    ~VProgressWindow() override;

    void SetRange(uint64_t line, uint64_t max) override;
    void SetPosition(uint64_t line, uint64_t position) override;
    void Step(uint64_t line) override;
    void SetMessage(uint64_t line, const wchar_t* text) override;
    void SetTitle(const wchar_t* text) override;
    using wxDialog::SetTitle;
    bool IsCancelled() override;
    // Serves the toolkit and the interface alike: repaints the lines and the
    // dialog and lets pending events through, at most once in
    // kProgressRepaintInterval (the calls between only change the controls),
    // and marks a hidden window as cancelled. The main window behind is
    // disabled and repaints through its own events.
    void Update() override;

private:
    wxGauge* GaugeOf(uint64_t line) const;
    // The gauge of a line that shows a position. A pulsing line's gauge
    // pulses once and the window updates; a line without a gauge does
    // nothing. Both give no gauge.
    wxGauge* DeterminateGauge(uint64_t line);
    // The message wrapped at the window's width, the window as tall as its
    // lines need and never lower than it was made.
    void ShowWhole(wxStaticText& control, const wxString& text);
    void OnCancel(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

    wxWindowDisabler disabler_;
    wxStaticText* text0_ = nullptr;
    wxGauge* gauge0_ = nullptr;
    bool determinate0_ = false;
    wxStaticText* text1_ = nullptr;
    wxGauge* gauge1_ = nullptr;
    bool determinate1_ = false;
    wxButton* cancelButton_ = nullptr;
    bool cancelled_ = false;
    // Gauge values at the last repaint through Step.
    int drawn_[2] = {0, 0};
    // The client height the window was made with, for messages of a line.
    int shortHeight_ = 0;
    // When the last repaint ended; none before the first.
    std::optional<std::chrono::steady_clock::time_point> repaintedAt_;
};

// The least time from the end of one repaint of a progress window to the next.
constexpr std::chrono::milliseconds kProgressRepaintInterval{100};

// Range units one pixel of a gauge stands for: the range divided by the
// smaller of range and width, 1 while the range fits the width. A gauge not
// laid out yet (width 0) counts as one pixel wide.
int ProgressUnitsPerPixel(int range, int width);

// The program's main window: parent of every progress window made after this
// call. Cleared automatically when that window goes.
void SetProgressMainWindow(wxWindow* window);
wxWindow* GetProgressMainWindow();

// Makes CreateProgressWindow and MakeProgressWindow build VProgressWindow.
void RegisterProgressWindowFactory();
