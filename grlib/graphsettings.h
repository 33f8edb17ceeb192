#pragma once
// A chart template in memory: the chart's own settings, its areas, the axes
// options of each area with its graphs and tools. Plain values, copied deeply.
// Field names are the keys of the template file (graphsettingsfile.cpp).
#include <string>
#include <vector>

#include "grlib/area.h"
#include "grlib/color.h"

// A template chooses the clip flags of VArea::Clip: kClipAll or kClipLeftRight.

// The scale methods of an axes, and the limit text that means automatic.
const wchar_t kLimitsMethod[] = L"Предельные значения";
const wchar_t kScaleMethod[] = L"Масштаб";
const wchar_t kAutoLimit[] = L"auto";

// One tool entry of an axes; the defaults are those a file entry starts from.
struct VAxesToolSettings {
    std::wstring name;
    std::wstring color = L"0x0000ffff";
    std::wstring fill_color = L"0x000000ff";
    double width = 0.2;  // millimetres
    std::wstring data_type = L"OP_MARKS()";
    int clip = kClipLeftRight;
};

// One graph of an area. The colour texts and their parsed lists always agree:
// they are only set together.
class VAreaGraphSettings {
public:
    explicit VAreaGraphSettings(const std::wstring& name);

    const std::wstring& GetColor() const { return color_; }
    const VColorList& GetColors() const { return colors_; }
    const std::wstring& GetFillColor() const { return fill_color_; }
    const VColorList& GetFillColors() const { return fill_colors_; }
    // Replace the text and parse its list.
    void SetColor(const std::wstring& text);
    void SetFillColor(const std::wstring& text);

    std::wstring name;
    // Stored and written back as it is; nothing expands its "$" marks.
    std::wstring legend = L"$n [$f] $c";
    double width = 0.2;  // millimetres
    std::wstring type = L"LINE";
    std::wstring data_type = L"PARAMETER(WIDTH)";
    int clip = kClipLeftRight;
    bool show_labels = false;
    bool show_legend = true;
    bool track_mouse = true;

private:
    std::wstring color_;
    VColorList colors_;
    std::wstring fill_color_;
    VColorList fill_colors_;
};

// The axes options of an area with its graphs and tools.
class VAxesSettings {
public:
    VAxesSettings() { SetDefaults(); }
    explicit VAxesSettings(const std::wstring& axesName) : name(axesName) { SetDefaults(); }

    // Every option back to its default; the graph and tool lists and the name stay.
    void SetDefaults();

    std::vector<VAreaGraphSettings> graphs;
    std::vector<VAxesToolSettings> tools;
    std::wstring name;
    bool show_x_lines = true;
    bool show_x_coord = true;
    bool show_y_lines = true;
    bool show_y_coord = true;
    bool show_x_scale = false;
    bool show_y_scale = false;
    bool show_y_legend = false;
    bool show_locator = true;
    std::wstring legend_y;
    // "Предельные значения" (limits, max_y and min_y) or "Масштаб" (scale_y).
    std::wstring scale_method;
    std::wstring max_y;  // "auto" for automatic
    std::wstring min_y;
    std::wstring scale_y;
    std::wstring avail_scale_y;
    // Scale mode: the curve shifts when it leaves the area.
    bool relative = false;
};

// One area of a chart: its axes part, then its own settings.
class VAreaSettings {
public:
    VAreaSettings() = default;
    explicit VAreaSettings(const std::wstring& areaName) : name(areaName) {}

    void SetName(const std::wstring& text) { name = text; }

    VAxesSettings axes;
    std::wstring name;
    int rel_size = 100;  // percent of the page
    int rel_pos = 0;     // percent from the top
    bool show_frame = true;
    bool show_name = false;
};

class VGraphSettings {
public:
    void SetName(const std::wstring& text) { name = text; }
    void SetGroup(const std::wstring& text) { group = text; }
    void SetFilter(const std::wstring& text) { filter = text; }
    void SetScaleX(const std::wstring& text) { scale_x = text; }

    // Appends a copy.
    void AddArea(const VAreaSettings& area) { areas.push_back(area); }
    void ClearAreas() { areas.clear(); }

    // Reads a template into this configuration: areas are appended to those
    // present, attributes that the file lacks keep their values. A missing or
    // unparsable file changes nothing. A value that does not convert throws
    // VBadSettingsValue; what was read before it stays, the area being read
    // is dropped.
    void Load(const std::wstring& path);
    // Load, answering whether the file gave a document (false: missing or
    // unparsable, nothing read).
    bool LoadDocument(const std::wstring& path);
    // Writes the template, replacing the file; throws std::runtime_error
    // naming the path when the file cannot be written whole.
    void Save(const std::wstring& path) const;

    std::vector<VAreaSettings> areas;
    std::wstring name;
    std::wstring group;
    std::wstring filter = L"main";
    // Page margins in millimetres.
    double left_margin = 15.0;
    double top_margin = 10.0;
    double right_margin = 0.0;
    double bottom_margin = 0.0;
    int aprinfo_source = 0;  // 0 the database, 1 a file
    // Metres per centimetre.
    std::wstring scale_x = L"100";
    // Way bounds: 0 from the measurements, 1 from the selected section.
    int abscoord_margins = 0;
    // 0 the current date, 1 the date of the ride.
    int actual_date = 1;
};
