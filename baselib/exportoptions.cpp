#include "baselib/exportoptions.h"

VExportOptions::VExportOptions() { InitTable(); }

VExportOptions::VExportOptions(const std::wstring& path) {
    InitTable();
    Open(path);
}

VExportOptions::~VExportOptions() { WriteOwnFileNoThrow(); }

V_DEFINE_OPTIONS_INSTANCE(VExportOptions, GetExportOptions)

std::wstring VExportOptions::GetOpenCommand() const { return std::wstring(); }

void VExportOptions::InitTable() {
    AddGroup(L"Общие настройки");
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"SAVE_MODE", L"В пользовательскую папку", L"Общие настройки",
                            L"Сохранять в ...")
                  .AddChoice(L"В пользовательскую папку")
                  .AddChoice(L"В произвольную папку")
                  .AddChoice(L"Спрашивать при сохранении"));
    AddOption(VOptionRecord(OPTION_TYPE_FOLDER, L"SAVE_FOLDER", L"", L"Общие настройки",
                            L"Произвольная папка"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"UPLOAD_PREVIEW", L"Да", L"Общие настройки",
                            L"Предварительный просмотр")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет")
                  .AddChoice(L"авто"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"MAX_EXPORT_FILE_SIZE", L"30", L"Общие настройки",
                            L"Максимальный размер файла (Мб)"));

    AddGroup(L"Экспорт отступлений, кривых и зазоров");
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"HTTP_SERVER", L"", L"Экспорт отступлений, кривых и зазоров",
                            L"Адрес веб-службы"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"FTP_SERVER", L"", L"Экспорт отступлений, кривых и зазоров",
                            L"Сервер FTP"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"FTP_USER", L"", L"Экспорт отступлений, кривых и зазоров",
                            L"Пользователь FTP"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"FTP_PASSWORD", L"", L"Экспорт отступлений, кривых и зазоров",
                            L"Пароль FTP"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"FTP_DIRECTORY", L"", L"Экспорт отступлений, кривых и зазоров",
                            L"Каталог FTP"));

    AddGroup(L"Экспорт рубок и стыков");
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"RAILS_HTTP_ADDRESS", L"", L"Экспорт рубок и стыков",
                            L"Адрес веб-службы"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"RAILS_FTP_ADDRESS", L"", L"Экспорт рубок и стыков",
                            L"Сервер FTP"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"RAILS_FTP_USER", L"KWTRUL7351", L"Экспорт рубок и стыков",
                            L"Пользователь FTP"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"RAILS_FTP_PASSWORD", L"4861HZQOVB", L"Экспорт рубок и стыков",
                            L"Пароль FTP"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"RAILS_FTP_DIRECTORY", L"", L"Экспорт рубок и стыков",
                            L"Каталог FTP"));

    AddGroup(L"Экспорт отступлений");
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"OVERSTEPS_HTTP_ADDRESS", L"", L"Экспорт отступлений",
                            L"Адрес веб-службы"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"OVERSTEPS_FTP_ADDRESS", L"", L"Экспорт отступлений",
                            L"Сервер FTP"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"OVERSTEPS_FTP_USER", L"", L"Экспорт отступлений",
                            L"Пользователь FTP"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"OVERSTEPS_FTP_PASSWORD", L"DVNlimo", L"Экспорт отступлений",
                            L"Пароль FTP"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"OVERSTEPS_FTP_DIRECTORY", L"", L"Экспорт отступлений",
                            L"Каталог FTP"));

    AddGroup(L"Экспорт балловой оценки");
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"PU32_HTTP_ADDRESS", L"", L"Экспорт балловой оценки",
                            L"Адрес веб-службы"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"PU32_FTP_ADDRESS", L"", L"Экспорт балловой оценки",
                            L"Сервер FTP"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"PU32_FTP_USER", L"", L"Экспорт балловой оценки",
                            L"Пользователь FTP"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"PU32_FTP_PASSWORD", L"DVNlimo", L"Экспорт балловой оценки",
                            L"Пароль FTP"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"PU32_FTP_DIRECTORY", L"", L"Экспорт балловой оценки",
                            L"Каталог FTP"));

    AddGroup(L"Экспорт бокового износа в кривых");
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"CURVE_WEAR_HTTP_ADDRESS", L"", L"Экспорт бокового износа в кривых",
                            L"Адрес веб-службы"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"CURVE_WEAR_FTP_ADDRESS", L"", L"Экспорт бокового износа в кривых",
                            L"Сервер FTP"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"CURVE_WEAR_FTP_USER", L"QARPELUD", L"Экспорт бокового износа в кривых",
                            L"Пользователь FTP"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"CURVE_WEAR_FTP_PASSWORD", L"TEHULVAR8164", L"Экспорт бокового износа в кривых",
                            L"Пароль FTP"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"CURVE_WEAR_FTP_DIRECTORY", L"", L"Экспорт бокового износа в кривых",
                            L"Каталог FTP"));

    AddGroup(L"Экспорт отступлений в РВ для АСУ ВОП");
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"REALTIME_HTTP_ADDRESS", L"", L"Экспорт отступлений в РВ для АСУ ВОП",
                            L"Адрес веб-службы"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"REALTIME_FTP_ADDRESS", L"", L"Экспорт отступлений в РВ для АСУ ВОП",
                            L"Сервер FTP"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"REALTIME_FTP_USER", L"", L"Экспорт отступлений в РВ для АСУ ВОП",
                            L"Пользователь FTP"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"REALTIME_FTP_PASSWORD", L"DVNlimo", L"Экспорт отступлений в РВ для АСУ ВОП",
                            L"Пароль FTP"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"REALTIME_FTP_DIRECTORY", L"", L"Экспорт отступлений в РВ для АСУ ВОП",
                            L"Каталог FTP"));
    AddOption(VOptionRecord(OPTION_TYPE_FOLDER, L"REALTIME_LOCAL_DIRECTORY", L"", L"Экспорт отступлений в РВ для АСУ ВОП",
                            L"Локальный каталог"));

    AddGroup(L"Экспорт в СДМИ");
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"SDMI_DEVIATIONS_IGNORE_UNSUPPORTED_BY_SDMI", L"Да", L"Экспорт в СДМИ",
                            L"Игнорировать отступления, не поддерживаемые СДМИ",
                            L"Да;Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"SDMI_DEVIATIONS_FORCE_BALL_FOR_ZAZOR_25_30", L"Да", L"Экспорт в СДМИ",
                            L"Принудительно записывать балл для зазоров 25-30 мм",
                            L"Да;Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"SDMI_KAPS_RA_RAILGAP", L"Да", L"Экспорт в СДМИ",
                            L"Экспортировать дополнительные данные по зазорам от Радиоавионики (при наличии)",
                            L"Да;Нет"));
}

