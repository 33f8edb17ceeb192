#pragma once
// The chainage correction of a ride by its way markers: each marker found in
// the ride is bound to the equal marker of the a-priori data, the offset
// between the two positions is recorded, and correction lines fitted to the
// offsets move the following markers before they are matched. Offsets are
// measured minus a-priori, in metres.
#include <cstdint>
#include <deque>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "baselib/geometry.h"
#include "calclib/aprinfo/waymarkers.h"

class VAprinfo;

class VCoordinatesCorrection {
public:
    // (coordinate, value) pairs.
    using Points = std::deque<point_t>;
    using Texts = std::deque<std::pair<double, std::wstring>>;

    // Empty; 18 points before a line is fitted while binding, no limit on
    // the points kept.
    VCoordinatesCorrection() = default;

    // Starts a computation: keeps the two counts (all ones for none), empties
    // every list, result and line, and copies the a-priori lists
    // "markers_passport" and "markers", searched in that order.
    void Init(const VAprinfo& aprinfo, std::uint64_t minPoints, std::uint64_t maxPoints);
    // Binds one marker of the ride to its a-priori partner: the first a-priori
    // marker that matches it moved by the current correction. A marker
    // without a partner, or whose partner is bound already, is only logged.
    void Bind(const VWayMarker& marker);
    // Fits the final line over every point when there are more than 8.
    void Finish();
    // Empties the lists, results and lines as Init does; the counts stay.
    void Clear();

    // 0 without lines; else the newest line at x minus the jump it made,
    // dying away with a length of 1000 m from where it took over.
    double GetCorrection(double x) const;

    // --- Results ------------------------------------------------------------
    // One (measured coordinate, offset) per binding.
    const Points& GetDeviations() const { return deviations_; }
    // The kind texts of the bound a-priori markers: "КМ", "НК", "КК", "RFID",
    // "LAT", "LONG", "GNSS", empty for other types.
    const std::deque<std::wstring>& GetKinds() const { return kinds_; }
    const std::deque<std::wstring>& GetSources() const { return sources_; }
    // "Привязка Км: 13 м" for kilometre posts and GNSS points, by coordinate.
    const Texts& GetTexts() const { return texts_; }
    // The correction lines, newest at the back.
    const std::deque<line_t>& GetLines() const { return lines_; }
    const Points& GetPoints() const { return points_; }
    double GetJump() const { return jump_; }
    double GetJumpCoord() const { return jumpCoord_; }
    std::uint64_t GetMinPoints() const { return minPoints_; }
    std::uint64_t GetMaxPoints() const { return maxPoints_; }

private:
    // A-priori markers already bound; those with one coordinate count as one.
    struct ByCoordinate {
        bool operator()(const VWayMarker& l, const VWayMarker& r) const { return l.abscoord < r.abscoord; }
    };
    // The first a-priori marker that matches the moved one; none when none.
    const VWayMarker* FindPartner(const VWayMarker& moved) const;

    std::uint64_t minPoints_ = 18;
    std::uint64_t maxPoints_ = ~std::uint64_t{0};
    std::deque<VWayMarkerList> aprioriLists_;
    // One matching index per a-priori list.
    std::vector<VWayMarkerIndex> indexes_;
    std::set<VWayMarker, ByCoordinate> used_;
    Points points_;
    Points deviations_;
    std::deque<std::wstring> kinds_;
    std::deque<std::wstring> sources_;
    std::deque<line_t> lines_;
    Texts texts_;
    double jump_ = 0;
    double jumpCoord_ = 0;
};
