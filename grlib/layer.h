#pragma once
// A named layer of a drawing: the elements it paints.
#include <cairo.h>

#include <deque>
#include <memory>
#include <string>

#include "grlib/element.h"
#include "grlib/events.h"

class VLayer : public VEventHandler, public VActiveObject {
public:
    explicit VLayer(std::wstring name) : name_(std::move(name)) {}

    const std::wstring& GetName() const { return name_; }
    // Appends at the back; throws "Null pointer" for an empty pointer.
    void AddElement(std::shared_ptr<VElement> element);
    size_t GetElementCount() const { return elements_.size(); }

    bool IsVisible() const { return visible_; }
    void SetVisible(bool visible) { visible_ = visible; }

    // Sorts the elements stably by order, then paints them from the last to
    // the first, so that the first ends on top. Cairo's status is checked
    // after each element; a failure throws with its text.
    void Paint(cairo_t* cr);
    // Every element in turn, none skipped; false for an inactive layer.
    bool HandleEvent(VDrawingEvent& event) override;

private:
    std::deque<std::shared_ptr<VElement>> elements_;
    bool visible_ = true;
    std::wstring name_;
};
