#pragma once
// Chooses an item of a popup menu with real input while the toolkit runs the
// menu's own loop on the main thread: a thread of its own with its own
// connection to the X display sends the pointer and keys through the XTEST
// extension, and touches no toolkit object.
#include <atomic>
#include <string>
#include <thread>

class VXMenuChooser {
public:
    // Right-clicks at the screen point; once the menu holds the keyboard,
    // presses Up (the last item of a menu with none selected) and Enter.
    // When no menu opens, or it does not close, within its limits it presses
    // Escape and ends with a failure: it never leaves a menu running.
    VXMenuChooser(int x, int y);
    ~VXMenuChooser();
    VXMenuChooser(const VXMenuChooser&) = delete;
    VXMenuChooser& operator=(const VXMenuChooser&) = delete;

    // Waits for the thread to end (it ends by itself within half a minute);
    // what went wrong, or an empty text.
    std::string Finish();

private:
    void Run(int x, int y);

    std::string failure_;
    std::thread thread_;
};
