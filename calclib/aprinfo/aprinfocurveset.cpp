/*
 * Turns the plan and level curves on a range [a, b] into linear pieces of level, curvature,
 * versine and gauge, plus thread records. BuildLevel and BuildPlan first fill the gaps between
 * curves, then cut each present curve into pieces at its labels, and last cover the straights
 * around them from the norms in VAprinfo. The lists are sorted between these steps because the
 * later ones compare neighbours only. Overlaps do not stop the work but come back as messages,
 * those about curves before those about pieces. The free functions at the end turn runs of
 * constant norms into records and gauge ramps.
 */
#include "calclib/aprinfo/aprinfocurveset.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <sstream>

#include "baselib/trackunits.h"
#include "calclib/aprinfo/aprinfo.h"

namespace {

// Each prefix ends with a space because the coordinates are appended straight after it. The first
// two report whole curves in FillCurveGaps, the last two report pieces in RepairOverlaps.
const wchar_t kLevelCurvesOverlap[] = L"Перекрывающиеся кривые на уровне на участке ";
const wchar_t kPlanCurvesOverlap[] = L"Перекрывающиеся кривые на плане на участке ";
const wchar_t kLevelPiecesOverlap[] = L"Перекрывающиеся элементы паспортной линии на уровне в районе ";
const wchar_t kPlanPiecesOverlap[] = L"Перекрывающиеся элементы паспортной линии на плане в районе ";

template <class T>
void SortRecords(VAprinfoList<T>& list) {
    // Stable, so records that compare equal keep the order in which they were added.
    std::stable_sort(list.records.begin(), list.records.end());
}

template <class T>
void AddAll(VAprinfoList<T>& list, const std::vector<T>& records) {
    for (const T& record : records) list.Add(record);
}

template <class T>
void Append(std::vector<T>& to, const std::vector<T>& more) {
    to.insert(to.end(), more.begin(), more.end());
}

// Fillers go to the end of the list; the curves present before are read in
// list order. Overlapping neighbours are reported with the standard wide
// stream format of their coordinates.
template <class Curve>
std::vector<std::wstring> FillCurveGaps(VAprinfoList<Curve>& list, double a, double b, const wchar_t* overlapText) {
    std::vector<std::wstring> messages;
    const auto filler = [](double from, double to) { return RecordOver<Curve>(from, to); };
    // An empty list gets one filler over the whole range, and the early return keeps At(0) and
    // Back() below from being asked of an empty list.
    if (list.IsEmpty()) {
        list.Add(filler(a, b));
        return messages;
    }
    const VAprinfoReadList<Curve> curves(list.records);
    const std::int64_t n = static_cast<std::int64_t>(curves.Size());
    // Neighbours are compared in list order, so the curves have to arrive sorted. With [a, b] =
    // [0, 1000] and curves [200, 400] and [600, 700] the fillers are [0, 200], [400, 600] and
    // [700, 1000].
    const double firstBase = curves.At(0).base, lastEnd = curves.Back().end;
    if (a < firstBase) list.Add(filler(a, firstBase));
    for (std::int64_t i = 1; i < n; ++i) {
        const double h = curves.At(i - 1).end, l = curves.At(i).base;
        // The message names the shared stretch: a curve ending at 400 before one starting at 350
        // gives 350 - 400. The curves stay as they are and no filler goes between them.
        if (h > l) {
            std::wostringstream text;
            text << overlapText << l << L" - " << h;
            messages.push_back(text.str());
        } else {
            list.Add(filler(h, l));
        }
    }
    if (b > lastEnd) list.Add(filler(lastEnd, b));
    SortRecords(list);
    return messages;
}

bool PairInRange(const VAprinfoReadList<VAprinfoCrvLabel>& labels, std::int64_t k, double a, double b) {
    return labels.At(k - 1).coord <= b && labels.At(k).coord >= a;
}

// Transitions at both ends of a curve, then circular parts at even and
// transitions between them at odd pairs.
std::int32_t PieceType(std::int64_t k, std::int64_t pairs) {
    // Six labels make five pairs, typed transition, circular, inner transition, circular,
    // transition. The end test comes first because pair 1 is odd too and would otherwise count as
    // an inner transition. StraightRanges relies on the two transition types being distinct.
    if (k == 1 || k == pairs) return kZLTransition;
    return k % 2 == 1 ? kZLInnerTransition : kZLCircular;
}

// The piece between labels k - 1 and k with the given values, cut to [a, b]
// with the values interpolated at the cuts.
VAprinfoZLRecord CurvePiece(const VAprinfoReadList<VAprinfoCrvLabel>& labels, std::int64_t k, double valueBase,
                            double valueEnd, double a, double b) {
    VAprinfoZLRecord piece;
    piece.base = labels.At(k - 1).coord;
    piece.end = labels.At(k).coord;
    piece.zlType = PieceType(k, static_cast<std::int64_t>(labels.Size()) - 1);
    piece.value_base = valueBase;
    piece.value_end = valueEnd;
    // A copy of the uncut piece, so that the cut at b still interpolates over the full length
    // after the cut at a has changed piece.
    const VAprinfoZLRecord whole = piece;
    const auto valueAt = [&whole](double x) {
        return whole.value_base + (whole.value_end - whole.value_base) * (x - whole.base) / (whole.end - whole.base);
    };
    // The strict comparisons let valueAt run only on a piece of positive length, so it does not
    // divide by zero. A piece from 100 to 200 with values 0 to 10 and a = 150 becomes 150 to 200
    // with values 5 to 10.
    if (whole.base < a && a < whole.end) {
        piece.base = a;
        piece.value_base = valueAt(a);
    }
    if (whole.base < b && b < whole.end) {
        piece.end = b;
        piece.value_end = valueAt(b);
    }
    return piece;
}

// Overlapping neighbours meet at their midpoint, values unchanged.
std::vector<std::wstring> RepairOverlaps(VAprinfoList<VAprinfoZLRecord>& list, const VAprinfo& aprinfo,
                                         const wchar_t* overlapText) {
    std::vector<std::wstring> messages;
    auto& pieces = list.records;
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        // Only neighbours are compared, so the list must be sorted beforehand. Pieces that merely
        // touch are left alone.
        if (!(pieces[i - 1].end > pieces[i].base)) continue;
        // The text is put together before the ends move, since it reports the original overlap.
        messages.push_back(overlapText + aprinfo.GetWayCoord(pieces[i].base).Format() + L" - " +
                           aprinfo.GetWayCoord(pieces[i - 1].end).Format() + L"\n");
        // An end at 510 and a next base at 500 both become 505.
        const double middle = (pieces[i - 1].end + pieces[i].base) / 2;
        pieces[i - 1].end = middle;
        pieces[i].base = middle;
    }
    return messages;
}

