/*
 * Writes a column of text rows: the title if wanted, then the names of the series that have
 * points. AddItem fills two parallel vectors, and Paint pairs them by index.
 */
#include "grlib/legend.h"

#include "baselib/exceptions.h"
#include "grlib/color.h"
#include "grlib/fonts.h"

VLegendElement::VLegendElement(std::shared_ptr<VAxes> axes, bool showTitle)
    : axes_(std::move(axes)), showTitle_(showTitle) {
    if (!axes_) throw V_NULL_POINTER();
}

void VLegendElement::AddItem(std::shared_ptr<VQueryData> series, std::uint32_t color) {
    if (!series) throw V_NULL_POINTER();
    series_.push_back(std::move(series));
    colors_.push_back(color);
}

void VLegendElement::Paint(cairo_t* cr) {
    const double gap = axes_->CmToDeviceY(0.01);
    const double left = axes_->CmToDeviceX(0.1);
    VAreaClip clip(cr, *axes_->GetArea(), kClipAll);
    SetFont(cr, GetNormalFontFace(), axes_->GetBaseFontSize());
    // Every row is as tall as the font, whatever the ink of its text, so
    // that no row reaches into the next.
    cairo_font_extents_t font;
    cairo_font_extents(cr, &font);
    const double pitch = font.ascent + font.descent + gap;
    // With ascent 10, descent 3 and gap 1 the pitch is 14, and the baselines are 11, 25 and 39.
    const auto baseline = [&](int row) { return font.ascent + gap + pitch * (row - 1); };
    int row = 1;
    if (showTitle_) {
        SetSourceColor(cr, kColorBlack);
        cairo_move_to(cr, left, baseline(row));
        ShowText(cr, axes_->GetTitle());
        row = 2;
    }
    for (size_t i = 0; i < series_.size(); ++i) {
        SetSourceColor(cr, colors_[i]);
        // Skipped before row advances, so the next series with points moves up and no blank row is
        // left.
        if (series_[i]->GetCount() == 0) continue;
        cairo_move_to(cr, left, baseline(row));
        ShowText(cr, series_[i]->GetName());
        ++row;
    }
}
