/*
 * Builds the height of the track by adding up slope over distance, then corrects it against known
 * heights. Integrate yields only a relative curve starting at 0, which is all the unevenness
 * calculation asks for. Bind shifts that curve in place, each source working on the result of the
 * one before, so their order affects the outcome and the last one applied sets the note. Load runs
 * both steps in turn and then applies the optional lowering by cross level.
 */
#include "calclib/profile/profile.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "baselib/calcoptions.h"
#include "baselib/geometry.h"
#include "baselib/piecewise.h"
#include "baselib/rounding.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/dataset/loadtexts.h"
#include "z7flib/abscoord.h"

namespace {

const wchar_t kNotBound[] = L"Профиль не привязан к опорным точкам.";
const wchar_t kBoundToGps[] = L"Профиль рассчитан с учетом данных GPS.";
const wchar_t kBoundToGnss[] = L"Профиль рассчитан с учетом данных ГНСС из БПД.";
const wchar_t kBoundToMarks[] = L"Профиль рассчитан с учетом опорных отметок.";

bool OptionIs(const wchar_t* key, const wchar_t* value) {
    return RequireInitialized(GetCalcOptions()).GetOption(key).ValueIs(value);
}

// A channel that covers every sample of the ride.
template <class T>
bool Covers(const VTemplateParameter<T>& channel, std::size_t n) {
    // Surplus samples are accepted, but a shorter channel is refused because the loops index up to
    // n - 1 without a check of their own.
    return channel.IsLoaded() && channel.GetCount() >= n;
}

// p[i] -= L(x[i]) for the least-squares line of the points.
void SubtractLine(std::vector<float>& p, const std::vector<double>& x, const line_fit_t& fit) {
    const line_t line = fit.GetLine();
    for (std::size_t i = 0; i < p.size(); ++i) p[i] = static_cast<float>(p[i] - line.GetY(x[i]));
}

}  // namespace

bool VProfile::Load(const VParameter& gradient, const VAbsCoordData& absCoord, const VAprinfo& aprinfo,
                    const VTemplateParameter<double>& gpsAltitude, const VParameter& pitch, const VParameter& level,
                    double factor) {
    if (loaded_) return true;
    if (!Integrate(gradient, pitch, absCoord, factor)) return false;
    Bind(aprinfo, absCoord, gpsAltitude);
    // Has to follow Bind, whose fitted lines would otherwise take the lowering back out. The level
    // is in millimetres and the profile in centimetres: a level of -80 lowers the height by 40 /
    // 10 = 4, as does +80.
    if (OptionIs(L"PROFILE_TYPE", L"по нижней нити") && level.IsLoaded() && !values_.empty()) {
        const std::size_t n = std::min(values_.size(), level.GetCount());
        for (std::size_t i = 0; i < n; ++i)
            values_[i] = static_cast<float>(values_[i] - std::fabs(0.5 * level.At(i)) / 10);
    }
    ResetCache();
    loaded_ = true;
    status_.clear();
    return true;
}

bool VProfile::Integrate(const VParameter& gradient, const VParameter& pitch, const VAbsCoordData& absCoord,
                         double factor) {
    if (loaded_) return true;
    const std::size_t n = absCoord.GetCount();
    const bool usePitch = OptionIs(L"USE_TANGAGE", L"Да") && pitch.IsLoaded();
    // The gradient path needs the gradient itself: a pitch alone does not
    // make it computable.
    if (!absCoord.IsLoaded() || !Covers(usePitch ? pitch : gradient, n)) {
        status_ = kInputNotLoaded;
        return false;
    }
    Create(n, 0, 0.0f);
    const std::vector<double>& x = absCoord.GetValues();
    double sum = 0;
    if (usePitch) {
        const std::vector<float>& a = pitch.GetValues();
        for (std::size_t i = 1; i < n; ++i) {
            // The argument is a float, so the single-precision sine is used; switching to double
            // would change the results slightly. A mean pitch of 0.01 over 0.5 m adds about 0.5
            // cm.
            const float sine = std::sin((a[i - 1] + a[i]) * 0.5f);
            sum = sum + (x[i] - x[i - 1]) * sine * 100;
            // The factor is applied to the stored value only, so the running sum stays unscaled
            // and the factor is not compounded from sample to sample.
            values_[i] = static_cast<float>(sum * factor);
        }
    } else {
        const std::vector<float>& g = gradient.GetValues();
        for (std::size_t i = 1; i < n; ++i) {
            // Mean gradient in millimetres per metre times the distance, divided by 10 for
            // centimetres: 4 and 6 over 2 m add 1 cm. The sum is kept in double so that the
            // rounding of the stored floats does not build up along the ride.
            sum = sum + (g[i - 1] + g[i]) * (x[i] - x[i - 1]) * 0.5 / 10;
            values_[i] = static_cast<float>(sum);
        }
    }
    status_.clear();
    note_ = kNotBound;
    return true;
}

