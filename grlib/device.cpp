/*
 * Turns the base font size from centimetres into vertical pixels.
 */
#include "grlib/device.h"

#include "baselib/debugoptions.h"

double VDrawingDevice::GetBaseFontSize() const {
    return GetDebugOption<BASE_FONT_SIZE>().GetValue() * pixelsPerCmY;
}
