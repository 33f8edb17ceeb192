// The grid's record commands: adding and changing through the row editor,
// deleting the selected rows, and the statements that store a row.
#include <wx/msgdlg.h>

#include <boost/format.hpp>
#include <optional>

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "dblib/dblib.h"
#include "uilib/grid/dbgrid.h"
#include "uilib/grid/dbgrideditrow.h"
#include "uilib/grid/dbgridtable.h"
#include "uilib/grid/gridstatements.h"
#include "uilib/dialogs/messages.h"

namespace {

// What the box says after the refusal of a row another user changed and
// saved: the command's refusal, and how to go on when the transaction
// started anew, when it holds unsaved changes, or when the row is no longer
// found by the values this window read (its key changed, or it was deleted).
struct VRowChangedTexts {
    const wchar_t* refused;
    const wchar_t* renewed;
    const wchar_t* unsaved;
    const wchar_t* gone;
};

// Said of a row that is no longer found by the values this window read.
const wchar_t* const kRowGoneText =
    L"Строки с прежними значениями в таблице больше нет: другой пользователь изменил её ключ или удалил её.";

const VRowChangedTexts kStoreTexts{
    L"Запись не сохранена.",
    L"Введённые значения остались в окне. Нажмите «Закрыть», чтобы сохранить их вместо значений другого "
    L"пользователя, или «Отмена», чтобы увидеть запись такой, какая она сейчас.",
    L"Пока в окне есть несохранённые изменения, эту запись изменить нельзя. Введённые значения остались в окне: "
    L"скопируйте их, нажмите «Отмена», сохраните или отмените изменения («Сохранить изменения» или «Отменить "
    L"изменения») и измените запись снова.",
    L"Введённые значения остались в окне: скопируйте их, если они нужны, и нажмите «Отмена», чтобы увидеть записи "
    L"такими, какие они сейчас."};

const VRowChangedTexts kDeleteTexts{
    L"Запись не удалена.",
    L"Таблица покажет запись такой, какая она сейчас: удалите её ещё раз, если она не нужна.",
    L"Пока в окне есть несохранённые изменения, эту запись удалить нельзя. Сохраните или отмените их "
    L"(«Сохранить изменения» или «Отменить изменения») и удалите запись снова.",
    L"Таблица покажет записи такими, какие они сейчас."};

// What the box says of a change or deletion refused because the rows were
// read before the window's transaction began anew.
const wchar_t* const kReadBeforeText =
    L"Строки таблицы прочитаны до того, как изменения в окне были сохранены или отменены: другой пользователь мог "
    L"изменить их после этого.";
const wchar_t* const kReadBeforeStoreText =
    L"Введённые значения остались в окне: скопируйте их, если они нужны, нажмите «Отмена», чтобы увидеть записи "
    L"такими, какие они сейчас, и измените запись снова.";
const wchar_t* const kReadBeforeDeleteText =
    L"Таблица покажет записи такими, какие они сейчас: удалите запись снова, если она не нужна.";

// Of the rows of one deletion left because another user changed them after
// its first conflict; their first column and cells follow.
const std::wstring kLeftChangedText =
    L"Не удалены записи, которые другой пользователь изменил и сохранил после того, как они были прочитаны (";

// A row statement refused for the number of rows it found (none, or more
// than one): its sentence is shown, its statement goes to the log only.
class VRowCountRefused : public VSimpleException {
public:
    using VSimpleException::VSimpleException;
};

// None of them.
class VNoRowFound : public VRowCountRefused {
public:
    using VRowCountRefused::VRowCountRefused;
};

}  // namespace

VBoundSql VDBGrid::MakeStatement(const VBoundSql& statement, const std::vector<std::wstring>* newTexts,
                                 const std::vector<std::wstring>* oldTexts, bool bareOld) const {
    VRowStatementTexts texts;
    texts.names = &columnNames_;
    texts.newTexts = newTexts;
    texts.oldTexts = oldTexts;
    texts.bareOld = bareOld;
    return FillRowStatement(statement, texts);
}

