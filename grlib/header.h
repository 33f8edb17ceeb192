#pragma once
// Centred bold text lines at the top of an area.
#include <memory>
#include <string>
#include <vector>

#include "grlib/area.h"
#include "grlib/device.h"
#include "grlib/element.h"

class VHeaderElement : public VElement {
public:
    // Throws "Null pointer" for an empty area. The device gives the font size;
    // without one the default resolution does.
    VHeaderElement(std::shared_ptr<VArea> area, std::shared_ptr<VDrawingDevice> device);
    void AddLine(const std::wstring& text) { lines_.push_back(text); }
    // Line i (from 0) has its baseline at 1.5 × its own height × (i + 1).
    void Paint(cairo_t* cr) override;

private:
    std::shared_ptr<VArea> area_;
    std::shared_ptr<VDrawingDevice> device_;
    std::vector<std::wstring> lines_;
};
