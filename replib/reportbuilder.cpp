// The report builder's template: loading, description and parameters.
#include "replib/reportbuilder.h"

#include <boost/format.hpp>
#include <boost/lexical_cast.hpp>

#include "baselib/exceptions.h"
#include "baselib/text.h"
#include "dblib/dblib.h"
#include "replib/keyvaluelist.h"

namespace {

// The user's locale; the classic one when the environment names a locale
// that is not installed.
std::locale GetUserLocale() {
    try {
        return std::locale("");
    } catch (const std::runtime_error&) {
        return std::locale::classic();
    }
}

}  // namespace

// The fallback covers only a missing attribute. One that is present but empty, or has a blank
// beside the digits, throws and names the element and the text.
int ReadWholeNumber(VXmlNodePtr element, const std::wstring& name, int fallback) {
    const std::optional<std::wstring> text = GetAttribute(element, name);
    if (!text) return fallback;
    try {
        return boost::lexical_cast<int>(*text);
    } catch (const boost::bad_lexical_cast& e) {
        throw V_RUNTIME_ERROR((boost::wformat(L"Неправильно составлен шаблон. Атрибут %1% элемента %2% не является "
                                              L"целым числом: \"%3%\" (%4%)") %
                               name % QualifiedName(element) % *text % StringToWString(e.what()))
                                  .str());
    }
}

VXMLReportBuilder::VXMLReportBuilder(bool protect) : protect_(protect) {
    userLocale_ = GetUserLocale();
    // Starts with the user's locale for everything but numbers, which keep the classic form with a
    // decimal point until SetNumberLocale changes it.
    valueLocale_ = std::locale(userLocale_, std::locale::classic(), std::locale::numeric);
}

VXMLReportBuilder::~VXMLReportBuilder() = default;

// Everything that can reject the file, the order number included, is checked before the first
// member changes. A file refused there leaves the earlier template and its settings usable.
void VXMLReportBuilder::LoadTemplate(const std::wstring& path) {
    std::string bytes;
    VXmlDoc doc = ReadXmlFile(path, true, &bytes);
    if (!doc) throw V_RUNTIME_ERROR((boost::wformat(L"Ошибка загрузки XML: %1%") % path).str());
    const VXmlNodePtr report = FindElement(GetRootElement(doc), L"report");
    if (!report) throw V_RUNTIME_ERROR((boost::wformat(L"Файл не является шаблоном ведомости: %1%") % path).str());
    const int orderNumber = ReadWholeNumber(report, L"order", 0);

    templatePath_ = path;
    // Values set for an earlier template do not carry over, so callers have to set theirs after
    // loading and before building.
    callerValues_.clear();
    callerSql_.clear();
    userValueNames_.clear();
    writtenFile_.clear();
    // The names fall back in steps: without a name the path is used, and without a short name
    // whatever the name turned out to be.
    name_ = GetAttribute(report, L"name", path);
    shortName_ = GetAttribute(report, L"short_name", name_);
    order_ = orderNumber;
    group_ = GetAttribute(report, L"group", L"Остальные");
    filter_ = GetAttribute(report, L"filter", L"main;station;repair;database");
    // For these three a missing attribute keeps the value already held, unlike the group and
    // filter above, which return to a fixed default.
    outFile_ = GetAttribute(report, L"out_file", outFile_);
    outFolder_ = GetAttribute(report, L"out_folder", outFolder_);
    openCommand_ = GetAttribute(report, L"open_command", openCommand_);
    parameters_.clear();
    // The list holds bare pointers into the tree that template_ takes over on the next line, so
    // they are valid only as long as that tree.
    CollectElements(GetRootElement(doc), L"parameter", parameters_);
    template_ = std::move(doc);
    // Searched in the raw bytes of the file, so an occurrence anywhere counts, even inside a
    // comment.
    usesHash_ = bytes.find("%#") != std::string::npos;
}

// Once a written file is recorded, its name takes precedence over the one from the template.
std::wstring VXMLReportBuilder::GetOutFile() const { return writtenFile_.empty() ? outFile_ : writtenFile_; }