VBoundSql VDBGrid::MakeCheckedStatement(const VBoundSql& statement, const std::vector<std::wstring>& newTexts,
                                        const std::vector<std::wstring>* oldTexts) const {
    std::vector<size_t> filled;
    VRowStatementTexts texts;
    texts.names = &columnNames_;
    texts.newTexts = &newTexts;
    texts.oldTexts = oldTexts;
    texts.filledNew = &filled;
    VBoundSql sql = FillRowStatement(statement, texts);
    alteredTexts_.clear();
    for (const size_t column : filled) {
        if (column >= columnTypes_.size()) continue;
        const std::wstring caption = GetColLabelValue(int(column)).ToStdWstring();
        const auto reason = CheckCellText(columnTypes_[column], caption, newTexts[column]);
        if (reason) throw V_SIMPLE_EXCEPTION(L"Запись не сохранена.", *reason);
        const VDbTextChanges changes([&](const std::wstring& given, const std::wstring& stored, const std::wstring& why) {
            alteredTexts_ += L"\nПоле «" + caption + L"»: " + DbTextChangeText(given, stored, why);
        });
        WStringToDbText(newTexts[column]);
    }
    return sql;
}

void VDBGrid::TellAlteredTexts() {
    if (alteredTexts_.empty()) return;
    const std::wstring text = L"Запись сохранена, но не все знаки есть в кодировке базы данных." + alteredTexts_;
    alteredTexts_.clear();
    GetLog().Write(VLogRecord(text, 2));
    wxMessageBox(text, L"Значение изменено", wxOK | wxICON_INFORMATION, this);
}

VIBSqlStatement& VDBGrid::RunRowStatement(const VBoundSql& sql) {
    if (!rowStatement_ || rowStatementText_ != sql.text) {
        rowStatement_.reset();
        rowStatement_ = std::make_unique<VIBSqlStatement>(database_, *transaction_, sql.text);
        rowStatementText_ = sql.text;
    }
    BindSqlValues(*rowStatement_, sql.values);
    rowStatement_->Execute();
    return *rowStatement_;
}

void VDBGrid::MakeWorkingUpdate() {
    workingUpdate_ = update_;
    workingOld_ = CurrentRowTexts();
    workingIn_ = readIn_;
}

void VDBGrid::ExecuteRowStatement(const VBoundSql& sql, bool update) {
    VIBTransaction& transaction = *transaction_;
    const bool changed = transaction.changed;
    database_->ExecuteImmediate(transaction, GRID_SAVEPOINT);
    VIBRecordCounts counts;
    std::wstring described;
    try {
        VIBSqlStatement& statement = RunRowStatement(sql);
        counts = statement.GetRecordCounts();
        described = statement.Describe();
    } catch (...) {
        try {
            database_->ExecuteImmediate(transaction, GRID_RELEASE_SAVEPOINT);
        } catch (...) {
            // The statement's own failure is the one to report.
        }
        transaction.changed = changed;
        throw;
    }
    const std::uint64_t count = update ? counts.updated : counts.deleted;
    const bool tooMany = count > 1 && !groupedRows_;
    if (tooMany) database_->ExecuteImmediate(transaction, GRID_ROLLBACK_TO_SAVEPOINT);
    database_->ExecuteImmediate(transaction, GRID_RELEASE_SAVEPOINT);
    if (count == 0) {
        transaction.changed = changed;
        throw VNoRowFound(update ? L"Запись не сохранена: в таблице нет строки с прежними значениями."
                                 : L"Запись не удалена: в таблице нет строки с такими значениями.",
                          described, __FILE__, __LINE__);
    }
    if (tooMany) {
        transaction.changed = changed;
        const wchar_t* text = update ? L"Изменение отменено: оператор изменил бы записей: %1% вместо одной."
                                     : L"Удаление отменено: оператор удалил бы записей: %1% вместо одной.";
        throw VRowCountRefused((boost::wformat(text) % count).str(), described, __FILE__, __LINE__);
    }
}

