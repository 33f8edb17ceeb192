/*
 * Shows chart template files as a tree and carries out the commands on them. Update finds the
 * files of the two folders and gives each to AddFile, which loads it, drops it when its filter
 * does not match and hangs it under its group. The commands that change the set of charts work on
 * the files and then run Update again instead of patching single items. That refill deletes the
 * data of the old items, so a pointer from GetSelectedGraph must not be used after it. Update also
 * creates root_, which grouping and selecting charts depend on.
 */
#include "uilib/charts/graphtreectrl.h"

#include <wx/artprov.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/imaglist.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>

#include "baselib/folders.h"
#include "baselib/log.h"
#include "baselib/text.h"
#include "grlib/parameterdrawing.h"
#include "uilib/charts/charttemplatefiles.h"
#include "uilib/charts/graphsetupdialog.h"
#include "uilib/dialogs/messages.h"
#include "uilib/reports/reporttemplatetree.h"

namespace {

const wchar_t kRootText[] = L"Графики";
const wchar_t kFileTypes[] = L"Файлы xml|*.xml";
const int kIconSize = 16;

std::wstring FolderText(const VFilePath& folder) { return folder.GetFullPath(); }

}  // namespace

// On Windows, wxTreeCtrl::SortChildren calls an overridden OnCompareItems only for a class whose
// run-time information differs from that of plain wxTreeCtrl, so the chart order rests on this
// macro. The macro also needs the default constructor.
wxIMPLEMENT_DYNAMIC_CLASS(VGraphTreeCtrl, wxTreeCtrl);

wxBEGIN_EVENT_TABLE(VGraphTreeCtrl, VTree)
    EVT_TREE_SEL_CHANGING(wxID_ANY, VGraphTreeCtrl::OnSelectionChanging)
wxEND_EVENT_TABLE()

VGraphTreeCtrl::VGraphTreeCtrl()
    : programFolder_(FolderText(VFolders::Instance().GetProgramGraphicsFolder())),
      userFolder_(FolderText(VFolders::Instance().GetUserGraphicsFolder())) {}

VGraphTreeCtrl::VGraphTreeCtrl(wxWindow* parent, wxWindowID id, const std::wstring& filter)
    : VTree(parent, id, wxEmptyString, wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT),
      images_(std::make_unique<wxImageList>(kIconSize, kIconSize, true)),
      filter_(filter),
      programFolder_(FolderText(VFolders::Instance().GetProgramGraphicsFolder())),
      userFolder_(FolderText(VFolders::Instance().GetUserGraphicsFolder())) {
    const wxSize size(kIconSize, kIconSize);
    // The order of the three calls fixes the icon numbers: the folder gets 0, the plain file 1 and
    // the report view 2, which must stay equal to IMAGE_GROUP, IMAGE_PROGRAM_CHART and
    // IMAGE_USER_CHART.
    images_->Add(wxArtProvider::GetBitmap(wxART_FOLDER, wxART_OTHER, size));
    images_->Add(wxArtProvider::GetBitmap(wxART_NORMAL_FILE, wxART_OTHER, size));
    images_->Add(wxArtProvider::GetBitmap(wxART_REPORT_VIEW, wxART_OTHER, size));
    // SetImageList, unlike AssignImageList, leaves ownership with the caller, so images_ has to
    // live as long as the control uses it.
    SetImageList(images_.get());
}

VGraphTreeCtrl::~VGraphTreeCtrl() {
    // Only the constructor with a parent creates images_; after the default constructor there is
    // no list to detach.
    if (!images_) return;
    Freeze();
    DeleteAllItems();
    Thaw();
    // The members are destroyed before the base window is, so the control must let go of the list
    // before images_ deletes it.
    SetImageList(nullptr);
}

// Only stores the paths; the tree shows the new folders after the next Update.
void VGraphTreeCtrl::SetFolders(const std::wstring& programFolder, const std::wstring& userFolder) {
    programFolder_ = programFolder;
    userFolder_ = userFolder;
}

