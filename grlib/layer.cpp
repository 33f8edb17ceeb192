/*
 * Paints a layer's elements and passes events to them. Paint sorts the shared deque in place, so
 * later events reach the elements in that sorted order.
 */
#include "grlib/layer.h"

#include <algorithm>

#include "baselib/exceptions.h"
#include "grlib/cairoutil.h"

void VLayer::AddElement(std::shared_ptr<VElement> element) {
    if (!element) throw V_NULL_POINTER();
    elements_.push_back(std::move(element));
}

void VLayer::Paint(cairo_t* cr) {
    if (!visible_) return;
    std::stable_sort(elements_.begin(), elements_.end(),
                     [](const auto& a, const auto& b) { return a->GetOrder() < b->GetOrder(); });
    for (auto it = elements_.rbegin(); it != elements_.rend(); ++it) {
        VElement& element = **it;
        element.BeginPaint(cr);
        element.Paint(cr);
        CHECK_CAIRO_STATUS(cairo_status(cr));
        element.EndPaint(cr);
    }
}

bool VLayer::HandleEvent(VDrawingEvent& event) {
    if (!IsActive()) return false;
    bool changed = false;
    // The call stands left of ||, so it runs even when changed is already true.
    for (const auto& element : elements_) changed = element->HandleEvent(event) || changed;
    return changed;
}