void VProfile::Bind(const VAprinfo& aprinfo, const VAbsCoordData& absCoord,
                    const VTemplateParameter<double>& gpsAltitude) {
    const std::size_t n = std::min(values_.size(), absCoord.GetCount());
    if (n == 0) return;
    const std::vector<double>& x = absCoord.GetValues();
    std::vector<float>& p = values_;
    const auto byCoord = [](const auto& a, const auto& b) { return a.coord < b.coord; };
    std::vector<VAprinfoProfLabel> marks = aprinfo.GetProfLabels(x[0], x[n - 1]);
    std::stable_sort(marks.begin(), marks.end(), byCoord);
    std::vector<VAprinfoGNSSLabel> gnss = aprinfo.GetGnssLabels(x[0], x[n - 1]);
    std::stable_sort(gnss.begin(), gnss.end(), byCoord);

    if (OptionIs(L"USE_GPS_ALTITUDE", L"Да") && Covers(gpsAltitude, n)) {
        line_fit_t fit;
        // A sample without an altitude (no finite number) is left out.
        for (std::size_t i = 0; i < n; ++i)
            if (std::isfinite(gpsAltitude.At(i))) fit.Add(point_t(x[i], p[i] - gpsAltitude.At(i) * 100));
        SubtractLine(p, x, fit);
        note_ = kBoundToGps;
    }
    if (OptionIs(L"USE_GNSS_ALTITUDE", L"Да") && !gnss.empty()) {
        line_fit_t fit;
        for (const VAprinfoGNSSLabel& label : gnss) {
            const std::int64_t k = absCoord.FindIndex(label.coord, false);
            if (k < 0) continue;
            // The profile read here already carries the GPS correction, if one was made, so this
            // line removes only what is left over.
            fit.Add(point_t(x[k], p[k] - label.altitude * 100));
        }
        SubtractLine(p, x, fit);
        note_ = kBoundToGnss;
    }
    if (OptionIs(L"USE_PROFILE_REFERENCE_POINTS", L"Да") && !marks.empty()) {
        std::vector<point_t> points;
        for (const VAprinfoProfLabel& label : marks) {
            const std::int64_t k = absCoord.FindIndex(label.coord, false);
            if (k < 0) continue;
            // Unlike the altitudes above, the mark's value is used unscaled, in the unit of the
            // profile.
            const float d = p[k] - label.value;
            points.emplace_back(x[k], d);
        }
        if (OptionIs(L"BIND_PROFILE", L"Нет")) {
            line_fit_t fit;
            for (const point_t& point : points) fit.Add(point);
            SubtractLine(p, x, fit);
        } else if (!points.empty()) {
            // Repeated points are compared only with the last one kept, so they must be neighbours
            // for the filter below to drop them. Points at the same place with different
            // corrections both stay.
            std::stable_sort(points.begin(), points.end(), [](const point_t& a, const point_t& b) { return a.x < b.x; });
            std::vector<point_t> kept;
            for (const point_t& point : points)
                if (kept.empty() || !IsAlmostEqual(kept.back().x, point.x) || !IsAlmostEqual(kept.back().y, point.y))
                    kept.push_back(point);
            VPiecewise correction(kept, false);
            for (std::size_t i = 0; i < n; ++i) p[i] = static_cast<float>(p[i] - correction.GetValue(x[i]));
        }
        note_ = kBoundToMarks;
    }
    // The values were changed in place, so anything cached from the old ones has to go.
    ResetCache();
}
