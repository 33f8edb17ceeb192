// The chart settings dialog: its event table and what each control writes
// into the edited settings; the OK command that checks and saves them.
#include <wx/aui/auibook.h>
#include <wx/checkbox.h>
#include <wx/clrpicker.h>
#include <wx/combobox.h>
#include <wx/msgdlg.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include "grlib/graphtypes.h"
#include "grlib/parameterchoices.h"
#include "uilib/charts/charttemplatefiles.h"
#include "uilib/charts/graphicstree.h"
#include "uilib/charts/graphsetupdialog.h"
#include "uilib/dialogs/ids.h"
#include "uilib/dialogs/messages.h"

namespace {

// The nine slider events, each bound to one handler.
#define V_SLIDER_EVENTS(id, handler)                                                                        \
    wxDECLARE_EVENT_TABLE_ENTRY(wxEVT_SCROLL_TOP, id, wxID_ANY, wxCommandEventHandler(handler), nullptr),    \
    wxDECLARE_EVENT_TABLE_ENTRY(wxEVT_SCROLL_BOTTOM, id, wxID_ANY, wxCommandEventHandler(handler), nullptr), \
    wxDECLARE_EVENT_TABLE_ENTRY(wxEVT_SCROLL_LINEUP, id, wxID_ANY, wxCommandEventHandler(handler), nullptr), \
    wxDECLARE_EVENT_TABLE_ENTRY(wxEVT_SCROLL_LINEDOWN, id, wxID_ANY, wxCommandEventHandler(handler), nullptr), \
    wxDECLARE_EVENT_TABLE_ENTRY(wxEVT_SCROLL_PAGEUP, id, wxID_ANY, wxCommandEventHandler(handler), nullptr), \
    wxDECLARE_EVENT_TABLE_ENTRY(wxEVT_SCROLL_PAGEDOWN, id, wxID_ANY, wxCommandEventHandler(handler), nullptr), \
    wxDECLARE_EVENT_TABLE_ENTRY(wxEVT_SCROLL_THUMBTRACK, id, wxID_ANY, wxCommandEventHandler(handler), nullptr), \
    wxDECLARE_EVENT_TABLE_ENTRY(wxEVT_SCROLL_THUMBRELEASE, id, wxID_ANY, wxCommandEventHandler(handler), nullptr), \
    wxDECLARE_EVENT_TABLE_ENTRY(wxEVT_SCROLL_CHANGED, id, wxID_ANY, wxCommandEventHandler(handler), nullptr),

#define V_PICKER_EVENT(id, handler) \
    wxDECLARE_EVENT_TABLE_ENTRY(wxEVT_COLOURPICKER_CHANGED, id, wxID_ANY, wxCommandEventHandler(handler), nullptr),

}  // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(VGraphSetupDialog, VBaseDialog)
    EVT_BUTTON(wxID_OK, VGraphSetupDialog::OnOK)
    EVT_TEXT(ID_CHART_NAME, VGraphSetupDialog::OnChartNameChanged)
    EVT_TEXT(ID_CHART_GROUP, VGraphSetupDialog::OnChartGroupChanged)
    EVT_TEXT(ID_LEFT_MARGIN, VGraphSetupDialog::OnLeftMarginChanged)
    EVT_TEXT(ID_TOP_MARGIN, VGraphSetupDialog::OnTopMarginChanged)
    EVT_TEXT(ID_RIGHT_MARGIN, VGraphSetupDialog::OnRightMarginChanged)
    EVT_TEXT(ID_BOTTOM_MARGIN, VGraphSetupDialog::OnBottomMarginChanged)
    EVT_COMBOBOX(ID_APRINFO_SOURCE, VGraphSetupDialog::OnAprinfoSourceChanged)
    EVT_TEXT(ID_SCALE_X, VGraphSetupDialog::OnScaleXChanged)
    EVT_CHECKBOX(ID_MIN_Y_AUTO, VGraphSetupDialog::OnMinYAuto)
    EVT_CHECKBOX(ID_MAX_Y_AUTO, VGraphSetupDialog::OnMaxYAuto)
    EVT_COMBOBOX(ID_WAY_BOUNDS, VGraphSetupDialog::OnWayBoundsChanged)
    EVT_COMBOBOX(ID_DATE, VGraphSetupDialog::OnDateChanged)
    EVT_TEXT(ID_AREA_NAME, VGraphSetupDialog::OnAreaNameChanged)
    EVT_TEXT(ID_AREA_SIZE, VGraphSetupDialog::OnAreaSizeChanged)
    EVT_TEXT(ID_AREA_POSITION, VGraphSetupDialog::OnAreaPositionChanged)
    EVT_TEXT(ID_LEGEND_Y, VGraphSetupDialog::OnLegendYChanged)
    EVT_CHECKBOX(ID_RELATIVE, VGraphSetupDialog::OnRelativeChanged)
    EVT_RADIOBUTTON(ID_LIMITS_RADIO, VGraphSetupDialog::OnLimitsRadio)
    EVT_RADIOBUTTON(ID_SCALE_RADIO, VGraphSetupDialog::OnScaleRadio)
    EVT_TEXT(ID_MIN_Y, VGraphSetupDialog::OnMinYChanged)
    EVT_TEXT(ID_MAX_Y, VGraphSetupDialog::OnMaxYChanged)
    EVT_TEXT(ID_AVAIL_SCALES, VGraphSetupDialog::OnAvailScalesChanged)
    EVT_TEXT(ID_SCALE_Y, VGraphSetupDialog::OnScaleYChanged)
    EVT_TEXT(ID_GRAPH_NAME, VGraphSetupDialog::OnGraphNameChanged)
    EVT_TEXT(ID_GRAPH_LEGEND, VGraphSetupDialog::OnGraphLegendChanged)
    V_PICKER_EVENT(ID_COLOR_PICKER, VGraphSetupDialog::OnColorChanged)
    EVT_BUTTON(ID_COLOR_SHIFT, VGraphSetupDialog::OnColorShift)
    V_SLIDER_EVENTS(ID_COLOR_ALPHA, VGraphSetupDialog::OnColorChanged)
    EVT_BUTTON(ID_DEFAULT_COLOR, VGraphSetupDialog::OnDefaultColor)
    V_PICKER_EVENT(ID_FILL_PICKER, VGraphSetupDialog::OnFillColorChanged)
    EVT_BUTTON(ID_FILL_SHIFT, VGraphSetupDialog::OnFillShift)
    V_SLIDER_EVENTS(ID_FILL_ALPHA, VGraphSetupDialog::OnFillColorChanged)
    EVT_BUTTON(ID_DEFAULT_FILL, VGraphSetupDialog::OnDefaultFill)
    EVT_TEXT(ID_LINE_WIDTH, VGraphSetupDialog::OnLineWidthChanged)
    EVT_COMBOBOX(ID_GRAPH_TYPE, VGraphSetupDialog::OnGraphTypeChanged)
    EVT_RADIOBUTTON(ID_DATA_SOURCE_RADIO, VGraphSetupDialog::OnDataSourceRadio)
    EVT_RADIOBUTTON(ID_DATA_EDIT_RADIO, VGraphSetupDialog::OnDataEditRadio)
    EVT_COMBOBOX(ID_DATA_SOURCE, VGraphSetupDialog::OnDataSourceChanged)
    EVT_TEXT(ID_DATA_TYPE, VGraphSetupDialog::OnDataTypeChanged)
    EVT_CHECKBOX(ID_SHOW_FRAME, VGraphSetupDialog::OnShowFrame)
    EVT_CHECKBOX(ID_SHOW_NAME, VGraphSetupDialog::OnShowName)
    EVT_CHECKBOX(ID_SHOW_X_LINES, VGraphSetupDialog::OnShowXLines)
    EVT_CHECKBOX(ID_SHOW_X_COORD, VGraphSetupDialog::OnShowXCoord)
    EVT_CHECKBOX(ID_SHOW_Y_LINES, VGraphSetupDialog::OnShowYLines)
    EVT_CHECKBOX(ID_SHOW_Y_COORD, VGraphSetupDialog::OnShowYCoord)
    EVT_CHECKBOX(ID_SHOW_X_SCALE, VGraphSetupDialog::OnShowXScale)
    EVT_CHECKBOX(ID_SHOW_Y_SCALE, VGraphSetupDialog::OnShowYScale)
    EVT_CHECKBOX(ID_SHOW_Y_LEGEND, VGraphSetupDialog::OnShowYLegend)
    EVT_CHECKBOX(ID_SHOW_LOCATOR, VGraphSetupDialog::OnShowLocator)
    EVT_CHECKBOX(ID_CLIP, VGraphSetupDialog::OnClipChanged)
    EVT_CHECKBOX(ID_SHOW_GRAPH_LEGEND, VGraphSetupDialog::OnShowGraphLegend)
    EVT_CHECKBOX(ID_SHOW_LABELS, VGraphSetupDialog::OnShowLabels)
    EVT_CHECKBOX(ID_TRACK_MOUSE, VGraphSetupDialog::OnTrackMouse)
    EVT_SHOW(VGraphSetupDialog::OnShow)
    EVT_TREE_SEL_CHANGED(wxID_ANY, VGraphSetupDialog::OnTreeSelChanged)
    EVT_AUINOTEBOOK_PAGE_CHANGED(wxID_ANY, VGraphSetupDialog::OnPageChanged)