bool VDBGrid::FindsRow(const VBoundSql& sql, bool update) {
    VIBTransaction& transaction = *transaction_;
    const bool changed = transaction.changed;
    bool found = true;
    try {
        database_->ExecuteImmediate(transaction, GRID_SAVEPOINT);
        try {
            const VIBRecordCounts counts = RunRowStatement(sql).GetRecordCounts();
            found = (update ? counts.updated : counts.deleted) > 0;
        } catch (...) {
            // Held again, or refused for another reason: it may be there.
        }
        database_->ExecuteImmediate(transaction, GRID_ROLLBACK_TO_SAVEPOINT);
        database_->ExecuteImmediate(transaction, GRID_RELEASE_SAVEPOINT);
    } catch (...) {
        found = true;
    }
    transaction.changed = changed;
    return found;
}

void VDBGrid::AddRecord() {
    if (mode_ != MODE_BROWSE || insert_.empty()) return;
    int row = 0;
    if (GetNumberRows() > 0) {
        row = std::max(GetGridCursorRow(), 0);
        currentRow_ = std::min(row, GetNumberRows() - 1);
        CacheCurrentRow();
        ChangeRows([&] { InsertRows(row); });
    } else {
        ChangeRows([&] { InsertRows(0); });
        CacheCurrentRow();
    }
    mode_ = MODE_INSERT;
    currentRow_ = insertRow_ = row;
    SetGridCursor(row, 0);
    int result = wxID_CANCEL;
    {
        VDBGridEditRow editor(this, L"Добавление записи", 1);
        result = editor.ShowModal();
    }
    // A row that was not stored must not stay in the grid looking stored.
    if (result != wxID_OK) Reload();
    mode_ = MODE_BROWSE;
    if (insertRow_ < GetNumberRows()) AutoSizeRow(insertRow_, false);
}

void VDBGrid::EditRecord() {
    if (mode_ != MODE_BROWSE || update_.empty() || GetNumberRows() < 1) return;
    mode_ = MODE_EDIT;
    if (GetGridCursorRow() >= 0) currentRow_ = GetGridCursorRow();
    MakeWorkingUpdate();
    int result = wxID_CANCEL;
    {
        VDBGridEditRow editor(this, L"Изменение записи", 0);
        result = editor.ShowModal();
    }
    if (result != wxID_OK) Reload();
    mode_ = MODE_BROWSE;
    if (currentRow_ < 0 || currentRow_ >= GetNumberRows()) currentRow_ = 0;
    SetGridCursor(currentRow_, 0);
    TellRenewal();
}

void VDBGrid::DeleteRecords() {
    if (delete_.empty() || GetNumberRows() < 1) return;
    wxMessageDialog ask(this, L"Удалить выбранную запись из таблицы?", L"Удалить запись", wxYES_NO);
    if (ask.ShowModal() != wxID_YES) return;
    const std::vector<int> rows = GetSelectedRows();
    VKeepRowStatement keep(*this);
    if (mode_ == MODE_INSERT) {
        if (GetGridCursorRow() >= 0) ChangeRows([&] { DeleteRows(GetGridCursorRow()); });
    } else {
        // The first cells of the rows left because another user changed them.
        std::wstring left;
        for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
            if (IsReadBeforeTransaction()) {
                // Read before the command: none is deleted.
                if (!renewed_) {
                    ShowReadBeforeTransaction(true);
                    break;
                }
                // The conflict of a row deleted before this one began the
                // transaction anew: a row still as read is deleted in it.
                bool asRead = false;
                try {
                    asRead = ShowsRowNow(Table().GetRow(*row));
                } catch (...) {
                    // Not known to be as read: left.
                }
                if (!asRead) {
                    left = GetCellText(*row, 0) + (left.empty() ? L"" : L", ") + left;
                    continue;
                }
            }
            std::optional<VBoundSql> sql;
            try {
                const std::vector<std::wstring> texts = Table().GetRow(*row);
                sql = MakeStatement(delete_, nullptr, &texts, true);
                if (!transaction_->IsActive()) {
                    try {
                        EnsureTransaction();
                    } catch (...) {
                        // Nothing can be deleted: the command ends here.
                        ReportError(std::current_exception());
                        return;
                    }
                }
                ExecuteRowStatement(*sql, false);
            } catch (...) {
                ReportRowError(std::current_exception(), true, sql ? &*sql : nullptr);
            }
            ChangeRows([&] { DeleteRows(*row); });
        }
        if (!left.empty()) ShowErrorText(kLeftChangedText + GetColLabelValue(0).ToStdWstring() + L": " + left + L"). " +
                                             kDeleteTexts.gone,
                                         nullptr);
    }
    Reload();
    mode_ = MODE_BROWSE;
    if (GetNumberRows() > 0) {
        currentRow_ = GetGridCursorRow();
        if (currentRow_ >= 0) CacheCurrentRow();
        SetGridCursor(std::max(currentRow_, 0), 0);
        wxGridEvent select(GetId(), wxEVT_GRID_SELECT_CELL, this, currentRow_, 0, -1, -1, true);
        GetEventHandler()->ProcessEvent(select);
    }
    mode_ = MODE_BROWSE;
    TellRenewal();
}

