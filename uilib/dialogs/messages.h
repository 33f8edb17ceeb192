#pragma once
// Error boxes that also log, the starting size of dialogs and the progress
// step forwarder.
#include <wx/gdicmn.h>

#include <cstdint>
#include <exception>
#include <string>

#include "baselib/exceptions.h"
#include "baselib/progress.h"

class wxWindow;

// The error box alone: caption "Ошибка", an OK button and the error icon;
// nothing is logged. Without the toolkit (no application object, as for a
// command run without a display) its text goes to standard error as a line.
void ShowErrorBox(const std::wstring& text, wxWindow* parent);

// Logs the full text (message, description, location) at level 1 and shows
// message and description in a modal error box.
void ShowException(const VException& e, wxWindow* parent);
// Logs the text at level 1 and shows it in a modal error box.
void ShowErrorText(const std::wstring& text, wxWindow* parent);
// Logs the message (converted from the C locale) at level 1 and shows it in a
// modal error box.
void ShowStdException(const std::exception& e, wxWindow* parent);

// Runs the step; a failure (VException or standard exception) is shown
// over the parent window, none by default. True when the step ended without
// one.
template <class Step>
bool ShowFailureOf(const Step& step, wxWindow* parent = nullptr);

// The caption and style of every error box.
extern const wchar_t* const ERROR_CAPTION;  // "Ошибка"
// What every error box does: logs one text at level 1 and shows another in a
// modal box with that caption, an OK button and the error icon.
void LogAndShow(const std::wstring& logged, const std::wstring& shown, wxWindow* parent);

// A dialog's first size: the display size scaled by 0.5 (kind 0 and any
// unknown kind), 0.7 (kind 1) or 0.9 (kind 2).
wxSize GetDialogSize(int kind);
// The same rule for a given display size.
wxSize ScaleDialogSize(const wxSize& display, int kind);

// One step forward on a line, when there is a progress window.
void ProgressStep(VProgressInterface* progress, uint64_t line);
void ProgressStep(VProgressPtr& progress, uint64_t line);

template <class Step>
bool ShowFailureOf(const Step& step, wxWindow* parent) {
    try {
        step();
        return true;
    } catch (const VException& e) {
        ShowException(e, parent);
    } catch (const std::exception& e) {
        ShowStdException(e, parent);
    }
    return false;
}
