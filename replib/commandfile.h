#pragma once
// XML command files: SQL statements run against the passport database in the
// caller's transaction, each optionally guarded by a question to the user and
// optionally carrying one picture as its BLOB parameter. Nothing is
// committed here.
//
// Every element is visited in document order, the root first. `command`
// (any letter case) runs its `sql`; `command_part_1` (any letter case) runs
// its `sql` followed directly by the `sql` of each child named exactly
// "command_part_2". Both ask `confirm` first (caption "Подтверждение"); a
// refusal skips the element with everything inside it. A `blob` attribute is
// base64 text (a "data:image/png;base64," prefix in any letter case is
// dropped) written as a new BLOB for the statement's one parameter.
#include <cstddef>
#include <memory>
#include <string>

#include "baselib/progress.h"
#include "dblib/dblib.h"
#include "replib/confirm.h"
#include "replib/xmlnodes.h"

class VXMLCommandFile {
public:
    VXMLCommandFile();
    ~VXMLCommandFile();
    VXMLCommandFile(const VXMLCommandFile&) = delete;
    VXMLCommandFile& operator=(const VXMLCommandFile&) = delete;

    // Reads the file, white-space-only text dropped. Throws the runtime error
    // "Ошибка при загрузке XML: " and the path, in the "%1% [%2%:%3%]" form.
    void Load(const std::wstring& path);
    // Without one, every statement runs without asking.
    void SetConfirm(std::shared_ptr<VConfirm> confirm) { confirm_ = std::move(confirm); }
    // Runs the loaded file. A failing statement is logged at error level and
    // skipped with its element's remaining work and children; the next
    // element runs. A cancel from the progress window throws VUserException
    // "Построение ведомости прервано пользователем" at the next element.
    void Execute(std::shared_ptr<VIBDatabase> database, std::shared_ptr<VIBTransaction> transaction,
                 VProgressInterface* progress);

    // The statements of the last Execute that did not run for a failure: the
    // failing ones with the parts and the statements inside their elements
    // that were skipped with them. The text of the first failure.
    std::size_t GetFailureCount() const { return failures_; }
    const std::wstring& GetFirstFailure() const { return firstFailure_; }

private:
    void ExecuteNode(VXmlNodePtr element);
    // True when there is no question or no one to ask, or the user agrees.
    bool Confirmed(VXmlNodePtr element);
    // The statement with its markers bound: the element's `blob` picture as a
    // BLOB to its one marker, when it has one; none otherwise.
    void RunStatement(const std::wstring& sql, VXmlNodePtr element);
    // Logs the failure that left the given number of statements undone.
    void RecordFailure(const std::wstring& text, std::size_t undone);

    std::shared_ptr<VIBDatabase> database_;
    std::shared_ptr<VIBTransaction> transaction_;
    VProgressInterface* progress_ = nullptr;
    std::shared_ptr<VConfirm> confirm_;
    VXmlDoc document_;
    std::size_t failures_ = 0;
    std::wstring firstFailure_;
};
