#pragma once
// What the railway trees share: a tree control over the passport database
// whose items load their children on first use, and the results a selection
// prepares for a chart view that hosts the tree (a section query, a ride
// query, a caption and a list of data sources).
#include <wx/treectrl.h>

#include <functional>
#include <memory>
#include <string>

#include "dblib/dblib.h"
#include "grlib/datasourcelist.h"
#include "uilib/trees/railwaytexts.h"

// The number of ancestors of the item: the root is level 0; an invalid item 0.
int GetTreeItemLevel(const wxTreeCtrl& tree, const wxTreeItemId& item);

class VRailwayTree : public wxTreeCtrl {
public:
    // Throws "Null pointer" for an empty connection.
    VRailwayTree(wxWindow* parent, wxWindowID id, std::shared_ptr<VIBDatabase> database);

    // The results of the last selection, kept until the next one.
    const VBoundSql& GetSectionQuery() const { return queries_.section; }
    const VBoundSql& GetRideQuery() const { return queries_.ride; }
    const std::wstring& GetCaption() const { return queries_.caption; }
    const VDataSourceList& GetDataSourceList() const { return sources_; }

protected:
    // How a fill ends its transaction: a commit (a rollback after an error),
    // or a commit tried on every path.
    enum class FillEnd { CommitOrRollback, TryCommit };
    using RowReader = std::function<void(VIBDataHandlerParameter& rows, size_t row)>;

    // Replaces the children of the item with what the query returns, read
    // row by row in a transaction of its own, with repainting frozen. No rows
    // drop the item's expand button. An error ends the transaction as the
    // fill's kind asks and is shown in the error box; the rows appended
    // before it stay.
    void Fill(const wxTreeItemId& item, const VBoundSql& sql, const RowReader& addRow, FillEnd end);
    bool HasNoChild(const wxTreeItemId& item) const { return GetChildrenCount(item, false) == 0; }
    // Four integer columns from `first` on: start kilometre and metre, end
    // kilometre and metre.
    static VKmRange RangeOf(VIBDataHandlerParameter& rows, size_t row, size_t first);

    // The item's data as the class it holds; null for an item without it or
    // with data of another class.
    template <class Data>
    Data* DataOf(const wxTreeItemId& item) const {
        return item.IsOk() ? dynamic_cast<Data*>(GetItemData(item)) : nullptr;
    }

    std::shared_ptr<VIBDatabase> database_;
    VRailwayQueries queries_;
    VDataSourceList sources_;
};
