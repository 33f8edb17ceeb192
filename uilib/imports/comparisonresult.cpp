/*
 * Runs the comparison chosen in the dialog and carries its XML result through to a saved page.
 * CompareWithEKASUI collects the ticked steps, blocks until the comparator finishes, and passes
 * the XML on unless a step failed. ShowComparisonResult then finds the template, transforms the
 * XML, previews the page and saves it if the user agrees. The shorter overloads fill in the
 * standard preview and template path, so the longest one holds the logic and other callables or
 * files can be put in.
 */
#include "uilib/imports/comparisonresult.h"

#include <wx/checklst.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "baselib/folders.h"
#include "baselib/log.h"
#include "baselib/text.h"
#include "implib/ekasui/ekasuicomparator.h"
#include "implib/common/packagefile.h"
#include "replib/xslt.h"
#include "uilib/imports/compareekasuidialog.h"
#include "uilib/imports/comparisonpreview.h"
#include "uilib/dialogs/messages.h"

namespace {

const wchar_t* const kTemplateName = L"ekasui_comparison.xsl";

// One second after now, or the clock's end.
std::chrono::steady_clock::time_point OneSecondOn() {
    const auto now = std::chrono::steady_clock::now();
    // The second is subtracted from the maximum rather than added to now, because the addition
    // itself could overflow the clock's range.
    if (now > std::chrono::steady_clock::time_point::max() - std::chrono::seconds(1))
        return std::chrono::steady_clock::time_point::max();
    return now + std::chrono::seconds(1);
}

// A file that cannot be opened gives the same empty string as an empty one; MakeComparisonHtml
// treats both as having no template.
std::string ReadFileBytes(const std::wstring& path) {
    std::ifstream file(WStringToString(path), std::ios::binary);
    if (!file) return "";
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace

void CompareWithEKASUI(VCompareEKASUIDialog& dialog) { CompareWithEKASUI(dialog, ShowComparisonPreview); }

void CompareWithEKASUI(VCompareEKASUIDialog& dialog, const VComparisonPreview& preview) {
    wxCheckListBox* steps = dialog.GetStepList();
    // Row indexes serve as step numbers: with the first and third rows ticked the set becomes {0,
    // 2}. Earlier contents are kept, which is why the dialog clears the set on confirming.
    for (unsigned int i = 0; i < steps->GetCount(); ++i)
        if (steps->IsChecked(i)) dialog.m_chosenSteps.insert(std::int32_t(i));
    VEKASUI_Comparator& comparator = dialog.GetComparator();
    dialog.m_slotCount = comparator.Start(std::set<std::int32_t>(dialog.m_chosenSteps));
    while (!comparator.IsFinished()) std::this_thread::sleep_until(OneSecondOn());

    // Failures are read after the wait, when the comparator has finished. A single one suppresses
    // the whole result, so a partial comparison is never presented as a full one.
    const std::vector<std::wstring> failures = comparator.GetFailures();
    if (!failures.empty()) {
        std::wstring text = L"Сравнение не выполнено:";
        for (const std::wstring& failure : failures) text += L"\n" + failure;
        ShowErrorBox(text, &dialog);
        return;
    }
    ShowComparisonResult(&dialog, comparator.GetResultXml(), preview);
}

std::wstring GetComparisonTemplatePath() {
    return VFilePath(VFolders::Instance().GetXslFolder(), kTemplateName).GetFullPath();
}

// Every failure ends in an empty string rather than an exception, which lets ShowComparisonResult
// use one test to fall back to the raw XML.
std::string MakeComparisonHtml(const std::wstring& xml, const std::wstring& templatePath) {
    if (xml.empty()) return "";
    const std::string stylesheet = ReadFileBytes(templatePath);
    if (stylesheet.empty()) return "";
    try {
        return TransformXslt(WStringToUTF8(xml), stylesheet);
    } catch (const std::runtime_error& e) {
        GetLog().Write(VLogRecord(StringToWString(e.what()), 1));
        return "";
    }
}

bool SaveComparisonPage(const std::wstring& path, const std::string& page) {
    std::ofstream file(WStringToString(path), std::ios::binary | std::ios::trunc);
    if (file) {
        // The line ends are converted here and the stream is binary, since a text stream on
        // Windows would expand each CR LF again into CR CR LF.
        const std::string bytes = WithWindowsLineEnds(page);
        file.write(bytes.data(), std::streamsize(bytes.size()));
        // Closing flushes the buffer, so an error such as a full disk may show up only now. The
        // stream state must therefore be tested after the close; a failed open reaches the same
        // test.
        file.close();
    }
    if (file) return true;
    GetLog().Write(VLogRecord(L"Не удалось сохранить результат в файл.", 1));
    return false;
}

void ShowComparisonResult(wxWindow* parent, const std::wstring& xml) {
    ShowComparisonResult(parent, xml, ShowComparisonPreview);
}

void ShowComparisonResult(wxWindow* parent, const std::wstring& xml, const VComparisonPreview& preview) {
    ShowComparisonResult(parent, xml, preview, GetComparisonTemplatePath());
}

void ShowComparisonResult(wxWindow* parent, const std::wstring& xml, const VComparisonPreview& preview,
                          const std::wstring& templateFile) {
    // The template is looked up before any transformation, so a missing file stops with its own
    // message instead of looking like a failed transformation.
    const std::wstring templatePath = FindPackageFile(templateFile);
    if (templatePath.empty()) {
        ShowErrorBox(L"Файл XSL не найден!", parent);
        GetLog().Write(VLogRecord(L"Файл XSL не найден! " + templateFile, 1));
        return;
    }
    std::string page = MakeComparisonHtml(xml, templatePath);
    // From here on the page is whatever will be previewed, and the same text is saved, also when
    // it is the untransformed XML.
    if (page.empty()) page = WStringToUTF8(xml);
    if (preview(parent, page, L"Результат сравнения") != wxID_OK) return;
    wxFileDialog save(parent, L"Сохранить результат сравнения в HTML", wxEmptyString, L"zemt7_ekasui.htm",
                      L"Файлы HTM (*.htm)|*.htm|Все файлы (*.*)|*.*", wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (save.ShowModal() != wxID_OK) return;
    SaveComparisonPage(save.GetPath().ToStdWstring(), page);
}
