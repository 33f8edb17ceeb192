#pragma once
// One page of named layers painted with cairo, and its outputs: a packed RGB
// buffer for a window, SVG, PDF and PNG files, PNG and SVG byte streams.
#include <cairo.h>

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "grlib/device.h"
#include "grlib/events.h"
#include "grlib/layer.h"

// Rows from the top, three bytes red, green, blue a pixel, no row padding.
struct VRGBImage {
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::unique_ptr<unsigned char[]> data;
};

// Formats of VDrawing::Save.
enum VDrawingFormat : int {
    kFormatSVG = 1,
    kFormatPDF = 2,
    kFormatPNG = 3,
};

class VDrawing {
public:
    VDrawing();
    virtual ~VDrawing();
    VDrawing(const VDrawing&) = delete;
    VDrawing& operator=(const VDrawing&) = delete;

    // Paints every layer in creation order.
    virtual void Paint(cairo_t* cr);

    // Files; the name goes to cairo unchanged. Each throws with cairo's status
    // text when the file could not be written whole.
    virtual void SaveSVG(const char* fileName);
    virtual void SavePNG(const char* fileName);
    virtual void SavePDF(const char* fileName);
    // kFormatSVG, kFormatPDF or kFormatPNG; any other code writes nothing.
    virtual void Save(const char* fileName, int format);
    virtual void SavePages(const char* fileName, int format) {}
    // Streams; throw like the files.
    virtual void WritePNG(std::ostream& stream);
    virtual void WriteSVG(std::ostream& stream);
    // A window's picture of the page, drawn without anti-aliasing; clears the
    // repaint flag. Throws with cairo's status text.
    virtual void RenderRGB(VRGBImage& image);

    virtual void SetName(const std::wstring& name) { name_ = name; }
    virtual std::wstring GetName() const { return name_; }

    // Copies the values into the drawing's own device; the argument is not kept.
    virtual void SetDevice(const std::shared_ptr<VDrawingDevice>& device);
    // Dots per inch.
    virtual void SetResolution(double horizontal, double vertical);
    const std::shared_ptr<VDrawingDevice>& GetDevice() const { return device_; }

    // Stores the size in pixels, then calls OnResize.
    virtual void SetSize(double width, double height);
    virtual double GetWidth() const { return width_; }
    virtual double GetHeight() const { return height_; }

    // Hooks of drawings that lay themselves out, page and move.
    virtual void OnResize(double width, double height) {}
    virtual void UpdateScales() {}
    virtual std::uint64_t GetPageCount() const { return 1; }
    virtual double GetPageLength() const { return 0.0; }
    virtual void SetPage(int page) {}
    virtual bool IsModified() const { return false; }
    virtual void Rebuild() {}
    virtual void SaveData() {}
    virtual double GetPosition() const { return 0.0; }
    virtual double GetStart() const { return 0.0; }
    virtual double GetEnd() const { return 0.0; }
    virtual void SetPosition(double position) {}

    // Handlers of one type are asked in registration order.
    virtual void AddEventHandler(std::uint32_t type, std::shared_ptr<VEventHandler> handler);
    // Asks the handlers of the event's type until one consumes it; answers
    // whether the page needs a repaint.
    virtual bool DispatchEvent(VDrawingEvent& event);
    bool NeedsRepaint() const { return repaint_; }

    // The object lists (filled by drawings of ride parameters).
    virtual size_t GetItemCount() const { return items_.size(); }
    virtual std::shared_ptr<void> GetItem(size_t index) const;
    virtual size_t GetSecondItemCount() const { return secondItems_.size(); }
    virtual std::shared_ptr<void> GetSecondItem(size_t index) const;

    // Appends an active, visible, empty layer unless one of exactly this name exists.
    void AddLayer(const std::wstring& name);
    // The first layer of exactly this name; throws "Слой не найден" when there is none.
    std::shared_ptr<VLayer> GetLayer(const std::wstring& name) const;

protected:
    // The cairo image format of rendered surfaces.
    cairo_format_t GetPixelFormat() const { return pixelFormat_; }
    void SetRepaint(bool repaint) { repaint_ = repaint; }

    std::vector<std::shared_ptr<void>> fixedItems_;
    std::vector<std::shared_ptr<void>> items_;
    std::vector<std::shared_ptr<void>> secondItems_;

private:
    std::wstring name_;
    cairo_format_t pixelFormat_ = CAIRO_FORMAT_RGB24;
    std::shared_ptr<VDrawingDevice> device_;
    double width_ = 0;
    double height_ = 0;
    bool repaint_ = true;
    std::list<std::shared_ptr<VLayer>> layers_;
    std::multimap<std::uint32_t, std::shared_ptr<VEventHandler>> handlers_;
};

// The cairo write callback of the stream outputs: the bytes go to the
// std::ostream given as closure; a stream in a bad state answers cairo's
// write error.
cairo_status_t WriteToStream(void* stream, const unsigned char* data, unsigned int length);
