#pragma once
// The interface of everything a layer paints.
#include <cairo.h>

#include "grlib/events.h"

class VElement : public VEventHandler, public VActiveObject {
public:
    // Elements do not react to events.
    bool HandleEvent(VDrawingEvent& event) override { return false; }
    // Save and restore the cairo state around Paint.
    virtual void BeginPaint(cairo_t* cr) { cairo_save(cr); }
    virtual void EndPaint(cairo_t* cr) { cairo_restore(cr); }
    virtual void Paint(cairo_t* cr) = 0;
    // The key by which a layer sorts its elements; 0 for every element.
    virtual int GetOrder() const { return 0; }
};
