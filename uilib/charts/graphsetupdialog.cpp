// The chart settings dialog: construction, the chart-level page and the
// exchange of the notebook's pages.
#include "uilib/charts/graphsetupdialog.h"

#include <wx/aui/auibook.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>

#include "uilib/charts/charttemplatefiles.h"
#include "uilib/charts/graphicstree.h"
#include "uilib/dialogs/ids.h"
#include "uilib/dialogs/messages.h"

namespace {

const wchar_t kMainPageTitle[] = L"Основные настройки";
const wchar_t kExtraPageTitle[] = L"Дополнительные настройки";

// Whole millimetres toward zero; what no int holds shows as 0.
int MarginValue(double margin) {
    // The finite check comes first because clamping a NaN would leave it a NaN, and the clamp
    // precedes the cast because converting a double outside int's range is undefined. So 12.7
    // gives 12, -0.9 gives 0 and 1e9 gives 1000000.
    return std::isfinite(margin) ? int(std::trunc(std::clamp(margin, -1e6, 1e6))) : 0;
}

// The control accepts whole values from 0 to 100 and starts at 0 until ShowChartPages fills it.
wxSpinCtrl* MarginSpin(wxWindow* parent, int id) {
    return new wxSpinCtrl(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 0, 100, 0);
}

}  // namespace

// The settings are loaded before any window is made, because the tree reads them when it is
// constructed and again in Rebuild. The initializer only takes the address of settings_, which is
// declared after settingsPtr_ and not yet constructed at that point.
VGraphSetupDialog::VGraphSetupDialog(wxWindow* parent, const wxString& folder, const wxString& path,
                                     const wxString& filter)
    : VBaseDialog(parent, wxID_ANY, wxS("Свойства графика"), wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      settingsPtr_(&settings_),
      filePath_(path.ToStdWstring()) {
    SetSize(GetDialogSize(2));
    // A path without a file name means a new chart, which gets the default name, no group and the
    // caller's filter text.
    if (filePath_.HasNoName()) {
        settings_.name = kNewChartName;
        settings_.group.clear();
        settings_.filter = filter.ToStdWstring();
    } else {
        // A file that fails to read, or gives no document, is not written
        // over unasked: OK then saves the chart as a new one.
        bool gaveDocument = false;
        // Two results are needed: the return value tells whether the load ran without a failure,
        // and gaveDocument keeps what LoadDocument itself answered. Only when both are true does
        // the chart keep its file name.
        const bool readWhole = ShowFailureOf([&] { gaveDocument = settings_.LoadDocument(filePath_.GetFullPath()); });
        if (!readWhole || !gaveDocument) filePath_.SetName(L"");
    }

    auto* splitter = new wxSplitterWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_3D,
                                          wxS("splitter"));
    GraphicsTree = new VGraphicsTree(splitter, settingsPtr_, wxID_ANY);
    Notebook = new wxAuiNotebook(splitter, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                 wxAUI_NB_TOP | wxAUI_NB_TAB_MOVE | wxAUI_NB_TAB_SPLIT | wxAUI_NB_SCROLL_BUTTONS |
                                     wxAUI_NB_WINDOWLIST_BUTTON);
    // The six panels are created once as children of the notebook and live as long as it does;
    // ExchangePages only swaps which two of them are tabs.
    ChartMainPage = new wxPanel(Notebook);
    AreaMainPage = new wxPanel(Notebook);
    GraphMainPage = new wxPanel(Notebook);
    ChartExtraPage = new wxPanel(Notebook);
    AreaExtraPage = new wxPanel(Notebook);
    GraphExtraPage = new wxPanel(Notebook);
    // Until a panel is added as a page the notebook does not manage it, so it would otherwise be
    // visible on top of the others.
    for (wxPanel* page : {ChartMainPage, AreaMainPage, GraphMainPage, ChartExtraPage, AreaExtraPage, GraphExtraPage})
        page->Hide();
    splitter->SplitVertically(GraphicsTree, Notebook, 250);

    // "ОК" in Cyrillic letters.
    OkButton = new wxButton(this, wxID_OK, wxString::FromUTF8("\xD0\x9E\xD0\x9A"));
    CancelButton = new wxButton(this, wxID_CANCEL, wxS("Отмена"));
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(OkButton, 0, wxALL, 5);
    buttons->Add(CancelButton, 0, wxALL, 5);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(splitter, 1, wxEXPAND | wxALL, 5);
    sizer->Add(buttons, 0, wxALIGN_RIGHT);

    folder_ = folder;
    // The root took its text from the loaded settings when the tree was made; this adds the areas
    // and graphs.
    GraphicsTree->Rebuild();

    BuildChartMainPage();
    BuildAreaMainPage();
    BuildGraphMainPage();
    BuildExtraPages();

    SetSizer(sizer);
    Layout();
    Centre(wxBOTH);
}

VGraphSetupDialog::~VGraphSetupDialog() = default;

