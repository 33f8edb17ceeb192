// Loading the a-priori block of a ride file, in its keyed and its binary form.
//
// Builds a keyed block of 50,000 records (the form the program writes) and a
// version-2 binary block of 100,000 records (the older form), both as a block
// of a ride file holds them after decompression, then times
// VAprinfo::LoadFromBlock on each against its baseline: parsing the keyed
// block into a VTagStore, and one copy of the binary block's bytes. Each is
// timed several times, in turns, and its best run counts.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <stdexcept>
#include <vector>

#include "baselib/exceptions.h"
#include "baselib/text.h"
#include "calclib/aprinfo/aprinfo.h"
#include "z7flib/datablock.h"
#include "z7flib/tagstore.h"

namespace {

constexpr int kRuns = 5;
constexpr std::uint32_t kAprinfoBlockType = 10;
constexpr std::uint32_t kEndItem = 0xAB04CEFA;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// A way of `scale` kilometres with, per kilometre, 20 order-speed sections,
// 10 switches, 9 sleeper sections and 10 rail sections: 50 records a
// kilometre.
VAprinfo MakeWay(int scale) {
    VAprinfo way(1);
    way.absCoordBase = 0;
    way.absCoordEnd = scale * 1000.0;
    way.dirCode = 10301;
    way.dirName = L"Москва - Тверь";
    way.wayName = L"1";
    for (int k = 0; k < scale; ++k) {
        const double base = k * 1000.0;
        VAprinfoKmRecord km;
        km.km = k + 1;
        km.base = base;
        km.end = base + 1000.0;
        km.len = 1000;
        km.BuildPkList();
        way.kmList.Add(km);
        for (int s = 0; s < 20; ++s) {
            VAprinfoSpeedRecord speed;
            speed.base = base + s * 50.0;
            speed.end = speed.base + 50.0;
            speed.spd = MakeSpeeds(60 + 20 * ((k + s) % 5), s % 2 ? 80 : 90);
            way.speedList.Add(speed);
        }
        for (int s = 0; s < 10; ++s) {
            const double o = base + 50.0 + s * 100.0;
            VAprinfoSwitchRecord sw(s % 2 ? 1 : -1, s % 2, o, std::to_wstring(k * 10 + s), L"1/11",
                                    static_cast<std::uint32_t>(k * 10 + s));
            sw.base = o - 20.0;
            sw.end = o + 20.0;
            way.switchList.Add(sw);
        }
        for (int s = 0; s < 9; ++s) {
            VAprinfoSpalaRecord spala;
            spala.base = base + s * 1000.0 / 9;
            spala.end = base + (s + 1) * 1000.0 / 9;
            spala.value = s % 3;
            way.spalaList.Add(spala);
        }
        for (int s = 0; s < 10; ++s) {
            VAprinfoRailRecord rail;
            rail.base = base + s * 100.0;
            rail.end = rail.base + 100.0;
            rail.value = 65;
            rail.descr = L"Р65";
            way.railsType.Add(rail);
        }
    }
    return way;
}

std::uint64_t RecordCount(const VAprinfo& way) {
    return way.kmList.Size() + way.speedList.Size() + way.switchList.Size() + way.spalaList.Size() +
           way.railsType.Size();
}

// The keyed block as SaveTags and the tag store write it, not compressed.
void MakeKeyedBlock(const VAprinfo& way, VDataBlock& block) {
    VTagStore store;
    way.SaveTags(store);
    if (!store.Serialize(block, kAprinfoBlockType, 0)) throw std::runtime_error("cannot write the keyed block");
}

void PutU32(VDataBlock& block, std::uint64_t& position, std::uint32_t value) {
    const std::uint8_t bytes[4] = {std::uint8_t(value), std::uint8_t(value >> 8), std::uint8_t(value >> 16),
                                   std::uint8_t(value >> 24)};
    if (!block.PutBytes(bytes, 4, position)) throw std::runtime_error("cannot write a number");
}

template <class T>
std::uint64_t ItemSize(const VAprinfoList<T>& list) {
    std::uint64_t size = 12;
    for (const T& record : list.records) size += record.GetBinarySize();
    return size;
}

template <class T>
void PutItem(VDataBlock& block, std::uint64_t& position, std::uint32_t code, const VAprinfoList<T>& list) {
    PutU32(block, position, code);
    PutU32(block, position, static_cast<std::uint32_t>(list.Size()));
    PutU32(block, position, static_cast<std::uint32_t>(ItemSize(list) - 12));
    for (const T& record : list.records)
        if (!record.WriteBinary(block, position)) throw std::runtime_error("cannot write a record");
}

// Version 2: "APRINFO ", the version, one list item per list, the end item.
void MakeVersion2Block(const VAprinfo& way, VDataBlock& block) {
    const std::uint64_t size = 8 + 4 + ItemSize(way.kmList) + ItemSize(way.speedList) + ItemSize(way.switchList) +
                               ItemSize(way.spalaList) + ItemSize(way.railsType) + 4;
    if (!block.Create(kAprinfoBlockType, kStructuredElements, size, 1, 0, 0, false, false))
        throw std::runtime_error("cannot create the binary block");
    std::uint64_t position = 0;
    block.PutBytes("APRINFO ", 8, position);
    PutU32(block, position, 2);
    PutItem(block, position, 0xAC7FF01, way.kmList);
    PutItem(block, position, 0xAC7FF09, way.speedList);
    PutItem(block, position, 0xAC7FF08, way.switchList);
    PutItem(block, position, 0xAC7FF11, way.spalaList);
    PutItem(block, position, 0xAC7FF1E, way.railsType);
    PutU32(block, position, kEndItem);
    if (position != size) throw std::runtime_error("the binary block is not the size computed");
}

// Loads the block into a new container of its own each time; the containers
// are made before and dropped after the timing.
class Loader {
public:
    Loader(VDataBlock& block, std::uint64_t expected) : block_(block), expected_(expected) {
        for (int i = 0; i <= kRuns; ++i) containers_.emplace_back(1);
    }
    void operator()() {
        VAprinfo& a = containers_.at(next_++);
        if (!a.LoadFromBlock(block_, VTime(2021, 6, 1))) throw std::runtime_error("the block did not load");
        if (RecordCount(a) != expected_) throw std::runtime_error("the block loaded another number of records");
    }

private:
    VDataBlock& block_;
    std::uint64_t expected_;
    std::deque<VAprinfo> containers_;
    std::size_t next_ = 0;
};

// The best time of each of two runs, taken in turns so that both meet the
// same load of the machine; a first round warms up.
template <class A, class B>
std::pair<double, double> BestInTurns(A&& a, B&& b) {
    a();
    b();
    double bestA = 1e300, bestB = 1e300;
    for (int i = 0; i < kRuns; ++i) {
        auto start = Clock::now();
        a();
        bestA = std::min(bestA, Seconds(Clock::now() - start));
        start = Clock::now();
        b();
        bestB = std::min(bestB, Seconds(Clock::now() - start));
    }
    return {bestA, bestB};
}

double MBs(std::uint64_t bytes, double seconds) { return bytes / 1e6 / seconds; }

}  // namespace

