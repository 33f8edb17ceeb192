// Every computed code of the ride data set over a whole ride of 10 km and of
// 1000 km (4 million samples a channel).
//
// Writes both rides with the generated-ride writer of the tests (a sample
// every 0.25 m, curves, cant, profile, gauge, gaps, marks, beacons, sleeper
// tags, satellite positions and matching a-priori data) in a child process,
// as a recorder writes them. Every load of a ride runs in a child process of
// its own as well, started from a program that has only set its options:
// both rides load alike, in fresh memory, as a user's program opens a ride,
// never in the heap a writer or an earlier load freed. A child opens the
// ride in a fresh data set and loads every code the data set computes, in
// ascending order; the codes kept per speed category for categories 0 and 1.
// The filters of the curvature codes run through FFTW, the only filter
// there is. The clock runs from Open to the last load. Each code's own time
// is noted: what an earlier code loaded before it is not counted again. The
// short ride is loaded kShortRuns times, each in a child of its own, and its
// best is taken (each code's best too); the long ride once.
//
// Goals: T(1000 km) / T(10 km) <= 150 (linear work gives about 100), and
// T(1000 km) / one plain pass <= 20, the pass reading once every sample array
// that the 1000 km loads read or produced (the coordinates, every float,
// double and unsigned channel, the per-category members, the plan's points);
// and on the 10 km ride, opened afresh, the impulse codes 200 to 207 loaded
// together after the joints' assessment (176), which they read, <= 0.5 x the
// load of 176 with all it needs (the best of a few runs each, in this
// process).
// Also printed: the slowest codes with the page faults of their fresh memory,
// fresh memory of the plain pass's sizes made and filled once, in the pages
// the allocator asks for (huge pages when glibc's allocator is told to, as
// scripts/bench.sh tells it), the user and system time of the long loads,
// the codes that did not load, and the peak memory of each load
// (getrusage, ru_maxrss).
// scripts/bench.sh starts it, as scripts/run.sh starts the editor, with
// glibc's allocator asking for transparent huge pages; the run says whether
// they were on.
//
// Usage: bench_wholeride [folder] [kilometres]
//   folder      where the rides are written ($TMPDIR or /tmp); both are
//               deleted at the end
//   kilometres  the long ride's length (1000); the first goal scales with it
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "baselib/calcoptions.h"
#include "baselib/detectoptions.h"
#include "baselib/exceptions.h"
#include "baselib/text.h"
#include "calclib/coderows/coderows.h"
#include "calclib/dataset/dataset.h"
#include "calclib/plan/plan.h"
#include "common/ridegenerator.h"
#include "timing.h"

namespace {

constexpr int kShortKm = 10;
constexpr int kShortRuns = 3;
// The codes kept per speed category: the real and the model unbalanced
// acceleration and the rate of its growth.
const std::set<std::int32_t> kPerCategory = {99, 100, 147};
constexpr std::uint16_t kCategories[] = {0, 1};
// How many of the slowest codes are printed.
constexpr std::size_t kSlowest = 20;

// The codes that the data set computes rather than reads.
std::vector<std::int32_t> ComputedCodes() {
    std::vector<std::int32_t> codes;
    for (const VCodeRow* row : GetCodeRows())
        if (row->calculate) codes.push_back(row->code);
    return codes;
}

// The page faults of the process so far that the kernel served without I/O.
long MinorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// The user and system CPU seconds of the process so far. On a machine that
// is slow to hand out fresh memory the system share grows.
std::pair<double, double> CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return {seconds(usage.ru_utime), seconds(usage.ru_stime)};
}

struct RideLoad {
    double seconds = 0;
    std::map<std::int32_t, double> perCode;
    // The minor page faults during each code's load: fresh memory.
    std::map<std::int32_t, long> perCodeFaults;
    // The codes whose load answered false and that are not loaded, with the
    // error text.
    std::map<std::int32_t, std::string> failed;
};

