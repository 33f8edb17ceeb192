/*
 * Runs a chain of four dependent lists and turns the final choice into a proposed station file
 * name. Choosing an entry clears everything below it, queries the next list, picks that list's
 * first entry and goes on downwards until BuildName fills the record. The chain stops at the first
 * empty list, which leaves the name empty and the create button disabled. The INM file is chosen
 * independently and survives changes in the lists. Both paths end in UpdateCreateButton, which
 * looks at the two text fields.
 */
#include "uilib/imports/stationfiledialog.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/filedlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <exception>
#include <vector>

#include "baselib/exceptions.h"
#include "uilib/dialogs/ids.h"
#include "uilib/dialogs/messages.h"

namespace {

// Read-only, so a list's text can only be one of its entries; the queries rely on that, as they
// look rows up by the exact text shown.
wxComboBox* MakeList(wxWindow* parent, int id) {
    auto* box =
        new wxComboBox(parent, id, wxEmptyString, wxDefaultPosition, wxSize(320, -1), 0, nullptr, wxCB_READONLY);
    return box;
}

// Fills the list; with at least one entry it is enabled and its first entry
// chosen. True when there is one.
bool FillList(wxComboBox* box, const std::vector<std::wstring>& entries) {
    // Appends to what the box already holds, so callers run ClearBelow for the level above first.
    for (const std::wstring& entry : entries) box->Append(entry);
    if (entries.empty()) return false;
    box->Enable();
    // SetSelection sends no wxEVT_COMBOBOX, so the handlers do not run by themselves; the caller
    // has to fill the next level when this returns true.
    box->SetSelection(0);
    return true;
}

// Gives an empty string while nothing is selected.
std::wstring Chosen(const wxComboBox* box) { return box->GetStringSelection().ToStdWstring(); }

}  // namespace

wxBEGIN_EVENT_TABLE(VStationFileDialog, VBaseDialog)
    EVT_COMBOBOX(ID_STATION_FILE_ROAD, VStationFileDialog::OnRoadChosen)
    EVT_COMBOBOX(ID_STATION_FILE_STATION, VStationFileDialog::OnStationChosen)
    EVT_COMBOBOX(ID_STATION_FILE_PARK, VStationFileDialog::OnParkChosen)
    EVT_COMBOBOX(ID_STATION_FILE_WAY, VStationFileDialog::OnWayChosen)
    EVT_BUTTON(ID_STATION_FILE_INM, VStationFileDialog::OnOpenInm)
    EVT_BUTTON(wxID_OK, VStationFileDialog::OnCreate)
wxEND_EVENT_TABLE()

