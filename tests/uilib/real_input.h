#pragma once
// Real input through the X server (its test extension): the pointer, the
// keys and the clicks a user gives, each only once the toolkit shows their
// target. Tests that use it run on an X server of their own, where no window
// of a test beside them takes the input.
#include <wx/uiaction.h>

#include <functional>

class wxGrid;
class wxWindow;

namespace ui_testing {

class RealInput {
public:
    // Pumps the toolkit until the condition holds; false when the wait's
    // bound (tests/common/waits.h) passed first.
    [[nodiscard]] static bool Until(const std::function<bool()>& condition);
    // Moves the pointer over the middle of a grid cell and clicks the button.
    void ClickCell(wxGrid& grid, int row, int col, int button = wxMOUSE_BTN_LEFT);
    void ClickWindow(wxWindow& window);
    // A quick click: the press and the release reach the toolkit together,
    // before it handles anything the press caused (a focus change, say).
    void QuickClickWindow(wxWindow& window);
    // Presses and releases a key, then lets the toolkit handle it.
    void Key(int key, int modifiers = wxMOD_NONE);
    // Types the characters one key each.
    void Text(const char* text);

private:
    // The pointer rests on the target before the press, as a user's does: a
    // button the toolkit has not yet seen the pointer enter takes a press for
    // nothing, which a busy machine makes likely.
    void ClickAt(const wxPoint& point, int button = wxMOUSE_BTN_LEFT, bool quick = false);
    static void Settle(int milliseconds);

    wxUIActionSimulator simulator_;
};

}  // namespace ui_testing
