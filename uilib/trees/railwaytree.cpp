#include "uilib/trees/railwaytree.h"

#include <wx/artprov.h>
#include <wx/imaglist.h>
#include <wx/wupdlock.h>

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "uilib/dialogs/messages.h"

int GetTreeItemLevel(const wxTreeCtrl& tree, const wxTreeItemId& item) {
    int level = 0;
    if (!item.IsOk()) return level;
    for (wxTreeItemId parent = tree.GetItemParent(item); parent.IsOk(); parent = tree.GetItemParent(parent)) ++level;
    return level;
}

VRailwayTree::VRailwayTree(wxWindow* parent, wxWindowID id, std::shared_ptr<VIBDatabase> database)
    : wxTreeCtrl(parent, id, wxDefaultPosition, wxDefaultSize, wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT),
      database_(std::move(database)) {
    if (!database_) throw V_NULL_POINTER();
    // Image 1 marks the loaded levels.
    const wxSize size(16, 16);
    auto* images = new wxImageList(size.x, size.y, true, 2);
    images->Add(wxArtProvider::GetBitmap(wxART_FOLDER, wxART_OTHER, size));
    images->Add(wxArtProvider::GetBitmap(wxART_NORMAL_FILE, wxART_OTHER, size));
    AssignImageList(images);
}

VKmRange VRailwayTree::RangeOf(VIBDataHandlerParameter& rows, size_t row, size_t first) {
    const auto number = [&](size_t column) { return rows.GetValue(row, first + column).AsInt64(); };
    return VKmRange(std::int32_t(number(0)), float(number(1)), std::int32_t(number(2)), float(number(3)));
}

void VRailwayTree::Fill(const wxTreeItemId& item, const std::wstring& sql, const RowReader& addRow, FillEnd end) {
    wxWindowUpdateLocker frozen(this);
    DeleteChildren(item);
    VIBTransaction transaction;
    // Ends a transaction that an error left open, as the fill's kind asks.
    const auto endAfterError = [&] {
        if (!transaction.IsActive()) return;
        try {
            if (end == FillEnd::TryCommit)
                database_->TryCommit(transaction);
            else
                database_->Rollback(transaction);
        } catch (const VException& e) {
            VLogStream(1) << e.GetFullText();
        } catch (const std::exception& e) {
            VLogStream(1) << e.what();
        }
    };
    try {
        transaction = database_->StartTransaction();
        VIBDataHandlerParameter rows;
        database_->Query(transaction, sql, rows);
        if (rows.GetRowCount() == 0) SetItemHasChildren(item, false);
        for (size_t row = 0; row < rows.GetRowCount(); ++row) addRow(rows, row);
        if (end == FillEnd::TryCommit)
            database_->TryCommit(transaction);
        else
            database_->Commit(transaction);
    } catch (const VException& e) {
        if (end == FillEnd::TryCommit) endAfterError();
        ShowException(e, nullptr);
        endAfterError();
    } catch (const std::exception& e) {
        if (end == FillEnd::TryCommit) endAfterError();
        ShowStdException(e, nullptr);
        endAfterError();
    }
}