wxEND_EVENT_TABLE()
// clang-format on

// ---------------------------------------------------------------------------
// What the handlers write into

VAreaSettings* VGraphSetupDialog::CurrentArea() {
    if (areaIndex_ < 0 || size_t(areaIndex_) >= settingsPtr_->areas.size()) return nullptr;
    return &settingsPtr_->areas[size_t(areaIndex_)];
}

VAreaGraphSettings* VGraphSetupDialog::CurrentGraph() {
    VAreaSettings* area = CurrentArea();
    if (!area || graphIndex_ < 0 || size_t(graphIndex_) >= area->axes.graphs.size()) return nullptr;
    return &area->axes.graphs[size_t(graphIndex_)];
}

void VGraphSetupDialog::RenameSelectedItem(const wxString& text) {
    const wxTreeItemId selected = GraphicsTree->GetSelection();
    if (selected.IsOk()) GraphicsTree->SetItemText(selected, text);
}

// ---------------------------------------------------------------------------
// Chart level

void VGraphSetupDialog::OnChartNameChanged(wxCommandEvent& event) {
    settingsPtr_->SetName(ChartNameText->GetValue().ToStdWstring());
    RenameSelectedItem(ChartNameText->GetValue());
    event.Skip();
}

void VGraphSetupDialog::OnChartGroupChanged(wxCommandEvent& event) {
    settingsPtr_->SetGroup(ChartGroupText->GetValue().ToStdWstring());
    RenameSelectedItem(ChartNameText->GetValue());
    event.Skip();
}

