#include "common/ridegenerator.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>
#include <vector>

#include "calclib/aprinfo/aprinfo.h"
#include "calclib/plan/curvelist.h"
#include "calclib/track/joints.h"
#include "calclib/dataset/marklists.h"
#include "calclib/profile/profilemarks.h"
#include "calclib/track/zazorlist.h"
#include "common/ridewriter.h"
#include "z7flib/abscoord.h"
#include "z7flib/parameterregistry.h"

namespace testing_support {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The share of the full curvature at d metres into a period: 0 on the
// straights, rising and falling linearly on the transitions.
double CurveShare(double d) {
    if (d < 800 || d >= 1400) return 0;
    if (d < 900) return (d - 800) / 100;
    if (d < 1300) return 1;
    return (1400 - d) / 100;
}

// +1 in even periods, -1 in odd ones.
double CurveSign(double x) {
    const auto period = static_cast<std::int64_t>(std::floor((x - GeneratedRide::kStart) / GeneratedRide::kPeriod));
    return period % 2 == 0 ? 1.0 : -1.0;
}

double PeriodOffset(double x) { return std::fmod(x - GeneratedRide::kStart, GeneratedRide::kPeriod); }

template <class T, class F>
std::vector<T> Channel(const std::vector<double>& x, F value) {
    std::vector<T> v(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) v[i] = static_cast<T>(value(x[i], i));
    return v;
}

std::uint32_t Block(std::int32_t code) { return static_cast<std::uint32_t>(GetParameterBlockType(code)); }

std::size_t IndexAt(double x) {
    return static_cast<std::size_t>(std::llround((x - GeneratedRide::kStart) / GeneratedRide::kStep));
}

// The a-priori data of the ride [start, end]: kilometres of 1000 m from
// kFirstKm with their pickets, speeds by kilometre, and the objects that fit.
VAprinfo MakeAprinfo(double start, double end) {
    VAprinfo way(1);
    way.dirCode = L"10301";
    way.wayName = L"1";
    way.dirName = L"Генерированный ход";
    way.dirType = 1;
    way.absCoordBase = start;
    way.absCoordEnd = end;
    const std::int32_t speeds[] = {120, 140, 160, 100};
    std::int32_t km = GeneratedRide::kFirstKm;
    for (double base = start; base < end; base += 1000, ++km) {
        VAprinfoKmRecord record = RecordOver<VAprinfoKmRecord>(base, base + 1000);
        record.km = km;
        record.len = 1000;
        record.BuildPkList();
        way.kmList.Add(record);
        VAprinfoSpeedRecord speed = RecordOver<VAprinfoSpeedRecord>(base, base + 1000);
        const std::int32_t passenger = speeds[(km - GeneratedRide::kFirstKm) % 4];
        speed.spd.Set(0, passenger);
        speed.spd.Set(1, std::min(passenger, 90));
        way.speedList.Add(speed);
        // The kilometre post at the start of the kilometre.
        VWayMarker post;
        post.abscoord = base;
        post.id = km;
        post.type = 1;
        post.source = L"априорные";
        way.markers.markers.push_back(post);
    }
    if (GeneratedRide::kSwitchEnd <= end) {
        VAprinfoSwitchRecord turnout(1, 1, GeneratedRide::kSwitchStart, L"7", L"1/11", 7);
        turnout.UpdateGeometry();
        way.switchList.Add(turnout);
    }
    if (GeneratedRide::kBridgeEnd <= end)
        way.bridgeList.Add(IndexRecordOver<VAprinfoIndexRecord>(GeneratedRide::kBridgeStart, GeneratedRide::kBridgeEnd, 1));
    if (GeneratedRide::kCheckEnd <= end) {
        VAprinfoControlAreaRecord check =
            RecordOver<VAprinfoControlAreaRecord>(GeneratedRide::kCheckStart, GeneratedRide::kCheckEnd);
        check.isThere = true;
        check.mo = 1520;
        check.sko = 1;
        way.checkSections[0].Add(check);
    }
    way.SetLoaded(2);
    return way;
}

}  // namespace

std::size_t GeneratedRide::SampleCount(double lengthMetres) {
    return std::max<std::size_t>(2, static_cast<std::size_t>(std::floor(lengthMetres / kStep)) + 1);
}

double GeneratedRide::Curvature(double x) { return CurveSign(x) * kCurvature * CurveShare(PeriodOffset(x)); }

double GeneratedRide::Cant(double x) { return CurveSign(x) * kCant * CurveShare(PeriodOffset(x)); }

double GeneratedRide::Speed(double x) {
    // 60 km/h on the first kilometre, then 80 km/h.
    return x < kStart + 1000 ? 60 : 80;
}

void WriteGeneratedRide(const std::string& path, double lengthMetres) {
    WriteGeneratedRide(path, lengthMetres, GeneratedRideContent{});
}

