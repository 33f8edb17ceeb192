// The ride-wide detections of the data set over a short and a long ride.
//
// Writes rides of 10 km and 1000 km (a sample every 0.25 m, a joint on both
// rails every 25 m, an operator mark every 500 m, speeds that change every
// 5 km) and, with every input loaded before the clock starts, times each
// computation: the impulse oversteps of the right rail (205), the
// statistics per kilometre (208) with the joints of the assessment and with
// the operator marks, the comfort indicator with its oversteps (184 + 185)
// and the summary acceleration with its oversteps (181 + 182). Each is
// measured against one plain pass over the coordinates and one channel of
// the same ride. Linear work gives a ratio near 100 between the two rides;
// a per-sample scan of a list or a window would give far more.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

#include "baselib/calcoptions.h"
#include "baselib/detectoptions.h"
#include "baselib/exceptions.h"
#include "baselib/text.h"
#include "calclib/dataset/dataset.h"
#include "calclib/dataset/mainfile.h"
#include "calclib/dataset/rideheader.h"
#include "timing.h"
#include "z7flib/bytes.h"
#include "z7flib/parameterregistry.h"
#include "calclib/dataset/marklists.h"
#include "calclib/track/joints.h"
#include "calclib/track/zazorlist.h"

namespace {

constexpr double kStep = 0.25;
constexpr int kPerMetre = 4;
constexpr std::size_t kJointEvery = 25 * kPerMetre;
constexpr std::size_t kMarkEvery = 500 * kPerMetre;

void Check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("not written: ") + what);
}

template <class T>
void Save(VMainFile& file, std::uint32_t blockType, std::vector<T> values, const char* what) {
    VTemplateParameter<T> parameter;
    parameter.SetValues(std::move(values));
    Check(parameter.Save(file, blockType), what);
}

void SaveChannel(VMainFile& file, std::int32_t code, std::vector<float> values) {
    Save<float>(file, static_cast<std::uint32_t>(GetParameterBlockType(code)), std::move(values), "channel");
}

VAprinfo MakeWay(int kilometres) {
    VAprinfo way(1);
    way.absCoordBase = 0;
    way.absCoordEnd = kilometres * 1000.0;
    for (int k = 0; k < kilometres; ++k) {
        VAprinfoKmRecord km;
        km.base = k * 1000.0;
        km.end = km.base + 1000;
        km.km = k + 1;
        km.len = 1000;
        km.BuildPkList();
        way.kmList.Add(km);
    }
    static const int speeds[] = {80, 120, 160, 60};
    for (int k = 0; k < kilometres; k += 5) {
        VAprinfoSpeedRecord speed;
        speed.base = k * 1000.0;
        speed.end = std::min(kilometres, k + 5) * 1000.0;
        speed.spd.Set(0, speeds[(k / 5) % 4]);
        speed.spd.Set(1, 80);
        way.speedList.Add(speed);
    }
    return way;
}

void WriteRide(const std::string& path, int kilometres) {
    const std::size_t n = static_cast<std::size_t>(kilometres) * 1000 * kPerMetre + 1;
    VMainFile file;
    file.Open(StringToWString(path), 3);
    VRideHeader header;
    StoreU32(header.GetBytes() + VRideHeader::kValidityC, 1);
    std::vector<double> coords(n);
    for (std::size_t i = 0; i < n; ++i) coords[i] = static_cast<double>(i) * kStep;
    Save<double>(file, 11, std::move(coords), "coordinates");
    Save<std::uint32_t>(file, 13, std::vector<std::uint32_t>(n, 0), "corrupt words");
    std::vector<std::uint32_t> dpp(n);
    for (std::size_t i = 0; i < n; ++i) dpp[i] = static_cast<std::uint32_t>(i + 1);
    Save<std::uint32_t>(file, 211, std::move(dpp), "counter");
    // Irregularities of about 0.3 mm with a run of 2.5 mm every 37 m.
    std::vector<float> jaggy(n);
    for (std::size_t i = 0; i < n; ++i)
        jaggy[i] = (i % 148) < 4 ? 2.5f : 0.3f + 0.2f * static_cast<float>(std::sin(static_cast<double>(i) * 0.07));
    for (std::int32_t code = 214; code <= 219; ++code) SaveChannel(file, code, jaggy);
    std::vector<float> vertical(n), horizontal(n), linear(n), speed(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double x = static_cast<double>(i);
        // Body accelerations of a few tenths of m/s² with a jolt of 1.5 every
        // 250 m: comfort above 10 and summary oversteps around the jolts.
        vertical[i] = static_cast<float>(0.3 * std::sin(x * 0.013) + ((i % 997) < 12 ? 1.5 : 0));
        horizontal[i] = static_cast<float>(0.2 * std::cos(x * 0.021));
        linear[i] = static_cast<float>(0.05 * std::sin(x * 0.005));
        speed[i] = static_cast<float>(90 + 30 * std::sin(x * 2e-5));
    }
    SaveChannel(file, 49, std::move(vertical));
    SaveChannel(file, 50, std::move(horizontal));
    SaveChannel(file, 51, std::move(linear));
    Save<float>(file, 100, std::move(speed), "speed");
    VZazorList left, right;
    for (std::size_t i = kJointEvery / 2; i < n; i += kJointEvery) {
        left.Add(VZazor{i, 5, false});
        right.Add(VZazor{i + 1, 5, false});
    }
    Check(left.Save(file, 113), "left gaps");
    Check(right.Save(file, 117), "right gaps");
    VOpMarkList marks;
    for (std::size_t i = kMarkEvery / 3; i < n; i += kMarkEvery) {
        VOpMark mark;
        mark.index = i;
        marks.Add(mark);
    }
    Check(marks.Save(file, 21), "operator marks");
    VJointSide welded;
    welded.gap = VZazor{kJointEvery / 2, 5, false};
    welded.dpp = kJointEvery / 2 + 1;
    welded.jointType = 2;
    VJointAssessmentList stored;
    stored.GetJoints().emplace_back(welded, VJointSide(), VAprinfo(1));
    Check(stored.Save(file), "joint assessment");
    VAprinfo way = MakeWay(kilometres);
    Check(way.Save(file, 10), "a-priori data");
    Check(header.CopyTo(file), "header");
    file.Close();
}