// The straight ranges around the curve pieces: before the first, between an
// exit transition and the next entry, after the last; [a, b] without pieces.
std::vector<std::pair<double, double>> StraightRanges(const std::vector<VAprinfoZLRecord>& pieces, double a,
                                                      double b) {
    std::vector<std::pair<double, double>> ranges;
    if (pieces.empty()) return {{a, b}};
    if (a < pieces.front().base) ranges.emplace_back(a, pieces.front().base);
    // Inside a curve with circular parts an entry transition is followed by a circular part, so
    // two outer transitions in a row mark the boundary between curves.
    for (std::size_t i = 1; i < pieces.size(); ++i)
        if (pieces[i].zlType == kZLTransition && pieces[i - 1].zlType == kZLTransition)
            ranges.emplace_back(pieces[i - 1].end, pieces[i].base);
    if (b > pieces.back().end) ranges.emplace_back(pieces.back().end, b);
    return ranges;
}

VAprinfoZLRecord FlatPiece(double from, double to, std::int32_t zlType, double value) {
    VAprinfoZLRecord piece = RecordOver<VAprinfoZLRecord>(from, to);
    piece.zlType = zlType;
    piece.value_base = piece.value_end = value;
    return piece;
}

// Wear is constant along a record while the gauge may run from widthBegin to widthEnd. Transitions
// and the straights between curves are stored with radius 0.
VAprinfoWidthRecord WidthRecord(double from, double to, std::int32_t zlType, float radius, float widthBegin,
                                float widthEnd, float wear) {
    VAprinfoWidthRecord record = RecordOver<VAprinfoWidthRecord>(from, to);
    record.zlType = zlType;
    record.Radius = radius;
    record.width_begin = widthBegin;
    record.width_end = widthEnd;
    record.wear_begin = record.wear_end = wear;
    return record;
}

