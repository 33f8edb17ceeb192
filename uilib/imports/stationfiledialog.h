#pragma once
// The station file chooser: road, station, park and way in four cascading
// lists from the passport database, a new station file name proposed from
// the chosen station and way, and an INM file as the source. "Создать"
// (wxID_OK) is enabled once both the station file name and the INM file are
// there; the caller reads the record and the INM path.
#include <memory>
#include <string>

#include "baselib/filepath.h"
#include "uilib/dialogs/basedialog.h"
#include "uilib/imports/stationfilename.h"

class VIBDatabase;
class wxButton;
class wxComboBox;
class wxCommandEvent;
class wxTextCtrl;

class VStationFileDialog : public VBaseDialog {
public:
    // Lists the roads of the database in a transaction of its own; a failed
    // query is shown and leaves the road list empty. New station files go into
    // the station folder; the INM file dialog starts in the INM folder.
    VStationFileDialog(wxWindow* parent, std::shared_ptr<VIBDatabase> database, const std::wstring& stationFolder,
                       const std::wstring& inmFolder);
    ~VStationFileDialog() override;

    const VStationFileName& GetStationFileName() const { return m_stationFile; }
    const VFilePath& GetInmPath() const { return m_inmPath; }

private:
    // The lists below the level (0 road ... 3 way) emptied and disabled, the
    // create button disabled, the file name emptied and the record reset.
    void ClearBelow(int level);
    void FillStations();
    void FillParks();
    void FillWays();
    void BuildName();
    // Enabled when both the station file name and the INM path are there.
    void UpdateCreateButton();
    // Shows a database error over the dialog.
    VQueryErrorSink ErrorSink();

    void OnRoadChosen(wxCommandEvent& event);
    void OnStationChosen(wxCommandEvent& event);
    void OnParkChosen(wxCommandEvent& event);
    void OnWayChosen(wxCommandEvent& event);
    void OnOpenInm(wxCommandEvent& event);
    void OnCreate(wxCommandEvent& event);

    VStationFileName m_stationFile;
    VFilePath m_inmPath;
    std::shared_ptr<VIBDatabase> m_database;
    std::wstring m_stationFolder;
    std::wstring m_inmFolder;
    wxComboBox* m_roadBox = nullptr;
    wxComboBox* m_stationBox = nullptr;
    wxComboBox* m_parkBox = nullptr;
    wxComboBox* m_wayBox = nullptr;
    wxButton* m_inmButton = nullptr;
    wxTextCtrl* m_stationFileText = nullptr;
    wxTextCtrl* m_inmText = nullptr;
    wxButton* m_createButton = nullptr;

    wxDECLARE_EVENT_TABLE();
};
