/*
 * Offers a newer program version and, if the user agrees, fetches and starts its installer.
 * StartUpdateCheck decides whether to look at all and starts UpdateCheckThread; that thread
 * compares versions, asks, and may start UpdateFetchThread, which downloads, verifies and asks
 * again. Both threads are detached, so each gets its own copy of the environment, and each waits
 * in Choose while the user-interface thread shows the dialog. The skipped-version file in the
 * updates folder links one run to the next: a version written there is logged but no longer
 * offered.
 */
#include "app/update/updatecheck.h"

#include <sys/stat.h>
#include <wx/app.h>
#include <wx/choicdlg.h>

#include <boost/filesystem.hpp>
#include <boost/format.hpp>
#include <exception>
#include <future>
#include <memory>
#include <thread>

#include "baselib/debugoptions.h"
#include "baselib/folders.h"
#include "baselib/log.h"
#include "baselib/platform.h"
#include "baselib/text.h"
#include "baselib/version.h"

namespace fs = boost::filesystem;

namespace {

void Log(const std::wstring& text, int level) { GetLog().Write(VLogRecord(text, level)); }

const wchar_t* const kCaption = L"Обновление ПО";
const wchar_t* const kSkippedFile = L".checked";

// Runs a thread body; whatever it throws is logged at debug level.
template <class Body>
void CatchingEverything(const Body& body) noexcept {
    // An exception that leaves a thread's body ends the process, so nothing may get out. The
    // logging has a try of its own because it can throw too.
    try {
        body();
    } catch (const std::exception& e) {
        try {
            Log(StringToWString(e.what()), 4);
        } catch (...) {
        }
    } catch (...) {
        try {
            Log(L"Неизвестное исключение.", 4);
        } catch (...) {
        }
    }
}

// The format must use %1%: boost throws when it is given a value that the text has no place for.
std::wstring Format(const wchar_t* format, const std::wstring& value) {
    return (boost::wformat(format) % value).str();
}

std::wstring SkippedFile(const VUpdateEnvironment& environment) { return environment.updatesFolder + kSkippedFile; }

// A missing file is no error for remove; other failures throw and end in the caller's
// CatchingEverything.
void RemoveIfThere(const std::wstring& path) { fs::remove(fs::path(WStringToString(path))); }

}  // namespace

int VDialogUpdateQuestions::Choose(const std::wstring& message, const std::wstring& caption,
                                   const std::vector<std::wstring>& choices) {
    // Must not be called on the user-interface thread: result.get() would wait for a call that the
    // same thread has yet to run.
    if (!wxTheApp) return -1;
    // Shared because CallAfter needs a callable that can be copied, and a promise can only be
    // moved.
    auto answer = std::make_shared<std::promise<int>>();
    std::future<int> result = answer->get_future();
    wxTheApp->CallAfter([answer, message, caption, choices] {
        int chosen = -1;
        // A dialog that throws must still reach set_value, or the asking thread would wait for
        // ever; the answer is then -1.
        try {
            wxArrayString items;
            for (const std::wstring& choice : choices) items.Add(choice);
            wxSingleChoiceDialog dialog(nullptr, message, caption, items, nullptr, wxOK | wxCENTRE);
            dialog.SetSelection(0);
            if (dialog.ShowModal() == wxID_OK) chosen = dialog.GetSelection();
        } catch (...) {
        }
        answer->set_value(chosen);
    });
    return result.get();
}

VUpdateEnvironment DefaultUpdateEnvironment() {
    // Static, because the environment holds only a pointer to it and the detached threads use that
    // pointer after this function has returned.
    static VDialogUpdateQuestions questions;
    return VUpdateEnvironment{DefaultUpdateServer(), GetReleaseChannel(),
                              VFilePath(VFolders::Instance().GetUpdatesFolder(), L"").GetFullPath(), "xdg-open",
                              &questions};
}

bool ShouldCheckForUpdates(bool enabled, const std::function<bool()>& installed, const std::string& channel) {
    return enabled && installed() && channel == "development";
}