// Falls back to kDefaultGauge where no norm is found at x, so a transition still gets a gauge at
// its outer end.
float GaugeNormAt(const VAprinfo& aprinfo, double x) {
    const VAprinfoIndexRecord* norm = aprinfo.nwidthStraightList.Find(x);
    return norm ? static_cast<float>(norm->value) : kDefaultGauge;
}

// What one plan curve adds to the plan lines.
struct PlanCurveLines {
    // The three vectors run in step, one entry per label pair in range. They are gathered here
    // first so that a curve found short of radius records leaves nothing behind in the lists.
    std::vector<VAprinfoZLRecord> plan;
    std::vector<VAprinfoZLRecord> rich;
    std::vector<VAprinfoWidthRecord> widths;
};

// The lines of the curve's label pairs on [a, b]; none when a pair needs a
// radius record the curve lacks.
std::optional<PlanCurveLines> PlanLinesOf(const VAprinfoPlanCurve& curve, double a, double b,
                                          const VAprinfo& aprinfo) {
    PlanCurveLines lines;
    const VAprinfoReadList<VAprinfoCrvLabel> labels(curve.label);
    // The caller must have ruled out an empty vector, because front() and back() below are used
    // without a check.
    const std::vector<VAprinfoPlanRadius>& radii = curve.radius;
    const std::int64_t pairs = static_cast<std::int64_t>(labels.Size()) - 1;
    for (std::int64_t k = 1; k <= pairs; ++k) {
        if (!PairInRange(labels, k, a, b)) continue;
        const VAprinfoZLRecord piece = CurvePiece(labels, k, labels.At(k - 1).value, labels.At(k).value, a, b);
        lines.plan.push_back(piece);
        VAprinfoZLRecord rich = piece;
        // Converted after the cut, from the values that already belong to the cut ends.
        rich.value_base = CurvatureToVersine(piece.value_base);
        rich.value_end = CurvatureToVersine(piece.value_end);
        lines.rich.push_back(rich);
        // The entry transition runs from the straight gauge norm at its start to the width of the
        // first circular part; the exit transition mirrors this with the last part. The norm is
        // looked up at the end of the piece after cutting, not at the label.
        if (k == 1) {
            const VAprinfoPlanRadius& first = radii.front();
            lines.widths.push_back(WidthRecord(piece.base, piece.end, kZLTransition, 0,
                                               GaugeNormAt(aprinfo, piece.base), float(first.width),
                                               float(first.wear)));
        } else if (k == pairs) {
            const VAprinfoPlanRadius& last = radii.back();
            lines.widths.push_back(WidthRecord(piece.base, piece.end, kZLTransition, 0, float(last.width),
                                               GaugeNormAt(aprinfo, piece.end), float(last.wear)));
        } else if (k % 2 == 1) {
            // Pair 3 gives c = 1 and lies between radii[0] and radii[1]. Checking c is enough,
            // since k is at least 3 here and c - 1 is then in range too.
            const std::size_t c = static_cast<std::size_t>((k - 1) / 2);
            if (c >= radii.size()) return std::nullopt;
            const VAprinfoPlanRadius& before = radii[c - 1];
            const VAprinfoPlanRadius& after = radii[c];
            // Wear comes from the part with the smaller radius; on a tie the earlier part is
            // taken.
            const VAprinfoPlanRadius& sharper = after.radius < before.radius ? after : before;
            lines.widths.push_back(WidthRecord(piece.base, piece.end, kZLInnerTransition, 0, float(before.width),
                                               float(after.width), float(sharper.wear)));
        } else {
            // Pair 2 gives radii[0] and pair 4 gives radii[1]. The orientation is multiplied in
            // below, so the stored radius carries the side of the turn as its sign.
            const std::size_t c = static_cast<std::size_t>(k / 2 - 1);
            if (c >= radii.size()) return std::nullopt;
            const VAprinfoPlanRadius& circle = radii[c];
            lines.widths.push_back(WidthRecord(piece.base, piece.end, kZLCircular,
                                               float(curve.orientation * circle.radius), float(circle.width),
                                               float(circle.width), float(circle.wear)));
        }
    }
    return lines;
}

}  // namespace

