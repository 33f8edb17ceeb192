#include "app/mainwindow/xmenuchooser.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>

#include "common/waits.h"

namespace {

using std::chrono::milliseconds;

// A popup menu grabs the keyboard while it runs: another client's grab is
// refused then. The probe holds the keyboard for one round trip only, and is
// made seldom, so that it does not stand in the way of the menu's own grab.
bool KeyboardHeldByMenu(Display* display) {
    const int result =
        XGrabKeyboard(display, DefaultRootWindow(display), False, GrabModeAsync, GrabModeAsync, CurrentTime);
    if (result == GrabSuccess) XUngrabKeyboard(display, CurrentTime);
    XSync(display, False);
    return result == AlreadyGrabbed;
}

bool WaitForMenu(Display* display, bool open) {
    return testing_support::WaitUntil([&] { return KeyboardHeldByMenu(display) == open; }, milliseconds(200));
}

// The server takes the events of one connection in their order, and the
// toolkit handles them in the order they came: no pause is needed between
// them, and none would make them safer on a slow machine.
void PressKey(Display* display, KeySym key) {
    const KeyCode code = XKeysymToKeycode(display, key);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XSync(display, False);
}

}  // namespace

VXMenuChooser::VXMenuChooser(int x, int y) : thread_([this, x, y] { Run(x, y); }) {}

VXMenuChooser::~VXMenuChooser() {
    if (thread_.joinable()) thread_.join();
}

std::string VXMenuChooser::Finish() {
    if (thread_.joinable()) thread_.join();
    return failure_;
}

void VXMenuChooser::Run(int x, int y) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        failure_ = "no X display";
        return;
    }
    // The button goes up right after it went down: the server stamps both
    // at once, and a menu that opened at the press takes the release as the
    // end of a click, not of a press held on an item, however busy the
    // machine.
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(display, 3, True, CurrentTime);
    XTestFakeButtonEvent(display, 3, False, CurrentTime);
    XSync(display, False);
    if (!WaitForMenu(display, true)) {
        failure_ = "the right click opened no menu";
    } else {
        // The menu takes the keyboard in the same call of the main loop that
        // shows it: keys that come once it holds the keyboard reach it shown.
        PressKey(display, XK_Up);
        PressKey(display, XK_Return);
        if (!WaitForMenu(display, false)) failure_ = "Enter did not close the menu";
    }
    // A menu that opens late, or stays, is closed: the main thread would
    // otherwise wait in its loop for ever.
    if (!failure_.empty()) {
        static_cast<void>(testing_support::WaitUntil(
            [&] {
                if (!KeyboardHeldByMenu(display)) return false;
                PressKey(display, XK_Escape);
                return !KeyboardHeldByMenu(display);
            },
            milliseconds(200)));
    }
    XCloseDisplay(display);
}
