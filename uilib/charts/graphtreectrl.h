#pragma once
// The tree of chart templates: the chart files of the program's and the
// user's graphics folders whose filter words hold the tree's filter, under
// their groups, with the commands that create, edit, delete, export and
// import them.
#include <memory>
#include <set>
#include <string>

#include "uilib/trees/tree.h"

class VParameterDrawing;
class wxImageList;

// The data of a chart item.
class VTreeItemGraph : public wxTreeItemData {
public:
    VTreeItemGraph(std::shared_ptr<VParameterDrawing> graph, const std::wstring& path)
        : graph(std::move(graph)), path(path) {}
    std::shared_ptr<VParameterDrawing> graph;
    std::wstring path;
};

class VGraphTreeCtrl : public VTree {
public:
    // Icons of the items.
    enum { IMAGE_GROUP = 0, IMAGE_PROGRAM_CHART = 1, IMAGE_USER_CHART = 2 };

    VGraphTreeCtrl();
    // The folders are those of VFolders unless set otherwise.
    VGraphTreeCtrl(wxWindow* parent, wxWindowID id, const std::wstring& filter);
    ~VGraphTreeCtrl() override;

    void SetFilter(const std::wstring& filter) { filter_ = filter; }
    const std::wstring& GetFilter() const { return filter_; }
    void SetFolders(const std::wstring& programFolder, const std::wstring& userFolder);

    // Deletes every item and fills the tree again. A file of the user's
    // folder that fails is logged and left out; one of the program's folder
    // ends the fill, and its failure reaches the caller.
    void Update() override;

    // The root for an empty text; else the group item, added when missing.
    wxTreeItemId FindOrAddGroup(const std::wstring& group);
    // Selects every chart of that group and name; the last stays selected.
    void SelectGraph(const std::wstring& group, const std::wstring& name);
    bool IsGraphSelected() const;
    // The selected chart's data; null when no chart is selected.
    VTreeItemGraph* GetSelectedGraph() const;

    void NewGraph();
    void EditGraph();
    void ExportGraph();
    void ImportGraph();

protected:
    int OnCompareItems(const wxTreeItemId& a, const wxTreeItemId& b) override;

private:
    // Runs the chart settings dialog; after OK the tree is filled again and
    // the saved chart selected.
    void RunSetupDialog(const std::wstring& path);
    // Loads one file into the tree.
    void AddFile(const std::wstring& path, int image);
    void OnSelectionChanging(wxTreeEvent& event);

    std::unique_ptr<wxImageList> images_;
    std::wstring filter_;
    std::set<std::wstring> names_;
    std::wstring programFolder_;
    std::wstring userFolder_;

    wxDECLARE_DYNAMIC_CLASS(VGraphTreeCtrl);
    wxDECLARE_EVENT_TABLE();
};

// Asks "Удалить файл графика?"; on Yes deletes the selected chart's file and
// fills the tree again.
void ConfirmDeleteGraph(VGraphTreeCtrl* tree);
