#pragma once
// The whole page in one colour.
#include <cstdint>

#include "grlib/element.h"

class VBackgroundElement : public VElement {
public:
    explicit VBackgroundElement(std::uint32_t color) : color_(color) {}
    void Paint(cairo_t* cr) override;

private:
    std::uint32_t color_;
};