// Creates the controls without values; ShowChartPages fills them each time the chart level is
// shown.
void VGraphSetupDialog::BuildChartMainPage() {
    wxPanel* page = ChartMainPage;
    ChartNameText = new wxTextCtrl(page, ID_CHART_NAME, wxEmptyString);
    ChartGroupText = new wxTextCtrl(page, ID_CHART_GROUP, wxEmptyString);
    LeftMarginSpin = MarginSpin(page, ID_LEFT_MARGIN);
    TopMarginSpin = MarginSpin(page, ID_TOP_MARGIN);
    RightMarginSpin = MarginSpin(page, ID_RIGHT_MARGIN);
    BottomMarginSpin = MarginSpin(page, ID_BOTTOM_MARGIN);
    const wxString sources[] = {wxS("База данных"), wxS("Файл")};
    // Unlike the two lists below, this one is not read-only, so other text can be typed into it.
    AprinfoSourceCombo = new wxComboBox(page, ID_APRINFO_SOURCE, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                        2, sources);
    ScaleXText = new wxTextCtrl(page, ID_SCALE_X, wxEmptyString);
    const wxString bounds[] = {wxS("По измерениям"), wxS("По выбранному участку")};
    WayBoundsCombo = new wxComboBox(page, ID_WAY_BOUNDS, wxEmptyString, wxDefaultPosition, wxDefaultSize, 2,
                                    bounds, wxCB_READONLY);
    const wxString dates[] = {wxS("Текущая"), wxS("Дата поездки")};
    DateCombo = new wxComboBox(page, ID_DATE, wxEmptyString, wxDefaultPosition, wxDefaultSize, 2, dates,
                               wxCB_READONLY);

    // Each pair becomes one row of the two-column grid, in this order, with the label on the left.
    const std::pair<const wchar_t*, wxWindow*> rows[] = {
        {L"Имя варианта", ChartNameText},
        {L"Группа", ChartGroupText},
        {L"Отступ слева (мм)", LeftMarginSpin},
        {L"Отступ сверху (мм)", TopMarginSpin},
        {L"Отступ справа (мм)", RightMarginSpin},
        {L"Отступ снизу (мм)", BottomMarginSpin},
        {L"Источник априорных данных", AprinfoSourceCombo},
        {L"Масштаб по X (м/см)", ScaleXText},
        {L"Границы пути", WayBoundsCombo},
        {L"Дата", DateCombo},
    };
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    for (const auto& [label, control] : rows) {
        grid->Add(new wxStaticText(page, wxID_ANY, wxString(label)), 0, wxALIGN_BOTTOM | wxALL, 5);
        grid->Add(control, 1, wxEXPAND | wxALL, 5);
    }
    page->SetSizer(grid);
}

// RemovePage detaches a panel without destroying it, which is what allows the same six panels to
// return later. The flag is raised around the calls that change the set of pages, so that code
// running in response can tell them from a tab change by the user.
void VGraphSetupDialog::ExchangePages(wxPanel* main, wxPanel* extra) {
    // Goes from the last page to the first, since removing a page shifts the ones behind it: with
    // two tabs, 1 goes and then 0.
    for (size_t i = Notebook->GetPageCount(); i-- > 0;) {
        rebuilding_ = true;
        Notebook->RemovePage(i);
        rebuilding_ = false;
    }
    // Panels of the other levels stay children of the notebook and must be hidden by hand.
    for (wxPanel* page : {ChartMainPage, AreaMainPage, GraphMainPage, ChartExtraPage, AreaExtraPage, GraphExtraPage})
        page->Show(page == main || page == extra);
    rebuilding_ = true;
    // Neither page is selected here; the choice of tab is left to the caller.
    Notebook->AddPage(main, wxString(kMainPageTitle), false);
    Notebook->AddPage(extra, wxString(kExtraPageTitle), false);
    rebuilding_ = false;
}

// Works on a copy because filling a text box raises its change event, and the handlers write into
// the edited settings while later controls are still to be filled.
void VGraphSetupDialog::ShowChartPages(VGraphSettings settings) {
    ExchangePages(ChartMainPage, ChartExtraPage);
    ChartNameText->SetValue(wxString(settings.name));
    ChartGroupText->SetValue(wxString(settings.group));
    LeftMarginSpin->SetValue(MarginValue(settings.left_margin));
    TopMarginSpin->SetValue(MarginValue(settings.top_margin));
    RightMarginSpin->SetValue(MarginValue(settings.right_margin));
    BottomMarginSpin->SetValue(MarginValue(settings.bottom_margin));
    // Only 1 stands for the file; any other value shows the database. ChangeValue sets the text
    // without raising a change event.
    AprinfoSourceCombo->ChangeValue(settings.aprinfo_source == 1 ? wxS("Файл") : wxS("База данных"));
    ScaleXText->SetValue(wxString(settings.scale_x));
    // Here and for the date, 1 selects the second entry and any other value the first, so the box
    // always shows one of its own entries.
    WayBoundsCombo->SetValue(settings.abscoord_margins == 1 ? wxS("По выбранному участку") : wxS("По измерениям"));
    DateCombo->SetValue(settings.actual_date == 1 ? wxS("Дата поездки") : wxS("Текущая"));
    // Restores the remembered tab once the controls are filled, with the rebuilding flag already
    // lowered.
    Notebook->SetSelection(size_t(pageIndex_));
}