// Opens the ride in the data set and loads every code.
RideLoad LoadEverything(VDataSet& data, const std::string& path, const std::vector<std::int32_t>& codes) {
    RideLoad run;
    run.seconds = Seconds([&] {
        if (!data.Open(VFilePath(StringToWString(path)), 1))
            throw std::runtime_error("the ride did not open: " + WStringToUTF8(data.GetErrorText()));
        for (std::int32_t code : codes) {
            const long faults = MinorFaults();
            run.perCode[code] = Seconds([&] {
                for (std::uint16_t category : kCategories) {
                    // A code that an earlier one loaded along with its own
                    // answers false and keeps its values: it is not a failure.
                    if (!data.Load(code, category) && (kPerCategory.count(code) || !data.IsLoaded(code)))
                        run.failed[code] = WStringToUTF8(data.GetErrorText());
                    if (!kPerCategory.count(code)) break;
                }
            });
            run.perCodeFaults[code] = MinorFaults() - faults;
        }
    });
    return run;
}

// The sample arrays of a data set, gathered before the clock starts.
struct SampleArrays {
    std::vector<std::span<const float>> floats;
    std::vector<std::span<const double>> doubles;
    std::vector<std::span<const std::uint32_t>> unsigneds;
    std::vector<std::span<const std::uint16_t>> shorts;
    std::vector<std::span<const point_t>> points;
    std::size_t count = 0;
    std::size_t bytes = 0;

    template <class T>
    void Add(std::vector<std::span<const T>>& list, const std::vector<T>& values) {
        if (values.empty()) return;
        for (const auto& known : list)
            if (known.data() == values.data()) return;
        list.emplace_back(values);
        ++count;
        bytes += values.size() * sizeof(T);
    }
};

SampleArrays Gather(VDataSet& data) {
    SampleArrays arrays;
    arrays.Add(arrays.doubles, data.GetAbsCoord().GetValues());
    for (std::int32_t code : VDataSet::kFloatCodes) arrays.Add(arrays.floats, data.GetParameter(code).GetValues());
    for (std::int32_t code : VDataSet::kFixedFloatCodes) {
        if (kPerCategory.count(code)) {
            for (std::uint16_t category : kCategories)
                arrays.Add(arrays.floats, data.ProvideCategoryParameter(code, category).GetValues());
        } else {
            arrays.Add(arrays.floats, data.GetParameter(code).GetValues());
        }
    }
    for (std::int32_t code : VDataSet::kDoubleCodes) arrays.Add(arrays.doubles, data.GetDoubleParameter(code).GetValues());
    arrays.Add(arrays.unsigneds, data.GetUlongParameter(10).GetValues());
    for (std::int32_t code : VDataSet::kUnsignedCodes)
        arrays.Add(arrays.unsigneds, data.GetUlongParameter(code).GetValues());
    arrays.Add(arrays.shorts, data.GetGpsStatus().GetValues());
    arrays.Add(arrays.points, data.GetPlan().GetPoints());
    for (std::int32_t code : {93, 96}) arrays.Add(arrays.points, data.GetIdealPlan(code).GetPoints());
    return arrays;
}

// Keeps a result alive so that the pass is not left out.
volatile double sink = 0;

// One read of every array, summed in double.
double PlainPass(const SampleArrays& arrays) {
    return Best([&] {
        double sum = 0;
        for (const auto& a : arrays.floats)
            for (float v : a) sum += v;
        for (const auto& a : arrays.doubles)
            for (double v : a) sum += v;
        for (const auto& a : arrays.unsigneds)
            for (std::uint32_t v : a) sum += v;
        for (const auto& a : arrays.shorts)
            for (std::uint16_t v : a) sum += v;
        for (const auto& a : arrays.points)
            for (const point_t& p : a) sum += p.x + p.y;
        sink = sink + sum;
    });
}

