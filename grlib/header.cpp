/*
 * Writes centred black lines of text into an area; Paint sets the font first, since each line is
 * measured with it before it is placed.
 */
#include "grlib/header.h"

#include "baselib/exceptions.h"
#include "grlib/color.h"
#include "grlib/fonts.h"

VHeaderElement::VHeaderElement(std::shared_ptr<VArea> area, std::shared_ptr<VDrawingDevice> device)
    : area_(std::move(area)), device_(std::move(device)) {
    if (!area_) throw V_NULL_POINTER();
}

void VHeaderElement::Paint(cairo_t* cr) {
    VAreaClip clip(cr, *area_, kClipAll);
    SetSourceColor(cr, kColorBlack);
    SetFont(cr, GetBoldFontFace(), device_ ? device_->GetBaseFontSize() : VDrawingDevice().GetBaseFontSize());
    for (size_t i = 0; i < lines_.size(); ++i) {
        cairo_text_extents_t extents;
        GetTextExtents(cr, lines_[i], &extents);
        const double h = extents.height;
        // With an ink height of 10 for each line, the baselines fall at 15, 30 and 45.
        cairo_move_to(cr, area_->GetWidth() / 2 - extents.width / 2, (h / 2 + h) * double(i + 1));
        ShowText(cr, lines_[i]);
    }
}
