#pragma once
// A yes-or-no question to the user before a command runs. The user-interface
// layer implements it with a message box.
#include <string>

class VConfirm {
public:
    virtual ~VConfirm() = default;
    // True when the user agrees.
    virtual bool Confirm(const std::wstring& caption, const std::wstring& text) = 0;
};