// The peak resident memory of the process so far, in MiB.
double PeakMemoryMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Whether glibc's allocator was started asking for transparent huge pages,
// as scripts/bench.sh starts it.
bool HugePageMalloc() {
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    const std::string text = tunables ? tunables : "";
    const std::size_t at = text.rfind("glibc.malloc.hugetlb=");
    return at != std::string::npos && text.compare(at, 22, "glibc.malloc.hugetlb=0") != 0;
}

// Informative: fresh memory of the sizes of the gathered arrays, each
// filled once, as a calculation fills a member that the allocator maps
// anew, and in the pages the allocator asks for: where it asks for huge
// pages, so does this. Where the machine is slow to hand out fresh memory
// this, not the calculations, is much of the load.
double FirstTouch(const SampleArrays& arrays) {
    std::vector<std::size_t> sizes;
    for (const auto& a : arrays.floats) sizes.push_back(a.size_bytes());
    for (const auto& a : arrays.doubles) sizes.push_back(a.size_bytes());
    for (const auto& a : arrays.unsigneds) sizes.push_back(a.size_bytes());
    for (const auto& a : arrays.shorts) sizes.push_back(a.size_bytes());
    for (const auto& a : arrays.points) sizes.push_back(a.size_bytes());
    const bool huge = HugePageMalloc();
    return Seconds([&] {
        for (std::size_t size : sizes) {
            // Mapped anew, so that no freed memory of the process is reused.
            void* fresh = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (fresh == MAP_FAILED) throw std::runtime_error("no memory for the first-touch pass");
            if (huge) madvise(fresh, size, MADV_HUGEPAGE);
            std::memset(fresh, 1, size);
            sink = sink + static_cast<const char*>(fresh)[size / 2];
            munmap(fresh, size);
        }
    });
}

double FileMiB(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return 0;
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fclose(f);
    return static_cast<double>(size) / (1024.0 * 1024.0);
}

// Runs the work in a child process of this one and waits for it; what the
// work returns comes back through a pipe. What the child prints is printed.
std::string InChild(const char* what, const std::function<std::string()>& work) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) throw std::runtime_error(std::string("no pipe to ") + what);
    std::fflush(stdout);
    const pid_t child = fork();
    if (child < 0) throw std::runtime_error(std::string("no process to ") + what);
    if (child == 0) {
        close(pipeEnds[0]);
        int status = 0;
        try {
            const std::string answer = work();
            for (std::size_t done = 0; done < answer.size();) {
                const ssize_t n = write(pipeEnds[1], answer.data() + done, answer.size() - done);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) throw std::runtime_error("the answer was not handed back");
                done += static_cast<std::size_t>(n);
            }
        } catch (const VException& e) {
            std::fprintf(stderr, "bench_wholeride: %s: %s\n", what, WStringToUTF8(e.GetFullText()).c_str());
            status = 1;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "bench_wholeride: %s: %s\n", what, e.what());
            status = 1;
        }
        close(pipeEnds[1]);
        std::fflush(stdout);
        std::fflush(stderr);
        _exit(status);
    }
    close(pipeEnds[1]);
    std::string answer;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(pipeEnds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    close(pipeEnds[0]);
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(std::string("could not ") + what);
    return answer;
}

// Writes the rides in a child process, so that the loads never start with
// the writer's freed heap.
void WriteRidesApart(const std::string& shortPath, const std::string& longPath, int longKm) {
    InChild("write the rides", [&] {
        testing_support::GeneratedRideContent content;
        content.everyCode = true;
        const double writeShort =
            Seconds([&] { testing_support::WriteGeneratedRide(shortPath, kShortKm * 1000.0, content); });
        const double writeLong =
            Seconds([&] { testing_support::WriteGeneratedRide(longPath, longKm * 1000.0, content); });
        std::printf("rides written: %d km %.1f MiB in %.2f s, %d km %.1f MiB in %.2f s\n", kShortKm,
                    FileMiB(shortPath), writeShort, longKm, FileMiB(longPath), writeLong);
        return std::string();
    });
}