int main() {
    try {
        const VAprinfo keyedWay = MakeWay(1000);
        VDataBlock keyed;
        MakeKeyedBlock(keyedWay, keyed);
        const std::uint64_t keyedRecords = RecordCount(keyedWay);
        const auto [keyedLoad, parse] = BestInTurns(Loader(keyed, RecordCount(keyedWay)),
                                                    [&] {
                                                        VTagStore store;
                                                        if (!store.Parse(keyed))
                                                            throw std::runtime_error("the keyed block did not parse");
                                                    });

        const VAprinfo binaryWay = MakeWay(2000);
        VDataBlock binary;
        MakeVersion2Block(binaryWay, binary);
        const std::uint64_t binaryRecords = RecordCount(binaryWay);
        std::vector<std::uint8_t> copy(binary.GetDataSize());
        const auto [binaryLoad, copyTime] = BestInTurns(Loader(binary, RecordCount(binaryWay)),
                                                        [&] {
                                                            std::memcpy(copy.data(), binary.GetData(), copy.size());
                                                            // Keep the copy from being left out.
                                                            volatile std::uint8_t last = copy.back();
                                                            (void)last;
                                                        });

        std::printf("keyed block: %llu records, %llu keys, %.1f MB; load %.2f ms (%.0f MB/s), parse %.2f ms (%.0f MB/s)\n",
                    static_cast<unsigned long long>(keyedRecords),
                    static_cast<unsigned long long>(keyed.GetRecordCount()), keyed.GetDataSize() / 1e6,
                    keyedLoad * 1000, MBs(keyed.GetDataSize(), keyedLoad), parse * 1000,
                    MBs(keyed.GetDataSize(), parse));
        std::printf("version-2 block: %llu records, %.1f MB; load %.2f ms (%.0f MB/s), copy %.3f ms (%.0f MB/s)\n",
                    static_cast<unsigned long long>(binaryRecords), binary.GetDataSize() / 1e6, binaryLoad * 1000,
                    MBs(binary.GetDataSize(), binaryLoad), copyTime * 1000, MBs(binary.GetDataSize(), copyTime));
        std::printf("ratio aprinfo_keyed_load_vs_parse %.2f goal <= 3\n", keyedLoad / parse);
        std::printf("ratio aprinfo_binary_load_vs_copy %.2f goal <= 10\n", binaryLoad / copyTime);
    } catch (const VException& e) {
        std::fprintf(stderr, "bench_aprinfoload: %s\n", WStringToUTF8(e.GetFullText()).c_str());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_aprinfoload: %s\n", e.what());
        return 1;
    }
    return 0;
}
