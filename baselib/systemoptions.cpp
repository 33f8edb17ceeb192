#include "baselib/systemoptions.h"

#include "baselib/folders.h"

VSystemOptions::VSystemOptions() { InitTable(); }

VSystemOptions::VSystemOptions(const std::wstring& path) {
    InitTable();
    Open(path);
}

VSystemOptions::~VSystemOptions() { WriteOwnFileNoThrow(); }

V_DEFINE_OPTIONS_INSTANCE(VSystemOptions, GetSystemOptions)

std::wstring VSystemOptions::GetOpenCommand() const {
    const VOptionRecord& mode = GetOption(L"OPEN_MODE");
    if (mode.ValueIs(L"Определяется ОС")) return L"cmd /C start explorer \"%f\"";
    if (mode.ValueIs(L"В Microsoft Internet Explorer")) return L"cmd /C start iexplore \"%f\"";
    if (mode.ValueIs(L"В Microsoft Word")) return L"cmd /C start winword /p\"%f\" \"%f\"";
    if (mode.ValueIs(L"В Microsoft Excel")) return L"cmd /C start excel \"%f\"";
    if (mode.ValueIs(L"Встроенный просмотр")) return std::wstring();
    if (mode.ValueIs(L"Произвольная команда")) return GetOption(L"OPEN_COMMAND").GetValue();
    return L"%f";
}

std::wstring VSystemOptions::GetSaveFolder() const {
    if (GetOption(L"SAVE_MODE").ValueIs(L"В пользовательскую папку")) {
        return VFolders::Instance().GetReportFolder().GetFullPath();
    }
    return GetOption(L"SAVE_FOLDER").GetValue();
}

void VSystemOptions::InitTable() {
    AddGroup(L"Вид");
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"UI_THEME", L"системная", L"Вид",
                            L"Тема (требует перезапуска)")
                  .AddChoice(L"системная")
                  .AddChoice(L"светлая")
                  .AddChoice(L"тёмная"));

    AddGroup(L"Ведомости");
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"SAVE_MODE", L"В пользовательскую папку", L"Ведомости",
                            L"Сохранять ведомости в ...")
                  .AddChoice(L"В пользовательскую папку")
                  .AddChoice(L"В произвольную папку")
                  .AddChoice(L"Спрашивать при сохранении"));
    AddOption(VOptionRecord(OPTION_TYPE_FOLDER, L"SAVE_FOLDER", L"", L"Ведомости",
                            L"Произвольная папка"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"OPEN_MODE", L"Определяется ОС", L"Ведомости",
                            L"Открывать ведомости в ...")
                  .AddChoice(L"Встроенный просмотр")
                  .AddChoice(L"Определяется ОС")
                  .AddChoice(L"В Microsoft Internet Explorer")
                  .AddChoice(L"В Microsoft Word")
                  .AddChoice(L"В Microsoft Excel")
                  .AddChoice(L"Произвольная команда"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"OPEN_COMMAND", L"", L"Ведомости",
                            L"Произвольная команда"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"CHART_IMAGE_FORMAT", L"PNG", L"Ведомости",
                            L"Формат графиков")
                  .AddChoice(L"SVG")
                  .AddChoice(L"PNG"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"REPORT_FILE_FORMAT", L"HTML", L"Ведомости",
                            L"Формат файла")
                  .AddChoice(L"HTML")
                  .AddChoice(L"XML"));
}