void VGraphSetupDialog::OnLeftMarginChanged(wxCommandEvent& event) {
    settingsPtr_->left_margin = double(LeftMarginSpin->GetValue());
    event.Skip();
}

void VGraphSetupDialog::OnTopMarginChanged(wxCommandEvent& event) {
    settingsPtr_->top_margin = double(TopMarginSpin->GetValue());
    event.Skip();
}

void VGraphSetupDialog::OnRightMarginChanged(wxCommandEvent& event) {
    settingsPtr_->right_margin = double(RightMarginSpin->GetValue());
    event.Skip();
}

void VGraphSetupDialog::OnBottomMarginChanged(wxCommandEvent& event) {
    settingsPtr_->bottom_margin = double(BottomMarginSpin->GetValue());
    event.Skip();
}

void VGraphSetupDialog::OnAprinfoSourceChanged(wxCommandEvent& event) {
    settingsPtr_->aprinfo_source = AprinfoSourceCombo->GetValue() == wxS("База данных") ? 0 : 1;
    event.Skip();
}

void VGraphSetupDialog::OnScaleXChanged(wxCommandEvent& event) {
    settingsPtr_->SetScaleX(ScaleXText->GetValue().ToStdWstring());
    event.Skip();
}

void VGraphSetupDialog::OnWayBoundsChanged(wxCommandEvent& event) {
    settingsPtr_->abscoord_margins = WayBoundsCombo->GetValue() == wxS("По измерениям") ? 0 : 1;
    event.Skip();
}

