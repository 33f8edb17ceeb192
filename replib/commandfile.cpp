/*
 * Walks a loaded XML tree recursively and runs the SQL found in its attributes. Execute stores the
 * database, transaction and progress for the walk; ExecuteNode then asks Confirmed, hands each
 * statement to RunStatement and goes on to the children. A failing statement throws out of
 * RunStatement and is caught in the same ExecuteNode call, so the caller continues with the next
 * sibling. Before each statement the walk works out how many would be lost with it, and
 * RecordFailure adds that number.
 */
#include "replib/commandfile.h"

#include <libxml/tree.h>

#include <boost/algorithm/string/erase.hpp>
#include <locale>
#include <vector>

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "baselib/text.h"
#include "dblib/dblib.h"
#include "replib/cancellation.h"

VXMLCommandFile::VXMLCommandFile() = default;

VXMLCommandFile::~VXMLCommandFile() = default;

void VXMLCommandFile::Load(const std::wstring& path) {
    // The member is replaced only after a successful read, so a failed load keeps the earlier
    // document.
    VXmlDoc document = ReadXmlFile(path, false);
    if (!document) throw V_RUNTIME_ERROR(L"Ошибка при загрузке XML: " + path);
    document_ = std::move(document);
}

void VXMLCommandFile::Execute(std::shared_ptr<VIBDatabase> database, std::shared_ptr<VIBTransaction> transaction,
                              VProgressInterface* progress) {
    database_ = std::move(database);
    transaction_ = std::move(transaction);
    progress_ = progress;
    // Cleared before the null check, so an Execute that throws there does not show the failures of
    // an earlier run.
    failures_ = 0;
    firstFailure_.clear();
    if (!database_ || !transaction_) throw V_NULL_POINTER();
    if (progress_) {
        progress_->Step(0);
        progress_->Update();
    }
    ExecuteNode(GetRootElement(document_));
}

namespace {

// The statements an element would run with everything inside it.
std::size_t CountCommandStatements(VXmlNodePtr element) {
    std::size_t count = 0;
    if (IsElementNamedNoCase(element, L"command")) {
        if (HasAttribute(element, L"sql")) ++count;
    } else if (IsElementNamedNoCase(element, L"command_part_1") && HasAttribute(element, L"sql")) {
        // Each part makes one statement with the head: a head with three parts counts three, and a
        // head alone counts none, just as ExecuteNode runs nothing for it.
        for (VXmlNodePtr part = element->children; part; part = part->next)
            if (IsElementNamedExactly(part, L"command_part_2") && HasAttribute(part, L"sql")) ++count;
    }
    for (VXmlNodePtr child = element->children; child; child = child->next)
        if (IsElement(child)) count += CountCommandStatements(child);
    return count;
}

// The statements of the elements inside it.
std::size_t CountStatementsInside(VXmlNodePtr element) {
    std::size_t count = 0;
    for (VXmlNodePtr child = element->children; child; child = child->next)
        if (IsElement(child)) count += CountCommandStatements(child);
    return count;
}

}  // namespace

void VXMLCommandFile::ExecuteNode(VXmlNodePtr element) {
    if (!element) throw V_NULL_POINTER();
    StepOrCancel(progress_);
    // What a failure leaves undone: the failing statement, the parts after
    // it and every statement inside the element.
    std::size_t undone = 1;
    try {
        if (IsElementNamedNoCase(element, L"command")) {
            // A refusal is not a failure: it returns without touching the count.
            if (!Confirmed(element)) return;
            if (const std::optional<std::wstring> sql = GetAttribute(element, L"sql")) {
                // Set before the statement runs, because the handlers below read it. A failing
                // command with two commands inside gives 1 + 2 = 3.
                undone = 1 + CountStatementsInside(element);
                RunStatement(*sql, element);
            }
        } else if (IsElementNamedNoCase(element, L"command_part_1")) {
            if (!Confirmed(element)) return;
            if (const std::optional<std::wstring> head = GetAttribute(element, L"sql")) {
                std::vector<VXmlNodePtr> parts;
                for (VXmlNodePtr part = element->children; part; part = part->next)
                    if (IsElementNamedExactly(part, L"command_part_2") && HasAttribute(part, L"sql"))
                        parts.push_back(part);
                for (size_t i = 0; i < parts.size(); ++i) {
                    // Parts that already ran are not counted: when the second of three fails, i is
                    // 1 and 3 - 1 = 2 parts are undone, plus the statements nested inside the
                    // element.
                    undone = parts.size() - i + CountStatementsInside(element);
                    // The part is passed as the element, so a `blob` is read from the part and not
                    // from the head.
                    RunStatement(*head + GetAttribute(parts[i], L"sql", L""), parts[i]);
                }
            }
        }
        undone = 1;
        // Reached only when the element's own statements succeeded, since a throw jumps past it.
        // The parts are visited too, but match neither branch above, so only their children can
        // run anything.
        for (VXmlNodePtr child = element->children; child; child = child->next)
            if (IsElement(child)) ExecuteNode(child);
    } catch (const VException& e) {
        RecordFailure(e.GetFullText(), undone);
    } catch (const std::exception& e) {
        RecordFailure(StringToWString(e.what()), undone);
    }
}

bool VXMLCommandFile::Confirmed(VXmlNodePtr element) {
    const std::optional<std::wstring> question = GetAttribute(element, L"confirm");
    return !question || !confirm_ || confirm_->Confirm(L"Подтверждение", *question);
}

void VXMLCommandFile::RunStatement(const std::wstring& sql, VXmlNodePtr element) {
    VIBSqlStatement statement(database_, *transaction_, sql);
    if (const std::optional<std::wstring> picture = GetAttribute(element, L"blob")) {
        std::string text = WStringToUTF8(*picture);
        // The prefix has to go before decoding, for its colon and comma are not base64 characters.
        boost::algorithm::ierase_all(text, "data:image/png;base64,", std::locale::classic());
        VIBBlob blob;
        blob.FromBase64(text);
        statement.SetAll(blob);
    } else {
        statement.SetAll();
    }
    statement.Execute();
}

void VXMLCommandFile::RecordFailure(const std::wstring& text, std::size_t undone) {
    VLogStream(1) << text;
    // Tested before the addition below. The callers pass at least 1, so a later failure never
    // replaces this text.
    if (failures_ == 0) firstFailure_ = text;
    failures_ += undone;
}
