// Running a grid link: the validity test, reading the keys, the empty start
// date of a period, filling or emptying the children. And the fixed texts of
// the two root grids.
#include "app/gridlinks/gridlinks.h"

#include <algorithm>

// A const at namespace scope would be private to this file; the extern declaration in the header
// gives it external linkage, so that include has to stay.
const wchar_t* const EMPTY_PERIOD_START = L"1970-01-01";

namespace {

// Mode 2 counts only while in-place editing is on: mode 2 with IsEditable() false fails, and so
// does a mode other than 1 and 2.
bool InBrowseMode(const VLinkedGrid& grid) { return grid.GetMode() == 1 || (grid.GetMode() == 2 && grid.IsEditable()); }

// A missing grid gives the same empty text as an empty cell, so the tests on the keys in
// RunGridLink treat both alike. The braces leave twin at 0, so a key is never read from the second
// grid of a shared id.
std::wstring ReadKey(const VKeyRead& read, VGridLinkHost& host, int eventRow) {
    const VLinkedGrid* grid = host.FindGrid({read.grid});
    if (!grid) return std::wstring();
    switch (read.row) {
        case VKeyRow::Event:
            return grid->GetCellValue(eventRow, int(read.column));
        case VKeyRow::Current:
            return grid->GetCellValue(grid->GetCurrentRow(), int(read.column));
        case VKeyRow::Selected:
            return grid->GetSelectedRowValue(read.column);
    }
    return std::wstring();
}

// The four texts go before the rows, so that the grid holds no statement bound to the former
// parent row once it has been cleared.
void Empty(VLinkedGrid& grid) {
    grid.SetQueries({});
    grid.Clear();
}

// The order matters: SetQueries reloads a grid that is shown, so the widths must be in place by
// then. That reload can run the child's own link, so the grids further down may be filled before
// the lookups of this child are stored.
void Fill(const VLinkChild& child, VLinkedGrid& grid, const std::map<VLinkKey, std::wstring>& keys) {
    for (const auto& width : child.widths) grid.SetColMinimalWidth(width.column, width.width);
    grid.SetQueries({FormatLinkText(child.select, keys), FormatLinkText(child.insert, keys),
                     FormatLinkText(child.update, keys), FormatLinkText(child.remove, keys)});
    for (const auto& lookup : child.lookups) grid.SetColumnCaption(lookup.column, FormatLinkText(lookup.query, keys));
}

}  // namespace

// The table is built by the first call and never changed afterwards, so references and pointers
// into it stay valid for the rest of the run.
const std::vector<VGridLink>& GetGridLinks() {
    static const std::vector<VGridLink> links = [] {
        std::vector<VGridLink> all;
        AddAdministrativeLinks(all);
        AddWayLink(all);
        AddSectionLinks(all);
        AddStationWayLinks(all);
        AddTopologyLinks(all);
        AddProjectLinks(all);
        AddCurveLinks(all);
        AddPointLinks(all);
        AddSpeedLinks(all);
        return all;
    }();
    return links;
}

// The search takes the first link with this parent, so for two links of one parent the order of
// the Add calls in GetGridLinks would decide.
const VGridLink* FindGridLink(int parentId) {
    const auto& links = GetGridLinks();
    const auto found =
        std::find_if(links.begin(), links.end(), [parentId](const VGridLink& link) { return link.parent == parentId; });
    return found == links.end() ? nullptr : &*found;
}

bool IsLinkParent(int gridId) { return FindGridLink(gridId) != nullptr; }

namespace {

// The text with each "%s" replaced by the key of the next slot.
std::wstring PutKeys(const std::wstring& text, const VLinkText& link, const std::map<VLinkKey, std::wstring>& keys,
                     size_t& slot) {
    // The search runs over the format and never over the output, so a key that itself contains
    // "%s" is copied as it is and takes up no slot.
    std::wstring out;
    size_t from = 0;
    for (size_t at = text.find(L"%s"); at != std::wstring::npos; at = text.find(L"%s", from)) {
        out.append(text, from, at - from);
        if (slot < link.slots.size()) {
            const auto key = keys.find(link.slots[slot]);
            if (key != keys.end()) out += key->second;
        }
        // The slot is counted even when its key is missing, so that the markers after it still get
        // their own keys.
        ++slot;
        from = at + 2;
    }
    return out.append(text, from, std::wstring::npos);
}

}  // namespace

// For example, "code='%s' and name='$OLD_#0'" with the slot Road and the road code 17 becomes
// "code=? and name='$OLD_#0'" with the single value 17. A literal with two slots still makes one
// marker, whose value holds both keys.
VBoundSql FormatLinkText(const VLinkText& text, const std::map<VLinkKey, std::wstring>& keys) {
    VBoundSql out;
    out.text.reserve(text.format.size());
    // One counter runs through all pieces, since the slots are numbered over the whole text and
    // not per literal.
    size_t slot = 0;
    for (const VSqlPiece& piece : SplitSqlText(text.format)) {
        if (piece.kind == VSqlPiece::Literal && piece.value.find(L"%s") != std::wstring::npos) {
            out.text += L'?';
            out.values.emplace_back(PutKeys(piece.value, text, keys, slot));
        } else if (piece.kind == VSqlPiece::Plain) {
            size_t from = 0;
            for (size_t at = piece.raw.find(L"%s"); at != std::wstring::npos; at = piece.raw.find(L"%s", from)) {
                out.text.append(piece.raw, from, at - from);
                out.text += L'?';
                // Passing a bare "%s" makes PutKeys take exactly one slot and return its key
                // alone.
                out.values.emplace_back(PutKeys(L"%s", text, keys, slot));
                from = at + 2;
            }
            out.text.append(piece.raw, from, std::wstring::npos);
        } else {
            // Literals without a slot keep their quotes and their text, so placeholders such as
            // '$NEW_#0' are left for the grid.
            out.text += piece.raw;
        }
    }
    return out;
}

