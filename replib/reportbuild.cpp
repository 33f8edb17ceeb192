// The report builder's build: the working copy, placeholders, the walk over
// the instructions, PARAMETER, and what follows the walk.
#include <libxml/tree.h>

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>
#include <boost/format.hpp>
#include <boost/lexical_cast.hpp>

#include "baselib/exceptions.h"
#include "baselib/filepath.h"
#include "baselib/log.h"
#include "baselib/profiling.h"
#include "baselib/text.h"
#include "baselib/vtime.h"
#include "replib/cancellation.h"
#include "replib/keyvaluelist.h"
#include "replib/reportbuilder.h"
#include "replib/reportchecksum.h"
#include "replib/reportvariables.h"
#include "replib/stylesheetdata.h"
#include "replib/substitution.h"

namespace {

// A whole decimal number equal to 1.
bool IsOne(const std::wstring& text) {
    // The whole text has to be a number: "1" is accepted, while an empty text, "yes" or "1 "
    // throws inside and reads as false.
    try {
        return boost::lexical_cast<long long>(text) == 1;
    } catch (const boost::bad_lexical_cast&) {
        return false;
    }
}

}  // namespace

// Works on a copy of the template in a fixed order: caller texts and report variables go in, the
// walk carries out the instructions, the report attributes are read, leftovers are removed, and
// the stylesheet text is taken before the marks come off. The returned text is the serialized
// copy.
std::string VXMLReportBuilder::BuildReport(const std::wstring& folder, const std::wstring& openCommand,
                                           std::shared_ptr<VIBDatabase> database,
                                           std::shared_ptr<VIBTransaction> transaction,
                                           VProgressInterface* progress) {
    const VProfileScope scope(WStringToString(L"Формирование ведомости: " + name_),
                              [](const std::string& text) { VLogStream(4) << text; });
    defaultFolder_ = folder;
    defaultOpenCommand_ = openCommand;
    progress_ = progress;
    if (progress_) {
        progress_->SetMessage(0, name_.c_str());
        progress_->Step(0);
        progress_->Update();
    }
    database_ = std::move(database);
    transaction_ = std::move(transaction);
    if (!database_ || !transaction_ || !template_) throw V_NULL_POINTER();

    // The template stays as loaded, so it can be built again and the elements held in parameters_
    // remain valid.
    result_ = CopyXmlDoc(template_);
    const VXmlNodePtr document = GetDocumentNode(result_);
    RemoveComments(document);
    // Caller values and caller SQL serve one build: both are emptied once filled in, so the next
    // build needs them set again.
    for (const auto& [name, value] : callerValues_) SubstituteCallerValue(document, name, value);
    callerValues_.clear();
    for (const auto& [name, sql] : callerSql_) SubstituteText(document, name, sql);
    callerSql_.clear();
    for (const auto& [name, value] : GetReportVariables(VTime::Now(), name_, shortName_))
        SubstituteData(document, name, value);

    pictureCounter_ = 0;
    ProcessNode(GetRootElement(result_));

    // Read from the working copy after the walk, so placeholders in the attributes have been
    // filled by then.
    ReadReportAttributes();
    const VXmlNodePtr report = FindElement(GetRootElement(result_), L"report");
    // A service element is removed only now, because ReadReportAttributes still had to find it.
    if (report && HasAttribute(report, L"service")) DeleteNode(report);
    // The root is asked for again because the deleted report element may have been the root
    // itself.
    if (removeEmpty_ && GetRootElement(result_)) RemoveEmptyElements(GetRootElement(result_));
    // The values stay text in both documents of the transformation.
    stylesheet_.clear();
    valuesInExpressions_.clear();
    if (IsXsltStylesheet(result_)) {
        // The values are prepared on a second copy, which keeps those changes out of the returned
        // document. It is taken while the marks are still in place; UnmarkAttributes below removes
        // them from the result only.
        const VXmlDoc stylesheet = CopyXmlDoc(result_);
        valuesInExpressions_ = PrepareStylesheetValues(stylesheet);
        stylesheet_ = SerializeXmlDoc(stylesheet);
    }
    UnmarkAttributes(result_);
    AddDatabaseId(result_, *database_);
    // The checksum comes last, after the database id is in, since a later change to the document
    // would no longer match it.
    if (protect_) AddChecksum(result_);
    return SerializeXmlDoc(result_);
}

void VXMLReportBuilder::ProcessNode(VXmlNodePtr node) {
    if (!node) throw V_NULL_POINTER();
    StepOrCancel(progress_);
    // The three instructions return here, so this walk does not go into their children itself.
    if (IsElementNamedNoCase(node, L"PARAMETER")) return ProcessParameter(node);
    if (IsElementNamedNoCase(node, L"QUERY")) return ProcessQuery(node);
    if (IsElementNamedNoCase(node, L"CHART")) return ProcessChart(node);
    // The parameters first, for they fill their siblings. Each pass takes the
    // next sibling first: an instruction removes itself.
    for (const bool parameters : {true, false}) {
        // The first pass takes the PARAMETER children and the second all other elements, so a
        // PARAMETER written after a QUERY still fills it before the query runs.
        for (VXmlNodePtr child = node->children; child;) {
            const VXmlNodePtr next = child->next;
            if (IsElement(child) && IsElementNamedNoCase(child, L"PARAMETER") == parameters) ProcessNode(child);
            child = next;
        }
    }
}