void WriteGeneratedRide(const std::string& path, double lengthMetres, const GeneratedRideContent& content) {
    using R = GeneratedRide;
    auto has = [&](std::int32_t code) { return content.without.count(code) == 0; };
    auto extra = [&](std::int32_t code) { return content.everyCode && has(code); };
    const std::size_t n = R::SampleCount(lengthMetres);
    calctest::RideWriter ride(path);
    ride.Header().SetSampleCount(static_cast<std::uint32_t>(n));
    const std::vector<double> x = calctest::CoordinatesFrom(R::kStart, n, R::kStep);
    ride.Coordinates(x);
    const double end = x.back();

    // The corrupt-sample words: nothing corrupt.
    ride.Values<std::uint32_t>(13, std::vector<std::uint32_t>(n, 0));
    ride.Values<float>(100, Channel<float>(x, [](double c, std::size_t) { return R::Speed(c); }));
    ride.Values<std::uint32_t>(211, Channel<std::uint32_t>(x, [](double, std::size_t i) { return i * 4; }));

    // Plan: curvature (30), cant (29), versines (38, 39) and the course
    // (26) as the integral of the curvature.
    auto floats = [&](std::int32_t code, auto value) {
        if (has(code)) ride.Values<float>(Block(code), Channel<float>(x, value));
    };
    floats(30, [](double c, std::size_t) { return R::Curvature(c); });
    floats(29, [](double c, std::size_t) { return R::Cant(c); });
    auto versine = [](double c, std::size_t) {
        return R::Curvature(c) / 1.4017381553125878 + 2 * std::sin(2 * kPi * (c - R::kStart) / 37);
    };
    floats(38, versine);
    floats(39, versine);
    double course = 0;
    floats(26, [&](double c, std::size_t) {
        course += R::Curvature(c) / 50000 * R::kStep;
        return course;
    });

    // Profile: a gradient of 5 per mille, falling and rising by turns every
    // 3 km, and pits of a 20 m wave on both threads.
    auto gradient = [](double c) { return static_cast<std::int64_t>((c - R::kStart) / 3000) % 2 == 0 ? 5.0 : -5.0; };
    floats(28, [&](double c, std::size_t) { return gradient(c); });
    auto pit = [](double c, std::size_t) { return 3 * std::sin(2 * kPi * (c - R::kStart) / 20); };
    floats(34, pit);
    floats(35, pit);

    // Gauge: 1520 mm, 4 mm wider in the curves, a slow wave on top.
    auto gauge = [](double c, std::size_t) {
        return 1520 + 4 * std::abs(R::Curvature(c)) / R::kCurvature + std::sin(2 * kPi * (c - R::kStart) / 50);
    };
    for (std::int32_t code : {31, 32, 33, 65}) floats(code, gauge);

    // For every code: rail temperatures, wear (side, outer and inner edge,
    // vertical), the rails' inclination and tilt (rad x 100), short
    // irregularities of each base with a 2 mm dip every 50 m, car body and
    // axle-box accelerations, the sensors of the gauge under load, the
    // ballast shoulders and the sleeper boxes' filling (deeper on the
    // left), and the equivalent conicity.
    auto extraFloats = [&](std::int32_t code, auto value) {
        if (extra(code)) ride.Values<float>(Block(code), Channel<float>(x, value));
    };
    auto constant = [](float v) { return [v](double, std::size_t) { return v; }; };
    auto wave = [](double amplitude, double length) {
        return [=](double c, std::size_t) { return amplitude * std::sin(2 * kPi * (c - R::kStart) / length); };
    };
    for (std::int32_t code : {40, 41}) extraFloats(code, constant(25));
    for (std::int32_t code : {46, 47, 70, 71, 74, 75}) extraFloats(code, constant(3));
    for (std::int32_t code : {72, 73, 76, 77}) extraFloats(code, constant(1));
    for (std::int32_t code : {66, 67, 68, 69}) extraFloats(code, constant(5));
    for (std::int32_t code = 160; code <= 165; ++code)
        extraFloats(code, [](double c, std::size_t) { return std::fmod(c - R::kStart, 50) < 0.5 ? -2.0 : 0.1; });
    extraFloats(49, wave(0.5, 31));
    extraFloats(50, wave(0.3, 47));
    extraFloats(51, wave(0.1, 97));
    for (std::int32_t code = 192; code <= 197; ++code) extraFloats(code, wave(1 + (code - 192) % 3, 7));
    for (std::int32_t code : {233, 234, 235, 236}) extraFloats(code, wave(0.5, 11));
    for (std::int32_t code : {229, 230}) extraFloats(code, constant(45));
    extraFloats(231, constant(110));
    extraFloats(232, constant(90));
    extraFloats(244, constant(0.2f));

    // Satellite time and position; the latitude crosses 56°.
    double seconds = 0;
    ride.Values<double>(Block(57), Channel<double>(x, [&](double c, std::size_t i) {
        if (i > 0) seconds += R::kStep / (R::Speed(c) / 3.6);
        return seconds;
    }));
    ride.Values<double>(Block(58), Channel<double>(x, [](double c, std::size_t) {
        return 56.0 + (c - R::kDegreeCrossing) / 111000;
    }));
    ride.Values<double>(Block(59), Channel<double>(x, [](double c, std::size_t) {
        return 37.5 + (c - R::kStart) / 62000;
    }));
    ride.Values<double>(Block(60), std::vector<double>(n, 150));

    // Rail gaps of 8 mm every rail length on both threads.
    // The rail lengths (172, 173) at the same places.
    const std::pair<std::int32_t, std::uint32_t> gapLists[] = {{42, 113}, {43, 117}, {172, 233}, {173, 234}};
    for (const auto& [code, block] : gapLists) {
        if (code < 100 ? !has(code) : !extra(code)) continue;
        VZazorList gaps;
        gaps.SetFrameCount(static_cast<std::int64_t>(n));
        for (double c = R::kStart + R::kRailLength / 2; c <= end; c += R::kRailLength)
            gaps.Add(VZazor{IndexAt(c), code < 100 ? 8.0f : static_cast<float>(R::kRailLength), false});
        if (gaps.GetCount() != 0) ride.List(gaps, block);
    }

    // A stored assessment of the left joints of the first kilometre, by DPP.
    if (extra(176)) {
        VJointAssessmentList stored;
        for (double c = R::kStart + R::kRailLength / 2; c <= std::min(end, R::kStart + 1000); c += R::kRailLength) {
            VJointSide left;
            left.gap = VZazor{IndexAt(c), 8, false};
            left.dpp = static_cast<std::uint32_t>(IndexAt(c) * 4);
            left.jointType = 1;
            stored.GetJoints().emplace_back(left, VJointSide(), VAprinfo(1));
        }
        if (!stored.Save(ride.File())) throw std::runtime_error("joint assessment not written");
    }

    // Operator marks at every kilometre post, sleeper tags, beacons.
    VOpMarkList posts;
    for (double c = R::kStart; c <= end; c += 1000) {
        VOpMark mark;
        mark.index = IndexAt(c);
        mark.flags[6] = true;  // bit 6: a kilometre post
        posts.Add(mark);
    }
    if (has(14)) ride.List(posts, 21);
    VSpalaMarkerList tags;
    std::int32_t tag = 1;
    for (double c = R::kStart + 50; c <= end; c += R::kTagStep) tags.Add(VSpalaMarker{IndexAt(c), tag++});
    if (has(18) && tags.GetCount() != 0) ride.List(tags, 159);
    for (std::uint32_t block : {275u, 276u}) {
        if (!has(block == 275 ? 237 : 238)) continue;
        VUgonList beacons;
        for (double c = R::kStart + 250; c <= end; c += R::kBeaconStep)
            beacons.Add(VUgon{static_cast<std::int64_t>(IndexAt(c)), block == 275 ? 100.0f : 103.0f, false});
        if (beacons.GetCount() != 0) ride.List(beacons, block);
    }
    // A sleeper every 0.5 m.
    if (extra(239)) {
        VUgonList sleepers;
        for (std::size_t i = 0; i < n; i += 2) sleepers.Add(VUgon{static_cast<std::int64_t>(i), 0, false});
        ride.List(sleepers, 277);
    }

    // Profile marks where the gradient turns and at the ends, with the
    // heights (cm) that the gradient gives.
    if (extra(24)) {
        VAbsCoordData coords;
        coords.SetValues(x);
        VProfileMarkList marks;
        double height = 0, at = R::kStart;
        for (double c = R::kStart; c < end; c += 3000) {
            height += gradient(at) * (c - at) / 10;
            at = c;
            marks.Add(VProfileMark{IndexAt(c), c, height, false});
        }
        height += gradient(at) * (end - at) / 10;
        marks.Add(VProfileMark{n - 1, end, height, false});
        if (!marks.Save(ride.File(), 17, coords)) throw std::runtime_error("profile marks not written");
    }

    // The curve of each whole period, marked and as the model.
    if (content.everyCode) {
        VCurveList curves;
        for (double s = R::kStart; s + 1400 <= end; s += R::kPeriod) {
            VCurve curve;
            const double at[] = {800, 900, 1300, 1400}, share[] = {0, 1, 1, 0};
            for (int k = 0; k < 4; ++k) {
                curve.AddPlanMark(IndexAt(s + at[k]), share[k] * R::Curvature(s + 1000));
                curve.AddLevelMark(IndexAt(s + at[k]), share[k] * R::Cant(s + 1000));
            }
            curves.Add(curve);
        }
        for (std::int32_t code : {22, 23})
            if (has(code) && curves.GetCount() != 0) ride.List(curves, code == 22 ? 15u : 154u);
    }

    if (has(1)) {
        VAprinfo way = MakeAprinfo(R::kStart, end);
        ride.List(way, 10);
    }
    ride.Close();
}

}  // namespace testing_support
