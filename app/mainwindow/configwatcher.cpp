#include "app/mainwindow/configwatcher.h"

#include <wx/evtloop.h>
#include <wx/fswatcher.h>

#include "baselib/calcoptions.h"
#include "baselib/detectoptions.h"
#include "baselib/filepath.h"
#include "baselib/folders.h"
#include "baselib/systemoptions.h"

namespace {

// Opens the set anew from its own file in the config folder.
template <class T>
void Reopen(T& set) {
    RequireInitialized(set).Open(VFilePath(VFolders::Instance().GetConfigFolder(), T::FILE_NAME).GetFullPath());
}

}  // namespace

int GetConfigWatcherEvents() { return wxFSW_EVENT_MODIFY | wxFSW_EVENT_RENAME | wxFSW_EVENT_CREATE; }

void ReloadWatchedOptionSets() {
    Reopen(GetCalcOptions());
    Reopen(GetDetectOptions());
    Reopen(GetSystemOptions());
}

VConfigWatcherSilence::VConfigWatcherSilence(wxFileSystemWatcher* watcher, wxEvtHandler* owner)
    : watcher_(watcher), owner_(owner) {
    if (watcher_) watcher_->SetOwner(watcher_);
}

VConfigWatcherSilence::~VConfigWatcherSilence() {
    if (!watcher_) return;
    // The watcher reads the system's notices when the loop looks at its
    // sources; input events wait for later.
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) loop->YieldFor(wxEVT_CATEGORY_UNKNOWN);
    watcher_->SetOwner(owner_);
}