std::vector<std::wstring> VAprinfoCurveSet::FillLevelCurveGaps(double a, double b) {
    return FillCurveGaps(curveLevelList, a, b, kLevelCurvesOverlap);
}

std::vector<std::wstring> VAprinfoCurveSet::FillPlanCurveGaps(double a, double b) {
    return FillCurveGaps(curvePlanList, a, b, kPlanCurvesOverlap);
}

std::vector<std::wstring> VAprinfoCurveSet::BuildLevelZeroLine(double a, double b, const VAprinfo& aprinfo) {
    zlLevelList.Clear();
    for (const VAprinfoLevelCurve& curve : curveLevelList.records) {
        // A piece needs two labels. A curve skipped here adds no pieces, so its stretch can be
        // covered as a straight further down.
        if (!curve.isThere || curve.label.size() < 2) continue;
        const VAprinfoReadList<VAprinfoCrvLabel> labels(curve.label);
        const std::int64_t pairs = static_cast<std::int64_t>(labels.Size()) - 1;
        for (std::int64_t k = 1; k <= pairs; ++k) {
            if (!PairInRange(labels, k, a, b)) continue;
            // The straight norms meet the curve at its first and last marks.
            const double valueBase =
                k == 1 ? aprinfo.GetStraightLevelNorm(labels.At(0).coord) : labels.At(k - 1).value;
            const double valueEnd =
                k == pairs ? aprinfo.GetStraightLevelNorm(labels.Back().coord) : labels.At(k).value;
            zlLevelList.Add(CurvePiece(labels, k, valueBase, valueEnd, a, b));
        }
    }
    SortRecords(zlLevelList);
    std::vector<std::wstring> messages = RepairOverlaps(zlLevelList, aprinfo, kLevelPiecesOverlap);

    // Taken before the straights are added, while an empty list still means that no curve piece
    // lies in the range.
    const std::int32_t straightType = zlLevelList.IsEmpty() ? kZLNoCurves : kZLStraight;
    std::vector<VAprinfoZLRecord> straights;
    for (const auto& [m, l] : StraightRanges(zlLevelList.records, a, b)) {
        // Each norm record found becomes a flat piece with its own value; a range without norms
        // gets one flat piece of value 0.
        const std::vector<VAprinfoIndexRecord> norms = aprinfo.nlevelStraightList.GetInRange(m, l, true);
        if (norms.empty())
            straights.push_back(FlatPiece(m, l, straightType, 0));
        else
            Append(straights, ZLRecordsFromIndexRecords(norms, straightType));
    }
    AddAll(zlLevelList, straights);
    SortRecords(zlLevelList);

    // Holes that remain are bridged by sloped pieces: one ending at 300 with value 20 before one
    // starting at 320 with value 40 gives a connector from 20 to 40. They are collected apart
    // because adding inside the loop would change the records it is walking.
    std::vector<VAprinfoZLRecord> connectors;
    const auto& pieces = zlLevelList.records;
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        if (!(pieces[i - 1].end < pieces[i].base)) continue;
        VAprinfoZLRecord connector = FlatPiece(pieces[i - 1].end, pieces[i].base, kZLStraight, 0);
        connector.value_base = pieces[i - 1].value_end;
        connector.value_end = pieces[i].value_base;
        connectors.push_back(connector);
    }
    AddAll(zlLevelList, connectors);
    SortRecords(zlLevelList);
    return messages;
}