// What one load of a ride measured.
struct RideMeasure {
    RideLoad run;
    // The minor page faults and the user and system seconds of the loads.
    long faults = 0;
    double user = 0, system = 0;
    double peakMiB = 0;
    // With the pass: the arrays the loads read or produced, one plain pass
    // over them and fresh memory of their sizes.
    std::size_t arrays = 0;
    double arrayMiB = 0, plain = 0, touch = 0;
};

// The measure as lines of a key and values, and back.
std::string Written(const RideMeasure& m) {
    std::ostringstream out;
    out.precision(17);
    out << "seconds " << m.run.seconds << "\nfaults " << m.faults << "\ncpu " << m.user << ' ' << m.system
        << "\npeak " << m.peakMiB << "\npass " << m.arrays << ' ' << m.arrayMiB << ' ' << m.plain << ' ' << m.touch
        << '\n';
    for (const auto& [code, seconds] : m.run.perCode)
        out << "code " << code << ' ' << seconds << ' ' << m.run.perCodeFaults.at(code) << '\n';
    for (auto [code, text] : m.run.failed) {
        std::replace(text.begin(), text.end(), '\n', ' ');
        out << "failed " << code << ' ' << text << '\n';
    }
    return out.str();
}

RideMeasure Read(const std::string& text) {
    RideMeasure m;
    std::istringstream in(text);
    std::string key;
    while (in >> key) {
        if (key == "seconds") {
            in >> m.run.seconds;
        } else if (key == "faults") {
            in >> m.faults;
        } else if (key == "cpu") {
            in >> m.user >> m.system;
        } else if (key == "peak") {
            in >> m.peakMiB;
        } else if (key == "pass") {
            in >> m.arrays >> m.arrayMiB >> m.plain >> m.touch;
        } else if (key == "code") {
            std::int32_t code = 0;
            in >> code >> m.run.perCode[code] >> m.run.perCodeFaults[code];
        } else if (key == "failed") {
            std::int32_t code = 0;
            in >> code;
            in.get();
            std::getline(in, m.run.failed[code]);
        }
        if (!in) throw std::runtime_error("the measure of a load did not read back");
    }
    return m;
}

// Loads every code of the ride in a child process of its own, in the fresh
// memory of a program that has only set its options; with the pass, the
// plain pass and fresh memory of the arrays' sizes follow the loads.
RideMeasure LoadApart(const std::string& path, const std::vector<std::int32_t>& codes, bool withPass) {
    return Read(InChild("load the ride", [&] {
        RideMeasure m;
        SampleArrays arrays;
        {
            VDataSet data;
            const long faults = MinorFaults();
            const auto [user, system] = CpuSeconds();
            m.run = LoadEverything(data, path, codes);
            m.faults = MinorFaults() - faults;
            const auto [userAfter, systemAfter] = CpuSeconds();
            m.user = userAfter - user;
            m.system = systemAfter - system;
            m.peakMiB = PeakMemoryMiB();
            if (withPass) {
                arrays = Gather(data);
                m.arrays = arrays.count;
                m.arrayMiB = static_cast<double>(arrays.bytes) / (1024.0 * 1024.0);
                m.plain = PlainPass(arrays);
            }
        }
        if (withPass) m.touch = FirstTouch(arrays);
        return Written(m);
    }));
}

