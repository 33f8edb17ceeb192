#pragma once
// The command files' questions as the main window asks them: a Yes/No box.
#include <string>

#include "replib/confirm.h"

class wxWindow;

class VConfirmDialog : public VConfirm {
public:
    explicit VConfirmDialog(wxWindow* parent) : parent_(parent) {}

    // The box has no parent window; true for Yes.
    bool Confirm(const std::wstring& caption, const std::wstring& text) override;

private:
    wxWindow* parent_;
};
