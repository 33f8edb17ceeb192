#pragma once
// The interface through which axes, legends and graphs read a data series.
#include <cfloat>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "grlib/events.h"

// A range of values a series may be limited to; stored, not read by drawing.
struct VDataRange {
    double lower = -DBL_MAX;
    bool lowerFree = true;
    double upper = DBL_MAX;
    bool upperFree = true;
};

class VDataProvider : public VEventHandler, public VActiveObject {
public:
    bool HandleEvent(VDrawingEvent& event) override { return false; }

    virtual void Load() = 0;
    virtual void SetName(const std::wstring& name) { name_ = name; }
    virtual std::wstring GetName() const { return name_; }

    // Points by index; an index not below GetCount throws std::out_of_range.
    virtual size_t GetCount() const = 0;
    virtual double GetX(size_t index) const = 0;
    virtual double GetY(size_t index) const = 0;
    virtual double GetSizeX(size_t index) const = 0;
    virtual double GetSizeY(size_t index) const = 0;
    virtual std::int64_t GetFlags(size_t index) const = 0;
    virtual std::wstring GetLabel(size_t index) const = 0;
    virtual std::wstring GetShortLabel(size_t index) const = 0;
    virtual std::wstring GetLabelX(size_t index) const = 0;
    virtual std::wstring GetLabelY(size_t index) const = 0;

    // Bounds of the points, sizes included.
    virtual double GetMinY() const = 0;
    virtual double GetMaxY() const = 0;
    virtual double GetMinX() const = 0;
    virtual double GetMaxX() const = 0;

    // Fills the list with the first and the last index of the points to draw
    // in the window; empty when there is nothing to draw.
    virtual void GetVisibleRange(std::vector<size_t>& indexes, double minX, double maxY, double maxX,
                                 double minY) const = 0;

    // Selection: one index (-1 none) and a range of indexes.
    virtual void SetSelected(std::int64_t index) { selected_ = index; }
    virtual std::int64_t GetSelected() const { return selected_; }
    virtual void ClearSelected() { selected_ = -1; }
    // Every index from first to last, ascending; none when first > last.
    virtual void SelectRange(std::uint64_t first, std::uint64_t last);
    virtual void ClearRange() { selectedRange_.clear(); }
    const std::vector<std::uint64_t>& GetSelectedRange() const { return selectedRange_; }

    virtual void SetSource(std::shared_ptr<void> source) { source_ = std::move(source); }
    virtual void SetFirstRange(const VDataRange& range) { firstRange_ = range; }
    virtual void SetSecondRange(const VDataRange& range) { secondRange_ = range; }

private:
    std::int64_t selected_ = -1;
    std::vector<std::uint64_t> selectedRange_;
    std::shared_ptr<void> source_;
    std::wstring name_;
    VDataRange firstRange_;
    VDataRange secondRange_;
};
