// Loading the stored overstep list (block 210) of a short and a long ride.
//
// Writes the keyed block of a ride of 10 km and of 1000 km, a record every
// 10 m and every tenth record a repeat of the one before it, and times
// VOverstepList::Load of each (parse, records, repeat filter, sort, leads)
// against VTagStore::Load of the same block, the parse alone. Each is timed
// several times, in turns, and its best run counts. A load that grows
// linearly with the ride gives a ratio of 100 between the two rides, the
// n log n sort somewhat more; anything quadratic lands near 10^4.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <unistd.h>

#include "baselib/exceptions.h"
#include "baselib/text.h"
#include "calclib/oversteps/oversteplist.h"
#include "timing.h"
#include "z7flib/datafile.h"
#include "z7flib/tagstore.h"

namespace {

constexpr std::uint32_t kOversteps = 210;
constexpr double kStep = 10;
constexpr int kRepeatEvery = 10;

// The block of a ride of that many kilometres in a new file.
void WriteRide(const std::string& path, int kilometres) {
    const std::int64_t count = static_cast<std::int64_t>(kilometres * 1000 / kStep);
    VTagStore store;
    store.SetRecCount(count);
    VOverstepAnalysis record;
    record.type = 5;
    record.degree = 2;
    record.spdPrk = MakeSpeeds(120, 80);
    record.AddComment(L"дз");
    for (std::int64_t i = 0; i < count; ++i) {
        const bool repeat = i % kRepeatEvery == kRepeatEvery - 1;
        if (!repeat) {
            record.absCoord = record.start = i * kStep;
            record.end = record.start + 4;
            record.wayCoord = VWayCoord(static_cast<std::int32_t>(i * kStep / 1000), static_cast<float>(i % 100 * kStep));
            record.value = 10 + i % 17;
            record.length = 4;
            record.hash = record.GetDescriptionHash();
        }
        record.number_in_row = repeat ? -1 : 0;
        record.SaveTags(store, static_cast<std::uint64_t>(i), L"");
    }
    VBaseDataFile file;
    file.Open(StringToWString(path), 3);
    if (!store.Save(file, kOversteps)) throw std::runtime_error("the block was not written");
}

double LoadList(const std::string& path, std::size_t& records) {
    VBaseDataFile file;
    file.Open(StringToWString(path), 1);
    VOverstepList list;
    const double seconds = Seconds([&] {
        if (!list.Load(file, kOversteps, 0)) throw std::runtime_error(WStringToUTF8(list.GetStatus()));
    });
    records = list.GetRecords().size();
    return seconds;
}

double ParseStore(const std::string& path, std::size_t& keys) {
    VBaseDataFile file;
    file.Open(StringToWString(path), 1);
    // The store's release counts too, as it does in the list's load.
    return Seconds([&] {
        VTagStore store;
        if (!store.Load(file, kOversteps)) throw std::runtime_error("the block did not parse");
        keys = store.GetCount();
    });
}

struct Timing {
    double load = 1e300, parse = 1e300;
    std::size_t records = 0, keys = 0;
};

Timing Measure(const std::string& path, int kilometres, int runs) {
    WriteRide(path, kilometres);
    Timing t;
    for (int i = 0; i < runs; ++i) {
        t.load = std::min(t.load, LoadList(path, t.records));
        t.parse = std::min(t.parse, ParseStore(path, t.keys));
    }
    return t;
}

}  // namespace

int main() {
    char folder[] = "/tmp/bench_oversteps.XXXXXX";
    if (!mkdtemp(folder)) {
        std::perror("bench_oversteps: mkdtemp");
        return 1;
    }
    const std::string path = std::string(folder) + "/ride.z7f";
    int status = 0;
    try {
        const Timing shortRide = Measure(path, 10, 20);
        const Timing longRide = Measure(path, 1000, 3);
        std::printf("10 km: %zu records (%zu keys), load %.2f ms, parse alone %.2f ms, %.3f ms per km\n",
                    shortRide.records, shortRide.keys, shortRide.load * 1e3, shortRide.parse * 1e3,
                    shortRide.load * 1e3 / 10);
        std::printf("1000 km: %zu records (%zu keys), load %.1f ms, parse alone %.1f ms, %.3f ms per km\n",
                    longRide.records, longRide.keys, longRide.load * 1e3, longRide.parse * 1e3,
                    longRide.load * 1e3 / 1000);
        std::printf("load against the parse alone: 10 km %.2f, 1000 km %.2f\n", shortRide.load / shortRide.parse,
                    longRide.load / longRide.parse);
        Ratio("oversteps_load_1000km_vs_10km", longRide.load / shortRide.load, "<=", 200);
    } catch (const VException& e) {
        std::fprintf(stderr, "bench_oversteps: %s\n", WStringToUTF8(e.GetFullText()).c_str());
        status = 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_oversteps: %s\n", e.what());
        status = 1;
    }
    std::remove(path.c_str());
    rmdir(folder);
    return status;
}
