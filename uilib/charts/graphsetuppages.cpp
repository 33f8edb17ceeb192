// The chart settings dialog: the area and graph pages, built once, and
// their filling from a copy of the selected area or graph.
#include <wx/aui/auibook.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/clrpicker.h>
#include <wx/combobox.h>
#include <wx/gbsizer.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "grlib/graphtypes.h"
#include "grlib/parameterchoices.h"
#include "uilib/charts/graphsetupdialog.h"
#include "uilib/dialogs/ids.h"

namespace {

wxGBSpan Span(int columns) { return wxGBSpan(1, columns); }

void SetPickerColor(wxColourPickerCtrl* picker, std::uint32_t rgba) {
    picker->SetColour(wxColour((rgba >> 24) & 0xFF, (rgba >> 16) & 0xFF, (rgba >> 8) & 0xFF, rgba & 0xFF));
}

}  // namespace

void VGraphSetupDialog::BuildAreaMainPage() {
    wxPanel* page = AreaMainPage;
    auto label = [page](const wchar_t* text) { return new wxStaticText(page, wxID_ANY, wxString(text)); };
    auto* grid = new wxGridBagSizer(10, 10);
    grid->Add(label(L"Имя области"), wxGBPosition(0, 0));
    AreaNameText = new wxTextCtrl(page, ID_AREA_NAME, wxEmptyString);
    grid->Add(AreaNameText, wxGBPosition(0, 1), Span(2), wxEXPAND);
    grid->Add(label(L"Относительный размер, %"), wxGBPosition(1, 0));
    AreaSizeSpin = new wxSpinCtrl(page, ID_AREA_SIZE, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                  wxSP_ARROW_KEYS, 0, 100, 0);
    grid->Add(AreaSizeSpin, wxGBPosition(1, 1), Span(2), wxEXPAND);
    grid->Add(label(L"Относительное положение, %"), wxGBPosition(2, 0));
    AreaPositionSpin = new wxSpinCtrl(page, ID_AREA_POSITION, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                      wxSP_ARROW_KEYS, 0, 100, 0);
    grid->Add(AreaPositionSpin, wxGBPosition(2, 1), Span(2), wxEXPAND);
    grid->Add(label(L"Легенда по оси Y"), wxGBPosition(3, 0));
    LegendYText = new wxTextCtrl(page, ID_LEGEND_Y, wxEmptyString);
    grid->Add(LegendYText, wxGBPosition(3, 1), Span(2), wxEXPAND);
    grid->Add(label(L"Режим масштабирования:"), wxGBPosition(4, 0), Span(3));
    LimitsRadio = new wxRadioButton(page, ID_LIMITS_RADIO, wxS("Предельные значения параметра"),
                                    wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    grid->Add(LimitsRadio, wxGBPosition(5, 0), Span(3));
    MinYLabel = label(L"Минимум");
    grid->Add(MinYLabel, wxGBPosition(6, 0));
    MinYText = new wxTextCtrl(page, ID_MIN_Y, wxEmptyString);
    grid->Add(MinYText, wxGBPosition(6, 1));
    MinYAutoCheck = new wxCheckBox(page, ID_MIN_Y_AUTO, wxS("Автоматически"));
    grid->Add(MinYAutoCheck, wxGBPosition(6, 2));
    MaxYLabel = label(L"Максимум");
    grid->Add(MaxYLabel, wxGBPosition(7, 0));
    MaxYText = new wxTextCtrl(page, ID_MAX_Y, wxEmptyString);
    grid->Add(MaxYText, wxGBPosition(7, 1));
    MaxYAutoCheck = new wxCheckBox(page, ID_MAX_Y_AUTO, wxS("Автоматически"));
    grid->Add(MaxYAutoCheck, wxGBPosition(7, 2));
    ScaleRadio = new wxRadioButton(page, ID_SCALE_RADIO, wxS("Масштаб"));
    grid->Add(ScaleRadio, wxGBPosition(8, 0));
    AvailScalesLabel = label(L"Доступные масштабы:");
    grid->Add(AvailScalesLabel, wxGBPosition(9, 0));
    AvailScalesText = new wxTextCtrl(page, ID_AVAIL_SCALES, wxEmptyString);
    grid->Add(AvailScalesText, wxGBPosition(9, 1), Span(2), wxEXPAND);
    ScaleYLabel = label(L"Масштаб: ");
    grid->Add(ScaleYLabel, wxGBPosition(10, 0));
    ScaleYText = new wxTextCtrl(page, ID_SCALE_Y, wxEmptyString);
    grid->Add(ScaleYText, wxGBPosition(10, 1), Span(2), wxEXPAND);
    RelativeCheck = new wxCheckBox(page, ID_RELATIVE, wxS("Смещать при выходе за границы"));
    grid->Add(RelativeCheck, wxGBPosition(11, 0));
    page->SetSizer(grid);
    AreaSizeSpin->SetRange(0, 100);
    AreaPositionSpin->SetRange(0, 100);
}

void VGraphSetupDialog::BuildGraphMainPage() {
    wxPanel* page = GraphMainPage;
    auto label = [page](const wchar_t* text) { return new wxStaticText(page, wxID_ANY, wxString(text)); };
    auto* grid = new wxGridBagSizer(10, 10);
    grid->Add(label(L"Имя графика"), wxGBPosition(0, 0), Span(2));
    GraphNameText = new wxTextCtrl(page, ID_GRAPH_NAME, wxEmptyString);
    grid->Add(GraphNameText, wxGBPosition(0, 2), Span(8), wxEXPAND);
    grid->Add(label(L"Легенда графика"), wxGBPosition(1, 0), Span(2));
    GraphLegendText = new wxTextCtrl(page, ID_GRAPH_LEGEND, wxEmptyString);
    grid->Add(GraphLegendText, wxGBPosition(1, 2), Span(8), wxEXPAND);

    DataSourceRadio = new wxRadioButton(page, ID_DATA_SOURCE_RADIO, wxS("Источник данных"), wxDefaultPosition,
                                        wxDefaultSize, wxRB_GROUP);
    grid->Add(DataSourceRadio, wxGBPosition(2, 0), Span(2));
    wxArrayString choices;
    for (const auto& [code, text] : GetParameterChoiceList().GetChoices()) choices.Add(wxString(text));
    DataSourceCombo = new wxComboBox(page, ID_DATA_SOURCE, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                     choices, wxCB_READONLY);
    if (!choices.empty()) DataSourceCombo->SetSelection(0);
    grid->Add(DataSourceCombo, wxGBPosition(2, 2), Span(8), wxEXPAND);
    DataEditRadio = new wxRadioButton(page, ID_DATA_EDIT_RADIO, wxS("Редактировать"));
    grid->Add(DataEditRadio, wxGBPosition(3, 0), Span(2));
    DataTypeText = new wxTextCtrl(page, ID_DATA_TYPE, wxEmptyString, wxDefaultPosition, wxSize(350, 80),
                                  wxTE_MULTILINE);
    grid->Add(DataTypeText, wxGBPosition(3, 2), Span(8), wxEXPAND);

    grid->Add(label(L"Толщина линии (мм)"), wxGBPosition(4, 0), Span(2));
    LineWidthText = new wxTextCtrl(page, ID_LINE_WIDTH, wxEmptyString);
    grid->Add(LineWidthText, wxGBPosition(4, 2), Span(8), wxEXPAND);
    grid->Add(label(L"Тип графика"), wxGBPosition(5, 0), Span(2));
    wxArrayString types;
    for (const std::wstring& type : GetGraphTypeTable().GetLabels()) types.Add(wxString(type));
    GraphTypeCombo = new wxComboBox(page, ID_GRAPH_TYPE, wxEmptyString, wxDefaultPosition, wxDefaultSize, types,
                                    wxCB_READONLY);
    grid->Add(GraphTypeCombo, wxGBPosition(5, 2), Span(8), wxEXPAND);

    // A row of ten pickers sharing one id, the shift button, the
    // transparency and the default button.
    auto colorGroup = [&](int row, wxColourPickerCtrl* (&pickers)[10], int pickerId, wxButton*& shift, int shiftId,
                          wxSlider*& slider, int sliderId, wxButton*& reset, int resetId) {
        for (int i = 0; i < 10; ++i) {
            pickers[i] = new wxColourPickerCtrl(page, pickerId, *wxWHITE);
            grid->Add(pickers[i], wxGBPosition(row, i));
        }
        shift = new wxButton(page, shiftId, wxS(">"));
        grid->Add(shift, wxGBPosition(row, 10), Span(1), wxEXPAND);
        grid->Add(label(L"Прозрачность"), wxGBPosition(row + 1, 0), Span(2));
        slider = new wxSlider(page, sliderId, 255, 0, 255, wxDefaultPosition, wxDefaultSize, wxSL_HORIZONTAL);
        grid->Add(slider, wxGBPosition(row + 1, 2), Span(8), wxEXPAND);
        reset = new wxButton(page, resetId, wxS("Цвет по умолчанию"));
        grid->Add(reset, wxGBPosition(row + 2, 0), Span(2), wxEXPAND);
    };
    grid->Add(label(L"Цвета графика"), wxGBPosition(6, 0), Span(2));
    colorGroup(7, ColorPickers, ID_COLOR_PICKER, ColorShiftButton, ID_COLOR_SHIFT, ColorAlphaSlider, ID_COLOR_ALPHA,
               DefaultColorButton, ID_DEFAULT_COLOR);
    FillColorLabel = label(L"Цвета заливки");
    grid->Add(FillColorLabel, wxGBPosition(10, 0), Span(2));
    colorGroup(11, FillPickers, ID_FILL_PICKER, FillShiftButton, ID_FILL_SHIFT, FillAlphaSlider, ID_FILL_ALPHA,
               DefaultFillButton, ID_DEFAULT_FILL);
    page->SetSizer(grid);
}

void VGraphSetupDialog::BuildExtraPages() {
    auto column = [](wxPanel* page, std::initializer_list<std::tuple<wxCheckBox**, int, const wchar_t*>> boxes) {
        auto* sizer = new wxFlexGridSizer(1, 0, 0);
        for (const auto& [box, id, text] : boxes) {
            *box = new wxCheckBox(page, id, wxString(text));
            sizer->Add(*box, 1, wxALL, 5);
        }
        page->SetSizer(sizer);
    };
    column(AreaExtraPage, {{&ShowFrameCheck, ID_SHOW_FRAME, L"Показывать рамку"},
                           {&ShowNameCheck, ID_SHOW_NAME, L"Показывать имя области"},
                           {&ShowXLinesCheck, ID_SHOW_X_LINES, L"Показывать сетку по оси X"},
                           {&ShowXCoordCheck, ID_SHOW_X_COORD, L"Показывать оцифровку по оси X"},
                           {&ShowYLinesCheck, ID_SHOW_Y_LINES, L"Показывать сетку по оси Y"},
                           {&ShowYCoordCheck, ID_SHOW_Y_COORD, L"Показывать оцифровку по оси Y"},
                           {&ShowXScaleCheck, ID_SHOW_X_SCALE, L"Показывать масштаб по оси X"},
                           {&ShowYScaleCheck, ID_SHOW_Y_SCALE, L"Показывать масштаб по оси Y"},
                           {&ShowYLegendCheck, ID_SHOW_Y_LEGEND, L"Показывать легенду по оси Y"},
                           {&ShowLocatorCheck, ID_SHOW_LOCATOR, L"Показывать положение мыши"}});
    column(GraphExtraPage, {{&ClipCheck, ID_CLIP, L"Обрезать по границам области"},
                            {&ShowGraphLegendCheck, ID_SHOW_GRAPH_LEGEND, L"Показывать легенду графика"},
                            {&ShowLabelsCheck, ID_SHOW_LABELS, L"Показывать метки"},
                            {&TrackMouseCheck, ID_TRACK_MOUSE, L"Показывать значение в точке пересечения с визиром"}});
}

void VGraphSetupDialog::ShowAreaPages(VAreaSettings area) {
    ExchangePages(AreaMainPage, AreaExtraPage);
    const VAxesSettings& axes = area.axes;
    AreaNameText->SetValue(wxString(area.name));
    AreaSizeSpin->SetValue(area.rel_size);
    AreaPositionSpin->SetValue(area.rel_pos);
    LegendYText->SetValue(wxString(axes.legend_y));
    RelativeCheck->SetValue(axes.relative);

    // A box is disabled before it is cleared, so that clearing stores nothing.
    auto limit = [](const std::wstring& value, wxCheckBox* autoCheck, wxTextCtrl* text) {
        const bool automatic = value == kAutoLimit;
        autoCheck->SetValue(automatic);
        if (automatic) {
            text->Disable();
            text->SetValue(wxEmptyString);
        } else {
            text->Enable();
            text->SetValue(wxString(value));
        }
    };
    limit(axes.min_y, MinYAutoCheck, MinYText);
    limit(axes.max_y, MaxYAutoCheck, MaxYText);

    const bool limits = axes.scale_method == kLimitsMethod;
    (limits ? LimitsRadio : ScaleRadio)->SetValue(true);
    for (wxWindow* w : std::initializer_list<wxWindow*>{MinYLabel, MaxYLabel, MinYAutoCheck, MaxYAutoCheck})
        w->Enable(limits);
    MinYText->Enable(limits && axes.min_y != kAutoLimit);
    MaxYText->Enable(limits && axes.max_y != kAutoLimit);
    for (wxWindow* w : std::initializer_list<wxWindow*>{AvailScalesLabel, ScaleYLabel, AvailScalesText, ScaleYText})
        w->Enable(!limits);
    RelativeCheck->Enable(!limits);

    AvailScalesText->SetValue(wxString(axes.avail_scale_y));
    ScaleYText->SetValue(wxString(axes.scale_y));

    ShowFrameCheck->SetValue(area.show_frame);
    ShowNameCheck->SetValue(area.show_name);
    ShowXLinesCheck->SetValue(axes.show_x_lines);
    ShowXCoordCheck->SetValue(axes.show_x_coord);
    ShowYLinesCheck->SetValue(axes.show_y_lines);
    ShowYCoordCheck->SetValue(axes.show_y_coord);
    ShowXScaleCheck->SetValue(axes.show_x_scale);
    ShowYScaleCheck->SetValue(axes.show_y_scale);
    ShowYLegendCheck->SetValue(axes.show_y_legend);
    ShowLocatorCheck->SetValue(axes.show_locator);
    Notebook->SetSelection(size_t(pageIndex_));
}

void VGraphSetupDialog::ShowGraphPages(VAreaGraphSettings graph) {
    ExchangePages(GraphMainPage, GraphExtraPage);
    ClipCheck->SetValue(graph.clip == kClipAll);
    ShowGraphLegendCheck->SetValue(graph.show_legend);
    ShowLabelsCheck->SetValue(graph.show_labels);
    TrackMouseCheck->SetValue(graph.track_mouse);

    GraphNameText->SetValue(wxString(graph.name));
    GraphLegendText->SetValue(wxString(graph.legend));
    // Filled without its change event: showing a graph never rounds its width.
    LineWidthText->ChangeValue(wxString::Format("%0.2f", graph.width));
    GraphTypeCombo->SetValue(wxString(GetGraphTypeTable().GetLabel(graph.type)));

    const std::wstring& label = GetParameterChoiceList().FindLabel(graph.data_type);
    const bool listed = !label.empty();
    DataSourceRadio->SetValue(listed);
    DataEditRadio->SetValue(!listed);
    DataSourceCombo->Enable(listed);
    if (listed) DataSourceCombo->SetValue(wxString(label));
    DataTypeText->SetValue(wxString(graph.data_type));
    DataTypeText->Enable(!listed);

    std::wstring colors = graph.GetColor();
    for (wxColourPickerCtrl* picker : ColorPickers) SetPickerFromList(picker, ColorAlphaSlider, colors);
    std::wstring fills = graph.GetFillColor();
    for (wxColourPickerCtrl* picker : FillPickers) SetPickerFromList(picker, FillAlphaSlider, fills);
    Notebook->SetSelection(size_t(pageIndex_));
}

void VGraphSetupDialog::SetPickerFromList(wxColourPickerCtrl* picker, wxSlider* slider, std::wstring& text) {
    const std::optional<std::uint32_t> color = TakeColorEntry(text);
    if (!color) {
        picker->SetColour(*wxWHITE);
        return;
    }
    SetPickerColor(picker, *color);
    slider->SetValue(int(*color & 0xFF));
}
