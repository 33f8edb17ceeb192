#pragma once
// The program update check: started by the main window at its show and hide
// events, it runs only in a program an installer put in place, on the
// development release channel and with the tuning value CHECK_FOR_UPDATES
// set. Its two threads are detached; their questions are asked on the
// user-interface thread.
#include <functional>
#include <string>
#include <vector>

#include "app/update/updatefetch.h"
#include "app/update/updateinfo.h"

// What the check threads ask of the user and of the system.
class VUpdateQuestions {
public:
    virtual ~VUpdateQuestions() = default;
    // A single-choice question (the first choice preselected, only an OK
    // button): the chosen index, or -1 when it ended otherwise.
    virtual int Choose(const std::wstring& message, const std::wstring& caption,
                       const std::vector<std::wstring>& choices) = 0;
};

// The questions as dialogs shown on the user-interface thread; the asking
// thread waits for the answer. -1 without a running toolkit.
class VDialogUpdateQuestions : public VUpdateQuestions {
public:
    int Choose(const std::wstring& message, const std::wstring& caption,
               const std::vector<std::wstring>& choices) override;
};

// Everything the check threads use; the program's own comes from
// DefaultUpdateEnvironment.
struct VUpdateEnvironment {
    VUpdateServer server;
    std::string channel;
    // The per-user updates folder, ending with "/".
    std::wstring updatesFolder;
    // The program that shows a folder ("xdg-open").
    std::string folderOpener;
    VUpdateQuestions* questions = nullptr;
};

VUpdateEnvironment DefaultUpdateEnvironment();

// Whether a check starts: the tuning value first (nothing else is looked at
// when it is off), then the installer condition, then the channel.
bool ShouldCheckForUpdates(bool enabled, const std::function<bool()>& installed, const std::string& channel);

// Reads CHECK_FOR_UPDATES once per run; when the check should start, starts
// UpdateCheckThread detached and logs "Запущена проверка обновлений...".
void StartUpdateCheck();

// The check: the published version, the comparison with the own version
// and the skipped one, and the question. Catches everything.
void UpdateCheckThread(const VUpdateEnvironment& environment);
// The fetch of the installer and its checksum file, the verification and
// the question what to do. Catches everything.
void UpdateFetchThread(VUpdateInfo info, const VUpdateEnvironment& environment);