void VXMLReportBuilder::ProcessParameter(VXmlNodePtr node) {
    if (!node) throw V_NULL_POINTER();
    const std::optional<std::wstring> name = GetAttribute(node, L"name");
    const std::optional<std::wstring> written = GetAttribute(node, L"value");
    // A parameter lacking its name or its value fills nothing and is just removed.
    if (name && written) {
        // Marks of caller values stay in what goes on into queries; the
        // list and the switches read the plain text. A value the user set is
        // data, unless the list turns it into a text of the template.
        std::wstring value = TrimBlanks(*written);
        const std::optional<std::wstring> list = GetAttribute(node, L"subst_list");
        // The names were stored in upper case by SetParameterValueAt, so the lookup needs the same
        // form.
        if (!list && userValueNames_.count(UpperCase(*name))) value = MarkCallerValue(value);
        if (list) {
            const VKeyValueList substitutes = ParseKeyValueList(*list);
            // The keys compare without case: with the list "Да=1;Нет=0" a value "да" becomes "1".
            // A value not in the list stops the build instead of passing through.
            const auto found = substitutes.find(UnmarkedText(value));
            if (found == substitutes.end())
                throw V_RUNTIME_ERROR(
                    (boost::wformat(L"Значение параметра %1% не найдено в списке подстановки.") % *name).str());
            value = found->second;
        }
        // Starts at the parent's first child, so siblings before the parameter are filled as well.
        // Later PARAMETER elements are among them, which lets one parameter supply the value of
        // another.
        for (VXmlNodePtr sibling = node->parent->children; sibling; sibling = sibling->next)
            if (IsElement(sibling)) SubstituteText(sibling, *name, value);
        value = UnmarkedText(value);
        // The names below are switches as well as placeholders. The first two need exactly "Да",
        // and any other text turns them off; the two format switches compare without case, and
        // there any text but "Нет" selects the user's dates and any text but "Да" the classic
        // numbers.
        if (EqualsIgnoringCase(*name, L"embed_pictures"))
            embedPictures_ = value == L"Да";
        else if (EqualsIgnoringCase(*name, L"preview"))
            previewRows_ = value == L"Да";
        else if (EqualsIgnoringCase(*name, L"system_date_time_format"))
            SetDateTimeLocale(EqualsIgnoringCase(value, L"Нет"));
        else if (EqualsIgnoringCase(*name, L"system_floating_point_format"))
            SetNumberLocale(EqualsIgnoringCase(value, L"Да"));
    }
    DeleteNode(node);
}

void VXMLReportBuilder::SetDateTimeLocale(bool classic) {
    // Replaces only the time facets and takes the rest from the present locale, so the date and
    // number switches work in either order without undoing each other.
    valueLocale_ = std::locale(valueLocale_, classic ? std::locale::classic() : userLocale_, std::locale::time);
}

void VXMLReportBuilder::SetNumberLocale(bool user) {
    valueLocale_ = std::locale(valueLocale_, user ? userLocale_ : std::locale::classic(), std::locale::numeric);
}

void VXMLReportBuilder::ReadReportAttributes() {
    const VXmlNodePtr report = FindElement(GetRootElement(result_), L"report");
    // Without a report element the settings read by LoadTemplate stay in force.
    if (!report) return;
    if (const std::optional<std::wstring> file = GetAttribute(report, L"out_file")) {
        outFile_ = *file;
        // By now the name can contain filled-in values, so it is cleaned again for use as a file
        // name.
        SanitizeFileName(outFile_);
    }
    outFolder_ = GetAttribute(report, L"out_folder", outFolder_);
    openCommand_ = GetAttribute(report, L"open_command", openCommand_);
    if (const std::optional<std::wstring> protect = GetAttribute(report, L"protect")) protect_ = IsOne(*protect);
    if (const std::optional<std::wstring> names = GetAttribute(report, L"remove_empty")) {
        // The attribute counts even when empty, and then every empty element may go. A text such
        // as "a;b" limits the removal to those qualified names.
        removeEmpty_ = true;
        if (!names->empty()) {
            std::vector<std::wstring> pieces;
            boost::algorithm::split(pieces, *names, boost::algorithm::is_any_of(L";"));
            removeEmptyNames_.insert(pieces.begin(), pieces.end());
        }
    }
}

// Children are handled before their parent is tested, so emptiness moves upwards: in <a><b/></a>
// the removal of b can leave a empty, and a goes too. The node passed in is never removed itself.
void VXMLReportBuilder::RemoveEmptyElements(VXmlNodePtr node) {
    if (!node) throw V_NULL_POINTER();
    for (VXmlNodePtr child = node->children; child;) {
        const VXmlNodePtr next = child->next;
        if (IsElement(child)) {
            RemoveEmptyElements(child);
            if (IsEmptyElement(child) && (removeEmptyNames_.empty() || removeEmptyNames_.count(QualifiedName(child))))
                DeleteNode(child);
        }
        child = next;
    }
}