void VGraphTreeCtrl::Update() {
    DeleteAllItems();
    // Without this, each chart loaded a second time would be logged as a duplicate of itself.
    names_.clear();
    root_ = AddRoot(wxString(kRootText));
    // The program's files first: a failure there ends the fill.
    for (const std::wstring& file : FindTemplateFiles(programFolder_)) AddFile(file, IMAGE_PROGRAM_CHART);
    for (const std::wstring& file : FindTemplateFiles(userFolder_)) {
        try {
            AddFile(file, IMAGE_USER_CHART);
        } catch (const VException& e) {
            GetLog().Write(VLogRecord(e.GetFullText(), 1));
        } catch (const std::exception& e) {
            VLogStream(1) << e.what();
        }
    }
    // SortChildren orders one level only, so the root's children are sorted first and then those
    // of each group. This comes after the fill because AppendItem adds at the end.
    SortChildren(root_);
    wxTreeItemIdValue cookie;
    for (wxTreeItemId group = GetFirstChild(root_, cookie); group.IsOk(); group = GetNextChild(root_, cookie))
        SortChildren(group);
}

// Loading and the filter test come before the tree is touched, so a file that fails or does not
// match leaves no empty group behind.
void VGraphTreeCtrl::AddFile(const std::wstring& path, int image) {
    auto graph = std::make_shared<VParameterDrawing>();
    graph->LoadSettings(path);
    if (!ChartFilterMatches(graph->GetFilter(), filter_)) return;
    const wxTreeItemId group = FindOrAddGroup(graph->GetGroup());
    const std::wstring name = graph->GetName();
    // The item owns its VTreeItemGraph and deletes it when the item is deleted.
    const wxTreeItemId item = AppendItem(group, wxString(name), -1, -1, new VTreeItemGraph(graph, path));
    SetItemImage(item, image);
    // Names are compared across groups and both folders: a user chart with the name of a program
    // chart is logged even when their groups differ. It stays in the tree all the same.
    if (!names_.insert(name).second)
        GetLog().Write(VLogRecord(L"Дублируются названия графиков: " + name + L" (" + path + L")", 1));
}

// Compares UTF-16 code units, not dictionary order, so case matters: "Б" (0x0411) comes before "а"
// (0x0430).
int VGraphTreeCtrl::OnCompareItems(const wxTreeItemId& a, const wxTreeItemId& b) {
    const std::u16string textA = WStringToUTF16(GetItemText(a).ToStdWstring());
    const std::u16string textB = WStringToUTF16(GetItemText(b).ToStdWstring());
    return textA < textB ? -1 : textB < textA ? 1 : 0;
}

wxTreeItemId VGraphTreeCtrl::FindOrAddGroup(const std::wstring& group) {
    if (group.empty()) return root_;
    const wxString text(group);
    wxTreeItemIdValue cookie;
    for (wxTreeItemId item = GetFirstChild(root_, cookie); item.IsOk(); item = GetNextChild(root_, cookie))
        if (GetItemText(item) == text) return item;
    // A group gets no item data, and by that OnSelectionChanging and GetSelectedGraph tell it from
    // a chart.
    return AppendItem(root_, text, IMAGE_GROUP, IMAGE_GROUP);
}

void VGraphTreeCtrl::SelectGraph(const std::wstring& group, const std::wstring& name) {
    if (!root_.IsOk()) return;
    // The two walks are nested, so each needs a cookie of its own; sharing one would lose the
    // place among the groups.
    wxTreeItemIdValue groups, charts;
    for (wxTreeItemId g = GetFirstChild(root_, groups); g.IsOk(); g = GetNextChild(root_, groups)) {
        if (GetItemText(g) != wxString(group)) continue;
        for (wxTreeItemId c = GetFirstChild(g, charts); c.IsOk(); c = GetNextChild(g, charts)) {
            if (GetItemText(c) != wxString(name)) continue;
            EnsureVisible(c);
            SelectItem(c);
        }
    }
}

VTreeItemGraph* VGraphTreeCtrl::GetSelectedGraph() const {
    const wxTreeItemId selected = GetSelection();
    // The cast gives null for an item without data, so a group counts as no chart. The pointer
    // still belongs to the item.
    return selected.IsOk() ? dynamic_cast<VTreeItemGraph*>(GetItemData(selected)) : nullptr;
}

