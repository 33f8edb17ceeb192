#pragma once
// The program log in the main window: a virtual list over the log's viewer
// list, one row per record with its time, level and text, coloured by level,
// newest at the bottom. Its context menu switches debug messages on and off
// and archives the recent logs with the configuration files.
#include <wx/listctrl.h>
#include <wx/menu.h>

#include <cstdint>
#include <memory>
#include <string>

class VLogViewer : public wxListCtrl {
public:
    VLogViewer(wxWindow* parent, wxWindowID id);
    ~VLogViewer() override;

    // Brings the message column's width and the rows up to date with the log.
    // New records are found by the log's running count of appended records,
    // not by a change of the row count: the log's lists are bounded, so a full
    // list keeps its count while its records move on. The view follows the
    // newest row while it is empty or its last row has the focus.
    void Update() override;
    // Brings the rows up to date and scrolls to the newest, which the view
    // follows from then on.
    void ShowNewest();

    // Writes the archive of the last days' logs and the configuration files,
    // showing its failures: a box "Не удалось создать ZIP-файл!" when the
    // archive cannot be opened, an error box with the zip library's text when
    // it cannot be written.
    static void ArchiveLogs(wxWindow* parent, const std::wstring& path, int days);

    // The context menu as the right click shows it.
    wxMenu& GetContextMenu() { return menu_; }
    // The debug switch, as the menu item does it.
    void ToggleDebugMessages();

protected:
    wxString OnGetItemText(long item, long column) const override;
    wxItemAttr* OnGetItemAttr(long item) const override;

private:
    void OnItemRightClick(wxListEvent& event);
    void OnColumnRightClick(wxListEvent& event);
    void ShowContextMenu(const wxPoint& position);
    void OnUpdateUI(wxUpdateUIEvent& event);
    void OnConsumed(wxListEvent& event);
    void OnDebugMessages(wxCommandEvent& event);
    void OnArchiveDay(wxCommandEvent& event);
    void OnArchiveWeek(wxCommandEvent& event);
    void OnArchiveAll(wxCommandEvent& event);
    void Archive(int days);

    wxWindow* parent_;
    int minimumMessageWidth_ = 400;
    // Levels 1 (error) to 4 (debug).
    mutable wxItemAttr levelAttributes_[4];
    wxMenu menu_;
    // The log's appended count when the rows were last brought up to date.
    std::uint64_t shownAppended_ = 0;

    wxDECLARE_EVENT_TABLE();
};
