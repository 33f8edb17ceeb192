// What a clerk waits for a later save of a ride after a one-sample edit, on
// rides of 10, 100 and 1000 km, both ways a save takes, run as root: a new
// file beside the ride, renamed into place (root's save of its own ride, the
// "owner's" below), and a save in place (the ride has a second name; every
// clerk's save goes so, his own ride's too).
//
// Each ride is written with the generated-ride writer of the tests, in a
// child process, then opened in a data set with the level loaded, as a clerk
// has it; a first save puts the edited block where later saves find it. Then
// each save changes one sample of the level and saves; the best of a few
// saves counts, and the median is printed too. Every save writes its file to
// the disk, as a save does.
//
// Baselines, in the same run: copying the ride into a new file and writing
// it to the disk (what a save by a new file cannot do without), and writing
// the level's block at the end of a new file and writing that to the disk
// (about what a save in place must do). Goals, on the longest ride: the
// owner's save within 4 x the copy, the save in place within half the copy
// (it copies nothing of the ride).
//
// Usage: bench_ridesave [folder] [kilometres...]   (default: $TMPDIR or
// /tmp; 10 100 1000)
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "baselib/exceptions.h"
#include "baselib/text.h"
#include "calclib/dataset/dataset.h"
#include "common/ridegenerator.h"
#include "timing.h"

namespace {

constexpr std::int32_t kLevelCode = 29;
constexpr int kSaves = 5;

// Writes the ride in a child process: the parent's memory stays as a
// clerk's program has it.
void WriteRide(const std::string& path, double metres) {
    const pid_t child = fork();
    if (child == 0) {
        try {
            testing_support::WriteGeneratedRide(path, metres);
        } catch (...) {
            _exit(1);
        }
        _exit(0);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the ride was not written: " + path);
}

void Sync(const std::string& path) {
    const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0 || fsync(file) != 0) throw std::runtime_error("cannot sync " + path);
    close(file);
}

// A copy of the file into a new file beside it, on the disk.
double CopyTime(const std::string& path) {
    const std::string copy = path + ".copy";
    const double seconds = Best([&] {
        std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing);
        Sync(copy);
    });
    std::filesystem::remove(copy);
    return seconds;
}

// The bytes written once at the end of a file, on the disk.
double BlockWriteTime(const std::string& folder, std::uint64_t bytes) {
    const std::string path = folder + "/bench_ridesave.block";
    const std::vector<char> block(bytes, 'x');
    const double seconds = Best([&] {
        const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (file < 0 || write(file, block.data(), block.size()) != static_cast<ssize_t>(block.size()) ||
            fsync(file) != 0)
            throw std::runtime_error("cannot write " + path);
        close(file);
    });
    std::filesystem::remove(path);
    return seconds;
}

struct Waits {
    double best = 0, median = 0;
};

// The data set's later saves of the ride, one sample edited before each.
Waits SaveWaits(const std::string& path) {
    VDataSet data;
    if (!data.Open(VFilePath(StringToWString(path)), 1) || !data.Load(kLevelCode))
        throw std::runtime_error("the ride did not open: " + WStringToUTF8(data.GetErrorText()));
    std::vector<double> waits;
    for (int i = 0; i <= kSaves; ++i) {
        data.GetParameter(kLevelCode).At(static_cast<std::size_t>(i)) += 1;
        data.SetChanged(kLevelCode);
        bool saved = false;
        const double seconds = Seconds([&] { saved = data.Save(L""); });
        if (!saved) throw std::runtime_error("not saved: " + WStringToUTF8(data.GetErrorText()));
        // The first save puts the block where the later ones find it.
        if (i > 0) waits.push_back(seconds);
    }
    std::sort(waits.begin(), waits.end());
    return {waits.front(), waits[waits.size() / 2]};
}

}  // namespace

int main(int argc, char** argv) {
    const char* tmp = std::getenv("TMPDIR");
    const std::string top = argc > 1 ? argv[1] : (tmp && *tmp ? tmp : "/tmp");
    std::vector<int> lengths;
    for (int i = 2; i < argc; ++i) lengths.push_back(std::atoi(argv[i]));
    if (lengths.empty()) lengths = {10, 100, 1000};
    const std::string folder = top + "/bench_ridesave." + std::to_string(getpid());
    int result = 0;
    try {
        std::filesystem::create_directory(folder);
        double ownersLongest = 0, inPlaceLongest = 0, longCopy = 0;
        for (const int km : lengths) {
            const std::string path = folder + "/ride.z7f";
            const std::string second = folder + "/second name.z7f";
            WriteRide(path, km * 1000.0);
            const double copy = CopyTime(path);
            const double block =
                BlockWriteTime(folder, 4 * testing_support::GeneratedRide::SampleCount(km * 1000.0) + 128);
            const Waits owner = SaveWaits(path);
            std::filesystem::create_hard_link(path, second);
            const Waits inPlace = SaveWaits(path);
            std::printf("%5d km, ride %.1f MiB: owner's save %.3f s (median %.3f), in place %.3f s (median %.3f); "
                        "copy %.3f s, the level's block written %.3f s\n",
                        km, std::filesystem::file_size(path) / 1048576.0, owner.best, owner.median, inPlace.best,
                        inPlace.median, copy, block);
            std::filesystem::remove(second);
            std::filesystem::remove(path);
            ownersLongest = owner.best;
            inPlaceLongest = inPlace.best;
            longCopy = copy;
        }
        Ratio("ridesave_owner_vs_copy", ownersLongest / longCopy, "<=", 4);
        Ratio("ridesave_inplace_vs_copy", inPlaceLongest / longCopy, "<=", 0.5);
    } catch (const VException& e) {
        std::fprintf(stderr, "bench_ridesave: %s\n", WStringToUTF8(e.GetFullText()).c_str());
        result = 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_ridesave: %s\n", e.what());
        result = 1;
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return result;
}