void StartUpdateCheck() {
    if (!ShouldCheckForUpdates(GetDebugOption<CHECK_FOR_UPDATES>().GetValue(),
                               [] { return IsInstalledByInstaller(); }, GetReleaseChannel()))
        return;
    CatchingEverything([] {
        // The environment is captured by value, as UpdateCheckThread takes a reference and the
        // starting function returns at once. Making a thread can throw, hence the guard around it.
        std::thread([environment = DefaultUpdateEnvironment()] { UpdateCheckThread(environment); }).detach();
        Log(L"Запущена проверка обновлений...", 4);
    });
}

void UpdateCheckThread(const VUpdateEnvironment& environment) {
    CatchingEverything([&] {
        const VUpdateInfo info = RequestLatestVersion(environment.server, environment.channel);
        if (!info.version.IsNotDefault()) return;
        if (!VVersion::Current().Less(info.version)) {
            Log(L"Обновление ПМО не требуется.", 4);
            return;
        }
        const std::wstring version = info.version.ToString();
        // The texts must match exactly, so a skip covers one version: with "2.1" skipped, a
        // published "2.2" is offered again.
        if (version == ReadSkippedVersion(SkippedFile(environment))) {
            Log(Format(L"Используется устаревшая версия ПО. Доступно обновление %1%.", version), 2);
            return;
        }
        const std::wstring offer = Format(L"Доступно обновление ПМО. Версия: %1%", version);
        Log(offer, 4);
        // The cases are positions in this list, so both must change together. Index 1 (remind
        // later) and -1 write nothing, and the next check asks again.
        switch (environment.questions->Choose(offer, kCaption,
                                              {L"Загрузить обновление", L"Напомнить позже", L"Пропустить эту версию"})) {
            case 0:
                std::thread([info, environment] { UpdateFetchThread(info, environment); }).detach();
                break;
            case 2:
                WriteSkippedVersion(SkippedFile(environment), version);
                break;
            default:
                break;
        }
    });
}

void UpdateFetchThread(VUpdateInfo info, const VUpdateEnvironment& environment) {
    CatchingEverything([&] {
        const std::string url = WStringToString(info.url);
        const std::wstring name = StringToWString(UrlFileName(url));
        if (name.empty()) {
            Log(L"Некорректный url: " + info.url, 4);
            return;
        }
        // With the folder "/u/" and the name "setup.bin" the files are "/u/setup.bin" and
        // "/u/setup.bin.sha1".
        const std::wstring installer = environment.updatesFolder + name;
        const std::wstring checksum = installer + L".sha1";
        // Stops at the first step that fails. Both files then go, because FetchFile takes an
        // existing target as already loaded and would keep a bad one on the next try.
        if (!FetchFile(url, installer, environment.server.port) ||
            !FetchFile(url + ".sha1", checksum, environment.server.port) || !VerifySha1File(installer, checksum)) {
            RemoveIfThere(installer);
            RemoveIfThere(checksum);
            return;
        }
        switch (environment.questions->Choose(L"Обновление загружено и готово к установке.", kCaption,
                                              {L"Установить обновление", L"Открыть менеджер файлов",
                                               L"Отложить установку"})) {
            case 0: {
                // A fetched file is not executable until it is made so.
                const std::string path = WStringToString(installer);
                chmod(path.c_str(), 0755);
                if (!platform::StartProcess({path})) Log(L"Не удалось запустить " + installer, 4);
                break;
            }
            case 1:
                if (!platform::StartProcess({environment.folderOpener, WStringToString(environment.updatesFolder)}))
                    Log(L"Не удалось запустить " + StringToWString(environment.folderOpener), 4);
                break;
            case 2:
                // Writes the same mark as skipping does, so later checks do not offer this
                // version; the fetched files stay in the folder.
                WriteSkippedVersion(SkippedFile(environment), info.version.ToString());
                break;
            default:
                break;
        }
    });
}
