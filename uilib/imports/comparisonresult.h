#pragma once
// The comparison of the database with an EKASUI package, run from its closed
// dialog, and its result: the comparison XML turned into HTML by the xsl
// folder's "ekasui_comparison.xsl", previewed and saved on request.
#include <wx/string.h>

#include <functional>
#include <string>

class VCompareEKASUIDialog;
class wxWindow;

// Shows the page (UTF-8) over the parent with the title; answers wxID_OK to go
// on to saving, anything else to stop.
using VComparisonPreview = std::function<int(wxWindow* parent, const std::string& page, const wxString& title)>;

// Starts the dialog's comparator with the checked steps and waits for it on
// this thread in one-second sleeps, handling no window events. A step that
// ended without its findings is shown in an error box over the dialog with
// the lines it logged, and nothing else is shown; otherwise the result goes
// to ShowComparisonResult over the dialog.
void CompareWithEKASUI(VCompareEKASUIDialog& dialog);
void CompareWithEKASUI(VCompareEKASUIDialog& dialog, const VComparisonPreview& preview);

// Without the template in the xsl folder: the error box "Файл XSL не найден!"
// and a log line, nothing else. Otherwise the preview "Результат сравнения"
// of the HTML (of the XML itself when no HTML came out) and, on wxID_OK, the
// file dialog "Сохранить результат сравнения в HTML" and the saving.
void ShowComparisonResult(wxWindow* parent, const std::wstring& xml);
void ShowComparisonResult(wxWindow* parent, const std::wstring& xml, const VComparisonPreview& preview);
// The same with another template file (found in any letter case).
void ShowComparisonResult(wxWindow* parent, const std::wstring& xml, const VComparisonPreview& preview,
                          const std::wstring& templatePath);

// "ekasui_comparison.xsl" of the program's xsl folder.
std::wstring GetComparisonTemplatePath();
// The XML through the template file, as the template's output settings write
// it; empty when the XML is empty, a document does not parse, the template
// does not compile or the transformation gives nothing.
std::string MakeComparisonHtml(const std::wstring& xml, const std::wstring& templatePath);
// Writes the page as a text file (every line feed as CR LF), replacing the
// file; false, logged as "Не удалось сохранить результат в файл.", when it
// cannot be written.
bool SaveComparisonPage(const std::wstring& path, const std::string& page);
