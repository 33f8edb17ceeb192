/*
 * Keeps the table of view and report options and turns the stored choices into a command for
 * opening reports and a folder for saving them. Both constructors load the table first; the one
 * with a path then reads the file over those defaults, and the destructor writes the set back. The
 * two getters pick their result by comparing stored values with literal Russian texts, so the
 * table and those literals have to change together.
 */
#include "baselib/systemoptions.h"

#include "baselib/folders.h"

const wchar_t* const DEFAULT_OPEN_COMMAND = L"xdg-open \"%f\"";

namespace system_options {
// The groups, as the settings dialog titles its pages.
constexpr const wchar_t* kLook = L"Вид";
constexpr const wchar_t* kReports = L"Ведомости";

// One row an option, in the order of the file and of the dialog.
constexpr VOptionRow kRows[] = {
    {L"UI_THEME", L"системная", kLook, L"Тема (требует перезапуска)", L"системная;светлая;тёмная"},
    {L"SAVE_MODE", L"В пользовательскую папку", kReports, L"Сохранять ведомости в ...", kSaveModes},
    {L"SAVE_FOLDER", L"", kReports, L"Произвольная папка", nullptr, OPTION_TYPE_FOLDER},
    {L"OPEN_MODE", L"Определяется ОС", kReports, L"Открывать ведомости в ...",
     L"Встроенный просмотр;Определяется ОС;В Microsoft Internet Explorer;В Microsoft Word;В Microsoft Excel;"
     L"Произвольная команда"},
    {L"OPEN_COMMAND", L"", kReports, L"Произвольная команда"},
    {L"CHART_IMAGE_FORMAT", L"PNG", kReports, L"Формат графиков", kImageFormats},
    {L"REPORT_FILE_FORMAT", L"HTML", kReports, L"Формат файла", L"HTML;XML"},
};
// Checked while compiling, so a table the check rejects stops the build.
static_assert(IsSoundOptionTable(kRows));
}  // namespace system_options

VSystemOptions::VSystemOptions() { AddRows(system_options::kRows); }

VSystemOptions::VSystemOptions(const std::wstring& path) {
    AddRows(system_options::kRows);
    Open(path);
}

VSystemOptions::~VSystemOptions() { WriteOwnFileNoThrow(); }

V_DEFINE_OPTIONS_INSTANCE(VSystemOptions, GetSystemOptions)

std::wstring VSystemOptions::GetOpenCommand() const {
    // These texts repeat the choices in OPEN_MODE's row letter for letter; a choice renamed only
    // there would fall through to the last return.
    const VOptionRecord& mode = GetOption(L"OPEN_MODE");
    if (mode.ValueIs(L"Определяется ОС")) return DEFAULT_OPEN_COMMAND;
    if (mode.ValueIs(L"В Microsoft Internet Explorer")) return L"cmd /C start iexplore \"%f\"";
    if (mode.ValueIs(L"В Microsoft Word")) return L"cmd /C start winword /p\"%f\" \"%f\"";
    if (mode.ValueIs(L"В Microsoft Excel")) return L"cmd /C start excel \"%f\"";
    if (mode.ValueIs(L"Встроенный просмотр")) return std::wstring();
    if (mode.ValueIs(L"Произвольная команда")) return GetOption(L"OPEN_COMMAND").GetValue();
    // Reached only by a value outside the six choices of the row.
    return L"%f";
}

std::wstring VSystemOptions::GetSaveFolder() const {
    // Any other mode takes SAVE_FOLDER, which is empty until a folder is set.
    if (GetOption(L"SAVE_MODE").ValueIs(L"В пользовательскую папку")) {
        return VFolders::Instance().GetReportFolder().GetFullPath();
    }
    return GetOption(L"SAVE_FOLDER").GetValue();
}
