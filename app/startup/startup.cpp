/*
 * Prepares the process for the user interface: locale and toolkit texts, the run's log, the option
 * sets and the light or dark look. The theme goes from option text to a number, then to an
 * optional dark preference, then to a GTK setting. GetUITheme() reads the system options, so
 * LoadOptionSets() has to run first for the saved choice to count.
 */
#include "app/startup/startup.h"

#include <wx/translation.h>
#include <wx/uilocale.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

#include "baselib/calcoptions.h"
#include "baselib/detectoptions.h"
#include "baselib/exportoptions.h"
#include "baselib/filepath.h"
#include "baselib/folders.h"
#include "baselib/log.h"
#include "baselib/platform.h"
#include "baselib/systemoptions.h"

#include <gtk/gtk.h>

namespace {

template <class T>
void LoadOptionSet(T& processWide) {
    const std::wstring path = VFilePath(VFolders::Instance().GetConfigFolder(), T::FILE_NAME).GetFullPath();
    T loaded(path);
    // Assignment replaces the contents, not the object, so references to the process-wide set
    // obtained earlier stay valid.
    processWide = loaded;
    SetInitialized<T>();
    // Going out of scope, the loaded set writes its file in full.
}

}  // namespace

const char* const TOOLKIT_CATALOGUE = "wxstd-3.2";
const char* const TOOLKIT_LANGUAGE = "ru";
const wchar_t* const TOOLKIT_TEXTS_MISSING =
    L"Не найден русский каталог текстов библиотеки интерфейса (wxstd-3.2, пакет wx3.2-i18n): её стандартные "
    L"окна и надписи будут на английском языке";

bool SetProgramAndToolkitLocale() {
    platform::SetProgramLocale();
    wxUILocale::UseDefault();
    // The toolkit may have set the C run-time locale anew.
    platform::SetProgramLocale();
    return LoadToolkitTexts();
}

// A LANGUAGE already in the environment is kept, so GTK's own texts may follow it while the
// toolkit's catalogue follows the argument.
bool LoadToolkitTexts(const char* language) {
    // GTK's file and message dialogs read their button texts through gettext,
    // which follows LANGUAGE in any locale but plain "C".
    setenv("LANGUAGE", language, 0);
    auto* translations = new wxTranslations;
    translations->SetLanguage(wxString::FromAscii(language));
    const bool found = translations->AddCatalog(wxString::FromAscii(TOOLKIT_CATALOGUE));
    // The toolkit takes ownership here, so the object is not deleted. It is installed even when
    // the catalogue was not found.
    wxTranslations::Set(translations);
    return found;
}

std::wstring MakeRunLogPath() {
    return VFilePath(VFolders::Instance().GetLogFolder(), MakeStampedFileName(L"trelvik", L"log")).GetFullPath();
}

void OpenRunLog() {
    GetLog().Open(MakeRunLogPath(), 4);
}

void LoadOptionSets() {
    LoadOptionSet(GetCalcOptions());
    LoadOptionSet(GetDetectOptions());
    LoadOptionSet(GetSystemOptions());
    LoadOptionSet(GetExportOptions());
}

// The match is exact: "темная" spelled with "е" gives 0, as does an empty text.
int UIThemeFromOptionValue(const std::wstring& value) {
    if (value == L"светлая") return 1;
    if (value == L"тёмная") return 2;
    return 0;
}

int GetUITheme() {
    return UIThemeFromOptionValue(GetSystemOptions().GetOption(L"UI_THEME").GetValue());
}

// No value differs from false: false asks for the light look, while no value leaves the desktop's
// setting alone.
std::optional<bool> DarkPreferenceForTheme(int theme) {
    if (theme == 1) return false;
    if (theme == 2) return true;
    return std::nullopt;
}

// Needs GTK to be initialised; without default settings, as when there is no display, nothing is
// set and the result is false.
bool ApplyAppearance(int theme) {
    const std::optional<bool> dark = DarkPreferenceForTheme(theme);
    if (!dark) return false;
    GtkSettings* settings = gtk_settings_get_default();
    if (!settings) return false;
    g_object_set(settings, "gtk-application-prefer-dark-theme", *dark ? TRUE : FALSE, nullptr);
    return true;
}
