#pragma once
// The steps of the program's start before the main window: locale and the
// toolkit's texts, the run's log file, the four option sets and the
// user-interface theme.
#include <optional>
#include <string>

// The C run-time locale as above, then the toolkit's default UI locale; the
// C run-time locale is set again afterwards in case the toolkit changed it.
// Then the toolkit's own texts in Russian (LoadToolkitTexts); false when its
// catalogue is missing.
bool SetProgramAndToolkitLocale();

// The toolkit's catalogue and its language.
extern const char* const TOOLKIT_CATALOGUE;  // "wxstd-3.2"
extern const char* const TOOLKIT_LANGUAGE;   // "ru"
// The toolkit's own texts (stock labels, its standard dialogs) from its
// catalogue in the language given, and the texts that GTK's own dialogs take
// from the system's catalogues in that language too, unless the user chose a
// language list (LANGUAGE). False when the toolkit's catalogue is not
// installed for that language: its texts then stay English.
bool LoadToolkitTexts(const char* language = TOOLKIT_LANGUAGE);
// Logged once at start when the catalogue is missing.
extern const wchar_t* const TOOLKIT_TEXTS_MISSING;

// The full path of a new log file for this run, in the per-user log folder.
std::wstring MakeRunLogPath();
// Opens the program log on a new file of this run at level 4.
void OpenRunLog();

// Loads .calcoptions, .detectoptions, .reportoptions and .exportoptions from
// the config folder into the process-wide sets, in this order, marks each set
// loaded and rewrites each file in full.
void LoadOptionSets();

// The theme number of a UI_THEME value: "системная" 0, "светлая" 1,
// "тёмная" 2, anything else 0.
int UIThemeFromOptionValue(const std::wstring& value);
// The theme number of the system set's UI_THEME.
int GetUITheme();
// GTK's dark-theme preference for a theme number: nothing for the system
// theme (the desktop's own choice stays), false for light, true for dark.
std::optional<bool> DarkPreferenceForTheme(int theme);
// Sets the preference for the theme; false when there was nothing to set or
// no toolkit settings object. Call before any window is created.
bool ApplyAppearance(int theme);