void SetOption(VOptions& options, const wchar_t* key, const wchar_t* value) { options.GetOption(key).SetValue(value); }

// The best of a few runs of one computation, each on a fresh data set whose
// inputs are loaded before the clock starts.
double Time(const std::string& path, const std::vector<std::int32_t>& inputs,
            const std::function<bool(VDataSet&)>& work, int runs) {
    double best = 1e300;
    for (int r = 0; r < runs; ++r) {
        VDataSet data;
        if (!data.Open(VFilePath(StringToWString(path)), 1)) throw std::runtime_error("the ride did not open");
        for (std::int32_t code : inputs)
            if (!data.Load(code)) throw std::runtime_error(WStringToUTF8(data.GetErrorText()));
        bool ok = false;
        best = std::min(best, Seconds([&] { ok = work(data); }));
        if (!ok) throw std::runtime_error(WStringToUTF8(data.GetErrorText()));
    }
    return best;
}

// One pass over the coordinates and one channel: the baseline.
double PlainPass(const std::string& path, int runs) {
    VDataSet data;
    if (!data.Open(VFilePath(StringToWString(path)), 1) || !data.Load(219))
        throw std::runtime_error("the baseline channel did not load");
    const VAbsCoordData& coords = data.GetAbsCoord();
    const VParameter& channel = data.GetParameter(219);
    double best = 1e300, sink = 0;
    for (int r = 0; r < runs; ++r)
        best = std::min(best, Seconds([&] {
                            double sum = 0;
                            for (std::size_t i = 0; i < coords.GetCount(); ++i) sum += coords.At(i) * channel.At(i);
                            sink += sum;
                        }));
    if (sink == 1) std::printf(" ");
    return best;
}

struct Computation {
    const char* name;
    std::vector<std::int32_t> inputs;
    const wchar_t* jointSource;
    std::function<bool(VDataSet&)> work;
};

}  // namespace

int main(int argc, char** argv) {
    // A name given on the command line runs only the computations whose name
    // begins with it.
    const std::string only = argc > 1 ? argv[1] : "";
    char folder[] = "/tmp/bench_detections.XXXXXX";
    if (!mkdtemp(folder)) {
        std::perror("bench_detections: mkdtemp");
        return 1;
    }
    const std::string shortPath = std::string(folder) + "/short.z7f", longPath = std::string(folder) + "/long.z7f";
    int status = 0;
    try {
        SetInitialized<VCalcOptions>();
        SetInitialized<VDetectOptions>();
        SetOption(GetCalcOptions(), L"IMPULSE_SOURCE", L"ППР");
        SetOption(GetDetectOptions(), L"ZAZOR_SOURCE", L"стандарт");
        WriteRide(shortPath, 10);
        WriteRide(longPath, 1000);
        const std::vector<std::int32_t> jaggyInputs = {1, 4, 42, 43, 176, 14, 214, 215, 216, 217, 218, 219};
        const Computation computations[] = {
            {"impulses_205", {1, 176, 215, 219}, L"накладки", [](VDataSet& d) { return d.Load(205); }},
            {"rail_jaggy_208_joints", jaggyInputs, L"КОС", [](VDataSet& d) { return d.Load(208); }},
            {"rail_jaggy_208_marks", jaggyInputs, L"накладки", [](VDataSet& d) { return d.Load(208); }},
            {"comfort_184_185", {1, 7, 183}, L"накладки",
             [](VDataSet& d) { return d.Load(184) && d.Load(185); }},
            {"summary_181_182", {1, 49, 50}, L"накладки", [](VDataSet& d) { return d.Load(181) && d.Load(182); }},
        };
        const double plainShort = PlainPass(shortPath, 20), plainLong = PlainPass(longPath, 3);
        std::printf("plain pass: 10 km %.3f ms per km, 1000 km %.3f ms per km\n", plainShort * 1e3 / 10,
                    plainLong * 1e3 / 1000);
        for (const Computation& c : computations) {
            if (std::string(c.name).rfind(only, 0) != 0) continue;
            SetOption(GetCalcOptions(), L"JOINT_COORDINATE_SOURCE", c.jointSource);
            const double shortTime = Time(shortPath, c.inputs, c.work, 5);
            const double longTime = Time(longPath, c.inputs, c.work, 2);
            std::printf("%s: 10 km %.3f ms per km, 1000 km %.3f ms per km; against the plain pass %.1f and %.1f\n",
                        c.name, shortTime * 1e3 / 10, longTime * 1e3 / 1000, shortTime / plainShort,
                        longTime / plainLong);
            Ratio((std::string(c.name) + "_1000km_vs_10km").c_str(), longTime / shortTime, "<=", 150);
            Ratio((std::string(c.name) + "_vs_plain_pass").c_str(), longTime / plainLong, "<=", 1000);
        }
    } catch (const VException& e) {
        std::fprintf(stderr, "bench_detections: %s\n", WStringToUTF8(e.GetFullText()).c_str());
        status = 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_detections: %s\n", e.what());
        status = 1;
    }
    std::remove(shortPath.c_str());
    std::remove(longPath.c_str());
    rmdir(folder);
    return status;
}
