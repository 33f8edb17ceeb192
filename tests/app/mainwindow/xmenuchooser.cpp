#include "app/mainwindow/xmenuchooser.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>

#include "common/waits.h"

namespace {

using std::chrono::milliseconds;

void PauseInput(int ms) { std::this_thread::sleep_for(milliseconds(ms)); }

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

void PressKey(Display* display, KeySym key) {
    const KeyCode code = XKeysymToKeycode(display, key);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XFlush(display);
    PauseInput(30);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XFlush(display);
    PauseInput(150);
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
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XFlush(display);
    PauseInput(150);
    XTestFakeButtonEvent(display, 3, True, CurrentTime);
    XFlush(display);
    PauseInput(50);
    XTestFakeButtonEvent(display, 3, False, CurrentTime);
    XFlush(display);
    if (!WaitForMenu(display, true)) {
        failure_ = "the right click opened no menu";
    } else {
        // The menu maps its window before it takes the keys.
        PauseInput(300);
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
