#pragma once
// The tree in which the user ticks report or export templates: a group item
// per template group under a hidden root, a template item with a check box
// under it. Templates come from a program folder and a user folder.
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "uilib/trees/tree.h"

class VXMLReportBuilder;
class wxImageList;

// The data of a template item.
class VTreeItemReport : public wxTreeItemData {
public:
    explicit VTreeItemReport(std::shared_ptr<VXMLReportBuilder> builder) : builder(std::move(builder)) {}
    std::shared_ptr<VXMLReportBuilder> builder;
    bool ticked = false;
};

class VReportTemplateTree : public VTree {
public:
    // Images of the tree's image list.
    enum {
        IMAGE_COLLAPSED = 0,
        IMAGE_EXPANDED = 1,
        IMAGE_GREY_PLUS = 2,
        IMAGE_UNTICKED = 3,
        IMAGE_TICKED = 4,
    };

    VReportTemplateTree();
    VReportTemplateTree(wxWindow* parent, wxWindowID id);
    ~VReportTemplateTree() override;

    // Loads every "*.xml" of both folders (subfolders and hidden files
    // included); files that are no templates are logged and left out. The
    // templates are sorted by group, then name, and those whose filter holds
    // the given one (any letter case; an empty filter takes all) get items.
    // `protect` is the builders' default for the templates' protect attribute.
    void Load(const std::wstring& programFolder, const std::wstring& userFolder, const std::wstring& filter,
              bool protect);
    // Adds the item of a loaded template under its group; a name or short
    // name met before is logged.
    void AddReport(std::shared_ptr<VXMLReportBuilder> report);

    // The ticked templates, group by group from the top.
    std::vector<std::shared_ptr<VXMLReportBuilder>> GetCheckedReports() const;
    bool HasCheckedReports() const;
    // The template selected last; empty until one is.
    std::shared_ptr<VXMLReportBuilder> GetCurrentReport() const { return current_; }
    // Every template of the last Load, sorted.
    const std::deque<std::shared_ptr<VXMLReportBuilder>>& GetTemplates() const { return templates_; }

    // The item's template data; null for a group or the root.
    VTreeItemReport* GetReportData(const wxTreeItemId& item) const;
    // Steps up to the root: groups 1, templates 2.
    int GetDepth(const wxTreeItemId& item) const;

protected:
    // Templates by their order values, then by text; other items by text.
    int OnCompareItems(const wxTreeItemId& first, const wxTreeItemId& second) override;

private:
    void SetImage(const wxTreeItemId& item, int image);
    void OnSelectionChanging(wxTreeEvent& event);
    void OnSelectionChanged(wxTreeEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnDoubleClick(wxMouseEvent& event);
    void OnExpanded(wxTreeEvent& event);
    void OnCollapsed(wxTreeEvent& event);

    std::wstring programFolder_;
    std::wstring userFolder_;
    std::deque<std::shared_ptr<VXMLReportBuilder>> templates_;
    std::shared_ptr<VXMLReportBuilder> current_;
    std::unique_ptr<wxImageList> images_;
    std::set<std::wstring> names_;
    std::set<std::wstring> shortNames_;

    wxDECLARE_DYNAMIC_CLASS(VReportTemplateTree);
    wxDECLARE_EVENT_TABLE();
};

// The tree's order: by group, then by name, both as UTF-16 code units (a
// prefix first, capitals before small letters, Ё before А).
bool ReportTemplateLess(const VXMLReportBuilder& a, const VXMLReportBuilder& b);
// Whether the template's filter text holds the filter, letters in any case;
// an empty filter takes every template.
bool MatchesReportFilter(const std::wstring& templateFilter, const std::wstring& filter);
// The files whose name ends in ".xml" in any letter case in the folder and
// all its subfolders, hidden ones included, in the order of their paths.
std::vector<std::wstring> FindTemplateFiles(const std::wstring& folder);