VStationFileDialog::VStationFileDialog(wxWindow* parent, std::shared_ptr<VIBDatabase> database,
                                       const std::wstring& stationFolder, const std::wstring& inmFolder)
    : VBaseDialog(parent, wxID_ANY, L"Файл станции"),
      m_database(std::move(database)),
      m_stationFolder(stationFolder),
      m_inmFolder(inmFolder) {
    // The lists, the file name field and the create button must all exist before ClearBelow runs
    // further down, as it uses them without a check.
    m_roadBox = MakeList(this, ID_STATION_FILE_ROAD);
    m_stationBox = MakeList(this, ID_STATION_FILE_STATION);
    m_parkBox = MakeList(this, ID_STATION_FILE_PARK);
    m_wayBox = MakeList(this, ID_STATION_FILE_WAY);
    m_stationFileText = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
    m_inmText = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
    m_inmButton = new wxButton(this, ID_STATION_FILE_INM, L"...", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    m_createButton = new wxButton(this, wxID_OK, L"Создать");
    auto* cancel = new wxButton(this, wxID_CANCEL, L"Отмена");

    auto* grid = new wxFlexGridSizer(2, kImportDialogBorder / 2, kImportDialogBorder);
    grid->AddGrowableCol(1, 1);
    auto row = [&](const wchar_t* label, wxWindow* control, wxWindow* extra = nullptr) {
        grid->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
        if (!extra) {
            grid->Add(control, 1, wxEXPAND);
            return;
        }
        // The grid has two columns, so a control with an extra button is wrapped in a sizer of its
        // own to fill just one cell.
        auto* pair = new wxBoxSizer(wxHORIZONTAL);
        pair->Add(control, 1, wxEXPAND | wxRIGHT, kImportDialogBorder / 2);
        pair->Add(extra, 0);
        grid->Add(pair, 1, wxEXPAND);
    };
    row(L"Дорога:", m_roadBox);
    row(L"Станция:", m_stationBox);
    row(L"Парк:", m_parkBox);
    row(L"Путь:", m_wayBox);
    row(L"Файл станции:", m_stationFileText);
    row(L"Файл INM:", m_inmText, m_inmButton);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(m_createButton, 0, wxALL, kImportDialogBorder);
    buttons->Add(cancel, 0, wxALL, kImportDialogBorder);
    auto* box = new wxBoxSizer(wxVERTICAL);
    box->Add(grid, 1, wxALL | wxEXPAND, kImportDialogBorder);
    box->Add(buttons, 0, wxALIGN_RIGHT);

    // Level 0 leaves the road list itself enabled. Roads are appended without selecting one, so
    // the lists below stay empty until the user picks a road.
    ClearBelow(0);
    for (const std::wstring& road : ReadStationFileList(*m_database, RoadsQuery(), ErrorSink()))
        m_roadBox->Append(road);
    FinishLayout(box);
}

VStationFileDialog::~VStationFileDialog() = default;

VQueryErrorSink VStationFileDialog::ErrorSink() {
    // The exception is rethrown inside the callable so that its original type is kept. The sink
    // holds this dialog's pointer and must not outlive it.
    return [this](std::exception_ptr error) { ShowFailureOf([&] { std::rethrow_exception(error); }, this); };
}

void VStationFileDialog::ClearBelow(int level) {
    wxComboBox* lists[] = {m_roadBox, m_stationBox, m_parkBox, m_wayBox};
    // For example, level 1 (a new station) clears indexes 2 and 3, park and way. Level 3 clears no
    // list, but the name, the record and the button are still reset below.
    for (int i = level + 1; i < 4; ++i) {
        lists[i]->Clear();
        lists[i]->Disable();
    }
    m_createButton->Disable();
    m_stationFileText->ChangeValue(wxEmptyString);
    // The record goes together with the shown name, so a caller cannot read a record belonging to
    // an earlier choice.
    m_stationFile.Reset();
}

void VStationFileDialog::FillStations() {
    ClearBelow(0);
    // Each Fill method continues only when its own list got an entry; an empty result or a failed
    // query ends the chain with the lower lists disabled.
    if (FillList(m_stationBox, ReadStationFileList(*m_database, StationsOfRoadQuery(Chosen(m_roadBox)), ErrorSink())))
        FillParks();
}

void VStationFileDialog::FillParks() {
    ClearBelow(1);
    if (FillList(m_parkBox, ReadStationFileList(*m_database, ParksOfStationQuery(Chosen(m_stationBox)), ErrorSink())))
        FillWays();
}

void VStationFileDialog::FillWays() {
    ClearBelow(2);
    // The station goes along with the park because a park is identified by its name within a
    // station.
    if (FillList(m_wayBox, ReadStationFileList(*m_database, WaysOfParkQuery(Chosen(m_parkBox), Chosen(m_stationBox)),
                                               ErrorSink())))
        BuildName();
}

void VStationFileDialog::BuildName() {
    ClearBelow(3);
    const VStationChoice choice{Chosen(m_roadBox), Chosen(m_stationBox), Chosen(m_parkBox), Chosen(m_wayBox)};
    // When no name is built, the text stays empty from ClearBelow, and UpdateCreateButton then
    // keeps the button disabled.
    if (BuildStationFileName(*m_database, choice, m_stationFolder, m_stationFile, ErrorSink()))
        m_stationFileText->ChangeValue(m_stationFile.path.GetName());
    UpdateCreateButton();
}

void VStationFileDialog::UpdateCreateButton() {
    m_createButton->Enable(!m_stationFileText->GetValue().empty() && !m_inmText->GetValue().empty());
}

void VStationFileDialog::OnRoadChosen(wxCommandEvent&) { FillStations(); }

void VStationFileDialog::OnStationChosen(wxCommandEvent&) { FillParks(); }

void VStationFileDialog::OnParkChosen(wxCommandEvent&) { FillWays(); }

void VStationFileDialog::OnWayChosen(wxCommandEvent&) { BuildName(); }

void VStationFileDialog::OnOpenInm(wxCommandEvent&) {
    wxFileDialog files(this, L"Открыть", m_inmFolder, wxEmptyString, L"Файлы INM (*.inm)|*.inm",
                       wxFD_OPEN | wxFD_FILE_MUST_EXIST | wxFD_CHANGE_DIR);
    // Cancelling keeps the INM file chosen before. Otherwise the shown text and the path are set
    // together, since the button depends on the text while the caller reads the path.
    if (files.ShowModal() == wxID_OK) {
        const wxString path = files.GetPath();
        m_inmText->ChangeValue(path);
        m_inmPath.SetFullPath(path.ToStdWstring());
    }
    UpdateCreateButton();
}

void VStationFileDialog::OnCreate(wxCommandEvent&) {
    // The button is enabled only with both names; a click that came anyway
    // (a keyboard default) ends nothing.
    if (!m_createButton->IsEnabled()) return;
    Finish(wxID_OK);
}
