/*
 * Fills graph and axes settings with their defaults and keeps each graph's colour texts in step
 * with the parsed lists. Both default lists hold ten colours.
 */
#include "grlib/graphsettings.h"

namespace {

const wchar_t kDefaultGraphColors[] =
    L"0x3333ffff;0x008000ff;0x993366ff;0xffcc33ff;0x999900ff;0x3399ccff;0xff00ffff;0x339933ff;0x33ffffff;"
    L"0x000000ff";
const wchar_t kDefaultGraphFillColors[] =
    L"0xff0000ff;0xff0000ff;0xff0000ff;0xff0000ff;0xff0000ff;0xff0000ff;0xff0000ff;0xff0000ff;0xff0000ff;"
    L"0xff0000ff";

}  // namespace

VAreaGraphSettings::VAreaGraphSettings(const std::wstring& graphName) : name(graphName) {
    // Going through the setters fills the parsed lists as well as the texts.
    SetColor(kDefaultGraphColors);
    SetFillColor(kDefaultGraphFillColors);
}

void VAreaGraphSettings::SetColor(const std::wstring& text) {
    // Parsing comes first: if it throws, the old text and the old list both stay.
    colors_ = ParseColorList(text);
    color_ = text;
}

void VAreaGraphSettings::SetFillColor(const std::wstring& text) {
    fill_colors_ = ParseColorList(text);
    fill_color_ = text;
}

void VAxesSettings::SetDefaults() {
    show_x_lines = true;
    show_x_coord = true;
    show_y_lines = true;
    show_y_coord = true;
    show_x_scale = false;
    show_y_scale = false;
    show_y_legend = false;
    show_locator = true;
    legend_y.clear();
    scale_method = L"Предельные значения";
    max_y = L"auto";
    min_y = L"auto";
    scale_y = L"1";
    avail_scale_y = L"0.1/100/0.1";
    relative = false;
}