void VGraphSetupDialog::OnDateChanged(wxCommandEvent& event) {
    settingsPtr_->actual_date = DateCombo->GetValue() == wxS("Текущая") ? 0 : 1;
    event.Skip();
}

// ---------------------------------------------------------------------------
// Area level: nothing is stored while the current area index is stale.

void VGraphSetupDialog::OnAreaNameChanged(wxCommandEvent& event) {
    if (VAreaSettings* area = CurrentArea()) {
        const std::wstring name = AreaNameText->GetValue().ToStdWstring();
        area->SetName(name);
        area->axes.name = name;
        RenameSelectedItem(AreaNameText->GetValue());
    }
    event.Skip();
}

void VGraphSetupDialog::OnAreaSizeChanged(wxCommandEvent& event) {
    if (VAreaSettings* area = CurrentArea()) area->rel_size = AreaSizeSpin->GetValue();
    event.Skip();
}

void VGraphSetupDialog::OnAreaPositionChanged(wxCommandEvent& event) {
    if (VAreaSettings* area = CurrentArea()) area->rel_pos = AreaPositionSpin->GetValue();
    event.Skip();
}

void VGraphSetupDialog::OnLegendYChanged(wxCommandEvent& event) {
    if (VAreaSettings* area = CurrentArea()) area->axes.legend_y = LegendYText->GetValue().ToStdWstring();
    event.Skip();
}

void VGraphSetupDialog::OnRelativeChanged(wxCommandEvent& event) {
    if (VAreaSettings* area = CurrentArea()) area->axes.relative = RelativeCheck->IsChecked();
    event.Skip();
}

void VGraphSetupDialog::OnLimitsRadio(wxCommandEvent& event) {
    if (VAreaSettings* area = CurrentArea()) {
        area->axes.scale_method = kLimitsMethod;
        for (wxWindow* w : std::initializer_list<wxWindow*>{MinYLabel, MaxYLabel, MinYAutoCheck, MaxYAutoCheck})
            w->Enable();
        if (!MinYAutoCheck->IsChecked()) MinYText->Enable();
        if (!MaxYAutoCheck->IsChecked()) MaxYText->Enable();
        for (wxWindow* w : std::initializer_list<wxWindow*>{AvailScalesLabel, ScaleYLabel, AvailScalesText,
                                                            ScaleYText, RelativeCheck})
            w->Disable();
    }
    event.Skip();
}

void VGraphSetupDialog::OnScaleRadio(wxCommandEvent& event) {
    if (VAreaSettings* area = CurrentArea()) {
        area->axes.scale_method = kScaleMethod;
        for (wxWindow* w : std::initializer_list<wxWindow*>{MinYLabel, MaxYLabel, MinYAutoCheck, MaxYAutoCheck,
                                                            MinYText, MaxYText})
            w->Disable();
        for (wxWindow* w : std::initializer_list<wxWindow*>{AvailScalesLabel, ScaleYLabel, AvailScalesText,
                                                            ScaleYText, RelativeCheck})
            w->Enable();
    }
    event.Skip();
}

void VGraphSetupDialog::OnMinYAuto(wxCommandEvent& event) {
    if (VAreaSettings* area = CurrentArea()) {
        const bool automatic = MinYAutoCheck->IsChecked();
        MinYText->Enable(!automatic);
        area->axes.min_y = automatic ? std::wstring(kAutoLimit) : MinYText->GetValue().ToStdWstring();
    }
    event.Skip();
}

void VGraphSetupDialog::OnMaxYAuto(wxCommandEvent& event) {
    if (VAreaSettings* area = CurrentArea()) {
        const bool automatic = MaxYAutoCheck->IsChecked();
        MaxYText->Enable(!automatic);
        area->axes.max_y = automatic ? std::wstring(kAutoLimit) : MaxYText->GetValue().ToStdWstring();
    }
    event.Skip();
}

