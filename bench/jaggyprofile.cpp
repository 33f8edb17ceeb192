// The profile's jaggedness (JAGGY_PROFILE) of a long ride.
//
// Writes rides of 10 km and 100 km, a sample every 0.25 m, with a varying
// gradient and speeds of 130 to 240 km/h changing every 700 m, and times
// the data set's computation of code 103 on each: a computation linear in
// the ride gives about 10 between them. On the short ride it also times
// the literal computation, which sums every window anew and looks up the
// speed 21 times a sample, as the baseline of the sliding form.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

#include "baselib/calcoptions.h"
#include "baselib/filepath.h"
#include "baselib/text.h"
#include "calclib/dataset/dataset.h"
#include "calclib/dataset/mainfile.h"
#include "calclib/profile/profile.h"
#include "calclib/dataset/rideheader.h"
#include "calclib/norms/speedbases.h"
#include "timing.h"
#include "z7flib/bytes.h"
#include "z7flib/parameterregistry.h"

namespace {

// A quarter metre is exact in binary, so i * kStep carries no rounding error even at the far end
// of the long ride.
constexpr double kStep = 0.25;

template <class T>
void Save(VMainFile& file, std::uint32_t block, std::vector<T> values) {
    // A refused block throws, so no ride with a block missing is ever timed.
    VTemplateParameter<T> parameter;
    parameter.SetValues(std::move(values));
    if (!parameter.Save(file, block)) throw std::runtime_error("a block was not written");
}

void WriteRide(const std::string& path, int kilometres) {
    // The extra sample closes the far end: 10 km gives 10000 / 0.25 + 1 = 40001 samples, the last
    // at exactly 10000 m. The per-sample blocks below all take this length.
    const auto n = static_cast<std::size_t>(kilometres * 1000 / kStep) + 1;
    std::vector<double> x(n);
    std::vector<float> gradient(n);
    for (std::size_t i = 0; i < n; ++i) {
        x[i] = i * kStep;
        // Two waves of about 144 m and 46 m around 2, so the values stay between -2.5 and 6.5 and
        // neighbouring windows have different means.
        gradient[i] = static_cast<float>(3 * std::sin(x[i] / 23) + 1.5 * std::sin(x[i] / 7.3) + 2);
    }
    VMainFile file;
    file.Open(StringToWString(path), 3);
    VRideHeader header;
    StoreU32(header.GetBytes() + VRideHeader::kValidityC, 1);
    Save<double>(file, 11, x);
    Save<std::uint32_t>(file, 13, std::vector<std::uint32_t>(n, 0));
    Save<float>(file, GetParameterBlockType(7), std::vector<float>(n, 60));
    Save<float>(file, GetParameterBlockType(28), gradient);
    VAprinfo way(1);
    way.absCoordBase = 0;
    way.absCoordEnd = kilometres * 1000.0;
    const int speeds[] = {130, 150, 170, 190, 210, 240};
    // The last record may run past the ride: for 10 km, k stops at 14, whose record covers 9800 to
    // 10500, so the final samples still have a speed.
    for (int k = 0; k * 700 < kilometres * 1000; ++k) {
        VAprinfoSpeedRecord record;
        record.base = k * 700;
        record.end = (k + 1) * 700;
        record.spd.Set(0, speeds[k % 6]);
        way.speedList.Add(record);
    }
    if (!way.Save(file, 10)) throw std::runtime_error("the a-priori data were not written");
    header.CopyTo(file);
    file.Close();
}

// Opens a new data set on each call, so code 103 is not already loaded from an earlier run. Code 4
// is loaded ahead of the timer and stays out of the result.
double Jaggedness(const std::string& path) {
    VDataSet data;
    data.Open(VFilePath(StringToWString(path)), 1);
    data.Load(4);
    return Seconds([&] {
        if (!data.Load(103)) throw std::runtime_error("JAGGY_PROFILE did not load");
    });
}

double Literal(const std::string& path) {
    VDataSet data;
    data.Open(VFilePath(StringToWString(path)), 1);
    data.Load(4);
    data.Load(1);
    data.Load(28);
    return Seconds([&] {
        VProfile profile;
        profile.Integrate(data.GetParameter(28), data.GetParameter(187), data.GetAbsCoord(), 1);
        profile.SetMeanCache(false);
        const VAbsCoordData& x = data.GetAbsCoord();
        const JAGGY_BASE bases;
        std::vector<float> out(x.GetCount());
        for (std::size_t i = 0; i < x.GetCount(); ++i) {
            double sum = 0;
            int count = 0;
            // Both ends count, giving 21 lookups: the quarter-metre positions are exact, so d
            // reaches x + 10 without drift. At x = 0 it starts at -10, ahead of the first speed
            // record, and those lookups enter the mean too.
            for (double d = x.At(i) - 10; d <= x.At(i) + 10; d += 1, ++count)
                sum += bases.GetBase(data.GetAprinfo().GetSpeeds(d).GetMax());
            // The window comes from the mean of the 21 bases, so it changes gradually across a
            // speed boundary.
            out[i] = static_cast<float>(profile.GetDeviationFromWindowMean(i, sum / count, x) * 10);
        }
    });
}

}  // namespace

int main() {
    try {
        SetInitialized<VCalcOptions>();
        char folder[] = "/tmp/bench-jaggy-XXXXXX";
        // mkdtemp writes the chosen name over the X's, hence the writable array.
        if (!mkdtemp(folder)) throw std::runtime_error("no temporary folder");
        const std::string shortRide = std::string(folder) + "/10km.z7f", longRide = std::string(folder) + "/100km.z7f";
        WriteRide(shortRide, 10);
        WriteRide(longRide, 100);
        double shortTime = 1e9, longTime = 1e9;
        // The shortest run counts, as other load only lengthens a run; alternating the rides
        // exposes both to the same load.
        for (int run = 0; run < kBenchRuns; ++run) {
            shortTime = std::min(shortTime, Jaggedness(shortRide));
            longTime = std::min(longTime, Jaggedness(longRide));
        }
        const double literal = Literal(shortRide);
        std::printf("10 km %.3f s, 100 km %.3f s, literal 10 km %.3f s\n", shortTime, longTime, literal);
        // Linear work gives about 400001 / 40001 = 10 and quadratic about 100, so 15 allows for
        // noise yet still tells them apart.
        Ratio("jaggy_profile_100km_vs_10km", longTime / shortTime, "<=", 15);
        Ratio("jaggy_profile_literal_vs_sliding", literal / shortTime, ">=", 3);
        unlink(shortRide.c_str());
        unlink(longRide.c_str());
        // rmdir removes only an empty folder, so both rides go first.
        rmdir(folder);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
