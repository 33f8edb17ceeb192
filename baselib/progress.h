#pragma once
// Progress reporting of long operations: the interface that library code
// talks to, null-safe forwarders and the factory of the progress window.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// Two lines, numbered 0 and 1, each a message text and a gauge that either
// shows a position within a range or only pulses. Any other line number is
// ignored.
class VProgressInterface {
public:
    virtual ~VProgressInterface() = default;
    // max 0 makes the line's gauge pulse; any other value is its range.
    virtual void SetRange(uint64_t line, uint64_t max) = 0;
    virtual void SetPosition(uint64_t line, uint64_t position) = 0;
    // One step forward, never past the range.
    virtual void Step(uint64_t line) = 0;
    virtual void SetMessage(uint64_t line, const wchar_t* text) = 0;
    virtual void SetTitle(const wchar_t* text) = 0;
    virtual bool IsCancelled() = 0;
    // Repaints the window and lets the toolkit handle pending events.
    virtual void Update() = 0;
};

using VProgressPtr = std::unique_ptr<VProgressInterface>;

// Makes and shows a progress window with the given number of gauges (0, 1,
// or 2 and more), title and Cancel button state. The caller owns the result.
// The window comes from the factory the user-interface layer registers; a
// program without one (a command-line tool, a test of a lower layer) gets a
// silent window that shows nothing and is never cancelled.
VProgressInterface* CreateProgressWindow(uint64_t gauges, const wchar_t* title, bool cancellable);
VProgressPtr MakeProgressWindow(uint64_t gauges, const wchar_t* title, bool cancellable);

// Forwarders that do nothing while the pointer is empty.
void ProgressSetMessage(VProgressPtr& progress, uint64_t line, const std::wstring& text);
void ProgressSetPosition(VProgressPtr& progress, uint64_t line, uint64_t position);
void ProgressSetRange(VProgressPtr& progress, uint64_t line, uint64_t max);

// The maker of real progress windows. Registering an empty function goes back
// to the silent window.
using VProgressWindowFactory =
    std::function<VProgressInterface*(uint64_t gauges, const wchar_t* title, bool cancellable)>;
void SetProgressWindowFactory(VProgressWindowFactory factory);
bool HasProgressWindowFactory();