void VGraphSetupDialog::OnMinYChanged(wxCommandEvent& event) {
    VAreaSettings* area = CurrentArea();
    if (area && MinYText->IsEnabled()) area->axes.min_y = MinYText->GetValue().ToStdWstring();
    event.Skip();
}

void VGraphSetupDialog::OnMaxYChanged(wxCommandEvent& event) {
    VAreaSettings* area = CurrentArea();
    if (area && MaxYText->IsEnabled()) area->axes.max_y = MaxYText->GetValue().ToStdWstring();
    event.Skip();
}

void VGraphSetupDialog::OnAvailScalesChanged(wxCommandEvent& event) {
    if (VAreaSettings* area = CurrentArea()) area->axes.avail_scale_y = AvailScalesText->GetValue().ToStdWstring();
    event.Skip();
}

void VGraphSetupDialog::OnScaleYChanged(wxCommandEvent& event) {
    if (VAreaSettings* area = CurrentArea()) area->axes.scale_y = ScaleYText->GetValue().ToStdWstring();
    event.Skip();
}

namespace {

// The area and axes flags of the second area tab, by check box id.
bool* AreaFlag(VAreaSettings& area, int id) {
    switch (id) {
        case ID_SHOW_FRAME: return &area.show_frame;
        case ID_SHOW_NAME: return &area.show_name;
        case ID_SHOW_X_LINES: return &area.axes.show_x_lines;
        case ID_SHOW_X_COORD: return &area.axes.show_x_coord;
        case ID_SHOW_Y_LINES: return &area.axes.show_y_lines;
        case ID_SHOW_Y_COORD: return &area.axes.show_y_coord;
        case ID_SHOW_X_SCALE: return &area.axes.show_x_scale;
        case ID_SHOW_Y_SCALE: return &area.axes.show_y_scale;
        case ID_SHOW_Y_LEGEND: return &area.axes.show_y_legend;
        case ID_SHOW_LOCATOR: return &area.axes.show_locator;
        default: return nullptr;
    }
}

}  // namespace

#define V_AREA_FLAG_HANDLER(handler, id, box)                                 \
    void VGraphSetupDialog::handler(wxCommandEvent& event) {                  \
        if (VAreaSettings* area = CurrentArea()) *AreaFlag(*area, id) = box->IsChecked(); \
        event.Skip();                                                         \
    }

V_AREA_FLAG_HANDLER(OnShowFrame, ID_SHOW_FRAME, ShowFrameCheck)
V_AREA_FLAG_HANDLER(OnShowName, ID_SHOW_NAME, ShowNameCheck)
V_AREA_FLAG_HANDLER(OnShowXLines, ID_SHOW_X_LINES, ShowXLinesCheck)
V_AREA_FLAG_HANDLER(OnShowXCoord, ID_SHOW_X_COORD, ShowXCoordCheck)
V_AREA_FLAG_HANDLER(OnShowYLines, ID_SHOW_Y_LINES, ShowYLinesCheck)
V_AREA_FLAG_HANDLER(OnShowYCoord, ID_SHOW_Y_COORD, ShowYCoordCheck)
V_AREA_FLAG_HANDLER(OnShowXScale, ID_SHOW_X_SCALE, ShowXScaleCheck)
V_AREA_FLAG_HANDLER(OnShowYScale, ID_SHOW_Y_SCALE, ShowYScaleCheck)
V_AREA_FLAG_HANDLER(OnShowYLegend, ID_SHOW_Y_LEGEND, ShowYLegendCheck)
V_AREA_FLAG_HANDLER(OnShowLocator, ID_SHOW_LOCATOR, ShowLocatorCheck)

// ---------------------------------------------------------------------------
// Graph level: nothing is stored while the current indexes are stale.

void VGraphSetupDialog::OnGraphNameChanged(wxCommandEvent& event) {
    if (VAreaGraphSettings* graph = CurrentGraph()) {
        graph->name = GraphNameText->GetValue().ToStdWstring();
        RenameSelectedItem(GraphNameText->GetValue());
    }
    event.Skip();
}