bool IsValidSelection(const VGridLink& link, VGridLinkHost& host, int row) {
    // This comes before the parent is looked up, so such a link runs even without a parent grid or
    // with row -1.
    if (link.test == VLinkTest::Always) return true;
    const VLinkedGrid* parent = host.FindGrid({link.parent});
    if (!parent || row < 0 || row >= parent->GetNumberRows()) return false;
    switch (link.test) {
        case VLinkTest::Always:
        case VLinkTest::AnyMode:
            return true;
        case VLinkTest::Root:
            return InBrowseMode(*parent);
        case VLinkTest::Period: {
            const int current = parent->GetCurrentRow();
            // With in-place editing on, the current row is not looked at; only in mode 1 must it
            // lie inside the grid. With 3 rows, event row 2 and current row -1, the selection
            // counts here but fails in mode 1.
            if (parent->GetMode() == 2 && parent->IsEditable()) return true;
            return current >= 0 && current < parent->GetNumberRows() && parent->GetMode() == 1;
        }
        // An ancestor grid that cannot be found fails the test, while an empty list of ancestors
        // passes it.
        case VLinkTest::Ancestors: {
            if (parent->GetMode() == 2 && parent->IsEditable()) return true;
            if (parent->GetMode() != 1) return false;
            // Only the upper bound: a grid that never held a row has current
            // row 0 and so fails.
            return std::all_of(link.ancestors.begin(), link.ancestors.end(), [&host](int id) {
                const VLinkedGrid* ancestor = host.FindGrid({id});
                return ancestor && ancestor->GetCurrentRow() < ancestor->GetNumberRows();
            });
        }
    }
    return false;
}

void RunGridLink(const VGridLink& link, VGridLinkHost& host, int row) {
    if (!IsValidSelection(link, host, row)) {
        if (link.emptied.empty()) {
            for (const auto& child : link.children)
                if (VLinkedGrid* grid = host.FindGrid(child.grid)) Empty(*grid);
        } else {
            // The list replaces the children rather than adding to them, and may name a grid that
            // is no child of the link, as the link of grid 95 does with 97.
            for (const auto& ref : link.emptied)
                if (VLinkedGrid* grid = host.FindGrid(ref)) Empty(*grid);
        }
        return;
    }
    std::map<VLinkKey, std::wstring> keys;
    // All keys are read before the first child is filled, because filling can reload grids and
    // start further links.
    for (const auto& read : link.keys) keys[read.key] = ReadKey(read, host, row);
    // The index operator adds an empty entry for a key that was not read, so a link that asks for
    // a start date without reading one is treated as having an empty one.
    if (link.emptyStart != VEmptyStart::None && keys[VLinkKey::PeriodStart].empty()) {
        if (link.emptyStart == VEmptyStart::Leave) return;
        keys[VLinkKey::PeriodStart] = EMPTY_PERIOD_START;
    }
    // This runs after the substitution, so a substituted start date satisfies a requirement for
    // PeriodStart.
    for (const VLinkKey key : link.required)
        if (keys[key].empty()) return;
    // Every early return lies above this line, so a link that leaves its children alone does not
    // refresh the way information either.
    if (link.updatesWayInfo) host.UpdateWayInfo();
    for (const auto& child : link.children)
        if (VLinkedGrid* grid = host.FindGrid(child.grid)) Fill(child, *grid, keys);
    for (const auto& ref : link.reloaded)
        if (VLinkedGrid* grid = host.FindGrid(ref)) grid->Reload();
}

// The number after '#' is the column of the SELECT, so the order of its columns must match the
// other texts. The row is found by its old code because the code can be edited: changing 17 to 18
// sets 18 where the code is 17.
const VGridQueries& GetRoadsQueries() {
    static const VGridQueries queries{
        L"select code as \"Код\", name as \"Название\" from ADM_ROAD order by code;",
        L"insert into ADM_ROAD (code, name) values ('$NEW_#0', '$NEW_#1')",
        L"update ADM_ROAD set code='$NEW_#0', name='$NEW_#1' where code='$OLD_#0'",
        L"delete from ADM_ROAD where code='$OLD_#0'",
    };
    return queries;
}

// The type is shown by name and stored as an id, which the INSERT and UPDATE look up from column
// 2. The inner join leaves out a direction that has no type.
const VGridQueries& GetDirectionsQueries() {
    static const VGridQueries queries{
        L"select d.code as \"Код\", d.name as \"Название\", e.name as \"Тип\" from ADM_DIRECTION d inner join "
        L"ENU_DIR_TYPE e on e.id = d.enu_dir_type_id order by d.code",
        L"insert into ADM_DIRECTION (code, name, ENU_DIR_TYPE_ID) values ('$NEW_#0', '$NEW_#1', (select id from "
        L"ENU_DIR_TYPE where name='$NEW_#2'))",
        L"update ADM_DIRECTION set code='$NEW_#0', name='$NEW_#1', ENU_DIR_TYPE_ID=(select id from ENU_DIR_TYPE "
        L"where name='$NEW_#2') where code='$OLD_#0'",
        L"delete from ADM_DIRECTION where code='$OLD_#0'",
    };
    return queries;
}

// The names offered here are the ones the INSERT and UPDATE of the directions grid turn back into
// type ids.
const wchar_t* const DIRECTION_TYPE_LOOKUP = L"select name from ENU_DIR_TYPE";