// The options the computed codes read, as a user would set them: the
// instruction (the marked curves read it), the gauge, gap, wear and impulse
// sources, and a profile bound to nothing but the ride's own channels.
void SetOptions() {
    VOptions& detect = GetOptionsInstance<VDetectOptions>().options;
    for (const auto& [key, value] : {std::pair<const wchar_t*, const wchar_t*>{L"INSTRUCTION", L"ЦДИ-436/р"},
                                     {L"WIDTH_SOURCE", L"стандарт"},
                                     {L"ZAZOR_SOURCE", L"стандарт"},
                                     {L"WEAR_SOURCE", L"ППР по рабочей грани"}})
        detect.GetOption(key).SetValue(value);
    VOptions& calc = GetOptionsInstance<VCalcOptions>().options;
    for (const auto& [key, value] : {std::pair<const wchar_t*, const wchar_t*>{L"IMPULSE_SOURCE", L"БК"},
                                     {L"USE_TANGAGE", L"Нет"},
                                     {L"USE_GPS_ALTITUDE", L"Нет"},
                                     {L"USE_GNSS_ALTITUDE", L"Нет"},
                                     {L"USE_PROFILE_REFERENCE_POINTS", L"Нет"},
                                     {L"BIND_PROFILE", L"Да"},
                                     {L"PROFILE_TYPE", L"по средней линии"}})
        calc.GetOption(key).SetValue(value);
}

// On a data set opened afresh: the seconds of loading the joints'
// assessment (176) with all it needs, then of the impulse codes (200 to
// 207), which read the assessment; the best of kShortRuns runs each.
std::pair<double, double> JointsThenImpulses(const std::string& path) {
    double joints = 0, impulses = 0;
    for (int r = 0; r < kShortRuns; ++r) {
        VDataSet data;
        if (!data.Open(VFilePath(StringToWString(path)), 1))
            throw std::runtime_error("the ride did not open: " + WStringToUTF8(data.GetErrorText()));
        const double j = Seconds([&] { data.Load(176); });
        const double i = Seconds([&] {
            for (std::int32_t code = 200; code <= 207; ++code) data.Load(code);
        });
        joints = r == 0 ? j : std::min(joints, j);
        impulses = r == 0 ? i : std::min(impulses, i);
    }
    return {joints, impulses};
}

