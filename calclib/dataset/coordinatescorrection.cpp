/*
 * Builds the coordinate correction marker by marker. Init copies and indexes the a-priori lists,
 * Bind looks up a partner at the corrected position, records the offset and may add a line, and
 * GetCorrection reads the newest line. Bind therefore depends on the lines left by earlier calls,
 * so markers come in ride order and Finish follows the last of them.
 */
#include "calclib/dataset/coordinatescorrection.h"

#include <boost/format.hpp>
#include <cmath>
#include <locale>

#include "baselib/classicformat.h"
#include "baselib/detectoptions.h"
#include "baselib/log.h"
#include "baselib/rounding.h"
#include "baselib/text.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/dataset/markertypes.h"

namespace {

// The length over which a new line's difference from the previous correction
// dies away, metres.
constexpr double kJumpLength = 1000;

const std::wstring& KindText(std::int32_t type) {
    static const std::wstring kinds[] = {L"", L"КМ", L"НК", L"КК", L"", L"RFID", L"LAT", L"LONG", L"GNSS"};
    return type >= 0 && type <= 8 ? kinds[type] : kNoText;
}

const std::wstring& ShortName(std::int32_t type) {
    const auto found = MARKER_TYPE_SHORT_NAMES.find(type);
    return found != MARKER_TYPE_SHORT_NAMES.end() ? found->second : kNoText;
}

bool IsYes(const wchar_t* key) { return RequireInitialized(GetDetectOptions()).GetOption(key).IsYes(); }

}  // namespace

void VCoordinatesCorrection::Init(const VAprinfo& aprinfo, std::uint64_t minPoints, std::uint64_t maxPoints) {
    minPoints_ = minPoints;
    maxPoints_ = maxPoints;
    Clear();
    aprioriLists_ = {aprinfo.markers_passport, aprinfo.markers};
    for (const VWayMarkerList& list : aprioriLists_) {
        VWayMarkerIndex& index = indexes_.emplace_back();
        // An a-priori marker without a finite coordinate has no place to bind to.
        for (std::size_t i = 0; i < list.markers.size(); ++i)
            if (std::isfinite(list.markers[i].abscoord)) index.Insert(list.markers[i], i);
    }
}

void VCoordinatesCorrection::Clear() {
    aprioriLists_.clear();
    indexes_.clear();
    used_.clear();
    points_.clear();
    deviations_.clear();
    kinds_.clear();
    sources_.clear();
    lines_.clear();
    texts_.clear();
    jump_ = 0;
    jumpCoord_ = 0;
}

double VCoordinatesCorrection::GetCorrection(double x) const {
    if (lines_.empty()) return 0;
    // At the takeover point the weight is 1, so the result equals the correction before the new
    // line. With a jump of 5 m, 1000 m away 5 * 0.37 = 1.8 m is still held back, 3000 m away 0.25
    // m.
    return lines_.back().GetY(x) - std::exp(-std::fabs(jumpCoord_ - x) / kJumpLength) * jump_;
}

const VWayMarker* VCoordinatesCorrection::FindPartner(const VWayMarker& moved) const {
    for (std::size_t list = 0; list < aprioriLists_.size(); ++list)
        if (const std::optional<std::size_t> found = indexes_[list].FindFirstMatch(moved))
            return &aprioriLists_[list].markers[*found];
    return nullptr;
}

void VCoordinatesCorrection::Bind(const VWayMarker& marker) {
    VWayMarker moved = marker;
    // Matching uses the corrected place: measured 12013 with a correction of 10 is looked up at
    // 12003.
    if (!lines_.empty()) moved.abscoord = marker.abscoord - GetCorrection(marker.abscoord);
    const VWayMarker* partner = FindPartner(moved);
    if (!partner) {
        VLogStream(4) << L"Маркер: [" << marker.GetDescription() << L"]. Не найдено соответствие в базе.";
        return;
    }
    // The comparison is by coordinate alone, so a partner also counts as used when the other
    // list's marker at the same place was bound.
    if (used_.count(*partner)) {
        VLogStream(4) << (ClassicFormat(L"Привязка: [%s] к [%s]. Маркер уже использован") % marker.GetDescription() %
                          partner->GetDescription())
                             .str();
        return;
    }
    // For that marker and a partner at 12000 the offset is 13 and the residual 3; lines are fitted
    // to the offset, since they describe the full correction.
    const double offset = marker.abscoord - partner->abscoord;
    const double residual = moved.abscoord - partner->abscoord;

    points_.emplace_back(marker.abscoord, offset);
    // Makes points_ a sliding window of the newest maxPoints_ offsets, which Finish then fits too;
    // deviations_ keeps the full history.
    if (IsYes(L"NO_ALL_MARKERS") && points_.size() > maxPoints_) points_.pop_front();
    deviations_.emplace_back(marker.abscoord, offset);
    kinds_.push_back(KindText(partner->type));
    sources_.push_back(partner->source);

    // Without the delay the first post or tag gives a level line at its offset, used until
    // minPoints_ points allow a fit.
    if (lines_.empty() && IsYes(L"NO_CORRECTION_DELAY") && (marker.type == kKmPost || marker.type == kRfid)) {
        lines_.emplace_back(0, 1, -offset);
        jump_ = 0;
        jumpCoord_ = 0;
    } else if (points_.size() >= minPoints_) {
        const line_t line = FitLine(points_);
        if (!lines_.empty()) {
            // Must run before push_back: GetCorrection still answers from the old line and the old
            // jump, and the difference makes the correction continuous at this marker.
            jump_ = line.GetY(marker.abscoord) - GetCorrection(marker.abscoord);
            jumpCoord_ = marker.abscoord;
        }
        lines_.push_back(line);
    }
    used_.insert(*partner);

    if (partner->type == kKmPost || partner->type == kGnssPoint) {
        boost::wformat text = ClassicFormat(L"Привязка %1%: %2% м");
        text % ShortName(partner->type);
        const double rounded = Round(residual);
        if (std::fabs(rounded) < 1.0e15)
            text % static_cast<long long>(rounded);
        else
            text % rounded;
        texts_.emplace_back(marker.abscoord, text.str());
    }
    VLogStream(4) << (ClassicFormat(L"Привязка: [%s] к [%s]. Поправка: %0.2f м [%0.2f]") % marker.GetDescription() %
                      partner->GetDescription() % offset % residual)
                         .str();
}

void VCoordinatesCorrection::Finish() {
    if (!CanFitLine(points_)) return;
    const line_t line = FitLine(points_);
    // No fading for the final line: it applies in full wherever it is read.
    jump_ = 0;
    jumpCoord_ = 0;
    lines_.push_back(line);
}
