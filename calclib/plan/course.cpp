/*
 * Produces the course of the track and the curvature derived from it. One load takes the measured
 * course, adds the meridian convergence and removes spikes; another integrates the curvature of a
 * rail's alignment into a course; the last goes the other way, from a course to its slope. The
 * first two call Create before checking their inputs, so their failing exits clear loaded_ again.
 */
#include "calclib/plan/course.h"

#include <cmath>

#include "baselib/calcoptions.h"
#include "baselib/geometry.h"
#include "baselib/log.h"
#include "baselib/trackunits.h"
#include "calclib/dataset/dataset.h"
#include "calclib/kernels/paramprocessing.h"
#include "z7flib/parametercodes.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

}  // namespace

// Works in place on the inclusive range, so a repaired sample is the left neighbour of the next
// one. The bound on i + 1 covers an empty vector and a last index beyond the end.
void RemoveCourseSpikes(std::vector<float>& course, std::size_t first, std::size_t last) {
    for (std::size_t i = first; i <= last && i + 1 < course.size(); ++i) {
        // The first sample has no left neighbour to compare with.
        if (i == 0) continue;
        // Both neighbours must differ by more than a quarter turn, which tells a spike from a
        // step. In 0.1, 3.0, 0.3 the middle becomes 0.2, while 0.1, 3.0, 3.1 stays as it is.
        if (std::fabs(course[i - 1] - course[i]) > kPi / 2 && std::fabs(course[i + 1] - course[i]) > kPi / 2)
            course[i] = 0.5f * (course[i + 1] + course[i - 1]);
    }
}

double GetZoneMeridian(VDataSet& data, double lambda) {
    // Zero stands for a meridian that is not set; any other value overrides the zone rule.
    if (const double central = data.GetCentralMeridian(); central != 0) return central;
    const double z = angle_t::FromDMS(6, 0, 0).GetRadians();
    // The middle of the six-degree zone that holds lambda. A longitude equal to 37.6 degrees lies
    // in the seventh zone, 36 to 42, whose meridian is 39.
    return z * (std::floor(lambda / z) + 1) - z / 2;
}

// Chooses the source of positions once for later calls of At, preferring the GPS pair. It only
// tests whether the channels are loaded, so the caller must load them first. With the option off
// or no complete pair the pointers stay null and At gives 0. The object keeps references into the
// data set and must not outlive it.
VMeridianConvergence::VMeridianConvergence(VDataSet& data) : data_(data) {
    if (!RequireInitialized(GetCalcOptions()).GetOption(L"USE_CONVERGENCE").IsYes()) return;
    VTemplateParameter<double>&gpsLatitude = data.GetDoubleParameter(pcode::GPS_LATITUDE),
    &gpsLongitude = data.GetDoubleParameter(pcode::GPS_LONGITUDE);
    VParameter &latitude = data.GetParameter(pcode::LATITUDE), &longitude = data.GetParameter(pcode::LONGITUDE);
    if (gpsLatitude.IsLoaded() && gpsLongitude.IsLoaded()) {
        gpsLatitude_ = &gpsLatitude;
        gpsLongitude_ = &gpsLongitude;
    } else if (latitude.IsLoaded() && longitude.IsLoaded()) {
        latitude_ = &latitude;
        longitude_ = &longitude;
    }
}

double VMeridianConvergence::At(std::size_t index) const {
    double phi = 0, lambda = 0;
    // The pointers are set in pairs, so testing the latitude is enough.
    if (gpsLatitude_) {
        phi = gpsLatitude_->At(index);
        lambda = gpsLongitude_->At(index);
    } else if (latitude_) {
        phi = latitude_->At(index);
        lambda = longitude_->At(index);
    } else {
        return 0;
    }
    // A sample without a position (a GPS value that is no number) has none.
    if (!std::isfinite(phi) || !std::isfinite(lambda)) return 0;
    // Zero on the zone's meridian and at the equator; the sign changes from one side of the
    // meridian to the other.
    return std::sin(phi) * (lambda - GetZoneMeridian(data_, lambda));
}

