/*
 * Drives the pointer and keyboard through wxUIActionSimulator and pumps the toolkit between steps
 * so that it sees each one. The window and cell clicks only work out a screen point; ClickAt then
 * moves, waits, presses and releases.
 */
#include "uilib/real_input.h"

#include <gtest/gtest.h>
#include <wx/grid.h>
#include <wx/utils.h>
#include <wx/window.h>

#include "common/waits.h"
#include "uilib/ui_test_support.h"

namespace ui_testing {

bool RealInput::Until(const std::function<bool()>& condition) {
    return testing_support::WaitUntil([&] {
        if (condition()) return true;
        PumpEvents(1);
        return false;
    }, std::chrono::milliseconds(15));
}

// CellToRect ignores scrolling, so the middle is shifted by the scroll offset: a middle at y 250
// in a grid scrolled down 100 pixels is clicked at 150. The cell must already be in view, as
// nothing scrolls to it.
void RealInput::ClickCell(wxGrid& grid, int row, int col, int button) {
    const wxRect cell = grid.CellToRect(row, col);
    const wxPoint middle = grid.CalcScrolledPosition(cell.GetPosition() + wxPoint(cell.width / 2, cell.height / 2));
    ClickAt(grid.GetGridWindow()->ClientToScreen(middle), button);
}

void RealInput::ClickWindow(wxWindow& window) {
    ClickAt(window.ClientToScreen(wxPoint(window.GetClientSize().x / 2, window.GetClientSize().y / 2)));
}

void RealInput::QuickClickWindow(wxWindow& window) {
    ClickAt(window.ClientToScreen(wxPoint(window.GetClientSize().x / 2, window.GetClientSize().y / 2)),
            wxMOUSE_BTN_LEFT, true);
}

void RealInput::Key(int key, int modifiers) {
    simulator_.Char(key, modifiers);
    PumpEvents(5);
}

void RealInput::Text(const char* text) {
    // Each byte goes out as a key code of its own without modifiers, so a multi-byte UTF-8 letter
    // would not arrive as one key.
    for (const char* letter = text; *letter; ++letter) Key(*letter);
}

void RealInput::ClickAt(const wxPoint& point, int button, bool quick) {
    simulator_.MouseMove(point);
    // A pointer that never arrives is recorded as a failure but does not stop the click.
    if (!Until([&] { return wxGetMousePosition() == point; }))
        ADD_FAILURE() << "the pointer did not reach " << point.x << "," << point.y;
    Settle(200);
    simulator_.MouseDown(button);
    // A quick click skips this pumping, which would let the toolkit act on the press before the
    // release.
    if (!quick) Settle(50);
    simulator_.MouseUp(button);
    PumpEvents(5);
}

void RealInput::Settle(int milliseconds) {
    // Counts only the sleeps, so 200 means 20 rounds and lasts somewhat longer than 200 ms.
    for (int waited = 0; waited < milliseconds; waited += 10) {
        PumpEvents(1);
        wxMilliSleep(10);
    }
}

}  // namespace ui_testing
