// Loading a float parameter of 10^7 samples and sliding a cached window mean
// along it, against one memory pass over the same samples.
//
// The pass reads every sample once and sums it in double, the way a mean
// over the whole parameter reads it. Against it: the parameter's load from an
// uncompressed block (the block's header mapped, its data read from the file
// straight into the values piece by piece, CRC-32 over each piece), the same
// load through a copied block (informative), and GetWindowMean with the
// running-sum cache at every sample over a 25 m window (100 samples). Each
// is timed several times, in turns, and its best run counts. Informative
// too: the sliding mean over uneven coordinates, where the window ends fall
// between samples and the search itself decides them.
//
// Usage: bench_rideparams [folder]   (default: $TMPDIR or /tmp)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "baselib/exceptions.h"
#include "baselib/text.h"
#include "z7flib/abscoord.h"
#include "z7flib/datablock.h"
#include "z7flib/datafile.h"
#include "z7flib/parameter.h"

namespace {

constexpr std::size_t kSamples = 10000000;
constexpr std::uint32_t kBlockType = 30;
constexpr double kStep = 0.25;    // metres between samples
constexpr double kWindow = 25.0;  // metres
constexpr int kRuns = 5;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// A gauge-like channel: a slow shape, a wave and quantised noise, never 0.
std::vector<float> Signal() {
    std::vector<float> values(kSamples);
    std::uint32_t noise = 2463534242u;
    for (std::size_t i = 0; i < kSamples; ++i) {
        noise ^= noise << 13, noise ^= noise >> 17, noise ^= noise << 5;
        const double x = i * kStep;
        const double v = 1520 + 2 * std::sin(x / 400) + 0.8 * std::sin(x / 9) + ((noise % 2001) / 1000.0 - 1) * 0.4;
        values[i] = static_cast<float>(std::round(v * 10) / 10);
    }
    return values;
}

// Runs f, returns its time; keeps the best time in best.
template <class F>
void Time(F&& f, double& best) {
    const auto start = Clock::now();
    f();
    best = std::min(best, Seconds(Clock::now() - start));
}

// Keeps a result alive so that the work that made it is not left out.
volatile double sink = 0;

}  // namespace

int main(int argc, char** argv) {
    const char* tmp = std::getenv("TMPDIR");
    const std::string folder = argc > 1 ? argv[1] : (tmp && *tmp ? tmp : "/tmp");
    const std::string path = folder + "/bench_rideparams." + std::to_string(getpid()) + ".z7f";
    int result = 0;
    try {
        const std::vector<float> samples = Signal();
        VAbsCoordData coords;
        {
            std::vector<double> x(kSamples);
            for (std::size_t i = 0; i < kSamples; ++i) x[i] = i * kStep;
            coords.SetValues(std::move(x));
        }
        VBaseDataFile file;
        file.Open(StringToWString(path), 3);
        {
            VParameter written;
            written.SetValues(samples);
            if (!written.Save(file, kBlockType)) throw std::runtime_error("cannot save the parameter");
        }
        // Read as a ride is read.
        file.Close();
        file.Open(StringToWString(path), 1);

        VParameter p;
        p.SetValues(samples);
        double pass = 1e300, noCopy = 1e300, copy = 1e300, sliding = 1e300;
        for (int run = 0; run <= kRuns; ++run) {
            Time([&] {
                double sum = 0;
                for (float v : samples) sum += v;
                sink = sum;
            }, pass);
            {
                VParameter loaded;
                Time([&] {
                    if (!loaded.Load(file, kBlockType)) throw std::runtime_error("the parameter did not load");
                }, noCopy);
            }
            {
                std::vector<float> values;
                Time([&] {
                    VDataBlock block;
                    if (!block.Load(file, kBlockType, true)) throw std::runtime_error("the block did not load");
                    const auto* data = reinterpret_cast<const float*>(block.GetData());
                    values.assign(data, data + block.GetRecordCount());
                }, copy);
            }
            p.SetMeanCache(true);
            Time([&] {
                p.ResetCache();
                double sum = 0;
                for (std::size_t i = 0; i < kSamples; ++i) sum += p.GetWindowMean(i, kWindow, coords);
                sink = sum;
            }, sliding);
            if (run == 0) pass = noCopy = copy = sliding = 1e300;  // the first round warms up
        }

        // The sliding mean over steps of 0.2 to 0.3 m.
        VAbsCoordData uneven;
        {
            std::vector<double> x(kSamples);
            std::uint32_t noise = 88172645u;
            for (std::size_t i = 1; i < kSamples; ++i) {
                noise ^= noise << 13, noise ^= noise >> 17, noise ^= noise << 5;
                x[i] = x[i - 1] + 0.2 + (noise % 1001) / 10000.0;
            }
            uneven.SetValues(std::move(x));
        }
        p.ResetCache();
        const auto unevenStart = Clock::now();
        double unevenSum = 0;
        for (std::size_t i = 0; i < kSamples; ++i) unevenSum += p.GetWindowMean(i, kWindow, uneven);
        sink = unevenSum;
        const double unevenSliding = Seconds(Clock::now() - unevenStart);

        // The window mean without the cache, at every 1000th sample.
        VParameter plain;
        plain.SetValues(samples);
        const auto start = Clock::now();
        double sum = 0;
        for (std::size_t i = 0; i < kSamples; i += 1000) sum += plain.GetWindowMean(i, kWindow, coords);
        sink = sum;
        const double uncached = Seconds(Clock::now() - start) * 1000;

        std::printf("samples %zu (%.1f MiB), window %.0f m (%.0f samples)\n", kSamples,
                    kSamples * sizeof(float) / 1048576.0, kWindow, kWindow / kStep);
        std::printf("one pass (sum in double):   %8.1f ms\n", pass * 1000);
        std::printf("load, no copy:              %8.1f ms (%.2f passes)\n", noCopy * 1000, noCopy / pass);
        std::printf("load through a copied block: %7.1f ms (%.2f passes)\n", copy * 1000, copy / pass);
        std::printf("sliding cached window mean: %8.1f ms (%.2f passes)\n", sliding * 1000, sliding / pass);
        std::printf("the same, uneven steps:     %8.1f ms (%.2f passes), one run\n", unevenSliding * 1000,
                    unevenSliding / pass);
        std::printf("window mean without cache:  %8.1f ms, estimated from every 1000th sample\n", uncached * 1000);
        std::printf("ratio rideparams_load_nocopy_vs_pass %.2f goal <= 4\n", noCopy / pass);
        std::printf("ratio rideparams_sliding_mean_vs_pass %.2f goal <= 4\n", sliding / pass);
    } catch (const VException& e) {
        std::fprintf(stderr, "bench_rideparams: %s\n", WStringToUTF8(e.GetFullText()).c_str());
        result = 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_rideparams: %s\n", e.what());
        result = 1;
    }
    std::remove(path.c_str());
    return result;
}