// Builds the whole object for one sample, reading the options again; a loop should keep one
// VMeridianConvergence, as VCourse::Load does.
double GetMeridianConvergence(VDataSet& data, std::size_t index) { return VMeridianConvergence(data).At(index); }

bool VCourse::Load(VDataSet& data) {
    if (IsLoaded()) return true;
    Create(data.GetKadrCount(), 0, 0);
    if (!data.LoadInput(pcode::KURS)) {
        loaded_ = false;
        return Missing();
    }
    // More than a test for the log message: these calls load the positions that
    // VMeridianConvergence later looks for. The second pair is tried only when the GPS pair fails,
    // and a failure of both does not stop the load.
    if (!(data.LoadInput(pcode::GPS_LATITUDE) && data.LoadInput(pcode::GPS_LONGITUDE)) &&
        !(data.LoadInput(pcode::LATITUDE) && data.LoadInput(pcode::LONGITUDE)))
        VLogStream(2) << L"Курс рассчитан без учета схождения меридианов.";
    VParameter& kurs = data.GetParameter(pcode::KURS);
    // Zeros before the first and after the last measured sample are not corrected and get no
    // course. A negative index means that the channel has no nonzero sample.
    const std::int64_t first = kurs.GetFirstNonZero(), last = kurs.GetLastNonZero();
    if (first >= 0 && last >= 0) {
        // One past the last sample, limited to the size of the result.
        const std::size_t end = std::min<std::size_t>(static_cast<std::size_t>(last) + 1, values_.size());
        // Made only for samples to do: making it reads the options.
        if (static_cast<std::size_t>(first) < end) {
            const VMeridianConvergence convergence(data);
            for (std::size_t j = static_cast<std::size_t>(first); j < end; ++j)
                values_[j] = static_cast<float>(kurs.At(j) + convergence.At(j) * kPi / 180);
        }
        RemoveCourseSpikes(values_, static_cast<std::size_t>(first), static_cast<std::size_t>(last));
    }
    return Done();
}

bool VCourseRich::Load(VDataSet& data, int side) {
    if (IsLoaded()) return true;
    Create(data.GetKadrCount(), 0, 0);
    // Any side that is not negative, zero included, takes the right rail.
    const std::int32_t rich = side < 0 ? pcode::RICH_LEFT : pcode::RICH_RIGHT;
    if (!data.LoadInput(rich) || !data.LoadInput(pcode::ABS_COORD)) {
        loaded_ = false;
        return Missing();
    }
    const VParameter& alignment = data.GetParameter(rich);
    const std::vector<double>& x = data.GetAbsCoord().GetValues();
    // The integration reads the alignment and the coordinates by the same index, so unequal
    // lengths are refused.
    if (alignment.GetCount() != x.size()) {
        loaded_ = false;
        return Missing();
    }
    // Integration gives only changes of the course, so it needs a starting value: the first
    // measured course or, without one, 0, which makes the result relative.
    const double start = data.LoadInput(pcode::KURS) && data.GetParameter(pcode::KURS).GetCount() > 0
                             ? data.GetParameter(pcode::KURS).At(0)
                             : 0.0;
    IntegrateCurvature(values_, x, start, [&](std::size_t i) { return VersineToCurvature(alignment.At(i)); });
    return Done();
}

// The course must already be loaded by the caller. The slope is written into this object, which is
// why Create comes first, and is then scaled in place.
bool VCurvFromKurs::Load(VParameter& course, const VAbsCoordData& absCoord) {
    if (IsLoaded()) return true;
    if (!course.IsLoaded() || !absCoord.IsLoaded()) return Missing();
    Create(absCoord.GetCount(), 0, 0);
    CalcParameterSlope(course, *this, absCoord, 20);
    for (float& v : values_) v = v * 50000.0f;
    return Done();
}
