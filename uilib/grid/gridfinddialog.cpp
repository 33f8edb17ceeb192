/*
 * Builds the find window from the stored settings and turns each press of its button into a find
 * event for the grid. The settings are held by reference: the constructor reads them, SendFind
 * writes them back, so they must outlive the window. The window does no searching itself.
 */
#include "uilib/grid/gridfinddialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "uilib/dialogs/theme.h"

VGridFindDialog::VGridFindDialog(wxWindow* grid, wxFindReplaceData& settings)
    : wxDialog(grid, wxID_ANY, L"Поиск", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE),
      grid_(grid),
      settings_(settings) {
    const int flags = settings_.GetFlags();
    auto* top = new wxBoxSizer(wxVERTICAL);

    auto* textLine = new wxBoxSizer(wxHORIZONTAL);
    textLine->Add(new wxStaticText(this, wxID_ANY, L"Найти:"), wxSizerFlags().Centre().Border(wxRIGHT));
    text_ = new wxTextCtrl(this, wxID_ANY, settings_.GetFindString(), wxDefaultPosition, wxSize(260, -1));
    textLine->Add(text_, wxSizerFlags(1).Expand());
    top->Add(textLine, wxSizerFlags().Expand().Border(wxALL));

    auto* options = new wxBoxSizer(wxHORIZONTAL);
    auto* boxes = new wxBoxSizer(wxVERTICAL);
    wholeCell_ = new wxCheckBox(this, wxID_ANY, L"Ячейка целиком");
    wholeCell_->SetValue((flags & wxFR_WHOLEWORD) != 0);
    matchCase_ = new wxCheckBox(this, wxID_ANY, L"С учётом регистра");
    matchCase_->SetValue((flags & wxFR_MATCHCASE) != 0);
    boxes->Add(wholeCell_, wxSizerFlags().Border(wxBOTTOM));
    boxes->Add(matchCase_);
    options->Add(boxes, wxSizerFlags(1).Border(wxRIGHT));
    const wxString directions[] = {L"Вверх", L"Вниз"};
    direction_ = new wxRadioBox(this, wxID_ANY, L"Направление", wxDefaultPosition, wxDefaultSize, 2, directions, 1,
                                wxRA_SPECIFY_ROWS);
    // The selection is an index into the directions above, 0 for up and 1 for down; SendFind
    // relies on the same order.
    direction_->SetSelection((flags & wxFR_DOWN) != 0 ? 1 : 0);
    options->Add(direction_);
    top->Add(options, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxBOTTOM));

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* find = new wxButton(this, wxID_FIND, L"Найти");
    buttons->Add(find, wxSizerFlags().Border(wxRIGHT));
    buttons->Add(new wxButton(this, wxID_CANCEL, L"Закрыть"));
    top->Add(buttons, wxSizerFlags().Right().Border(wxLEFT | wxRIGHT | wxBOTTOM));
    find->SetDefault();
    // Esc and the close box hide the window; the grid keeps it until the
    // next opening replaces it.
    SetEscapeId(wxID_CANCEL);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SendFind(); }, wxID_FIND);

    // Fitting comes before centring, which needs the final size.
    SetSizerAndFit(top);
    CentreOnParent();
    ApplyTheme(this);
    text_->SetFocus();
    // With the old text selected, typing replaces it at once.
    text_->SelectAll();
}

void VGridFindDialog::SendFind() {
    int flags = 0;
    if (direction_->GetSelection() == 1) flags |= wxFR_DOWN;
    if (wholeCell_->GetValue()) flags |= wxFR_WHOLEWORD;
    if (matchCase_->GetValue()) flags |= wxFR_MATCHCASE;
    const wxString text = text_->GetValue();
    // Stored before the event goes out, so a handler that looks at the settings already finds this
    // request in them.
    settings_.SetFlags(flags);
    settings_.SetFindString(text);
    // Only the text decides: a changed flag or direction still counts as a next search. The
    // searched_ flag is needed because lastText_ starts empty and would otherwise equal an empty
    // first text.
    const bool next = searched_ && text == lastText_;
    searched_ = true;
    lastText_ = text;

    wxFindDialogEvent event(next ? wxEVT_FIND_NEXT : wxEVT_FIND, GetId());
    event.SetEventObject(this);
    event.SetFlags(flags);
    event.SetFindString(text);
    // Straight to the grid: a top-level window passes nothing to its parent.
    grid_->GetEventHandler()->ProcessEvent(event);
}
