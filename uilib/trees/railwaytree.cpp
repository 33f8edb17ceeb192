/*
 * Runs the query of one tree level and turns its rows into child items through a callback the
 * derived tree supplies. Fill owns the whole exchange: it clears the item, opens the transaction,
 * passes each row on and ends the transaction in the chosen mode. The depth count and the range
 * reader serve those trees when they pick a level and decode its columns.
 */
#include "uilib/trees/railwaytree.h"

#include <wx/artprov.h>
#include <wx/imaglist.h>
#include <wx/wupdlock.h>

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "dblib/dblib.h"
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
    // Tests the member, since the parameter has already been moved from.
    if (!database_) throw V_NULL_POINTER();
    // Image 1 marks the loaded levels.
    const wxSize size(16, 16);
    // AssignImageList below hands the list to the control, which deletes it.
    auto* images = new wxImageList(size.x, size.y, true, 2);
    images->Add(wxArtProvider::GetBitmap(wxART_FOLDER, wxART_OTHER, size));
    images->Add(wxArtProvider::GetBitmap(wxART_NORMAL_FILE, wxART_OTHER, size));
    AssignImageList(images);
}

VKmRange VRailwayTree::RangeOf(VIBDataHandlerParameter& rows, size_t row, size_t first) {
    const auto number = [&](size_t column) { return rows.GetValue(row, first + column).AsInt64(); };
    // With first = 2 the range comes from columns 2, 3, 4 and 5.
    return VKmRange(std::int32_t(number(0)), float(number(1)), std::int32_t(number(2)), float(number(3)));
}

void VRailwayTree::Fill(const wxTreeItemId& item, const VBoundSql& sql, const RowReader& addRow, FillEnd end) {
    wxWindowUpdateLocker frozen(this);
    DeleteChildren(item);
    try {
        VIBTransaction transaction = database_->StartTransaction();
        try {
            VIBDataHandlerParameter rows;
            QueryBoundSql(*database_, transaction, sql, rows);
            if (rows.GetRowCount() == 0) SetItemHasChildren(item, false);
            for (size_t row = 0; row < rows.GetRowCount(); ++row) addRow(rows, row);
        } catch (...) {
            // A fill that commits on every path commits what it read.
            if (end == FillEnd::TryCommit) database_->TryCommit(transaction);
            // Passes the error to the outer handlers, which show it; a caller of Fill then carries
            // on with the rows appended so far.
            throw;
        }
        if (end == FillEnd::TryCommit)
            database_->TryCommit(transaction);
        else
            transaction.Commit();
    } catch (const VException& e) {
        ShowException(e, nullptr);
    } catch (const std::exception& e) {
        ShowStdException(e, nullptr);
    }
}
