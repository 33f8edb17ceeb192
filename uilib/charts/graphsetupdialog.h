#pragma once
// "Свойства графика": the modal dialog that edits one chart template. The
// tree of the chart's areas and graphs on the left; on the right a notebook
// of two tabs whose pages follow the level of the selected item (chart, area
// or graph). There is no apply step: each control writes its value into the
// edited settings when it reports a change, and OK checks and saves them.
#include <wx/string.h>

#include "baselib/filepath.h"
#include "grlib/graphsettings.h"
#include "uilib/dialogs/basedialog.h"
#include "uilib/charts/chartcolors.h"

class VGraphicsTree;
class wxAuiNotebook;
class wxAuiNotebookEvent;
class wxButton;
class wxCheckBox;
class wxColourPickerCtrl;
class wxComboBox;
class wxPanel;
class wxRadioButton;
class wxSlider;
class wxSpinCtrl;
class wxStaticText;
class wxTextCtrl;
class wxTreeEvent;

class VGraphSetupDialog : public VBaseDialog {
public:
    // `folder` is where a new chart's file goes; an empty `path` makes a new
    // chart, which takes `filter` as its filter text.
    VGraphSetupDialog(wxWindow* parent, const wxString& folder, const wxString& path, const wxString& filter);
    ~VGraphSetupDialog() override;

    // Exchange the notebook's pages for those of a level and fill them from
    // the copy; the text boxes raise their change events while filled.
    void ShowChartPages(VGraphSettings settings);
    void ShowAreaPages(VAreaSettings area);
    void ShowGraphPages(VAreaGraphSettings graph);

    const VGraphSettings& GetSettings() const { return settings_; }
    // The chart's file; an empty name while the chart is new.
    const VFilePath& GetFilePath() const { return filePath_; }
    int GetCurrentLevel() const { return level_; }
    int GetCurrentArea() const { return areaIndex_; }
    int GetCurrentGraph() const { return graphIndex_; }
    int GetCurrentPage() const { return pageIndex_; }

    VGraphicsTree* GraphicsTree = nullptr;
    wxButton* OkButton = nullptr;
    wxButton* CancelButton = nullptr;

private:
    int areaIndex_ = 0;
    int graphIndex_ = 0;
    int level_ = 0;
    int pageIndex_ = 0;
    bool rebuilding_ = false;
    VGraphSettings* settingsPtr_;
    VGraphSettings settings_;

public:
    wxAuiNotebook* Notebook = nullptr;
    // Chart level.
    wxTextCtrl* ChartNameText = nullptr;
    wxTextCtrl* ChartGroupText = nullptr;
    wxSpinCtrl* LeftMarginSpin = nullptr;
    wxSpinCtrl* TopMarginSpin = nullptr;
    wxSpinCtrl* RightMarginSpin = nullptr;
    wxSpinCtrl* BottomMarginSpin = nullptr;
    wxComboBox* AprinfoSourceCombo = nullptr;
    wxTextCtrl* ScaleXText = nullptr;
    wxComboBox* WayBoundsCombo = nullptr;
    wxComboBox* DateCombo = nullptr;
    // Area level.
    wxTextCtrl* AreaNameText = nullptr;
    wxSpinCtrl* AreaSizeSpin = nullptr;
    wxSpinCtrl* AreaPositionSpin = nullptr;
    wxTextCtrl* LegendYText = nullptr;
    wxCheckBox* RelativeCheck = nullptr;
    wxRadioButton* LimitsRadio = nullptr;
    wxRadioButton* ScaleRadio = nullptr;
    wxCheckBox* MinYAutoCheck = nullptr;
    wxCheckBox* MaxYAutoCheck = nullptr;
    wxTextCtrl* MinYText = nullptr;
    wxTextCtrl* MaxYText = nullptr;
    wxTextCtrl* AvailScalesText = nullptr;
    wxTextCtrl* ScaleYText = nullptr;
    wxStaticText* AvailScalesLabel = nullptr;
    wxStaticText* ScaleYLabel = nullptr;
    wxStaticText* MinYLabel = nullptr;
    wxStaticText* MaxYLabel = nullptr;
    // Graph level.
    wxTextCtrl* GraphNameText = nullptr;
    wxTextCtrl* GraphLegendText = nullptr;
    wxRadioButton* DataSourceRadio = nullptr;
    wxComboBox* DataSourceCombo = nullptr;
    wxRadioButton* DataEditRadio = nullptr;
    wxTextCtrl* DataTypeText = nullptr;
    wxTextCtrl* LineWidthText = nullptr;
    wxComboBox* GraphTypeCombo = nullptr;
    wxStaticText* FillColorLabel = nullptr;
    wxColourPickerCtrl* ColorPickers[10] = {};
    wxButton* ColorShiftButton = nullptr;
    wxSlider* ColorAlphaSlider = nullptr;
    wxButton* DefaultColorButton = nullptr;
    wxColourPickerCtrl* FillPickers[10] = {};
    wxButton* FillShiftButton = nullptr;
    wxSlider* FillAlphaSlider = nullptr;
    wxButton* DefaultFillButton = nullptr;
    // Second tabs of the area and graph levels.
    wxCheckBox* ShowFrameCheck = nullptr;
    wxCheckBox* ShowNameCheck = nullptr;
    wxCheckBox* ShowXLinesCheck = nullptr;
    wxCheckBox* ShowXCoordCheck = nullptr;
    wxCheckBox* ShowYLinesCheck = nullptr;
    wxCheckBox* ShowYCoordCheck = nullptr;
    wxCheckBox* ShowXScaleCheck = nullptr;
    wxCheckBox* ShowYScaleCheck = nullptr;
    wxCheckBox* ShowYLegendCheck = nullptr;
    wxCheckBox* ShowLocatorCheck = nullptr;
    wxCheckBox* ClipCheck = nullptr;
    wxCheckBox* ShowGraphLegendCheck = nullptr;
    wxCheckBox* ShowLabelsCheck = nullptr;
    wxCheckBox* TrackMouseCheck = nullptr;
    // The six page panels.
    wxPanel* ChartMainPage = nullptr;
    wxPanel* AreaMainPage = nullptr;
    wxPanel* GraphMainPage = nullptr;
    wxPanel* ChartExtraPage = nullptr;
    wxPanel* AreaExtraPage = nullptr;
    wxPanel* GraphExtraPage = nullptr;

private:
    wxString folder_;
    VFilePath filePath_;