std::vector<std::wstring> VAprinfoCurveSet::BuildPlanZeroLines(double a, double b, const VAprinfo& aprinfo) {
    zlPlanList.Clear();
    zlRichList.Clear();
    widthList.Clear();
    threadList.Clear();
    for (const VAprinfoPlanCurve& curve : curvePlanList.records) {
        if (!curve.isThere || curve.label.empty() || curve.radius.empty()) continue;
        const std::optional<PlanCurveLines> lines = PlanLinesOf(curve, a, b, aprinfo);
        // A curve lacking a needed radius record is dropped whole, its thread record included.
        if (!lines) continue;
        AddAll(zlPlanList, lines->plan);
        AddAll(zlRichList, lines->rich);
        AddAll(widthList, lines->widths);
        // The thread value is the negated turn sign, so orientation 1 is stored as -1. Straights
        // without a thread norm get 1 further down.
        threadList.Add(IndexRecordOver<VAprinfoIndexRecord>(curve.base, curve.end, -curve.orientation));
    }
    SortRecords(zlPlanList);
    SortRecords(zlRichList);
    SortRecords(widthList);
    SortRecords(threadList);
    std::vector<std::wstring> messages = RepairOverlaps(zlPlanList, aprinfo, kPlanPiecesOverlap);

    // Must be read before the loop below puts straights into zlPlanList, since it decides both the
    // piece type and the default flags.
    const bool noCurves = zlPlanList.IsEmpty();
    const std::int32_t straightType = noCurves ? kZLNoCurves : kZLStraight;
    // StraightRanges returns its own vector, so adding to zlPlanList inside the loop does not
    // disturb the ranges being walked.
    for (const auto& [m, l] : StraightRanges(zlPlanList.records, a, b)) {
        zlPlanList.Add(FlatPiece(m, l, straightType, 0));
        zlRichList.Add(FlatPiece(m, l, straightType, 0));
        const std::vector<VAprinfoIndexRecord> gauges = aprinfo.nwidthStraightList.GetInRange(m, l, true);
        if (gauges.empty())
            widthList.Add(WidthRecord(m, l, straightType, 0, kDefaultGauge, kDefaultGauge, 0));
        else
            AddAll(widthList, WidthRecordsFromPoints(BuildWidthPoints(gauges), straightType));
        const std::vector<VAprinfoIndexRecord> threads = aprinfo.threadStraightList.GetInRange(m, l, true);
        if (threads.empty()) threadList.Add(IndexRecordOver<VAprinfoIndexRecord>(m, l, 1));
        for (const VAprinfoIndexRecord& thread : threads)
            if (thread.end != thread.base) threadList.Add(thread);
    }
    if (noCurves) {
        widthList.isDefault = true;
        threadList.isDefault = true;
    }
    SortRecords(zlPlanList);
    SortRecords(zlRichList);
    SortRecords(widthList);
    SortRecords(threadList);
    return messages;
}

std::vector<std::wstring> VAprinfoCurveSet::BuildLevel(double a, double b, const VAprinfo& aprinfo) {
    std::vector<std::wstring> messages = FillLevelCurveGaps(a, b);
    Append(messages, BuildLevelZeroLine(a, b, aprinfo));
    return messages;
}

std::vector<std::wstring> VAprinfoCurveSet::BuildPlan(double a, double b, const VAprinfo& aprinfo) {
    std::vector<std::wstring> messages = FillPlanCurveGaps(a, b);
    Append(messages, BuildPlanZeroLines(a, b, aprinfo));
    return messages;
}

void VAprinfoCurveSet::BuildDefaultLevel(double a, double b, const VAprinfo& aprinfo) {
    // The overlap messages are dropped here; a caller that wants them has to use BuildLevel.
    BuildLevel(a, b, aprinfo);
    curveLevelList.isDefault = true;
    zlLevelList.isDefault = true;
}

void VAprinfoCurveSet::BuildDefaultPlan(double a, double b, const VAprinfo& aprinfo) {
    BuildPlan(a, b, aprinfo);
    // The width and thread lists are not flagged here, because BuildPlanZeroLines does that itself
    // when there are no curve pieces.
    curvePlanList.isDefault = true;
    zlPlanList.isDefault = true;
    zlRichList.isDefault = true;
}

void VAprinfoCurveSet::AddDefaultWidth(double a, double b) {
    // Adds to whatever widthList already holds, without clearing it first.
    widthList.Add(WidthRecord(a, b, kZLNoCurves, float(STRAIGHT_RADIUS), kDefaultGauge, kDefaultGauge, 0));
    widthList.isDefault = true;
}

void VAprinfoCurveSet::Clear() {
    curvePlanList.Clear();
    curveLevelList.Clear();
    zlLevelList.Clear();
    zlPlanList.Clear();
    zlRichList.Clear();
    widthList.Clear();
    threadList.Clear();
}

