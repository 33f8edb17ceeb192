// Writes a sound input of each kind into the corpus folders of the fuzz
// targets under the folder given: a ride file with coordinates, curves and
// the keyed a-priori data, two more whose coordinates hold an infinity or
// 1e300, and one whose save in place stopped after its note (its curves dead
// by the record past its end); the blocks of both a-priori forms; a keyed
// block for each reader of the keyed-store target.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>
#include <optional>
#include <string>

#include "baselib/text.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/dataset/mainfile.h"
#include "calclib/dataset/rideheader.h"
#include "calclib/plan/curvelist.h"
#include "fuzzblock.h"
#include "z7flib/abscoord.h"
#include "z7flib/bytes.h"
#include "z7flib/datablock.h"
#include "z7flib/keyedrecords.h"
#include "z7flib/savejournal.h"
#include "z7flib/tagstore.h"

namespace {

void Write(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Input(const VTagStore& store, std::uint8_t flags) {
    VDataBlock block;
    store.Serialize(block, 15, 0);
    return fuzz::BlockInput(block, flags);
}

// Two curves of four plan and four level marks each.
VTagStore Curves() {
    VTagStore store;
    store.SetRecCount(2);
    for (std::uint64_t i = 0; i < 2; ++i) {
        VCurve curve;
        for (std::uint64_t m = 0; m < 4; ++m) {
            curve.AddPlanMark(100 * i + 10 * m, m == 0 || m == 3 ? 0 : 1.5);
            curve.AddLevelMark(100 * i + 10 * m, m == 0 || m == 3 ? 0 : 40);
        }
        curve.SaveTags(store, i, L"");
    }
    return store;
}

// Three items of the fields index, value and corrupt, and "kadrCount".
VTagStore Items() {
    VTagStore store;
    store.SetRecCount(3);
    store.SetInt64(L"kadrCount", 400);
    for (std::uint64_t n = 0; n < 3; ++n) {
        store.SetInt64(MakeRecordKey(L"", n, L"index"), static_cast<std::int64_t>(10 * n));
        store.SetDouble(MakeRecordKey(L"", n, L"value"), 1.5);
        store.SetBool(MakeRecordKey(L"", n, L"corrupt"), n == 1);
    }
    return store;
}

VTagStore Aprinfo() {
    VAprinfo aprinfo(1);
    VTagStore store;
    aprinfo.SaveTags(store);
    return store;
}

// Coordinates of 400 samples 1 m apart, the middle one replaced by the
// value when one is given.
bool WriteRide(const std::filesystem::path& path, std::optional<double> middle = std::nullopt) {
    std::filesystem::create_directories(path.parent_path());
    VMainFile file;
    file.Open(StringToWString(path.string()), 3);
    VRideHeader header;
    StoreU32(header.GetBytes() + VRideHeader::kValidityC, 1);
    VAbsCoordData coordinates;
    std::vector<double> x(400);
    for (std::size_t i = 0; i < x.size(); ++i) x[i] = 1000.0 + static_cast<double>(i);
    if (middle) x[x.size() / 2] = *middle;
    coordinates.SetValues(x);
    const bool written = coordinates.Save(file, kAbsCoordBlockType) && Curves().Save(file, 15) &&
                         Aprinfo().Save(file, 10) && Items().Save(file, 300) && header.CopyTo(file);
    file.Close();
    return written;
}

// The ride of from as a save in place that stopped after its note leaves
// it: the record that makes its curves dead past its end, and the note.
bool WriteUnfinishedSave(const std::filesystem::path& from, const std::filesystem::path& to) {
    VMainFile file;
    file.Open(StringToWString(from.string()), 1);
    const std::int64_t curves = file.FindBlock(15, 0);
    if (curves < 0 || static_cast<std::size_t>(curves) + 1 >= file.GetBlockCount()) return false;
    const std::uint64_t offset = file.GetBlock(static_cast<std::size_t>(curves)).offset;
    const std::uint64_t length = file.GetBlock(static_cast<std::size_t>(curves) + 1).offset - offset;
    file.Close();
    std::ifstream in(from, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    VSaveRecord record;
    record.finalSize = bytes.size();
    std::copy_n(bytes.begin() + kHeaderAreaOffset, kHeaderAreaSize, record.area.begin());
    record.headers[offset] = DeadBlockHeader(length);
    const std::vector<std::uint8_t> block = record.Encode();
    const VSaveNote note = RecordNote(bytes.size());
    bytes.replace(kSaveNoteOffset, note.size(), reinterpret_cast<const char*>(note.data()), note.size());
    bytes.append(reinterpret_cast<const char*>(block.data()), block.size());
    Write(to, bytes);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: fuzz_seeds <corpus folder>\n";
        return 2;
    }
    fuzz::UseDefaultOptions();
    const std::filesystem::path root = argv[1];
    // The ride, and the same with a coordinate that is no number and with
    // one far out.
    if (!WriteRide(root / "fuzz_ridefile" / "ride.z7f") ||
        !WriteRide(root / "fuzz_ridefile" / "ride-infinite.z7f", std::numeric_limits<double>::infinity()) ||
        !WriteRide(root / "fuzz_ridefile" / "ride-far.z7f", 1e300) ||
        !WriteUnfinishedSave(root / "fuzz_ridefile" / "ride.z7f", root / "fuzz_ridefile" / "ride-unfinished.z7f")) {
        std::cerr << "the seed ride file was not written\n";
        return 1;
    }
    Write(root / "fuzz_aprinfoblock" / "keyed", Input(Aprinfo(), 1));
    std::string binary(fuzz::kHeaderSize, '\0');
    binary += std::string("APRINFO ") + std::string("\x02\0\0\0", 4);
    Write(root / "fuzz_aprinfoblock" / "binary", binary);
    const struct {
        const char* name;
        std::uint8_t flags;
        VTagStore store;
    } keyed[] = {
        {"curves", 0x01, Curves()},   {"modelcurves", 0x11, Curves()}, {"records", 0x03, Items()},
        {"oversteps", 0x05, Items()}, {"railgaps", 0x07, Items()},     {"gaps", 0x09, Items()},
    };
    for (const auto& k : keyed) Write(root / "fuzz_keyedstores" / k.name, Input(k.store, k.flags));
    return 0;
}
