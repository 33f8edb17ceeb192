/*
 * Holds a page's layers, its resolution and its event handlers. Painting walks the layers in
 * creation order, while events go to the handlers registered for their type. The repaint flag
 * starts true and dispatching only ever raises it.
 */
#include "grlib/drawing.h"

#include "baselib/exceptions.h"

VDrawing::VDrawing() : device_(std::make_shared<VDrawingDevice>()) {}

VDrawing::~VDrawing() = default;

void VDrawing::Paint(cairo_t* cr) {
    for (const auto& layer : layers_) layer->Paint(cr);
}

void VDrawing::SetDevice(const std::shared_ptr<VDrawingDevice>& device) {
    // Overwrites the values in place, so that elements already holding the shared device see the
    // new resolution.
    if (device) *device_ = *device;
}

void VDrawing::SetResolution(double horizontal, double vertical) {
    // Dots per inch become pixels per centimetre: 96 / 2.54 is about 37.8.
    device_->pixelsPerCmX = horizontal / 2.54;
    device_->pixelsPerCmY = vertical / 2.54;
}

void VDrawing::SetSize(double width, double height) {
    width_ = width;
    height_ = height;
    // Called after the size is stored, so an override can already read it through GetWidth and
    // GetHeight.
    OnResize(width, height);
}

void VDrawing::AddEventHandler(std::uint32_t type, std::shared_ptr<VEventHandler> handler) {
    // A multimap keeps equal keys in insertion order.
    handlers_.emplace(type, std::move(handler));
}

bool VDrawing::DispatchEvent(VDrawingEvent& event) {
    const auto range = handlers_.equal_range(event.GetType());
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second->HandleEvent(event)) repaint_ = true;
        // Checked after the repaint answer, so the handler that consumes the event still counts.
        if (event.IsConsumed()) break;
    }
    // Also true when the flag was still set from before this event.
    return repaint_;
}

std::shared_ptr<void> VDrawing::GetItem(size_t index) const {
    if (index >= items_.size()) throw V_OUT_OF_BOUNDS();
    return items_[index];
}

std::shared_ptr<void> VDrawing::GetSecondItem(size_t index) const {
    if (index >= secondItems_.size()) throw V_OUT_OF_BOUNDS();
    return secondItems_[index];
}

void VDrawing::AddLayer(const std::wstring& name) {
    for (const auto& layer : layers_)
        if (layer->GetName() == name) return;
    layers_.push_back(std::make_shared<VLayer>(name));
}

std::shared_ptr<VLayer> VDrawing::GetLayer(const std::wstring& name) const {
    for (const auto& layer : layers_)
        if (layer->GetName() == name) return layer;
    throw V_RUNTIME_ERROR(std::wstring(L"Слой не найден"));
}