void VGraphSetupDialog::OnGraphLegendChanged(wxCommandEvent& event) {
    if (VAreaGraphSettings* graph = CurrentGraph()) graph->legend = GraphLegendText->GetValue().ToStdWstring();
    event.Skip();
}

void VGraphSetupDialog::OnDataSourceRadio(wxCommandEvent&) {
    const std::wstring& code = GetParameterChoiceList().FindCode(DataSourceCombo->GetValue().ToStdWstring());
    DataTypeText->SetValue(wxString(code));
    DataSourceCombo->Enable();
    DataTypeText->Disable();
}

void VGraphSetupDialog::OnDataSourceChanged(wxCommandEvent&) {
    const std::wstring& code = GetParameterChoiceList().FindCode(DataSourceCombo->GetValue().ToStdWstring());
    DataTypeText->SetValue(wxString(code));
    DataTypeText->Disable();
}

void VGraphSetupDialog::OnDataEditRadio(wxCommandEvent&) {
    DataSourceCombo->Disable();
    DataTypeText->Enable();
    if (VAreaGraphSettings* graph = CurrentGraph()) graph->data_type = DataTypeText->GetValue().ToStdWstring();
}

void VGraphSetupDialog::OnDataTypeChanged(wxCommandEvent&) {
    if (VAreaGraphSettings* graph = CurrentGraph()) graph->data_type = DataTypeText->GetValue().ToStdWstring();
}

void VGraphSetupDialog::OnLineWidthChanged(wxCommandEvent& event) {
    double width = 0;
    VAreaGraphSettings* graph = CurrentGraph();
    if (graph && LineWidthText->GetValue().ToCDouble(&width)) graph->width = width;
    event.Skip();
}

void VGraphSetupDialog::OnGraphTypeChanged(wxCommandEvent&) {
    if (VAreaGraphSettings* graph = CurrentGraph())
        graph->type = GetGraphTypeTable().GetCode(GraphTypeCombo->GetValue().ToStdWstring());
}

void VGraphSetupDialog::OnClipChanged(wxCommandEvent& event) {
    if (VAreaGraphSettings* graph = CurrentGraph())
        graph->clip = ClipCheck->IsChecked() ? kClipAll : kClipLeftRight;
    event.Skip();
}

void VGraphSetupDialog::OnShowGraphLegend(wxCommandEvent& event) {
    if (VAreaGraphSettings* graph = CurrentGraph()) graph->show_legend = ShowGraphLegendCheck->IsChecked();
    event.Skip();
}

void VGraphSetupDialog::OnShowLabels(wxCommandEvent& event) {
    if (VAreaGraphSettings* graph = CurrentGraph()) graph->show_labels = ShowLabelsCheck->IsChecked();
    event.Skip();
}

void VGraphSetupDialog::OnTrackMouse(wxCommandEvent& event) {
    if (VAreaGraphSettings* graph = CurrentGraph()) graph->track_mouse = TrackMouseCheck->IsChecked();
    event.Skip();
}

// ---------------------------------------------------------------------------
// Colours

VPickerColors VGraphSetupDialog::GetPickerColors(wxColourPickerCtrl* const (&pickers)[10]) const {
    VPickerColors colors;
    for (size_t i = 0; i < colors.size(); ++i) {
        const wxColour c = pickers[i]->GetColour();
        colors[i] = std::uint32_t(c.Red()) << 16 | std::uint32_t(c.Green()) << 8 | c.Blue();
    }
    return colors;
}

void VGraphSetupDialog::SetPickerColors(wxColourPickerCtrl* const (&pickers)[10], const VPickerColors& colors) {
    for (size_t i = 0; i < colors.size(); ++i)
        pickers[i]->SetColour(wxColour((colors[i] >> 16) & 0xFF, (colors[i] >> 8) & 0xFF, colors[i] & 0xFF));
}

void VGraphSetupDialog::StoreColors() {
    const std::wstring text = FormatColorListText(GetPickerColors(ColorPickers), ColorAlphaSlider->GetValue());
    if (VAreaGraphSettings* graph = CurrentGraph()) graph->SetColor(text);
}

