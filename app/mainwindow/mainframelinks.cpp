// The main window's side of the grid links: its grids as the links see them,
// the selection handler bound for every parent grid.
#include <wx/grid.h>

#include <map>
#include <memory>

#include "app/gridlinks/gridlinks.h"
#include "app/mainwindow/mainframe.h"
#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "baselib/text.h"
#include "dblib/dblib.h"
#include "uilib/grid/dbgrid.h"
#include "uilib/dialogs/ids.h"

namespace {

// Presents the window's grids through the interface that the grid links work with, and runs a link
// when a cell is selected in a parent grid. OnGridSelect finds the link by the grid's id, creates
// a host for that one event and passes it on with the selected row. The host looks up grids in the
// frame and wraps each on first request. Wrappers borrow the grids and die with the host, so a
// pointer from FindGrid must not be kept beyond the event.
class VDBGridLinked : public VLinkedGrid {
public:
    explicit VDBGridLinked(VDBGrid& grid) : grid_(grid) {}

    int GetMode() const override { return grid_.GetMode(); }
    int GetCurrentRow() const override { return grid_.GetCurrentRow(); }
    int GetNumberRows() const override { return grid_.GetNumberRows(); }
    bool IsEditable() const override { return grid_.IsEditable(); }
    std::wstring GetCellValue(int row, int col) const override { return grid_.GetCellText(row, col); }
    std::wstring GetSelectedRowValue(unsigned col) const override { return grid_.GetSelectedRowValue(col); }
    void SetColMinimalWidth(int col, int width) override { grid_.SetColMinimalWidth(col, width); }
    void SetQueries(const VGridQueries& q) override { grid_.SetQueries(q.select, q.insert, q.update, q.remove); }
    void SetColumnCaption(unsigned col, const VBoundSql& query) override { grid_.SetColumnCaption(col, query); }
    void Clear() override { grid_.Clear(); }
    void Reload() override { grid_.Reload(); }

private:
    VDBGrid& grid_;
};

class VMainFrameLinkHost : public VGridLinkHost {
public:
    explicit VMainFrameLinkHost(VTrelvikMainFrame& frame) : frame_(frame) {}

    // Twin 0 means the grid registered under the id. Another twin exists only for the long-rails
    // id, where it means the right rail; for other ids the result is null.
    VLinkedGrid* FindGrid(VGridRef ref) override {
        VDBGrid* grid = ref.twin == 0                       ? frame_.GetGrid(ref.id)
                        : ref.id == ID_LONG_RAILS_GRID ? frame_.GetRightRailGrid()
                                                            : nullptr;
        if (!grid) return nullptr;
        // Indexing inserts an empty pointer for a new reference, filled on the next line, so
        // repeated requests within one event get the same wrapper.
        auto& linked = grids_[ref];
        if (!linked) linked = std::make_unique<VDBGridLinked>(*grid);
        return linked.get();
    }
    void UpdateWayInfo() override { frame_.UpdateWayInfo(); }

private:
    VTrelvikMainFrame& frame_;
    std::map<VGridRef, std::unique_ptr<VDBGridLinked>> grids_;
};

}  // namespace

void VTrelvikMainFrame::OnGridSelect(wxGridEvent& event) {
    if (const VGridLink* link = FindGridLink(event.GetId())) {
        VMainFrameLinkHost host(*this);
        // The row comes from the event because wxGrid sends this event before moving its cursor,
        // so GetCurrentRow may still give the old row.
        RunGridLink(*link, host, event.GetRow());
    }
    // Skipped with or without a link, so that other handlers of the event still run.
    event.Skip();
}