std::wstring VXMLReportBuilder::GetOutFolder() const { return GetOutputFolder(); }

// The template's folder wins; the folder handed to BuildReport is used only when the template
// leaves it empty.
std::wstring VXMLReportBuilder::GetOutputFolder() const { return outFolder_.empty() ? defaultFolder_ : outFolder_; }

std::wstring VXMLReportBuilder::GetOpenCommand() const {
    return openCommand_.empty() ? defaultOpenCommand_ : openCommand_;
}

void VXMLReportBuilder::SetOutFileExtension(const std::wstring& extension) {
    outFile_ = ReplaceExtension(outFile_, extension);
}

// The caller passes its own source position, so the error for a bad index points to the getter
// that was called and not to this helper.
VXmlNodePtr VXMLReportBuilder::GetParameterElement(size_t index, const char* source, int line) const {
    if (index >= parameters_.size()) throw std::runtime_error(FormatOutOfBounds(source, line));
    return parameters_[index];
}

std::wstring VXMLReportBuilder::GetParameterName(size_t index) const {
    const std::optional<std::wstring> name = GetAttribute(GetParameterElement(index, __FILE__, __LINE__), L"name");
    if (!name) throw V_RUNTIME_ERROR(L"Неправильно составлен шаблон. Не указано имя параметра");
    return *name;
}

std::wstring VXMLReportBuilder::GetParameterValue(size_t index) const {
    const std::optional<std::wstring> value = GetAttribute(GetParameterElement(index, __FILE__, __LINE__), L"value");
    if (!value) throw V_RUNTIME_ERROR(L"Неправильно составлен шаблон. Не указано значение параметра");
    return *value;
}

std::wstring VXMLReportBuilder::GetParameterDescription(size_t index) const {
    const std::optional<std::wstring> description =
        GetAttribute(GetParameterElement(index, __FILE__, __LINE__), L"description");
    if (description) return *description;
    // Called only for its check: a parameter with neither description nor name throws, while one
    // with just a name gets an empty description.
    GetParameterName(index);
    return std::wstring();
}

// A query takes precedence over a fixed list, and a parameter with neither gives no choices. The
// database is needed only for the query, so it may be null for the other two cases.
std::vector<std::wstring> VXMLReportBuilder::GetParameterChoices(size_t index,
                                                                 std::shared_ptr<VIBDatabase> database) const {
    const VXmlNodePtr parameter = GetParameterElement(index, __FILE__, __LINE__);
    if (const std::optional<std::wstring> query = GetAttribute(parameter, L"avail_query")) {
        if (!database) throw V_NULL_POINTER();
        std::vector<std::wstring> choices;
        // The choices are read in a transaction of their own, so none has to be open before the
        // build.
        RunInOwnTransaction(*database, [&](VIBTransaction& transaction) {
            QueryColumn(database, transaction, *query, choices);
        });
        return choices;
    }
    if (const std::optional<std::wstring> list = GetAttribute(parameter, L"avail_list")) return SplitChoiceList(*list);
    return {};
}

void VXMLReportBuilder::SetParameterValueAt(size_t index, const std::wstring& value) {
    const VXmlNodePtr parameter = GetParameterElement(index, __FILE__, __LINE__);
    // Setting the value that is already there does not make it the user's, so ProcessParameter
    // goes on treating it as template text. A missing value reads as empty here, so setting an
    // empty text on it changes nothing.
    if (GetAttribute(parameter, L"value", L"") == value) return;
    SetAttribute(parameter, L"value", value);
    // The record outlasts a build: the name stays marked as the user's even if the value is later
    // set back, until a template is loaded.
    userValueNames_.insert(UpperCase(GetParameterName(index)));
}

void VXMLReportBuilder::SetParameterValue(const std::wstring& name, const std::wstring& value) {
    // Only stored here. The next BuildReport fills it in before any parameter is processed, and
    // LoadTemplate drops it.
    callerValues_.emplace(name, value);
}

void VXMLReportBuilder::SetParameterSql(const std::wstring& name, const std::wstring& sql) {
    // Filled in after the caller values, whatever the order of the calls.
    callerSql_.emplace(name, sql);
}