    // Construction of the pages.
    void BuildChartMainPage();
    void BuildAreaMainPage();
    void BuildGraphMainPage();
    void BuildExtraPages();
    // Removes every page and adds the level's two, with the rebuilding flag.
    void ExchangePages(wxPanel* main, wxPanel* extra);

    // The current area or graph; null when its index lies outside the lists.
    VAreaSettings* CurrentArea();
    VAreaGraphSettings* CurrentGraph();
    // Renames the selected tree item; nothing when none is selected.
    void RenameSelectedItem(const wxString& text);

    // Colours.
    void SetPickerFromList(wxColourPickerCtrl* picker, wxSlider* slider, std::wstring& text);
    VPickerColors GetPickerColors(wxColourPickerCtrl* const (&pickers)[10]) const;
    void SetPickerColors(wxColourPickerCtrl* const (&pickers)[10], const VPickerColors& colors);
    void StoreColors();
    void StoreFillColors();

    // Handlers.
    void OnOK(wxCommandEvent& event);
    void OnChartNameChanged(wxCommandEvent& event);
    void OnChartGroupChanged(wxCommandEvent& event);
    void OnLeftMarginChanged(wxCommandEvent& event);
    void OnTopMarginChanged(wxCommandEvent& event);
    void OnRightMarginChanged(wxCommandEvent& event);
    void OnBottomMarginChanged(wxCommandEvent& event);
    void OnAprinfoSourceChanged(wxCommandEvent& event);
    void OnScaleXChanged(wxCommandEvent& event);
    void OnMinYAuto(wxCommandEvent& event);
    void OnMaxYAuto(wxCommandEvent& event);
    void OnWayBoundsChanged(wxCommandEvent& event);
    void OnDateChanged(wxCommandEvent& event);
    void OnAreaNameChanged(wxCommandEvent& event);
    void OnAreaSizeChanged(wxCommandEvent& event);
    void OnAreaPositionChanged(wxCommandEvent& event);
    void OnLegendYChanged(wxCommandEvent& event);
    void OnRelativeChanged(wxCommandEvent& event);
    void OnLimitsRadio(wxCommandEvent& event);
    void OnScaleRadio(wxCommandEvent& event);
    void OnMinYChanged(wxCommandEvent& event);
    void OnMaxYChanged(wxCommandEvent& event);
    void OnAvailScalesChanged(wxCommandEvent& event);
    void OnScaleYChanged(wxCommandEvent& event);
    void OnGraphNameChanged(wxCommandEvent& event);
    void OnGraphLegendChanged(wxCommandEvent& event);
    void OnColorChanged(wxCommandEvent& event);
    void OnColorShift(wxCommandEvent& event);
    void OnDefaultColor(wxCommandEvent& event);
    void OnFillColorChanged(wxCommandEvent& event);
    void OnFillShift(wxCommandEvent& event);
    void OnDefaultFill(wxCommandEvent& event);
    void OnLineWidthChanged(wxCommandEvent& event);
    void OnGraphTypeChanged(wxCommandEvent& event);
    void OnDataSourceRadio(wxCommandEvent& event);
    void OnDataEditRadio(wxCommandEvent& event);
    void OnDataSourceChanged(wxCommandEvent& event);
    void OnDataTypeChanged(wxCommandEvent& event);
    void OnShowFrame(wxCommandEvent& event);
    void OnShowName(wxCommandEvent& event);
    void OnShowXLines(wxCommandEvent& event);
    void OnShowXCoord(wxCommandEvent& event);
    void OnShowYLines(wxCommandEvent& event);
    void OnShowYCoord(wxCommandEvent& event);
    void OnShowXScale(wxCommandEvent& event);
    void OnShowYScale(wxCommandEvent& event);
    void OnShowYLegend(wxCommandEvent& event);
    void OnShowLocator(wxCommandEvent& event);
    void OnClipChanged(wxCommandEvent& event);
    void OnShowGraphLegend(wxCommandEvent& event);
    void OnShowLabels(wxCommandEvent& event);
    void OnTrackMouse(wxCommandEvent& event);
    void OnShow(wxShowEvent& event);
    void OnTreeSelChanged(wxTreeEvent& event);
    void OnPageChanged(wxAuiNotebookEvent& event);

    wxDECLARE_EVENT_TABLE();
};
