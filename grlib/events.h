#pragma once
// What drawings, layers, areas and elements share: the active flag and the
// handling of events that a window passes to a drawing.
#include <cstdint>

// An event as a drawing receives it. Windows derive their own kinds.
class VDrawingEvent {
public:
    // The type of events that carry a point of the page.
    static constexpr std::uint32_t kPosition = 7;

    virtual ~VDrawingEvent() = default;
    virtual std::uint32_t GetType() const = 0;
    // True once a handler has taken the event; later handlers are not asked.
    virtual bool IsConsumed() const = 0;
    // The point in pixels of the page (events of type kPosition).
    virtual double GetX() const { return 0.0; }
    virtual double GetY() const { return 0.0; }
};

class VEventHandler {
public:
    virtual ~VEventHandler() = default;
    // True when the event changed something that needs a repaint.
    virtual bool HandleEvent(VDrawingEvent& event) = 0;
};

class VActiveObject {
public:
    explicit VActiveObject(bool active = true) : active_(active) {}
    virtual ~VActiveObject() = default;
    virtual void SetActive(bool active) { active_ = active; }
    virtual bool IsActive() const { return active_; }

private:
    bool active_;
};