bool VGraphTreeCtrl::IsGraphSelected() const { return GetSelectedGraph() != nullptr; }

// Keeps the selection on charts: a change to an item without data, or to no item, is vetoed.
void VGraphTreeCtrl::OnSelectionChanging(wxTreeEvent& event) {
    const wxTreeItemId item = event.GetItem();
    if (!item.IsOk() || !GetItemData(item)) event.Veto();
}

// An empty path stands for a new chart. From EditGraph, path refers into the selected item's data,
// which Update deletes, so it must not be read after the refill.
void VGraphTreeCtrl::RunSetupDialog(const std::wstring& path) {
    VGraphSetupDialog dialog(nullptr, wxString(userFolder_), wxString(path), wxString(filter_));
    if (dialog.ShowModal() != wxID_OK) return;
    const std::wstring name = dialog.ChartNameText->GetValue().ToStdWstring();
    const std::wstring group = dialog.ChartGroupText->GetValue().ToStdWstring();
    // A chart saved without a group is looked for under kDefaultChartGroup. Nothing is selected
    // when the refill failed.
    if (ShowFailureOf([this] { Update(); })) SelectGraph(group.empty() ? kDefaultChartGroup : group, name);
}

void VGraphTreeCtrl::NewGraph() { RunSetupDialog(L""); }

void VGraphTreeCtrl::EditGraph() {
    if (const VTreeItemGraph* graph = GetSelectedGraph()) RunSetupDialog(graph->path);
}

void ConfirmDeleteGraph(VGraphTreeCtrl* tree) {
    const VTreeItemGraph* graph = tree->GetSelectedGraph();
    if (!graph) return;
    if (wxMessageBox(wxS("Удалить файл графика?"), wxS("Удаление"), wxYES_NO, tree) != wxYES) return;
    if (!wxRemoveFile(wxString(graph->path))) {
        ShowErrorText(L"Не удалось удалить файл " + graph->path, tree);
        return;
    }
    // From here on graph points to deleted data, since the refill removes the item it came from.
    ShowFailureOf([tree] { tree->Update(); });
}

void VGraphTreeCtrl::ExportGraph() {
    const VTreeItemGraph* graph = GetSelectedGraph();
    if (!graph) return;
    wxFileDialog chooser(this, wxS("Экспортировать файл"), wxString(userFolder_),
                         wxString(graph->graph->GetName() + L".xml"), wxString(kFileTypes),
                         wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (chooser.ShowModal() != wxID_OK) return;
    const wxString target = chooser.GetPath();
    if (wxFileExists(target) &&
        wxMessageBox(wxS("Файл графика с таким именем уже существует. Заменить?"), wxS("Экспорт графика"),
                     wxYES_NO, this) != wxYES)
        return;
    // Copies the file as it is on disk, not the drawing loaded in the tree.
    if (!wxCopyFile(wxString(graph->path), target, true))
        ShowErrorText(L"Не удалось записать файл " + target.ToStdWstring(), this);
}

void VGraphTreeCtrl::ImportGraph() {
    wxFileDialog chooser(this, wxS("Импортировать файл"), wxString(userFolder_), wxEmptyString,
                         wxString(kFileTypes), wxFD_OPEN);
    if (chooser.ShowModal() != wxID_OK) return;
    const wxString source = chooser.GetPath();
    // The import keeps the file's name and changes only the folder: a chosen "speed.xml" from
    // anywhere becomes "speed.xml" in userFolder_.
    const wxString target = wxFileName(wxString(userFolder_), wxFileName(source).GetFullName()).GetFullPath();
    if (wxFileExists(target) &&
        wxMessageBox(wxS("Файл графика с таким именем уже существует. Заменить на импортируемый?"),
                     wxS("Импорт графика"), wxYES_NO, this) != wxYES)
        return;
    if (!wxCopyFile(source, target, true)) {
        ShowErrorText(L"Не удалось записать файл " + target.ToStdWstring(), this);
        return;
    }
    // The imported chart appears only if its filter words match the tree's filter.
    ShowFailureOf([this] { Update(); });
}
