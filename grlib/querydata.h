#pragma once
// A data series loaded by one SQL query, its values bound to its markers.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dblib/dblib.h"
#include "grlib/dataprovider.h"

// One row of the result.
struct VQueryPoint {
    double x = 0;
    double y = 0;
    double size_x = 0;
    double size_y = 0;
    std::wstring label;
    std::wstring short_label;
    std::wstring label_x;
    std::wstring label_y;
    std::int64_t flags = 0;
};

// Reads the columns "x", "y", "size_x", "size_y", "label", "short_label",
// "label_x", "label_y" and "flags" (any letter case) of each row; an absent
// column gives 0 or the empty text, and so does NULL.
class VQueryData : public VDataProvider {
public:
    // Runs the query at once. Throws what Load throws.
    VQueryData(std::shared_ptr<VIBDatabase> database, std::shared_ptr<VIBTransaction> transaction,
               VBoundSql query);

    // Runs the query again, replacing points and bounds. Database errors pass
    // through; a result of fewer than two columns throws "Ошибка в запросе: "
    // and the query text, and leaves the points as they were.
    void Load() override;

    size_t GetCount() const override { return points_.size(); }
    double GetX(size_t index) const override { return Point(index).x; }
    double GetY(size_t index) const override { return Point(index).y; }
    double GetSizeX(size_t index) const override { return Point(index).size_x; }
    double GetSizeY(size_t index) const override { return Point(index).size_y; }
    std::int64_t GetFlags(size_t index) const override { return Point(index).flags; }
    std::wstring GetLabel(size_t index) const override { return Point(index).label; }
    std::wstring GetShortLabel(size_t index) const override { return Point(index).short_label; }
    std::wstring GetLabelX(size_t index) const override { return Point(index).label_x; }
    std::wstring GetLabelY(size_t index) const override { return Point(index).label_y; }

    // Without points the minimums are the largest double and the maximums its negative.
    double GetMinY() const override { return minY_; }
    double GetMaxY() const override { return maxY_; }
    double GetMinX() const override { return minX_; }
    double GetMaxX() const override { return maxX_; }

    // The points must ascend in x (the query's ORDER BY). The range reaches
    // the last point left of minX and the first point at or right of maxX, so
    // that lines run on to the window's edges; the y limits are not used.
    void GetVisibleRange(std::vector<size_t>& indexes, double minX, double maxY, double maxX,
                         double minY) const override;

    const VBoundSql& GetQuery() const { return query_; }

private:
    const VQueryPoint& Point(size_t index) const;

    std::shared_ptr<VIBDatabase> database_;
    std::shared_ptr<VIBTransaction> transaction_;
    VBoundSql query_;
    std::vector<VQueryPoint> points_;
    double minX_ = DBL_MAX;
    double maxX_ = -DBL_MAX;
    double minY_ = DBL_MAX;
    double maxY_ = -DBL_MAX;
};
