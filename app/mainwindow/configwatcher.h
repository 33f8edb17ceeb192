#pragma once
// What the main window's watcher of the per-user config folder does: the
// events it asks for, the option sets it reloads, and the silence that the
// settings command keeps while its dialog writes option files.
#include <wx/fswatcher.h>

// In-place writes come as modifications; editors that save a new file under
// the name (by rename or by delete and create) give renames and creations.
int GetConfigWatcherEvents();

// Reopens the calc set from ".calcoptions", the detect set from
// ".detectoptions" and the system set from ".reportoptions" in the config
// folder; the export set stays as it is. A set that was never loaded throws
// its runtime error, and the sets after it are not reopened.
void ReloadWatchedOptionSets();

// While it lives, the watcher delivers its events to itself, where nothing
// handles them. On every way out (a dialog that fails included) it first lets
// the event loop deliver the events of writes already made, then gives the
// events back to the owner. Nothing happens for no watcher.
class VConfigWatcherSilence {
public:
    VConfigWatcherSilence(wxFileSystemWatcher* watcher, wxEvtHandler* owner);
    ~VConfigWatcherSilence();
    VConfigWatcherSilence(const VConfigWatcherSilence&) = delete;
    VConfigWatcherSilence& operator=(const VConfigWatcherSilence&) = delete;

private:
    wxFileSystemWatcher* watcher_;
    wxEvtHandler* owner_;
};