void VGraphSetupDialog::StoreFillColors() {
    const std::wstring text = FormatColorListText(GetPickerColors(FillPickers), FillAlphaSlider->GetValue());
    if (VAreaGraphSettings* graph = CurrentGraph()) graph->SetFillColor(text);
}

void VGraphSetupDialog::OnColorChanged(wxCommandEvent& event) {
    StoreColors();
    event.Skip();
}

void VGraphSetupDialog::OnFillColorChanged(wxCommandEvent& event) {
    StoreFillColors();
    event.Skip();
}

void VGraphSetupDialog::OnDefaultColor(wxCommandEvent& event) {
    SetPickerColors(ColorPickers, DefaultLineColors());
    StoreColors();
    event.Skip();
}

void VGraphSetupDialog::OnColorShift(wxCommandEvent& event) {
    SetPickerColors(ColorPickers, ShiftPickerColors(GetPickerColors(ColorPickers)));
    StoreColors();
    event.Skip();
}

void VGraphSetupDialog::OnDefaultFill(wxCommandEvent& event) {
    VPickerColors white;
    white.fill(kPickerWhite);
    SetPickerColors(FillPickers, white);
    StoreFillColors();
    event.Skip();
}

void VGraphSetupDialog::OnFillShift(wxCommandEvent& event) {
    SetPickerColors(FillPickers, ShiftPickerColors(GetPickerColors(FillPickers)));
    StoreFillColors();
    event.Skip();
}

// ---------------------------------------------------------------------------
// Window events

void VGraphSetupDialog::OnShow(wxShowEvent&) {
    ShowChartPages(*settingsPtr_);
    level_ = 0;
}

void VGraphSetupDialog::OnTreeSelChanged(wxTreeEvent& event) {
    const wxTreeItemId item = event.GetItem();
    if (!item.IsOk()) return;
    Freeze();
    const int level = GraphicsTree->GetItemLevel(item);
    if (level == 0) {
        ShowChartPages(*settingsPtr_);
        level_ = 0;
    } else if (level == 1) {
        const int index = GraphicsTree->GetItemIndex(item);
        level_ = 1;
        areaIndex_ = index;
        if (const VAreaSettings* area = CurrentArea()) ShowAreaPages(*area);
    } else if (level == 2) {
        const int areaIndex = GraphicsTree->GetItemIndex(GraphicsTree->GetItemParent(item));
        const int graphIndex = GraphicsTree->GetItemIndex(item);
        level_ = 2;
        areaIndex_ = areaIndex;
        if (GraphicsTree->GetSelectionKind() != 0) {
            graphIndex_ = graphIndex;
            if (const VAreaGraphSettings* graph = CurrentGraph()) ShowGraphPages(*graph);
        }
    }
    GraphicsTree->SetFocus();
    Thaw();
}

void VGraphSetupDialog::OnPageChanged(wxAuiNotebookEvent&) {
    if (!rebuilding_) pageIndex_ = Notebook->GetSelection();
}

// ---------------------------------------------------------------------------
// OK

void VGraphSetupDialog::OnOK(wxCommandEvent&) {
    const std::vector<VAreaSettings>& areas = settingsPtr_->areas;
    if (!areas.empty() && areas.back().rel_pos + areas.back().rel_size > 100) {
        wxMessageBox(wxS("Некорректно задан относительный размер или положение области:\n"
                         "Область не должна выходить за границы"),
                     wxS("Ошибка"), wxOK | wxCENTRE, nullptr);
        return;
    }
    // A new chart is named by its name in the folder given; it stays new
    // until it is saved.
    VFilePath path = filePath_;
    if (path.HasNoName()) {
        path = NewChartFilePath(folder_.ToStdWstring(), settingsPtr_->name);
        if (path.Exists() &&
            wxMessageBox(wxS("График с заданным именем уже существует. Заменить?"), wxS("Сохранение графика"),
                         wxYES_NO, this) != wxYES)
            return;
    }
    if (!ShowFailureOf([&] { settingsPtr_->Save(path.GetFullPath()); }, this)) return;
    filePath_ = path;
    Finish(wxID_OK);
}