std::vector<VAprinfoIndexRecord> MergeEqualValues(const std::vector<VAprinfoIndexRecord>& records) {
    std::vector<VAprinfoIndexRecord> merged;
    for (std::size_t i = 0; i < records.size(); ++i) {
        // Only the values are compared, so a gap between equal neighbours is absorbed: 1520 on [0,
        // 100] and on [120, 200] become one record [0, 200]. The input must be in track order for
        // the new end to be right.
        if (i > 0 && records[i].value == records[i - 1].value)
            merged.back().end = records[i].end;
        else
            merged.push_back(records[i]);
    }
    return merged;
}

// Returns the corners of a gauge line that ramps between constant norms. With 1520 on [0, 1000]
// and 1524 on [1000, 2000] the change is 5 * 4 = 20, giving (0, 1520), (980, 1520), (1020, 1524)
// and (2000, 1524).
std::vector<std::pair<double, double>> BuildWidthPoints(const std::vector<VAprinfoIndexRecord>& norms) {
    std::vector<std::pair<double, double>> points;
    if (norms.empty()) return points;
    // Each mm of gauge difference takes 5 m on each side of a boundary.
    const auto change = [](const VAprinfoIndexRecord& from, const VAprinfoIndexRecord& to) {
        return 5.0 * std::fabs(double(to.value) - double(from.value));
    };
    const auto length = [](const VAprinfoIndexRecord& r) { return r.end - r.base; };
    const std::vector<VAprinfoIndexRecord> merged = MergeEqualValues(norms);
    std::vector<VAprinfoIndexRecord> kept;
    for (std::size_t j = 0; j < merged.size(); ++j) {
        // An inner norm too short for the ramps on both its sides is dropped. 1524 on [1000, 1030]
        // between two stretches of 1520 needs more than 20 + 20 = 40 and has 30. The first and
        // last norms stay, so kept is not empty.
        const bool inner = j > 0 && j + 1 < merged.size();
        if (!inner || length(merged[j]) > change(merged[j - 1], merged[j]) + change(merged[j], merged[j + 1]))
            kept.push_back(merged[j]);
    }
    // Closes the hole left by a dropped norm, or one already in the input, at its middle: here
    // both neighbours meet at 1015.
    for (std::size_t j = 1; j < kept.size(); ++j) {
        if (!(kept[j - 1].end < kept[j].base)) continue;
        const double middle = (kept[j - 1].end + kept[j].base) / 2;
        kept[j - 1].end = middle;
        kept[j].base = middle;
    }
    // Dropping a norm can bring equal values together, so they are merged again; the example ends
    // as a single 1520 record.
    const std::vector<VAprinfoIndexRecord> r = MergeEqualValues(kept);
    points.emplace_back(r.front().base, r.front().value);
    for (std::size_t j = 0; j + 1 < r.size(); ++j) {
        const double c = change(r[j], r[j + 1]);
        // An end norm no longer than its ramp gets no corner of its own. 1520 on [0, 10] before
        // 1524 gives no point at -10, and the ramp runs from (0, 1520) straight to (30, 1524).
        if (length(r[j]) > c) points.emplace_back(r[j].end - c, r[j].value);
        if (length(r[j + 1]) > c) points.emplace_back(r[j + 1].base + c, r[j + 1].value);
    }
    points.emplace_back(r.back().end, r.back().value);
    return points;
}

std::vector<VAprinfoWidthRecord> WidthRecordsFromPoints(const std::vector<std::pair<double, double>>& points,
                                                        std::int32_t zlType) {
    std::vector<VAprinfoWidthRecord> records;
    // Each record joins two successive points, so fewer than two points give no records.
    for (std::size_t i = 1; i < points.size(); ++i)
        records.push_back(WidthRecord(points[i - 1].first, points[i].first, zlType, 0, float(points[i - 1].second),
                                      float(points[i].second), 0));
    return records;
}

std::vector<VAprinfoZLRecord> ZLRecordsFromIndexRecords(const std::vector<VAprinfoIndexRecord>& records,
                                                        std::int32_t zlType) {
    std::vector<VAprinfoZLRecord> pieces;
    for (const VAprinfoIndexRecord& record : records)
        pieces.push_back(FlatPiece(record.base, record.end, zlType, record.value));
    return pieces;
}
