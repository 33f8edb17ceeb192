#pragma once
// The property grid of the settings dialog: one property per option of its
// own copy of an option set (the working copy), named by the option's key
// and grouped in a category per option group.
#include <wx/propgrid/propgrid.h>

#include "baselib/options.h"

class VOptionsGrid : public wxPropertyGrid {
public:
    VOptionsGrid(wxWindow* parent, wxWindowID id);
    ~VOptionsGrid() override;

    VOptions& GetWorkingCopy() { return working_; }
    const VOptions& GetWorkingCopy() const { return working_; }

    // Rebuilds every property from the working copy, all categories collapsed.
    void Fill();
    // Writes every property's value into the working copy: colours as
    // "#RRGGBB", other values as the text shown, trimmed; a choice outside an
    // option's list stores its default.
    void StoreValues();

private:
    VOptions working_;
};

// Checks the values shown: a VPS_EKASUI with other characters than Latin
// letters and digits is refused with a warning box over the grid.
bool ValidateOptions(wxPropertyGrid* grid);
