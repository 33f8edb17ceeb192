// Loading blocks of a ride in time that grows with the block:
// - blocks that claim far more records than they hold, and curve marks stored
//   in falling order (the kinds of tests/calclib/hostileblocks.h), opened as
//   the user opens a ride and loaded by their code, each written twice, with
//   n and with 4n records, into a ride of 4n + 2 and of 16n + 2 samples;
// - the rail-gap records of a whole ride (block 300), 15,000 and 60,000 of
//   them, read back by VRaRailgapList::Load.
// The best of kBenchRuns loads of each counts. Goal per kind: T(4n) / T(n) < 8
// (work in proportion to the block gives about 4, work that grows with its
// square 16).
//
// Usage: bench_blockloads [folder]
//   folder  where the rides are written ($TMPDIR or /tmp); they are deleted
//           at the end
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

#include "baselib/calcoptions.h"
#include "baselib/detectoptions.h"
#include "baselib/exceptions.h"
#include "baselib/text.h"
#include "calclib/hostileblocks.h"
#include "calclib/track/railgaplist.h"
#include "common/ridewriter.h"
#include "timing.h"
#include "z7flib/datafile.h"

namespace {

// Times the load of n and of 4n records, each from a ride that write makes,
// and prints the goal line. A load that does not end as the tests expect
// stops the program.
bool Measure(const std::string& name, const std::string& what, std::uint64_t n, const std::filesystem::path& folder,
             const std::function<void(const std::string& path, std::uint64_t n)>& write,
             const std::function<bool(const std::string& path)>& load) {
    double seconds[2] = {};
    for (int k = 0; k < 2; ++k) {
        const std::uint64_t records = k == 0 ? n : 4 * n;
        const std::string path = (folder / ("bench_blockloads_" + std::to_string(records) + ".z7f")).string();
        write(path, records);
        bool expected = true;
        seconds[k] = Best([&] { expected = load(path) && expected; });
        std::filesystem::remove(path);
        if (!expected) {
            std::fprintf(stderr, "%s: the load did not end as the tests expect\n", what.c_str());
            return false;
        }
    }
    std::printf("%s: %.4f s with %llu records, %.4f s with %llu\n", what.c_str(), seconds[0],
                static_cast<unsigned long long>(n), seconds[1], static_cast<unsigned long long>(4 * n));
    Ratio((name + "_4x_vs_1x").c_str(), seconds[1] / seconds[0], "<", 8);
    return true;
}

VRaRailgapList Gaps(std::uint64_t n) {
    VRaRailgapList gaps;
    for (std::uint64_t i = 0; i < n; ++i) {
        VRaRailgap gap;
        gap.index = static_cast<std::int64_t>(i * 7);
        gap.fields.SetString(L"kind", L"с");
        gap.fields.SetDouble(L"width", static_cast<double>(i) * 0.5);
        gaps.Add(gap);
    }
    return gaps;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const char* tmp = std::getenv("TMPDIR");
        const std::filesystem::path folder = argc > 1 ? argv[1] : (tmp ? tmp : "/tmp");
        SetInitialized<VCalcOptions>();
        SetInitialized<VDetectOptions>();
        // The marked curves read the instruction.
        GetOptionsInstance<VDetectOptions>().options.GetOption(L"INSTRUCTION").SetValue(L"ЦДИ-436/р");
        bool expected = true;
        for (const hostileblocks::Kind& kind : hostileblocks::Kinds()) {
            expected = expected &&
                       Measure(
                           std::string("hostile_") + kind.name, kind.what, kind.n, folder,
                           [&](const std::string& path, std::uint64_t n) { hostileblocks::WriteRide(path, kind, n); },
                           [&](const std::string& path) {
                               return hostileblocks::Load(path, kind).loaded == kind.refusal.empty();
                           });
        }
        expected = expected && Measure(
                                   "railgaps", "rail gaps", 15000, folder,
                                   [](const std::string& path, std::uint64_t n) {
                                       calctest::RideWriter ride(path);
                                       if (!Gaps(n).Save(ride.File()))
                                           throw std::runtime_error("the rail gaps were not written");
                                   },
                                   [](const std::string& path) {
                                       VBaseDataFile file;
                                       file.Open(StringToWString(path), 1);
                                       VRaRailgapList gaps;
                                       return gaps.Load(file) && gaps.GetCount() > 0;
                                   });
        return expected ? 0 : 1;
    } catch (const VException& e) {
        std::fprintf(stderr, "%s\n", WStringToUTF8(e.GetFullText()).c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
    return 1;
}