void VDBGrid::ReportError(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const VException& e) {
        ReportError(e);
    } catch (const std::exception& e) {
        ReportError(e);
    }
}

VDBGrid::VRowErrorOutcome VDBGrid::ReportRowError(const std::exception_ptr& error, bool deleting,
                                                  const VBoundSql* statement, bool renewQuietly) {
    VRowConflict conflict = VRowConflict::None;
    try {
        std::rethrow_exception(error);
    } catch (const VNoRowFound& e) {
        // A change carried into the transaction a conflict box began, of a
        // row that box found gone, is told so again.
        if (!deleting && IsReadBeforeTransaction()) {
            ShowRowGone(false);
        } else {
            LogAndShow(e.GetFullText(), e.GetMessage(), nullptr);
        }
        return VRowErrorOutcome::Told;
    } catch (const VRowCountRefused& e) {
        // Stale rows are refused before their statement runs: this one ran
        // in the transaction its row was read in. Told without the statement.
        LogAndShow(e.GetFullText(), e.GetMessage(), nullptr);
        return VRowErrorOutcome::Told;
    } catch (const VException& e) {
        conflict = FindRowConflict(*database_, e);
    } catch (...) {
        // ReportError tells it.
    }
    if (conflict != VRowConflict::Changed) {
        ReportError(error);
        return conflict == VRowConflict::Held ? VRowErrorOutcome::HeldTold : VRowErrorOutcome::Told;
    }
    const bool unsaved = transaction_->changed;
    if (!unsaved) {
        try {
            if (transaction_->IsActive()) database_->Rollback(*transaction_);
            EnsureTransaction();
            renewed_ = true;
            // The clerk has now been told of the row as it is in the new
            // transaction: a change tried again is made over it.
            if (!deleting) workingIn_ = transaction_->GetStartNumber();
        } catch (...) {
            ReportError(std::current_exception());
            return VRowErrorOutcome::Told;
        }
        if (statement && !FindsRow(*statement, !deleting)) {
            ShowRowGone(deleting);
            return VRowErrorOutcome::Told;
        }
        if (renewQuietly) return VRowErrorOutcome::Renewed;
    }
    ShowRowChanged(deleting, unsaved);
    return VRowErrorOutcome::Told;
}

void VDBGrid::ShowRowChanged(bool deleting, bool unsaved) {
    const VRowChangedTexts& texts = deleting ? kDeleteTexts : kStoreTexts;
    ShowErrorText(std::wstring(texts.refused) + L" " + RowConflictText(VRowConflict::Changed) + L" " +
                      (unsaved ? texts.unsaved : texts.renewed),
                  nullptr);
}

void VDBGrid::ShowRowGone(bool deleting) {
    const VRowChangedTexts& texts = deleting ? kDeleteTexts : kStoreTexts;
    ShowErrorText(std::wstring(texts.refused) + L" " + RowConflictText(VRowConflict::Changed) + L" " + kRowGoneText +
                      L" " + texts.gone,
                  nullptr);
}

