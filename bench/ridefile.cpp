// Loading a ride data file against the zstd command-line tool.
//
// Writes a ride data file of 256 zstd-compressed blocks of 1 MiB of float
// signals shaped like a ride's measurements (gauge, cross level, alignment,
// accelerations), then times opening the file and loading every block
// (decompression and checksum) against `zstd -d` of the same frames,
// concatenated in one file, output discarded. Both read from the page cache;
// each is timed several times, in turns, and its best run counts.
//
// Usage: bench_ridefile [folder]   (default: $TMPDIR or /tmp)
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <utility>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "baselib/exceptions.h"
#include "baselib/text.h"
#include "z7flib/datablock.h"
#include "z7flib/datafile.h"

extern char** environ;

namespace {

constexpr int kBlocks = 256;
constexpr std::size_t kSamples = 262144;  // 1 MiB of floats a block
constexpr std::uint32_t kFirstType = 10;
constexpr int kRuns = 7;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// A measured channel: a slow shape, a wave, sensor noise, quantised to the
// sensor's resolution as the measuring system stores it.
std::vector<float> Signal(int block) {
    std::vector<float> values(kSamples);
    std::uint32_t noise = 2463534242u + block;
    const int kind = block % 4;
    const double start = block * double(kSamples);
    for (std::size_t i = 0; i < kSamples; ++i) {
        noise ^= noise << 13, noise ^= noise >> 17, noise ^= noise << 5;
        const double n = (noise % 2001) / 1000.0 - 1.0;
        const double x = (start + i) * 0.25;  // metres: four samples a metre
        double v;
        switch (kind) {
            case 0: v = 1520.0 + 2.0 * std::sin(x / 400.0) + 0.4 * n; break;                    // gauge, mm
            case 1: v = 90.0 * std::max(0.0, std::sin(x / 1500.0)) + 1.5 * n; break;            // cross level, mm
            case 2: v = 6.0 * std::sin(x / 9.0) + 2.0 * std::sin(x / 23.0) + 0.8 * n; break;    // alignment, mm
            default: v = 0.05 * n + 0.02 * std::sin(x / 3.0); break;                             // acceleration, m/s2
        }
        const double step = kind == 3 ? 0.001 : 0.1;
        values[i] = static_cast<float>(std::round(v / step) * step);
    }
    return values;
}

void WriteRideFile(const std::string& path) {
    VBaseDataFile file;
    file.Open(StringToWString(path), 3);
    for (int b = 0; b < kBlocks; ++b) {
        const std::vector<float> values = Signal(b);
        VDataBlock block;
        const std::uint64_t size = values.size() * sizeof(float);
        if (!block.Create(kFirstType + b, 0, size, values.size(), sizeof(float), 0, false, true))
            throw std::runtime_error("cannot create a block");
        std::uint64_t position = 0;
        block.PutBytes(values.data(), size, position);  // little-endian floats
        if (!block.Save(file)) throw std::runtime_error("cannot save a block");
    }
}

// The stored zstd frames of every block, one after the other.
std::uint64_t WriteFrames(const std::string& ridePath, const std::string& framesPath) {
    VBaseDataFile file;
    file.Open(StringToWString(ridePath), 1);
    std::ofstream out(framesPath, std::ios::binary | std::ios::trunc);
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < file.GetBlockCount(); ++i) {
        const VBlockDescriptor* d = file.LoadBlock(i);
        const std::uint32_t stored = d->header[4] | d->header[5] << 8 | d->header[6] << 16 | d->header[7] << 24;
        out.write(reinterpret_cast<const char*>(d->data), stored);
        total += stored;
        file.UnloadBlock(i);
    }
    if (!out) throw std::runtime_error("cannot write " + framesPath);
    return total;
}

// Open the file and load every block; the bytes loaded.
std::uint64_t LoadAll(const std::string& path) {
    VBaseDataFile file;
    file.Open(StringToWString(path), 1);
    std::uint64_t bytes = 0;
    for (int b = 0; b < kBlocks; ++b) {
        VDataBlock block;
        if (!block.Load(file, kFirstType + b, false)) throw std::runtime_error("a block did not load");
        bytes += block.GetDataSize();
    }
    return bytes;
}

void RunZstd(const std::string& framesPath) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const char* argv[] = {"zstd", "-d", "-q", "-c", framesPath.c_str(), nullptr};
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, "zstd", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) throw std::runtime_error("cannot start zstd (package zstd)");
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("zstd -d failed");
}

// The best time of each of two runs, taken in turns so that both meet the
// same load of the machine; a first round warms the page cache.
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

}  // namespace

int main(int argc, char** argv) {
    const char* tmp = std::getenv("TMPDIR");
    const std::string folder = argc > 1 ? argv[1] : (tmp && *tmp ? tmp : "/tmp");
    const std::string ridePath = folder + "/bench_ridefile." + std::to_string(getpid()) + ".z7f";
    const std::string framesPath = folder + "/bench_ridefile." + std::to_string(getpid()) + ".zst";
    int result = 0;
    try {
        WriteRideFile(ridePath);
        const std::uint64_t frames = WriteFrames(ridePath, framesPath);
        std::uint64_t loaded = 0;
        const auto [ours, zstd] = BestInTurns([&] { loaded = LoadAll(ridePath); }, [&] { RunZstd(framesPath); });
        std::printf("blocks %d, data %.1f MiB, stored %.1f MiB\n", kBlocks, loaded / 1048576.0, frames / 1048576.0);
        std::printf("open and load every block: %.1f ms (%.0f MiB/s)\n", ours * 1000, loaded / 1048576.0 / ours);
        std::printf("zstd -d of the same frames: %.1f ms\n", zstd * 1000);
        std::printf("ratio ridefile_load_vs_zstd %.2f goal >= 0.8\n", zstd / ours);
    } catch (const VException& e) {
        std::fprintf(stderr, "bench_ridefile: %s\n", WStringToUTF8(e.GetFullText()).c_str());
        result = 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_ridefile: %s\n", e.what());
        result = 1;
    }
    std::remove(ridePath.c_str());
    std::remove(framesPath.c_str());
    return result;
}
