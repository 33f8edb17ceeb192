#pragma once
// The resolution of a drawing, shared by everything drawn on it.

class VDrawingDevice {
public:
    // 96 dots per inch.
    static constexpr double kDefaultPixelsPerCm = 96.0 / 2.54;

    double PixelsToCmX(double x) const { return x / pixelsPerCmX; }
    double PixelsToCmY(double y) const { return y / pixelsPerCmY; }
    double CmToPixelsX(double cm) const { return cm * pixelsPerCmX; }
    double CmToPixelsY(double cm) const { return cm * pixelsPerCmY; }
    // The tuning value BASE_FONT_SIZE (centimetres, read once per run) in
    // vertical pixels.
    double GetBaseFontSize() const;

    double pixelsPerCmX = kDefaultPixelsPerCm;
    double pixelsPerCmY = kDefaultPixelsPerCm;
    // Copied with the other two; no drawing operation reads it.
    double reserved = 100.0;
};