void VDBGrid::ShowReadBeforeTransaction(bool deleting) {
    const VRowChangedTexts& texts = deleting ? kDeleteTexts : kStoreTexts;
    ShowErrorText(std::wstring(texts.refused) + L" " + kReadBeforeText + L" " +
                      (deleting ? kReadBeforeDeleteText : kReadBeforeStoreText),
                  nullptr);
}

void VDBGrid::TellRenewal() {
    if (!renewed_ && !IsReadBeforeTransaction()) return;
    renewed_ = false;
    if (renewalHandler_) renewalHandler_();
    if (IsReadBeforeTransaction()) Reload();
}

bool VDBGrid::Store(const VBoundSql& sql, bool update) {
    VKeepRowStatement keep(*this);
    // The clerk was told that another user holds the row and tries the same
    // change again: once that user has saved, it is stored over theirs.
    bool renewQuietly = heldStore_ == sql;
    heldStore_.reset();
    for (;;) {
        try {
            EnsureTransaction();
            if (update)
                ExecuteRowStatement(sql, true);
            else
                RunRowStatement(sql);
            TellAlteredTexts();
            return true;
        } catch (...) {
            const VRowErrorOutcome outcome =
                ReportRowError(std::current_exception(), false, update ? &sql : nullptr, renewQuietly);
            if (outcome != VRowErrorOutcome::Renewed) {
                if (outcome == VRowErrorOutcome::HeldTold) heldStore_ = sql;
                return false;
            }
            renewQuietly = false;
            // Only a row still as this window read it is stored without a
            // word: what the other user saved is not overwritten unseen.
            bool asRead = false;
            try {
                asRead = !update || ShowsRowNow(workingOld_);
            } catch (...) {
                // Not known to be as read: told as changed.
            }
            if (!asRead) {
                ShowRowChanged(false, false);
                return false;
            }
        }
    }
}

std::vector<std::wstring> VDBGrid::CurrentRowTexts() const {
    return currentRow_ >= 0 && currentRow_ < GetNumberRows() ? Table().GetRow(currentRow_) : std::vector<std::wstring>();
}

void VDBGrid::InsertCurrentRow() {
    const std::vector<std::wstring> texts = CurrentRowTexts();
    const VBoundSql sql = MakeCheckedStatement(insert_, texts, nullptr);
    VKeepRowStatement keep(*this);
    EnsureTransaction();
    RunRowStatement(sql);
    TellAlteredTexts();
    CacheCurrentRow();
    mode_ = MODE_BROWSE;
    SetGridCursor(insertRow_, 0);
}

bool VDBGrid::SaveInsert() {
    if (mode_ != MODE_INSERT) return true;
    HideCellEditControl();
    try {
        InsertCurrentRow();
    } catch (...) {
        ReportError(std::current_exception());
        return false;
    }
    return true;
}

bool VDBGrid::SaveUpdate() {
    if (mode_ != MODE_EDIT) return true;
    HideCellEditControl();
    try {
        // The row as read may not be the row as stored: it is not changed
        // over what another user saved meanwhile.
        if (workingIn_ != transaction_->GetStartNumber()) {
            ShowReadBeforeTransaction(false);
            return false;
        }
        const std::vector<std::wstring> texts = CurrentRowTexts();
        return Store(MakeCheckedStatement(workingUpdate_, texts, &workingOld_), true);
    } catch (...) {
        ReportError(std::current_exception());
    }
    return false;
}

std::vector<std::wstring> VDBGrid::LoadChoices(const VBoundSql& query) {
    VIBDataHandlerParameter rows;
    try {
        VIBSqlStatement statement(database_, *transaction_, query.text);
        BindSqlValues(statement, query.values);
        statement.ExecuteInto(rows);
    } catch (...) {
        ReportError(std::current_exception());
    }
    std::vector<std::wstring> values;
    if (rows.GetColumnCount() == 0) return values;
    for (size_t row = 0; row < rows.GetRowCount(); ++row) values.push_back(rows.GetValue(row, 0).AsString());
    return values;
}
