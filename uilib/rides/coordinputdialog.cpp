/*
 * Asks for a way coordinate with two spin controls, where the chosen kilometre decides which
 * metres can be entered. Each spin event looks up the a-priori record of the kilometre shown and
 * turns it into the metre control's range through MetreRange. The stored coordinate stays at the
 * start value until the OK handler replaces it, so cancelling leaves it unchanged.
 */
#include "uilib/rides/coordinputdialog.h"

#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "calclib/aprinfo/aprinfo.h"
#include "calclib/dataset/dataset.h"

// The start is rounded down and the end up, so that a part metre at either end can still be
// entered: a start of 100 and a length of -850.5 give 100 to 951.
std::pair<int, int> MetreRange(const VAprinfoKmRecord& km) {
    const double from = std::floor(km.start_m);
    const double to = std::ceil(double(km.start_m) + std::fabs(double(km.len)));
    const double limit = std::numeric_limits<int>::max();
    // Clamped while still double, because converting a double beyond the range of int is
    // undefined.
    return {int(std::clamp(from, -limit, limit)), int(std::clamp(to, -limit, limit))};
}

wxBEGIN_EVENT_TABLE(VCoordInputDialog, VBaseDialog)
    EVT_SPINCTRL(wxID_ANY, VCoordInputDialog::OnSpin)
    EVT_BUTTON(wxID_OK, VCoordInputDialog::OnOK)
    EVT_BUTTON(wxID_CANCEL, VCoordInputDialog::OnCancel)
wxEND_EVENT_TABLE()

VCoordInputDialog::VCoordInputDialog(wxWindow* parent, std::shared_ptr<VDataSet> dataSet, const VWayCoord& start)
    : VBaseDialog(parent, wxID_ANY, L"Координата"), dataSet_(std::move(dataSet)), coord_(start) {
    const int most = std::numeric_limits<int>::max();
    km_ = new wxSpinCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, -most,
                         most, start.km);
    // The range 0 to 1000 only serves to create the control; SetMetreRange replaces it at once.
    m_ = new wxSpinCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 0, 1000,
                        0);
    // Must come after km_ is created, since it reads the kilometre there, and before the metre is
    // set, since a spin control holds its value within its current range.
    SetMetreRange();
    m_->SetValue(int(std::lround(start.m)));

    auto* fields = new wxFlexGridSizer(2, wxSize(5, 5));
    fields->Add(new wxStaticText(this, wxID_ANY, L"Километр"), wxSizerFlags().CentreVertical());
    fields->Add(km_, wxSizerFlags().Expand());
    fields->Add(new wxStaticText(this, wxID_ANY, L"Метр"), wxSizerFlags().CentreVertical());
    fields->Add(m_, wxSizerFlags().Expand());
    FinishWithOkCancel(fields);
}

VCoordInputDialog::~VCoordInputDialog() = default;

void VCoordInputDialog::SetMetreRange() {
    const auto [from, to] = MetreRange(dataSet_->GetAprinfo().GetKmRecord(km_->GetValue()));
    m_->SetRange(from, to);
}

// Bound to both spin controls; a change of the metre just sets the same range again.
void VCoordInputDialog::OnSpin(wxSpinEvent&) { SetMetreRange(); }

void VCoordInputDialog::OnOK(wxCommandEvent&) {
    coord_ = VWayCoord(km_->GetValue(), float(m_->GetValue()));
    Finish(wxID_OK);
}

void VCoordInputDialog::OnCancel(wxCommandEvent&) { Finish(wxID_CANCEL); }
