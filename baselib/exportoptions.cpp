/*
 * Holds the export settings as one constant table, loaded and saved in the same way as the other
 * option sets. Six of the groups repeat the same five rows, a web service address and four FTP
 * settings, under the same labels. What tells these rows apart is the option's name, so code must
 * look them up by name and never by label.
 */
#include "baselib/exportoptions.h"

namespace export_options {
// The groups, as the settings dialog titles its pages.
constexpr const wchar_t* kGeneral = L"Общие настройки";
// The names of this group have no prefix (HTTP_SERVER, FTP_USER), while the other groups with FTP
// rows put their own in front, as in RAILS_FTP_USER.
constexpr const wchar_t* kOverstepsCurvesGaps = L"Экспорт отступлений, кривых и зазоров";
constexpr const wchar_t* kRails = L"Экспорт рубок и стыков";
constexpr const wchar_t* kOversteps = L"Экспорт отступлений";
constexpr const wchar_t* kScores = L"Экспорт балловой оценки";
constexpr const wchar_t* kCurveWear = L"Экспорт бокового износа в кривых";
// Has a sixth row besides the usual five: REALTIME_LOCAL_DIRECTORY, a local folder.
constexpr const wchar_t* kRealtime = L"Экспорт отступлений в РВ для АСУ ВОП";
// Has three yes/no rows and no address or FTP rows.
constexpr const wchar_t* kSdmi = L"Экспорт в СДМИ";

// The labels of each export's address and FTP rows.
constexpr const wchar_t* kWebServiceLabel = L"Адрес веб-службы";
constexpr const wchar_t* kFtpServerLabel = L"Сервер FTP";
constexpr const wchar_t* kFtpUserLabel = L"Пользователь FTP";
constexpr const wchar_t* kFtpPasswordLabel = L"Пароль FTP";
// Rows with this label leave out OPTION_TYPE_FOLDER, which only SAVE_FOLDER and
// REALTIME_LOCAL_DIRECTORY carry. Those two pass nullptr as their list of choices to reach the
// type behind it.
constexpr const wchar_t* kFtpFolderLabel = L"Каталог FTP";

// One row an option, in the order of the file and of the dialog.
constexpr VOptionRow kRows[] = {
    {L"SAVE_MODE", L"В пользовательскую папку", kGeneral, L"Сохранять в ...", kSaveModes},
    {L"SAVE_FOLDER", L"", kGeneral, L"Произвольная папка", nullptr, OPTION_TYPE_FOLDER},
    {L"UPLOAD_PREVIEW", L"Да", kGeneral, L"Предварительный просмотр", kYesNoAuto},
    {L"MAX_EXPORT_FILE_SIZE", L"30", kGeneral, L"Максимальный размер файла (Мб)"},
    {L"HTTP_SERVER", L"", kOverstepsCurvesGaps, kWebServiceLabel},
    {L"FTP_SERVER", L"", kOverstepsCurvesGaps, kFtpServerLabel},
    {L"FTP_USER", L"", kOverstepsCurvesGaps, kFtpUserLabel},
    {L"FTP_PASSWORD", L"", kOverstepsCurvesGaps, kFtpPasswordLabel},
    {L"FTP_DIRECTORY", L"", kOverstepsCurvesGaps, kFtpFolderLabel},
    {L"RAILS_HTTP_ADDRESS", L"", kRails, kWebServiceLabel},
    {L"RAILS_FTP_ADDRESS", L"", kRails, kFtpServerLabel},
    {L"RAILS_FTP_USER", L"KWTRUL7351", kRails, kFtpUserLabel},
    {L"RAILS_FTP_PASSWORD", L"4861HZQOVB", kRails, kFtpPasswordLabel},
    {L"RAILS_FTP_DIRECTORY", L"", kRails, kFtpFolderLabel},
    {L"OVERSTEPS_HTTP_ADDRESS", L"", kOversteps, kWebServiceLabel},
    {L"OVERSTEPS_FTP_ADDRESS", L"", kOversteps, kFtpServerLabel},
    {L"OVERSTEPS_FTP_USER", L"", kOversteps, kFtpUserLabel},
    {L"OVERSTEPS_FTP_PASSWORD", L"DVNlimo", kOversteps, kFtpPasswordLabel},
    {L"OVERSTEPS_FTP_DIRECTORY", L"", kOversteps, kFtpFolderLabel},
    {L"PU32_HTTP_ADDRESS", L"", kScores, kWebServiceLabel},
    {L"PU32_FTP_ADDRESS", L"", kScores, kFtpServerLabel},
    {L"PU32_FTP_USER", L"", kScores, kFtpUserLabel},
    {L"PU32_FTP_PASSWORD", L"DVNlimo", kScores, kFtpPasswordLabel},
    {L"PU32_FTP_DIRECTORY", L"", kScores, kFtpFolderLabel},
    {L"CURVE_WEAR_HTTP_ADDRESS", L"", kCurveWear, kWebServiceLabel},
    {L"CURVE_WEAR_FTP_ADDRESS", L"", kCurveWear, kFtpServerLabel},
    {L"CURVE_WEAR_FTP_USER", L"QARPELUD", kCurveWear, kFtpUserLabel},
    {L"CURVE_WEAR_FTP_PASSWORD", L"TEHULVAR8164", kCurveWear, kFtpPasswordLabel},
    {L"CURVE_WEAR_FTP_DIRECTORY", L"", kCurveWear, kFtpFolderLabel},
    {L"REALTIME_HTTP_ADDRESS", L"", kRealtime, kWebServiceLabel},
    {L"REALTIME_FTP_ADDRESS", L"", kRealtime, kFtpServerLabel},
    {L"REALTIME_FTP_USER", L"", kRealtime, kFtpUserLabel},
    {L"REALTIME_FTP_PASSWORD", L"DVNlimo", kRealtime, kFtpPasswordLabel},
    {L"REALTIME_FTP_DIRECTORY", L"", kRealtime, kFtpFolderLabel},
    {L"REALTIME_LOCAL_DIRECTORY", L"", kRealtime, L"Локальный каталог", nullptr, OPTION_TYPE_FOLDER},
    {L"SDMI_DEVIATIONS_IGNORE_UNSUPPORTED_BY_SDMI", L"Да", kSdmi, L"Игнорировать отступления, не поддерживаемые СДМИ",
     kYesNo},
    {L"SDMI_DEVIATIONS_FORCE_BALL_FOR_ZAZOR_25_30", L"Да", kSdmi, L"Принудительно записывать балл для зазоров 25-30 мм",
     kYesNo},
    {L"SDMI_KAPS_RA_RAILGAP", L"Да", kSdmi,
     L"Экспортировать дополнительные данные по зазорам от Радиоавионики (при наличии)", kYesNo},
};
// Checked while compiling, so a table that breaks the rules cannot get into a built program.
static_assert(IsSoundOptionTable(kRows));
}  // namespace export_options

VExportOptions::VExportOptions() { AddRows(export_options::kRows); }

VExportOptions::VExportOptions(const std::wstring& path) {
    // The options must exist before Open loads values for them.
    AddRows(export_options::kRows);
    // An exception from here leaves the object unconstructed, so ~VExportOptions does not run and
    // writes nothing over the file.
    Open(path);
}

// Uses the variant that does not throw, as an exception leaving a destructor would end the
// process.
VExportOptions::~VExportOptions() { WriteOwnFileNoThrow(); }

V_DEFINE_OPTIONS_INSTANCE(VExportOptions, GetExportOptions)

std::wstring VExportOptions::GetOpenCommand() const { return std::wstring(); }
