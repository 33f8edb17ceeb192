// A-priori lookups by coordinate against a plain binary search.
//
// Builds a way of 1000 kilometres (with pickets) and 10,000 order-speed
// sections, then times GetWayCoord and GetSpeed over 10^7 sorted coordinates,
// one every 0.1 m as a ride's samples come, against std::upper_bound over
// the ends of the same records. Each is timed several times, in turns, and
// its best run counts.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "baselib/exceptions.h"
#include "baselib/text.h"
#include "calclib/aprinfo/aprinfo.h"

namespace {

constexpr int kKilometres = 1000;
constexpr int kSpeedSections = 10000;
constexpr std::size_t kPoints = 10000000;
constexpr double kStep = 0.1;
constexpr int kRuns = 5;

using Clock = std::chrono::steady_clock;

VAprinfo MakeWay() {
    VAprinfo way(1);
    way.absCoordBase = 0;
    way.absCoordEnd = kKilometres * 1000.0;
    for (int k = 0; k < kKilometres; ++k) {
        VAprinfoKmRecord km;
        km.km = k + 1;
        km.base = k * 1000.0;
        km.end = km.base + 1000.0;
        km.len = 1000;
        km.BuildPkList();
        way.kmList.Add(km);
    }
    const double length = way.absCoordEnd / kSpeedSections;
    for (int s = 0; s < kSpeedSections; ++s) {
        VAprinfoSpeedRecord speed;
        speed.base = s * length;
        speed.end = speed.base + length;
        speed.spd = MakeSpeeds(60 + 20 * ((s * 7) % 5), s % 2 ? 80 : 90);
        way.speedList.Add(speed);
    }
    return way;
}

template <class T>
std::vector<double> Ends(const VAprinfoList<T>& list) {
    std::vector<double> ends;
    for (const T& record : list.records) ends.push_back(record.end);
    return ends;
}

// Sums what the call gives for every point, so that nothing is left out.
template <class F>
double Run(const std::vector<double>& points, F&& call) {
    double sum = 0;
    for (double x : points) sum += call(x);
    return sum;
}

// The best time per call in ns of each of two runs, taken in turns.
template <class A, class B>
std::pair<double, double> BestInTurns(const std::vector<double>& points, A&& a, B&& b, double& check) {
    double bestA = 1e300, bestB = 1e300;
    for (int i = 0; i < kRuns; ++i) {
        auto start = Clock::now();
        check += Run(points, a);
        bestA = std::min(bestA, std::chrono::duration<double, std::nano>(Clock::now() - start).count());
        start = Clock::now();
        check += Run(points, b);
        bestB = std::min(bestB, std::chrono::duration<double, std::nano>(Clock::now() - start).count());
    }
    return {bestA / points.size(), bestB / points.size()};
}

}  // namespace

int main() {
    try {
        const VAprinfo way = MakeWay();
        std::vector<double> points(kPoints);
        for (std::size_t i = 0; i < kPoints; ++i) points[i] = i * kStep;
        const std::vector<double> kmEnds = Ends(way.kmList), speedEnds = Ends(way.speedList);
        const auto upperBound = [](const std::vector<double>& ends) {
            return [&ends](double x) { return double(std::upper_bound(ends.begin(), ends.end(), x) - ends.begin()); };
        };
        double check = 0;
        const auto [wayCoord, kmSearch] = BestInTurns(
            points, [&way](double x) { return double(way.GetWayCoord(x).m); }, upperBound(kmEnds), check);
        const auto [speed, speedSearch] = BestInTurns(
            points, [&way](double x) { return double(way.GetSpeed(0, x)); }, upperBound(speedEnds), check);
        std::printf("points %zu on %d km, %d speed sections (check %.0f)\n", kPoints, kKilometres, kSpeedSections,
                    check);
        std::printf("GetWayCoord %.1f ns, upper_bound over %d km ends %.1f ns\n", wayCoord, kKilometres, kmSearch);
        std::printf("GetSpeed %.1f ns, upper_bound over %d speed ends %.1f ns\n", speed, kSpeedSections, speedSearch);
        std::printf("ratio aprinfo_waycoord_vs_upper_bound %.2f goal <= 4\n", wayCoord / kmSearch);
        std::printf("ratio aprinfo_speed_vs_upper_bound %.2f goal <= 4\n", speed / speedSearch);
    } catch (const VException& e) {
        std::fprintf(stderr, "bench_aprinfo: %s\n", WStringToUTF8(e.GetFullText()).c_str());
        return 1;
    }
    return 0;
}
