#pragma once
// Ownership of cairo objects and the check of cairo's status.
#include <cairo.h>

#include <memory>

struct VCairoContextRelease {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
struct VCairoSurfaceRelease {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using VCairoContext = std::unique_ptr<cairo_t, VCairoContextRelease>;
using VCairoSurface = std::unique_ptr<cairo_surface_t, VCairoSurfaceRelease>;

// Throws the located runtime error with cairo's text of the status unless it
// is success.
void CheckCairoStatus(cairo_status_t status, const char* source, int line);

#define CHECK_CAIRO_STATUS(status) CheckCairoStatus((status), __FILE__, __LINE__)
