/*
 * Shows the progress of work that runs on the user-interface thread itself, so the window lives
 * only through the calls the work makes. The setters change the controls and then call Update,
 * which repaints at a limited rate and lets pending events through; that is when a click on Cancel
 * gets handled. Cancelling merely sets a flag that the operation has to poll with IsCancelled. The
 * main window is kept as a weak reference and the factory hands new windows to code that knows
 * just the interface.
 */
#include "uilib/dialogs/progresswindow.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/evtloop.h>
#include <wx/gauge.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "uilib/dialogs/theme.h"

namespace {

// The weak reference turns null when the window is destroyed, so a later progress window gets no
// parent instead of a dangling one.
wxWeakRef<wxWindow>& MainWindowRef() {
    static wxWeakRef<wxWindow> window;
    return window;
}

// A 64-bit value as a gauge value: the toolkit's gauges are 32-bit.
int ToGaugeValue(uint64_t value) {
    // Clamped, because a plain cast of a value above INT_MAX could come out negative.
    return value > static_cast<uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(value);
}

}  // namespace

int ProgressUnitsPerPixel(int range, int width) {
    if (range <= 0 || width <= 0) return 1;
    // With range 1000 and width 200 this gives 5; with range 50 and width 200 it gives 50 / 50 =
    // 1. The guard above keeps the divisor positive.
    return range / std::min(range, width);
}

void SetProgressMainWindow(wxWindow* window) { MainWindowRef() = window; }

wxWindow* GetProgressMainWindow() { return MainWindowRef().get(); }

void RegisterProgressWindowFactory() {
    SetProgressWindowFactory([](uint64_t gauges, const wchar_t* title, bool cancellable) -> VProgressInterface* {
        return new VProgressWindow(gauges, title, cancellable);
    });
}

