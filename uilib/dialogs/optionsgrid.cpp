/*
 * Translates between option records and property grid controls in both directions. Fill makes a
 * property for each option whose type has an editor and names it by the option's key; StoreValues
 * walks the properties and uses that name to find the record to write back. ForEachProperty is the
 * shared walk of storing and validation, and it relies on the flat layout of categories and
 * properties that Fill produces.
 */
#include "uilib/dialogs/optionsgrid.h"

#include <wx/msgdlg.h>
#include <wx/propgrid/advprops.h>
#include <wx/propgrid/props.h>
#include <wx/settings.h>

#include "baselib/text.h"

namespace {

// The choice the value names; a value outside the list (possible only with
// a default outside it) shows the first.
int ChoiceIndex(const VOptionRecord& option) {
    const size_t index = option.GetValueIndex();
    return index < option.GetChoiceCount() ? int(index) : 0;
}

// Picks the editor by the option's type; a text option with a list of choices becomes a drop-down.
// The result is a new object that the grid owns once it is appended. A type without an editor
// gives null, which Fill skips, so such an option keeps its value in the working copy.
wxPGProperty* MakeProperty(const VOptionRecord& option) {
    const wxString label(option.GetDescription()), name(option.GetKey()), value(option.GetValue());
    switch (option.GetType()) {
        case OPTION_TYPE_TEXT: {
            if (option.GetChoiceCount() == 0) return new wxStringProperty(label, name, value);
            wxPGChoices choices;
            // Each choice carries its list position as its value, so the index from ChoiceIndex
            // selects the right entry: the third choice has value 2.
            for (size_t i = 0; i < option.GetChoiceCount(); ++i) choices.Add(wxString(option.GetChoice(i)), int(i));
            return new wxEnumProperty(label, name, choices, ChoiceIndex(option));
        }
        case OPTION_TYPE_FOLDER:
            return new wxDirProperty(label, name, value);
        case OPTION_TYPE_FILE:
            return new wxFileProperty(label, name, value);
        case OPTION_TYPE_COLOUR:
            return new wxColourProperty(label, name, wxColour(value));
        default:
            return nullptr;
    }
}

// The colour a colour property holds, in either of the toolkit's forms.
wxColour PropertyColour(const wxVariant& value) {
    wxColour colour;
    // The toolkit may keep the colour wrapped together with its kind instead of as a plain
    // wxColour, and each form needs its own extraction.
    if (value.GetType() == wxS("wxColourPropertyValue")) {
        wxColourPropertyValue held;
        held << value;
        colour = held.m_colour;
    } else {
        colour << value;
    }
    return colour;
}

// Every property of the grid but the categories: the ones at the top and
// those directly in a category, as Fill lays them out.
template <class Visit>
void ForEachProperty(wxPropertyGrid* grid, const Visit& visit) {
    wxPGProperty* root = grid->GetRoot();
    for (unsigned int i = 0; i < root->GetChildCount(); ++i) {
        wxPGProperty* item = root->Item(i);
        if (!item->IsCategory()) {
            visit(item);
            continue;
        }
        for (unsigned int j = 0; j < item->GetChildCount(); ++j) visit(item->Item(j));
    }
}

}  // namespace

VOptionsGrid::VOptionsGrid(wxWindow* parent, wxWindowID id)
    : wxPropertyGrid(parent, id, wxDefaultPosition, wxSize(800, 600)) {}

VOptionsGrid::~VOptionsGrid() = default;

void VOptionsGrid::Fill() {
    Freeze();
    // Deletes the old properties, so pointers to them kept from before are no longer valid.
    Clear();
    for (size_t i = 0; i < working_.GetCount(); ++i) {
        const VOptionRecord& option = working_.GetOptionAt(i);
        const wxString group(option.GetGroup());
        // Append puts a property into the category appended last, so the options of one group have
        // to stand next to each other in the set to end up together.
        if (!GetPropertyByName(group)) Append(new wxPropertyCategory(group, group));
        if (wxPGProperty* property = MakeProperty(option)) Append(property);
    }
    SetCaptionTextColour(wxSystemSettings::GetColour(wxSYS_COLOUR_CAPTIONTEXT));
    CollapseAll();
    Thaw();
}

// Reads every property back, changed or not. The edits go into the working copy only; the live set
// is the dialog's business.
void VOptionsGrid::StoreValues() {
    ForEachProperty(this, [&](wxPGProperty* property) {
        VOptionRecord& option = working_.GetOption(property->GetName().ToStdWstring());
        if (option.GetType() == OPTION_TYPE_COLOUR) {
            option.SetValue(PropertyColour(property->GetValue()).GetAsString(wxC2S_HTML_SYNTAX).ToStdWstring());
        } else {
            option.SetValue(property->GetValueAsString().Trim(true).Trim(false).ToStdWstring());
        }
    });
}

bool ValidateOptions(wxPropertyGrid* grid) {
    bool valid = true;
    ForEachProperty(grid, [&](wxPGProperty* property) {
        // The walk cannot be stopped early, so after a refusal the remaining visits return at once
        // and no second box appears.
        if (!valid || property->GetName() != wxS("VPS_EKASUI")) return;
        // Trimmed the same way as in StoreValues, so the text checked is the text that would be
        // stored.
        const wxString text = property->GetValueAsString().Trim(true).Trim(false);
        if (IsLatinAlnum(text.ToStdWstring())) return;
        wxMessageBox(wxS("Идентификатор вагона ЕКАСУИ должен содержать только латинские символы и цифры!"),
                     wxS("Ошибка настройки"), wxOK | wxICON_WARNING, grid);
        valid = false;
    });
    return valid;
}