void PrintFailures(const char* ride, const RideLoad& run) {
    for (const auto& [code, text] : run.failed) std::printf("  %s: %d not loaded: %s\n", ride, code, text.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    const char* tmp = std::getenv("TMPDIR");
    const std::string base = argc > 1 ? argv[1] : (tmp && *tmp ? tmp : "/tmp");
    const int longKm = argc > 2 ? std::atoi(argv[2]) : 1000;
    if (longKm <= kShortKm) {
        std::fprintf(stderr, "bench_wholeride: the long ride must be longer than %d km\n", kShortKm);
        return 1;
    }
    std::string folder = base + "/bench_wholeride.XXXXXX";
    if (!mkdtemp(folder.data())) {
        std::perror("bench_wholeride: mkdtemp");
        return 1;
    }
    const std::string shortPath = folder + "/short.z7f", longPath = folder + "/long.z7f";
    int status = 0;
    try {
        SetInitialized<VCalcOptions>();
        SetInitialized<VDetectOptions>();
        SetOptions();
        const std::vector<std::int32_t> codes = ComputedCodes();
        std::printf("%zu computed codes; categories 0 and 1 for 99, 100, 147\n", codes.size());

        WriteRidesApart(shortPath, longPath, longKm);

        // The short ride: the best of a few loads, each code's best too.
        RideLoad shortRun;
        double peakShort = 0;
        for (int r = 0; r < kShortRuns; ++r) {
            const RideMeasure m = LoadApart(shortPath, codes, false);
            peakShort = std::max(peakShort, m.peakMiB);
            if (r == 0) {
                shortRun = m.run;
                continue;
            }
            shortRun.seconds = std::min(shortRun.seconds, m.run.seconds);
            for (auto& [code, seconds] : shortRun.perCode) seconds = std::min(seconds, m.run.perCode.at(code));
        }
        const RideMeasure longMeasure = LoadApart(longPath, codes, true);
        RideLoad longRun = longMeasure.run;

        std::printf("%d km: %.3f s (%zu codes not loaded)\n", kShortKm, shortRun.seconds, shortRun.failed.size());
        PrintFailures("10 km", shortRun);
        std::printf("%d km: %.3f s (%zu codes not loaded)\n", longKm, longRun.seconds, longRun.failed.size());
        for (const auto& [code, text] : longRun.failed)
            if (!shortRun.failed.count(code)) std::printf("  long ride only: %d not loaded: %s\n", code, text.c_str());
        std::printf("plain pass: %zu arrays, %.1f MiB, %.3f s\n", longMeasure.arrays, longMeasure.arrayMiB,
                    longMeasure.plain);
        std::printf("informative: the same arrays made anew %.3f s (%s pages); %ld minor page faults during the %d "
                    "km loads\n",
                    longMeasure.touch, HugePageMalloc() ? "huge" : "small", longMeasure.faults, longKm);
        std::printf("informative: the %d km loads used %.3f s of user time and %.3f s of system time\n", longKm,
                    longMeasure.user, longMeasure.system);
        std::printf("informative: glibc malloc huge pages %s\n",
                    HugePageMalloc() ? "on" : "off (GLIBC_TUNABLES=glibc.malloc.hugetlb=1 turns them on)");

        std::vector<std::pair<double, std::int32_t>> slowest;
        for (const auto& [code, seconds] : longRun.perCode) slowest.emplace_back(seconds, code);
        std::sort(slowest.rbegin(), slowest.rend());
        std::printf("slowest codes (%d km s, %d km ms, ratio, %d km minor page faults):\n", longKm, kShortKm, longKm);
        for (std::size_t i = 0; i < std::min(kSlowest, slowest.size()); ++i) {
            const auto [seconds, code] = slowest[i];
            const double shortSeconds = shortRun.perCode[code];
            std::printf("  %3d  %8.3f  %8.3f  %7.1f  %8ld\n", code, seconds, shortSeconds * 1e3,
                        shortSeconds > 0 ? seconds / shortSeconds : 0.0, longRun.perCodeFaults[code]);
        }
        // Codes of a noticeable share whose time grew more than twice as fast
        // as the ride.
        const double lengthRatio = static_cast<double>(longKm) / kShortKm;
        std::printf("codes over %.0f ms that grew more than %.0f times:", longRun.seconds * 10, 2 * lengthRatio);
        for (const auto& [code, seconds] : longRun.perCode) {
            const double shortSeconds = shortRun.perCode[code];
            if (seconds > longRun.seconds / 100 && seconds > 2 * lengthRatio * shortSeconds)
                std::printf(" %d (%.3f s, %.1fx)", code, seconds, shortSeconds > 0 ? seconds / shortSeconds : 0.0);
        }
        std::printf("\n");
        std::printf("peak memory: %.0f MiB loading the %d km ride, %.0f MiB loading the %d km ride\n", peakShort,
                    kShortKm, longMeasure.peakMiB, longKm);

        const auto [joints, impulses] = JointsThenImpulses(shortPath);
        std::printf("%d km opened afresh: 176 with all it needs %.4f s, then 200 to 207 %.4f s\n", kShortKm, joints,
                    impulses);

        const std::string lengths = std::to_string(longKm) + "km_vs_" + std::to_string(kShortKm) + "km";
        Ratio(("wholeride_" + lengths).c_str(), longRun.seconds / shortRun.seconds, "<=",
              150.0 * longKm / 1000.0);
        Ratio(("wholeride_" + std::to_string(longKm) + "km_vs_plain_pass").c_str(), longRun.seconds / longMeasure.plain,
              "<=", 20);
        Ratio(("wholeride_impulses_vs_joints_" + std::to_string(kShortKm) + "km").c_str(), impulses / joints, "<=",
              0.5);
    } catch (const VException& e) {
        std::fprintf(stderr, "bench_wholeride: %s\n", WStringToUTF8(e.GetFullText()).c_str());
        status = 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_wholeride: %s\n", e.what());
        status = 1;
    }
    std::remove(shortPath.c_str());
    std::remove(longPath.c_str());
    rmdir(folder.c_str());
    return status;
}
