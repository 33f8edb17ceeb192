/*
 * Finds template files in two folders, loads each into a builder and shows the builders as a
 * two-level tree with hand-drawn check boxes. Load empties the tree, reads and sorts the
 * templates, then lets AddReport place those that pass the filter. The tick lives in each item's
 * data, and the icon only mirrors it. Mouse and tree events are handled so that groups open and
 * close while templates are ticked and selected; the depth of an item tells the two apart.
 */
#include "uilib/reports/reporttemplatetree.h"

#include <wx/dir.h>
#include <wx/imaglist.h>
#include <wx/utils.h>

#include <algorithm>

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "baselib/text.h"
#include "replib/reportbuilder.h"

namespace {

// Also the size given to the image list, which the bitmaps must match.
const int kImageSize = 13;

// A 13 x 13 box: a frame around a light gradient, and what the image shows
// in it. Set pixel by pixel, so that the colours stay exact.
wxBitmap BoxImage(int image) {
    wxImage box(kImageSize, kImageSize);
    auto set = [&](int x, int y, unsigned long rgb) {
        box.SetRGB(x, y, (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    };
    const int last = kImageSize - 1;
    for (int y = 0; y < kImageSize; ++y) {
        for (int x = 0; x < kImageSize; ++x) {
            // The frame takes the outermost pixels, so the gradient's two end colours fall under
            // it and are not seen.
            if (x == 0 || y == 0 || x == last || y == last) {
                set(x, y, 0x1C5180);
                continue;
            }
            // From #DCDCD7 at the top left to white at the bottom right.
            const double t = double(x + y) / (2 * last);
            // Moves a channel towards 255 by the share t, and 0.5 rounds to the nearest. At the
            // centre (6, 6) t is 12 / 24 = 0.5, so 0xDC (220) becomes 238 and 0xD7 (215) becomes
            // 235.
            const auto mix = [t](int from) { return (unsigned long)(from + (255 - from) * t + 0.5); };
            set(x, y, mix(0xDC) << 16 | mix(0xDC) << 8 | mix(0xD7));
        }
    }
    const int middle = kImageSize / 2;
    switch (image) {
        case VReportTemplateTree::IMAGE_COLLAPSED:
        case VReportTemplateTree::IMAGE_EXPANDED:
        case VReportTemplateTree::IMAGE_GREY_PLUS: {
            const unsigned long sign = image == VReportTemplateTree::IMAGE_GREY_PLUS ? 0xC0C0C0 : 0x000000;
            // With last = 12 this runs from 3 to 9, seven pixels centred on the middle, 6.
            for (int i = 3; i <= last - 3; ++i) {
                set(i, middle, sign);
                // Without the vertical stroke the plus becomes a minus, the sign of an open group.
                if (image != VReportTemplateTree::IMAGE_EXPANDED) set(middle, i, sign);
            }
            break;
        }
        case VReportTemplateTree::IMAGE_TICKED: {
            // Two pixels thick: down from (3, 5) to (5, 8), then up to (9, 3).
            const int tick[][2] = {{3, 5}, {4, 6}, {5, 7}, {6, 6}, {7, 5}, {8, 4}, {9, 3}};
            for (const auto& p : tick) {
                set(p[0], p[1], 0x21A121);
                set(p[0], p[1] + 1, 0x21A121);
            }
            break;
        }
        // IMAGE_UNTICKED comes here and stays an empty box.
        default:
            break;
    }
    return wxBitmap(box);
}

}  // namespace

// Converting to UTF-16 gives the same order whether wchar_t has 16 or 32 bits; the two would
// differ for characters that need surrogate pairs.
bool ReportTemplateLess(const VXMLReportBuilder& a, const VXMLReportBuilder& b) {
    const std::u16string groupA = WStringToUTF16(a.GetGroup()), groupB = WStringToUTF16(b.GetGroup());
    if (groupA != groupB) return groupA < groupB;
    return WStringToUTF16(a.GetName()) < WStringToUTF16(b.GetName());
}

bool MatchesReportFilter(const std::wstring& templateFilter, const std::wstring& filter) {
    // The given filter is looked for inside the template's text, not the reverse: "ab" takes a
    // template with "xABy", but "xaby" does not take one with "ab".
    return filter.empty() || UpperCase(templateFilter).find(UpperCase(filter)) != std::wstring::npos;
}

std::vector<std::wstring> FindTemplateFiles(const std::wstring& folder) {
    std::vector<std::wstring> found;
    // An unset or missing folder counts as one without templates, not as an error.
    if (folder.empty() || !wxDir::Exists(wxString(folder))) return found;
    wxArrayString files;
    wxDir::GetAllFiles(wxString(folder), &files, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
    for (const wxString& file : files) {
        const std::wstring path = file.ToStdWstring();
        // The length check comes first because size() - 4 would wrap round for a shorter path and
        // make substr throw.
        if (path.size() >= 4 && EqualsIgnoringCase(path.substr(path.size() - 4), L".xml")) found.push_back(path);
    }
    // Directory listings come in no fixed order; sorting makes the load order repeatable.
    std::sort(found.begin(), found.end());
    return found;
}

// Creation by class name uses the default constructor, which leaves images_ null; the destructor
// checks for that.
wxIMPLEMENT_DYNAMIC_CLASS(VReportTemplateTree, VTree);

wxBEGIN_EVENT_TABLE(VReportTemplateTree, VTree)
    EVT_TREE_SEL_CHANGING(wxID_ANY, VReportTemplateTree::OnSelectionChanging)
    EVT_TREE_SEL_CHANGED(wxID_ANY, VReportTemplateTree::OnSelectionChanged)
    EVT_LEFT_DOWN(VReportTemplateTree::OnLeftDown)
    EVT_LEFT_DCLICK(VReportTemplateTree::OnDoubleClick)
    EVT_TREE_ITEM_EXPANDED(wxID_ANY, VReportTemplateTree::OnExpanded)
    EVT_TREE_ITEM_COLLAPSED(wxID_ANY, VReportTemplateTree::OnCollapsed)
wxEND_EVENT_TABLE()

VReportTemplateTree::VReportTemplateTree() = default;

VReportTemplateTree::VReportTemplateTree(wxWindow* parent, wxWindowID id)
    : VTree(parent, id, wxS("Отчеты"), wxTR_HAS_BUTTONS | wxTR_HIDE_ROOT),
      images_(std::make_unique<wxImageList>(kImageSize, kImageSize, false)) {
    // The list numbers its images from 0 as they are added, so adding them in enum order makes
    // each enum value its index.
    for (int image = IMAGE_COLLAPSED; image <= IMAGE_TICKED; ++image) images_->Add(BoxImage(image));
    // SetImageList does not take ownership, so images_ must live as long as the tree uses it.
    SetImageList(images_.get());
}

VReportTemplateTree::~VReportTemplateTree() {
    // The items go before the image list they are drawn with.
    if (!images_) return;
    Freeze();
    DeleteAllItems();
    Thaw();
    // images_ is destroyed before the base class destructor runs, so the tree must let go of the
    // pointer here.
    SetImageList(nullptr);
}

void VReportTemplateTree::Load(const std::wstring& programFolder, const std::wstring& userFolder,
                               const std::wstring& filter, bool protect) {
    programFolder_ = programFolder;
    userFolder_ = userFolder;
    DeleteAllItems();
    // The duplicate checks start afresh, otherwise a second Load would report every template as a
    // duplicate of itself.
    names_.clear();
    shortNames_.clear();
    std::vector<std::wstring> files = FindTemplateFiles(programFolder);
    const std::vector<std::wstring> userFiles = FindTemplateFiles(userFolder);
    // Program files come before user files, which settles the order of templates equal in group
    // and name.
    files.insert(files.end(), userFiles.begin(), userFiles.end());
    templates_.clear();
    root_ = AddRoot(wxS("Отчеты"));
    for (const std::wstring& file : files) {
        auto builder = std::make_shared<VXMLReportBuilder>(protect);
        try {
            // A throw here skips the push_back, so one bad file costs only its own builder and the
            // loop goes on.
            builder->LoadTemplate(file);
            templates_.push_back(builder);
        } catch (const VException& e) {
            GetLog().Write(VLogRecord(e.GetFullText(), 1));
            wxSetCursor(wxNullCursor);
        } catch (const std::exception& e) {
            VLogStream(1) << e.what();
            wxSetCursor(wxNullCursor);
        }
    }
    // Stable, so templates with equal group and name keep the order in which their files were
    // loaded.
    std::stable_sort(templates_.begin(), templates_.end(),
                     [](const auto& a, const auto& b) { return ReportTemplateLess(*a, *b); });
    for (const auto& report : templates_) {
        // The filter limits only the items; templates_ keeps the rest too, and their names do not
        // take part in the duplicate checks.
        if (MatchesReportFilter(report->GetFilter(), filter)) AddReport(report);
    }
}

// Needs the root that Load creates. Groups are matched by their exact text and a new one goes to
// the end, so they stand in sorted order only because Load passes the templates sorted.
void VReportTemplateTree::AddReport(std::shared_ptr<VXMLReportBuilder> report) {
    const wxString groupText(report->GetGroup());
    wxTreeItemId group;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId item = GetFirstChild(root_, cookie); item.IsOk(); item = GetNextChild(root_, cookie)) {
        if (GetItemText(item) == groupText) {
            group = item;
            break;
        }
    }
    if (!group.IsOk()) group = AppendItem(root_, groupText, IMAGE_COLLAPSED, IMAGE_COLLAPSED);
    // The tree owns the item data and deletes it with the item; the builder inside is shared and
    // may live on.
    AppendItem(group, wxString(report->GetName()), IMAGE_UNTICKED, IMAGE_UNTICKED, new VTreeItemReport(report));
    // insert() gives false in second when the name is already there. The item has been added by
    // then, so a duplicate is logged but still usable.
    if (!names_.insert(report->GetName()).second) {
        GetLog().Write(VLogRecord(L"Дублируются названия отчетных форм: " + report->GetName() + L" (" +
                                      report->GetTemplatePath() + L")",
                                  1));
    }
    if (!shortNames_.insert(report->GetShortName()).second) {
        GetLog().Write(VLogRecord(L"Дублируются короткие названия отчетных форм: " + report->GetShortName() +
                                      L" (" + report->GetTemplatePath() + L")",
                                  1));
    }
}

std::vector<std::shared_ptr<VXMLReportBuilder>> VReportTemplateTree::GetCheckedReports() const {
    std::vector<std::shared_ptr<VXMLReportBuilder>> checked;
    // Before the first Load there is no root to walk from.
    if (!root_.IsOk()) return checked;
    wxTreeItemIdValue groups;
    for (wxTreeItemId group = GetFirstChild(root_, groups); group.IsOk(); group = GetNextChild(root_, groups)) {
        wxTreeItemIdValue items;
        for (wxTreeItemId item = GetFirstChild(group, items); item.IsOk(); item = GetNextChild(group, items)) {
            const VTreeItemReport* data = GetReportData(item);
            if (data && data->ticked) checked.push_back(data->builder);
        }
    }
    return checked;
}

bool VReportTemplateTree::HasCheckedReports() const { return !GetCheckedReports().empty(); }

VTreeItemReport* VReportTemplateTree::GetReportData(const wxTreeItemId& item) const {
    // Items without data, such as groups, give null through the cast as well.
    return item.IsOk() ? dynamic_cast<VTreeItemReport*>(GetItemData(item)) : nullptr;
}

int VReportTemplateTree::GetDepth(const wxTreeItemId& item) const {
    int depth = 0;
    // A template passes itself and its group before reaching the root, which makes 2; the root or
    // an invalid item gives 0.
    for (wxTreeItemId up = item; up.IsOk() && up != root_; up = GetItemParent(up)) ++depth;
    return depth;
}

int VReportTemplateTree::OnCompareItems(const wxTreeItemId& first, const wxTreeItemId& second) {
    const VTreeItemReport* a = GetReportData(first);
    const VTreeItemReport* b = GetReportData(second);
    // Order values count only when both items are templates and the values differ; equal ones fall
    // through to the text.
    if (a && b && a->builder->GetOrder() != b->builder->GetOrder())
        return a->builder->GetOrder() < b->builder->GetOrder() ? -1 : 1;
    const std::u16string textA = WStringToUTF16(GetItemText(first).ToStdWstring());
    const std::u16string textB = WStringToUTF16(GetItemText(second).ToStdWstring());
    return textA < textB ? -1 : textB < textA ? 1 : 0;
}

void VReportTemplateTree::SetImage(const wxTreeItemId& item, int image) {
    // A selected item is drawn with an icon of its own. Both are set, or ticking the selected
    // template would still show the old box.
    SetItemImage(item, image, wxTreeItemIcon_Normal);
    SetItemImage(item, image, wxTreeItemIcon_Selected);
}

void VReportTemplateTree::OnSelectionChanging(wxTreeEvent& event) {
    // Groups have children and templates have none, so this keeps the selection on templates.
    if (event.GetItem().IsOk() && ItemHasChildren(event.GetItem())) event.Veto();
}

void VReportTemplateTree::OnSelectionChanged(wxTreeEvent& event) {
    // An event without template data leaves current_ as it was, so it can outlast the selection
    // itself.
    if (const VTreeItemReport* data = GetReportData(event.GetItem())) current_ = data->builder;
    event.Skip();
}

void VReportTemplateTree::OnLeftDown(wxMouseEvent& event) {
    int flags = 0;
    const wxTreeItemId item = HitTest(event.GetPosition(), flags);
    // Returning without Skip drops the press, so a click on empty space does not reach the tree's
    // default handling.
    if (!item.IsOk()) return;
    const bool onIcon = (flags & wxTREE_HITTEST_ONITEMICON) != 0;
    switch (GetDepth(item)) {
        case 2:
            // Only the box toggles the tick; a press on the text just selects.
            if (onIcon) {
                if (VTreeItemReport* data = GetReportData(item)) {
                    data->ticked = !data->ticked;
                    SetImage(item, data->ticked ? IMAGE_TICKED : IMAGE_UNTICKED);
                }
            }
            // Lets the tree go on to select the template, so ticking one also brings up its
            // parameters.
            event.Skip();
            return;
        case 1:
            if (onIcon) {
                if (IsExpanded(item))
                    Collapse(item);
                else
                    Expand(item);
            }
            // No Skip here: a press beside the icon does nothing to the group. The icon's image is
            // left to OnExpanded and OnCollapsed.
            return;
        default:
            return;
    }
}

// Empty on purpose of effect: without Skip the tree's default double-click action does not run.
void VReportTemplateTree::OnDoubleClick(wxMouseEvent&) {}

void VReportTemplateTree::OnExpanded(wxTreeEvent& event) { SetImage(event.GetItem(), IMAGE_EXPANDED); }

void VReportTemplateTree::OnCollapsed(wxTreeEvent& event) {
    SetImage(event.GetItem(), IMAGE_COLLAPSED);
    // Closing a group can move the selection from a hidden template to the group itself, which is
    // not meant to hold it. current_ still keeps the template.
    if (GetSelection() == event.GetItem()) UnselectAll();
}
