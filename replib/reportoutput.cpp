// The report builder's output: the written XML or HTML file.
#include <boost/format.hpp>
#include <fstream>
#include <stdexcept>

#include "baselib/exceptions.h"
#include "baselib/filepath.h"
#include "baselib/systemoptions.h"
#include "baselib/text.h"
#include "replib/reportbuilder.h"
#include "replib/xslt.h"

// "report.xml" with "html" or ".html" gives "report.html", and an empty extension only cuts the
// old one off. A dot in first place counts as part of the name, so ".report" becomes
// ".report.html".
std::wstring ReplaceExtension(const std::wstring& name, const std::wstring& extension) {
    const size_t dot = name.rfind(L'.');
    const std::wstring stem = dot == std::wstring::npos || dot == 0 ? name : name.substr(0, dot);
    if (extension.empty()) return stem;
    return stem + (extension[0] == L'.' ? L"" : L".") + extension;
}

void VXMLReportBuilder::WriteReport(const std::wstring& folder, const std::wstring& openCommand,
                                    std::shared_ptr<VIBDatabase> database,
                                    std::shared_ptr<VIBTransaction> transaction, VProgressInterface* progress,
                                    int mode) {
    // Of several templates built in turn, the failing one names itself.
    const std::wstring culprit = (boost::wformat(L"Отчетная форма \"%1%\": ") % name_).str();
    try {
        Write(folder, openCommand, std::move(database), std::move(transaction), progress, mode);
    } catch (const VException& e) {
        // Rebuilt with the old description and location, so only the message changes.
        throw VException(culprit + e.GetMessage(), e.GetDescription(), e.GetLocation());
    } catch (const std::exception& e) {
        // The concrete type ends here: an out_of_range, for example, leaves as a runtime_error
        // with the prefixed text.
        throw std::runtime_error(WStringToString(culprit) + e.what());
    }
}

// Builds and transforms the whole text in memory before the file is opened. Opening truncates, so
// a build or transformation that fails leaves an earlier report of that name as it was.
void VXMLReportBuilder::Write(const std::wstring& folder, const std::wstring& openCommand,
                              std::shared_ptr<VIBDatabase> database, std::shared_ptr<VIBTransaction> transaction,
                              VProgressInterface* progress, int mode) {
    // The option is looked up in mode 1 only; the other modes do not need the system options
    // loaded.
    const bool html =
        mode == 1 && RequireInitialized(GetSystemOptions()).GetOption(L"REPORT_FILE_FORMAT").ValueIs(L"HTML");
    // Once, for the report and for every picture the build writes beside it.
    CreateFolder(outFolder_.empty() ? folder : outFolder_);
    std::string text = BuildReport(folder, openCommand, std::move(database), std::move(transaction), progress);
    const std::wstring name = html ? ReplaceExtension(outFile_, L"html") : outFile_;
    // A build that left no separate stylesheet serves as its own: the same text is then both the
    // input and the stylesheet. The collected data values go along for the expressions.
    if (html) text = TransformXslt(text, stylesheet_.empty() ? text : stylesheet_, valuesInExpressions_);

    const std::wstring path = VFilePath(GetOutputFolder(), name).GetFullPath();
    // Binary mode keeps the stream from translating line ends, which WithWindowsLineEnds has
    // already set to CR LF.
    std::ofstream file(WStringToString(path), std::ios::binary | std::ios::trunc);
    if (!file)
        throw std::runtime_error(WStringToString((boost::wformat(L"Не удалось открыть файл (%1%)") % path).str()));
    const std::string lines = WithWindowsLineEnds(text);
    file.write(lines.data(), std::streamsize(lines.size()));
    file.flush();
    // The flush above pushes buffered bytes out first, so a full disk shows up here and not
    // unnoticed in the destructor.
    if (!file) throw V_RUNTIME_ERROR((boost::wformat(L"Не удалось записать файл (%1%)") % path).str());
    // Set last, so after a failure GetOutFile does not name a file that was not written.
    writtenFile_ = name;
}
