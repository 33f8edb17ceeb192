/*
 * Collects the values of the system variables and holds the two style sheet texts among them.
 * GetReportVariables takes the time and the names from its arguments, the station data from the
 * detection options, and the folders and versions from process-wide sources. It answers the names
 * and values as a list and leaves the substitution to its caller.
 */
#include "replib/reportvariables.h"

#include "baselib/detectoptions.h"
#include "baselib/filepath.h"
#include "baselib/folders.h"
#include "baselib/version.h"

// Colours for row classes a to d and cell classes b and c apply on screen only, since the print
// block is empty. The pieces are joined with nothing between them, so the space at the end of a
// piece is part of the text.
const wchar_t* const kDefaultCss =
    L"table { border-collapse: collapse; } tr    { font-size:10pt; } @media screen { tr.a   { background-color: "
    L"#deb887; color: black; } tr.b   { background-color: #FFCC99; color: black; } tr.c   { background-color: "
    L"#FFE4E1; color: black; } tr.d   { background-color: #FFDAB9; color: black; } td.b   { background-color: "
    L"#FFCC99; color: black; } td.c   { background-color: #FFE4E1; color: black; } a:link    { color: blue; } "
    L"a:visited { color: blue; } a:hover   { color: red; } }  @media print {}";

// Repeats the screen rules of kDefaultCss, so a change of colours has to be made in both texts.
// For print it adds A4 landscape pages and puts images on a new page, centred and at most 80 per
// cent in width and height.
const wchar_t* const kPrintLandscapeCss =
    L"table  { border-collapse: collapse; } tr     { font-size:10pt; } @media screen { tr.a   { background-color: "
    L"#deb887; color: black; } tr.b   { background-color: #FFCC99; color: black; } tr.c   { background-color: "
    L"#FFE4E1; color: black; } tr.d   { background-color: #FFDAB9; color: black; } td.b   { background-color: "
    L"#FFCC99; color: black; } td.c   { background-color: #FFE4E1; color: black; } a:link    { color: blue; } "
    L"a:visited { color: blue; } a:hover   { color: red; } } @media print { @page  { size: A4 landscape; } img { "
    L"padding: 0; display: block; margin: 0 auto; max-height: 80%; max-width: 80%; page-break-before: always; } }";

namespace {

// The separator at the end lets a template write a file name straight after the variable.
std::wstring FolderText(const VFilePath& folder) { return folder.GetFullPath() + GetPathSeparator(); }

}  // namespace

VReportVariables GetReportVariables(const VTime& now, const std::wstring& reportName, const std::wstring& shortName) {
    // Fetched before anything else, so a build without loaded detection options fails here even if
    // its template uses none of them.
    const VDetectOptions& detect = RequireInitialized(GetDetectOptions());
    const VFolders& folders = VFolders::Instance();
    // Month and day are written without padding: a month of 3 gives "3", not "03". POSTFIX changes
    // once a second, so two builds within one second share it. Present-day times take six base 36
    // digits, as 1,700,000,000 lies between 36^5 (about 60 million) and 36^6 (about 2.18 billion).
    return {
        {L"SOFTWARE_VERSION", GetVersionWithDate()},
        {L"SOFTWARE_REVISION", GetFullVersion()},
        {L"POSTFIX", ToBase36(now.ToTimeT())},
        {L"CHIEF", detect.GetOption(L"CHIEF").GetValue()},
        {L"VPS_NUMBER", detect.GetOption(L"VPS_NUMBER").GetValue()},
        {L"VPS_EKASUI", detect.GetOption(L"VPS_EKASUI").GetValue()},
        {L"VPS_VENDOR", detect.GetOption(L"VPS_VENDOR").GetValue()},
        {L"VPS_MODEL", detect.GetOption(L"VPS_MODEL").GetValue()},
        {L"YY", std::to_wstring(now.year)},
        {L"MM", std::to_wstring(now.month)},
        {L"DD", std::to_wstring(now.day)},
        {L"REPORT_TEMPLATE_FOLDER", FolderText(folders.GetProgramTemplateFolder())},
        {L"USER_REPORT_TEMPLATE_FOLDER", FolderText(folders.GetUserTemplateFolder())},
        {L"EXPORT_TEMPLATE_FOLDER", FolderText(folders.GetProgramExportFolder())},
        {L"USER_EXPORT_TEMPLATE_FOLDER", FolderText(folders.GetUserExportFolder())},
        {L"REPORT_NAME", reportName},
        {L"REPORT_SHORT_NAME", shortName},
        {L"DEFAULT_CSS", kDefaultCss},
        {L"PRINT_LANDSCAPE_CSS", kPrintLandscapeCss},
    };
}