// The disabler is built after the dialog base but before Show. It passes over hidden windows, so
// this dialog stays usable while the others are disabled; showing it earlier would disable its own
// Cancel button.
VProgressWindow::VProgressWindow(uint64_t gauges, const wchar_t* title, bool cancellable)
    : wxDialog(GetProgressMainWindow(), wxID_ANY, wxString(title ? title : L""), wxDefaultPosition,
               wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
      disabler_(true) {
    EnableCloseButton(false);
    // Window managers may ignore the disabled close box: refuse the close too.
    Bind(wxEVT_CLOSE_WINDOW, &VProgressWindow::OnClose, this);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    const wxSizerFlags line = wxSizerFlags().Border(wxALL);
    text0_ = new wxStaticText(this, wxID_ANY, wxEmptyString);
    sizer->Add(text0_, line);
    if (gauges >= 1) {
        // The range here is provisional: the line pulses until SetRange gives it a maximum other
        // than zero.
        gauge0_ = new wxGauge(this, wxID_ANY, 200, wxDefaultPosition, wxDefaultSize, wxGA_HORIZONTAL | wxGA_SMOOTH);
        sizer->Add(gauge0_, wxSizerFlags(line).Expand());
    }
    if (gauges >= 2) {
        text1_ = new wxStaticText(this, wxID_ANY, wxEmptyString);
        sizer->Add(text1_, line);
        gauge1_ = new wxGauge(this, wxID_ANY, 0, wxDefaultPosition, wxDefaultSize, wxGA_HORIZONTAL | wxGA_SMOOTH);
        sizer->Add(gauge1_, wxSizerFlags(line).Expand());
    }
    cancelButton_ = new wxButton(this, wxID_CANCEL, wxString(L"Отмена"));
    sizer->Add(cancelButton_, wxSizerFlags(line).Center());
    cancelButton_->Enable(cancellable);
    cancelButton_->Bind(wxEVT_BUTTON, &VProgressWindow::OnCancel, this);

    SetSizerAndFit(sizer);
    SetSize(640, GetSize().GetHeight() + 8);
    // Lay the controls out at the final width before the window is shown.
    Layout();
    // Taken after the layout with empty messages; ShowWhole uses it as the lower limit of the
    // height.
    shortHeight_ = GetClientSize().GetHeight();
    Centre(wxBOTH);
    ApplyTheme(this);
    Show();
}

// Members are destroyed before the wxDialog base, so disabler_ enables the other windows again
// while this one still exists.
VProgressWindow::~VProgressWindow() = default;

wxGauge* VProgressWindow::GaugeOf(uint64_t line) const {
    if (line == 0) return gauge0_;
    if (line == 1) return gauge1_;
    return nullptr;
}

// A maximum of zero means the length is unknown: the line goes back to pulsing and its gauge keeps
// the old range. Values above INT_MAX are clamped.
void VProgressWindow::SetRange(uint64_t line, uint64_t max) {
    if (wxGauge* gauge = GaugeOf(line)) {
        bool& determinate = line == 0 ? determinate0_ : determinate1_;
        if (max != 0) {
            const int range = ToGaugeValue(max);
            // A shown position beyond the new range would be refused by the toolkit.
            if (gauge->GetValue() > range) gauge->SetValue(range);
            gauge->SetRange(range);
            determinate = true;
        } else {
            determinate = false;
        }
    }
    Update();
}

wxGauge* VProgressWindow::DeterminateGauge(uint64_t line) {
    wxGauge* gauge = GaugeOf(line);
    if (!gauge) return nullptr;
    if (!(line == 0 ? determinate0_ : determinate1_)) {
        gauge->Pulse();
        Update();
        return nullptr;
    }
    return gauge;
}

void VProgressWindow::SetPosition(uint64_t line, uint64_t position) {
    wxGauge* gauge = DeterminateGauge(line);
    if (!gauge) return;
    const int range = gauge->GetRange();
    const int target = std::min(ToGaugeValue(position), range);
    const int shown = gauge->GetValue();
    // Moves too small to see are dropped. At range 1000 and width 200 one pixel is 5 units, so
    // going from 100 to 105 changes nothing, while going to 106 does.
    if (std::abs(target - shown) > ProgressUnitsPerPixel(range, gauge->GetSize().GetWidth())) {
        gauge->SetValue(target);
        Update();
    }
}

void VProgressWindow::Step(uint64_t line) {
    wxGauge* gauge = DeterminateGauge(line);
    if (!gauge) return;
    const int range = gauge->GetRange();
    const int next = std::min(gauge->GetValue() + (gauge->GetValue() < range ? 1 : 0), range);
    gauge->SetValue(next);
    // The position moves on every call; the repaint waits until it has moved
    // further than one pixel stands for, as SetPosition does.
    if (std::abs(next - drawn_[line]) > ProgressUnitsPerPixel(range, gauge->GetSize().GetWidth())) Update();
}

void VProgressWindow::SetMessage(uint64_t line, const wchar_t* text) {
    wxStaticText* control = line == 0 ? text0_ : line == 1 ? text1_ : nullptr;
    if (control) ShowWhole(*control, wxString(text ? text : L""));
    Update();
}

namespace {

// The lines of a label as wrapped: an empty one counts as one, so that the
// first short message keeps the layout the window was made with.
size_t LineCount(const wxStaticText& control) { return control.GetLabel().Freq(L'\n') + 1; }

}  // namespace

// Wrap puts line breaks into the label itself, so counting them before and after tells whether the
// height has to change. A message going from one line to three makes the window taller, and the
// next short one brings it back to shortHeight_.
void VProgressWindow::ShowWhole(wxStaticText& control, const wxString& text) {
    const size_t lines = LineCount(control);
    control.SetLabel(text);
    // The line's width inside the borders the sizer gives it; a message that
    // fits it is left as it is, unwrapped.
    const int width = GetClientSize().GetWidth() - 2 * wxSizerFlags::GetDefaultBorder();
    if (text.Find(L'\n') != wxNOT_FOUND || control.GetTextExtent(text).GetWidth() > width) control.Wrap(width);
    // A message of as many lines as the last one keeps the layout.
    if (LineCount(control) == lines) return;
    const int height = std::max(shortHeight_, GetSizer()->CalcMin().GetHeight());
    if (height != GetClientSize().GetHeight()) SetClientSize(GetClientSize().GetWidth(), height);
    Layout();
}

void VProgressWindow::SetTitle(const wchar_t* text) { wxDialog::SetTitle(wxString(text ? text : L"")); }

bool VProgressWindow::IsCancelled() { return cancelled_; }

void VProgressWindow::Update() {
    // Counted from the end of the last repaint: calls 40 or 99 ms later return here, one at 100 ms
    // repaints. The hidden window is still noticed in between.
    if (repaintedAt_ && std::chrono::steady_clock::now() - *repaintedAt_ < kProgressRepaintInterval) {
        if (!IsShown()) cancelled_ = true;
        return;
    }
    for (wxWindow* control : {static_cast<wxWindow*>(text0_), static_cast<wxWindow*>(gauge0_),
                              static_cast<wxWindow*>(text1_), static_cast<wxWindow*>(gauge1_),
                              static_cast<wxWindow*>(cancelButton_)}) {
        if (control) {
            // Refresh only marks the control as dirty; Update paints it at once, without waiting
            // for the event loop the operation is holding up.
            control->Refresh();
            control->Update();
        }
    }
    Refresh();
    // Qualified, since a plain call would enter this override again.
    wxDialog::Update();
    if (gauge0_) drawn_[0] = gauge0_->GetValue();
    if (gauge1_) drawn_[1] = gauge1_->GetValue();

    const wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    // Handlers run inside this call, OnCancel among them, so cancelled_ may be different
    // afterwards. Skipped when the loop is already yielding, to avoid a nested yield.
    if (!(loop && loop->IsYielding())) wxSafeYield(this, true);
    repaintedAt_ = std::chrono::steady_clock::now();
    if (!IsShown()) cancelled_ = true;
}

void VProgressWindow::OnCancel(wxCommandEvent&) {
    if (!cancelButton_->IsEnabled()) return;
    // Disabled while the question is open, because the box dispatches events and another click
    // would ask again. After a yes it stays disabled, as the cancellation is not taken back.
    cancelButton_->Disable();
    const int answer = wxMessageBox(wxString(L"Прервать текущую операцию?"), wxString(L"Вопрос"),
                                    wxYES_NO | wxICON_WARNING, nullptr);
    if (answer == wxYES)
        cancelled_ = true;
    else
        cancelButton_->Enable();
}

// Refuses the close whenever the event allows it, so the window stays for as long as the operation
// owns it. A close that cannot be vetoed goes on to the default handling.
void VProgressWindow::OnClose(wxCloseEvent& event) {
    if (event.CanVeto())
        event.Veto();
    else
        event.Skip();
}
