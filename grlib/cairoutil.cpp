/*
 * Turns any cairo status but success into an exception carrying cairo's own text and the caller's
 * source position.
 */
#include "grlib/cairoutil.h"

#include <stdexcept>
#include <string>

#include "baselib/exceptions.h"

void CheckCairoStatus(cairo_status_t status, const char* source, int line) {
    if (status != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error(FormatErrorText(std::string(cairo_status_to_string(status)), source, line));
}
