// Measured-parameter arrays: their blocks, the refused ones, the loads with a
// shared mask and from 16-bit samples, the time from the speed, the index
// errors.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "alloccounter.h"
#include "common/test_support.h"
#include "z7flib/abscoord.h"
#include "z7flib/datablock.h"
#include "z7flib/datafile.h"
#include "z7flib/parameter.h"
#include "z7support.h"

using namespace z7test;

namespace {

constexpr std::uint32_t kType = 100;

template <class T>
void CheckRoundTrip(std::int32_t code, const std::vector<T>& values) {
    SCOPED_TRACE(code);
    RideFile ride;
    VTemplateParameter<T> saved;
    saved.SetValues(values);
    saved.SetTag(1);
    ASSERT_TRUE(saved.Save(ride.file, kType));
    VDataBlock block;
    ASSERT_TRUE(block.Load(ride.file, kType, true));
    EXPECT_EQ(block.GetElementType(), code);
    EXPECT_EQ(block.GetRecordSize(), sizeof(T));
    EXPECT_EQ(block.GetRecordCount(), values.size());
    EXPECT_EQ(block.GetUserValue(), 1u);
    EXPECT_FALSE(block.IsCompressed());

    VTemplateParameter<T> loaded;
    loaded.SetTag(5);
    ASSERT_TRUE(loaded.Load(ride.file, kType));
    EXPECT_EQ(loaded.GetValues(), values);
    EXPECT_EQ(loaded.GetTag(), 0);
    EXPECT_TRUE(loaded.IsLoaded());
    EXPECT_EQ(loaded.GetStatus(), L"");
    EXPECT_EQ(loaded.GetCorrupt()->GetSize(), values.size());
    EXPECT_FALSE(IsMapped(ride.file, kType));
}

TEST(ParameterArrays, FourTypesSaveTheirCodesAndLoadBack) {
    CheckRoundTrip<std::uint16_t>(9, {1, 65535, 7});
    CheckRoundTrip<std::uint32_t>(3, {0, 4000000000u});
    CheckRoundTrip<float>(0, {-1.5f, 0, 1520.25f});
    CheckRoundTrip<double>(1, {0.125, 1e300, -3});
}

TEST(ParameterArrays, RefusedBlocksKeepNothing) {
    struct Case {
        const char* what;
        std::string data;
        std::uint64_t count, size;
    };
    const std::vector<Case> cases = {
        {"no records", std::string(4, '\0'), 0, 4},
        {"records of another size", std::string(8, '\0'), 4, 2},
        {"more data than records", std::string(12, '\0'), 2, 4},
        {"less data than records", std::string(8, '\0'), 3, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RideFile ride;
        ASSERT_TRUE(SaveRecords(ride.file, kType, 0, c.data, c.count, c.size));
        VParameter p;
        EXPECT_FALSE(p.Load(ride.file, kType));
        EXPECT_EQ(p.GetStatus(), L"Некорректная запись в файле");
        EXPECT_FALSE(p.IsLoaded());
        EXPECT_EQ(p.GetCount(), 0u);
        EXPECT_FALSE(IsMapped(ride.file, kType));
    }
    RideFile ride;
    VParameter p;
    EXPECT_FALSE(p.Load(ride.file, kType));
    EXPECT_EQ(p.GetStatus(), L"Отсутствует блок данных в файле");
    ride.file.Close();
    EXPECT_FALSE(p.Load(ride.file, kType));
    EXPECT_EQ(p.GetStatus(), L"Файл данных не загружен");
}

// A block that the file cannot map (its signature's terminating byte is
// damaged, or its bytes run past the end of the file) makes every load throw
// the file's exception; the array keeps nothing and loads a sound block
// afterwards.
TEST(ParameterArrays, BlocksTheFileCannotMapThrowOutOfTheLoads) {
    RideFile ride;
    ASSERT_TRUE(SaveRecords(ride.file, kType, 0, ValueBytes(std::vector<float>{1, 2}), 2, 4));
    ASSERT_TRUE(SaveRecords(ride.file, kType + 1, 0, ValueBytes(std::vector<float>{3}), 1, 4));
    ride.file.Close();
    const std::string good = testing_support::ReadBytes(ride.path);
    std::string byte127 = good;
    byte127[kFileHeaderSize + 127] = 'X';
    std::string pastEnd = good.substr(0, kFileHeaderSize + 128 + 8 + 128 + 4);
    PutU32(pastEnd, kFileHeaderSize + 128 + 8 + 4, 400);
    const std::uint32_t damaged[] = {kType, kType + 1};
    const std::function<bool(VParameter&, VBaseDataFile&, std::uint32_t,
                             const boost::shared_ptr<VParameterCorrupt>&)>
        loads[] = {
            [](VParameter& p, VBaseDataFile& f, std::uint32_t t, const auto&) { return p.Load(f, t); },
            [](VParameter& p, VBaseDataFile& f, std::uint32_t t, const auto& m) { return p.LoadWithMask(f, t, m); },
            [](VParameter& p, VBaseDataFile& f, std::uint32_t t, const auto&) { return p.LoadOrConvert(f, t); },
        };
    int n = 0;
    for (const std::string* bytes : {&byte127, &pastEnd}) {
        const std::uint32_t type = damaged[n++];
        WriteNew(ride.path, *bytes);
        for (std::size_t i = 0; i < std::size(loads); ++i) {
            SCOPED_TRACE("case " + std::to_string(n) + ", load " + std::to_string(i));
            VBaseDataFile file;
            ASSERT_TRUE(OpenForReading(file, ride.path));
            boost::shared_ptr<VParameterCorrupt> mask(new VParameterCorrupt);
            VParameter p;
            EXPECT_EQ(ThrownMessage([&] { loads[i](p, file, type, mask); }), L"Не удалось загрузить блок данных");
            EXPECT_FALSE(p.IsLoaded());
            EXPECT_EQ(p.GetCount(), 0u);
            EXPECT_NE(p.GetCorrupt(), mask);
            const std::uint32_t sound = type == kType ? kType + 1 : kType;
            ASSERT_TRUE(p.Load(file, sound));
            EXPECT_EQ(p.GetCount(), sound == kType ? 2u : 1u);
        }
    }
}

TEST(ParameterArrays, ElementCodeIsNotLookedAt) {
    RideFile ride;
    ASSERT_TRUE(SaveRecords(ride.file, kType, 3, ValueBytes(std::vector<std::uint32_t>{0x3FC00000u}), 1, 4));
    VParameter p;
    ASSERT_TRUE(p.Load(ride.file, kType));
    EXPECT_EQ(p.At(0), 1.5f);
    // A loaded array is not read again.
    ASSERT_TRUE(SaveRecords(ride.file, kType, 0, ValueBytes(std::vector<float>{2, 3}), 2, 4));
    EXPECT_TRUE(p.Load(ride.file, kType));
    EXPECT_EQ(p.GetCount(), 1u);
}

TEST(ParameterArrays, LoadWithMaskSharesTheMask) {
    RideFile ride;
    ASSERT_TRUE(SaveRecords(ride.file, kType, 0, ValueBytes(std::vector<float>{1, 2, 3}), 3, 4));
    boost::shared_ptr<VParameterCorrupt> mask(new VParameterCorrupt);
    mask->Resize(10);
    VParameter a, b;
    ASSERT_TRUE(a.LoadWithMask(ride.file, kType, mask));
    ASSERT_TRUE(b.LoadWithMask(ride.file, kType, mask));
    EXPECT_EQ(a.GetCorrupt(), mask);
    EXPECT_EQ(mask->GetSize(), 10u);
    mask->Set(2, true);
    EXPECT_TRUE(a.IsCorrupt(2));
    EXPECT_TRUE(b.IsCorrupt(2));
    // Unload keeps the sharing; a loaded or failed load does not take a mask.
    a.Unload();
    EXPECT_EQ(a.GetCorrupt(), mask);
    boost::shared_ptr<VParameterCorrupt> other(new VParameterCorrupt);
    EXPECT_TRUE(b.LoadWithMask(ride.file, kType, other));
    EXPECT_EQ(b.GetCorrupt(), mask);
    VParameter c;
    EXPECT_FALSE(c.LoadWithMask(ride.file, kType + 1, other));
    EXPECT_NE(c.GetCorrupt(), other);
    EXPECT_EQ(other.use_count(), 1);
}

// The samples read in pieces of 256 KB; a sample that is no number is found
// in any of them.
constexpr std::size_t kPieceBytes = 256 * 1024;

// One float sample that is no number, at the start, on either side of a
// piece's end, inside a later piece or last, read straight from the file or
// from a compressed block: a sample without a value, 0 and corrupt in the
// parameter's own mask or in the mask it shares; the others as stored.
TEST(ParameterArrays, FloatSampleThatIsNoNumberHasNoValue) {
    constexpr std::size_t kPiece = kPieceBytes / sizeof(float);
    const std::size_t n = 3 * kPiece + 3;
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const std::pair<std::size_t, float> cases[] = {
        {0, nan}, {kPiece - 1, inf}, {kPiece, -inf}, {2 * kPiece + 1, nan}, {n - 1, inf}};
    for (const bool compressed : {false, true}) {
        for (const auto& [at, value] : cases) {
            SCOPED_TRACE(testing::Message() << value << " at " << at << (compressed ? ", compressed" : ""));
            std::vector<float> values(n);
            for (std::size_t i = 0; i < n; ++i) values[i] = static_cast<float>(i % 1000) - 500.0f;
            values[at] = value;
            RideFile ride;
            ASSERT_TRUE(SaveRecords(ride.file, kType, 0, ValueBytes(values), n, 4, 0, compressed));
            values[at] = 0;
            VParameter own, shared;
            ASSERT_TRUE(own.Load(ride.file, kType));
            boost::shared_ptr<VParameterCorrupt> mask(new VParameterCorrupt);
            mask->Resize(n);
            ASSERT_TRUE(shared.LoadWithMask(ride.file, kType, mask));
            for (const VParameter* p : {&own, &shared}) {
                EXPECT_EQ(p->GetValues(), values);
                EXPECT_TRUE(p->IsCorrupt(at));
                EXPECT_EQ(p->GetCorruptCount(0, n - 1), 1u);
            }
            EXPECT_TRUE(mask->Get(at));
        }
    }
}

// A double that is no number is kept as it is; a coordinate that is none
// refuses the coordinates' block in whatever piece it lies.
TEST(ParameterArrays, DoubleThatIsNoNumberRefusesOnlyTheCoordinates) {
    constexpr std::size_t kPiece = kPieceBytes / sizeof(double);
    const std::size_t n = 2 * kPiece + 1;
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    for (const auto& [at, value] : {std::pair{std::size_t{0}, -inf}, {kPiece, nan}, {n - 1, inf}}) {
        SCOPED_TRACE(testing::Message() << value << " at " << at);
        std::vector<double> values(n);
        for (std::size_t i = 0; i < n; ++i) values[i] = 1000.0 + static_cast<double>(i);
        values[at] = value;
        RideFile ride;
        ASSERT_TRUE(SaveRecords(ride.file, kType, 1, ValueBytes(values), n, 8));
        VTemplateParameter<double> position;
        ASSERT_TRUE(position.Load(ride.file, kType));
        EXPECT_EQ(std::memcmp(position.GetValues().data(), values.data(), n * sizeof(double)), 0);
        EXPECT_FALSE(position.IsCorrupt(at));
        VAbsCoordData coordinates;
        EXPECT_FALSE(coordinates.Load(ride.file, kType));
        EXPECT_EQ(coordinates.GetStatus(), L"Некорректная запись в файле");
        EXPECT_FALSE(coordinates.IsLoaded());
        EXPECT_EQ(coordinates.GetCount(), 0u);
    }
    // Far out, or falling, coordinates are numbers and load.
    RideFile ride;
    ASSERT_TRUE(SaveRecords(ride.file, kType, 1, ValueBytes(std::vector<double>{5, 1e300, 3}), 3, 8));
    VAbsCoordData coordinates;
    EXPECT_TRUE(coordinates.Load(ride.file, kType));
    EXPECT_EQ(coordinates.GetValues(), (std::vector<double>{5, 1e300, 3}));
}

TEST(ParameterArrays, LoadOrConvertTakesSigned16BitSamples) {
    RideFile ride;
    ASSERT_TRUE(SaveRecords(ride.file, kType, 8, ValueBytes(std::vector<std::int16_t>{-5, 0, 120}), 3, 2));
    ASSERT_TRUE(SaveRecords(ride.file, kType + 1, 9, ValueBytes(std::vector<std::uint16_t>{5}), 1, 2));
    ASSERT_TRUE(SaveRecords(ride.file, kType + 2, 0, ValueBytes(std::vector<float>{7.5f}), 1, 4, 3));
    VParameter speed;
    ASSERT_TRUE(speed.LoadOrConvert(ride.file, kType));
    EXPECT_EQ(speed.GetValues(), (std::vector<float>{-5, 0, 120}));
    EXPECT_EQ(speed.GetTag(), 1);
    EXPECT_EQ(speed.GetStatus(), L"");
    EXPECT_EQ(speed.GetCorrupt()->GetSize(), 3u);
    EXPECT_FALSE(IsMapped(ride.file, kType));

    VParameter floats;
    ASSERT_TRUE(floats.LoadOrConvert(ride.file, kType + 2));
    EXPECT_EQ(floats.GetValues(), std::vector<float>{7.5f});
    EXPECT_EQ(floats.GetTag(), 0);

    VParameter unsignedSamples, missing;
    EXPECT_FALSE(unsignedSamples.LoadOrConvert(ride.file, kType + 1));
    EXPECT_EQ(unsignedSamples.GetStatus(), L"Некорректный блок данных");
    EXPECT_FALSE(missing.LoadOrConvert(ride.file, kType + 3));
    EXPECT_EQ(missing.GetStatus(), L"Блок данных в файле недоступен");
    EXPECT_FALSE(missing.IsLoaded());
}

// An uncompressed block goes from the file's view into the values: the load
// allocates the values and little else; a compressed one needs its
// decompressed bytes as well.
TEST(ParameterArrays, UncompressedBlocksLoadWithoutACopy) {
    RideFile ride;
    const std::vector<float> values(1 << 20, 2.5f);
    const std::size_t bytes = values.size() * sizeof(float);
    ASSERT_TRUE(SaveRecords(ride.file, kType, 0, ValueBytes(values), values.size(), 4));
    ASSERT_TRUE(SaveRecords(ride.file, kType + 1, 0, ValueBytes(values), values.size(), 4, 0, true));
    VParameter plain, compressed;
    std::size_t plainBytes = 0, compressedBytes = 0;
    {
        AllocationCounter counter;
        ASSERT_TRUE(plain.Load(ride.file, kType));
        plainBytes = counter.Bytes();
    }
    {
        AllocationCounter counter;
        ASSERT_TRUE(compressed.Load(ride.file, kType + 1));
        compressedBytes = counter.Bytes();
    }
    EXPECT_EQ(plain.GetValues(), values);
    EXPECT_EQ(compressed.GetValues(), values);
    EXPECT_GE(plainBytes, bytes);
    EXPECT_LT(plainBytes, bytes + bytes / 4);
    EXPECT_GE(compressedBytes, 2 * bytes);
}

// The values are read from the file in pieces, each checksummed as it comes:
// damage in any piece fails the load as the block's checksum test does, and
// nothing of the values stays. Without a checksum the damage loads.
TEST(ParameterArrays, ValuesReadFromTheFilePassTheChecksum) {
    constexpr std::size_t kData = 1088 + 128;  // the first block's data
    std::vector<float> values(200000);
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<float>(i) * 0.5f;
    RideFile ride;
    ASSERT_TRUE(SaveRecords(ride.file, kType, 0, ValueBytes(values), values.size(), 4));
    ride.file.Close();
    const std::string intact = testing_support::ReadBytes(ride.path);
    const std::string damaged = ride.folder.File("damaged.z7f");
    for (const std::size_t at : {std::size_t(0), std::size_t(3 * 262144 + 5), values.size() * 4 - 1}) {
        SCOPED_TRACE(at);
        for (bool withChecksum : {true, false}) {
            std::string bytes = intact;
            bytes[kData + at] ^= 0x40;
            if (!withChecksum) PutU32(bytes, 1088 + 76, 0);
            WriteNew(damaged, bytes);
            VBaseDataFile file;
            ASSERT_TRUE(OpenForReading(file, damaged));
            testing_support::LogCapture log;
            VParameter p;
            EXPECT_EQ(p.Load(file, kType), !withChecksum);
            if (withChecksum) {
                EXPECT_EQ(p.GetStatus(), L"Загрузка не производилась");
                EXPECT_EQ(p.GetCount(), 0u);
                EXPECT_EQ(log.Lines(1), std::vector<std::wstring>{
                                            L"Контрольная сумма блока не совпадает с записанной в заголовке [100]"});
            } else {
                std::vector<float> expected(values.size());
                std::memcpy(expected.data(), bytes.data() + kData, values.size() * 4);
                EXPECT_NE(expected, values);
                EXPECT_EQ(p.GetValues(), expected);
                EXPECT_FALSE(IsMapped(file, kType));
            }
        }
    }
}

// A read that fails leaves no values; the next load reads them all.
TEST(ParameterArrays, AFailedReadKeepsNothing) {
    const std::vector<float> values(300000, 1.25f);
    RideFile ride;
    ASSERT_TRUE(SaveRecords(ride.file, kType, 0, ValueBytes(values), values.size(), 4));
    ride.file.Close();
    auto platform = std::make_shared<FaultyPlatform>();
    VBaseDataFile file(platform);
    ASSERT_TRUE(OpenForReading(file, ride.path));
    // The question whether the file changed, the header, the question
    // again, a piece of the values, then the failure.
    platform->FailRead(5);
    VParameter p;
    EXPECT_FALSE(p.Load(file, kType));
    EXPECT_EQ(p.GetStatus(), L"Блок данных в файле недоступен");
    EXPECT_EQ(p.GetCount(), 0u);
    EXPECT_FALSE(p.IsLoaded());
    const int reads = platform->ReadCount();
    ASSERT_TRUE(p.Load(file, kType));
    EXPECT_EQ(p.GetValues(), values);
    EXPECT_GT(platform->ReadCount(), reads);
}

TEST(ParameterArrays, CreateAndUnload) {
    VParameter p;
    EXPECT_EQ(p.GetStatus(), L"Загрузка не производилась");
    ASSERT_TRUE(p.Create(5, 3, 2.5f));
    EXPECT_EQ(p.GetValues(), std::vector<float>(5, 2.5f));
    EXPECT_EQ(p.GetTag(), 3);
    EXPECT_TRUE(p.IsLoaded());
    EXPECT_EQ(p.GetStatus(), L"");
    const boost::shared_ptr<VParameterCorrupt> mask = p.GetCorrupt();
    EXPECT_EQ(mask->GetSize(), 5u);
    p.Unload();
    EXPECT_EQ(p.GetCount(), 0u);
    EXPECT_EQ(p.GetTag(), 0);
    EXPECT_FALSE(p.IsLoaded());
    EXPECT_EQ(p.GetStatus(), L"Загрузка не производилась");
    EXPECT_EQ(p.GetCorrupt(), mask);
    // An empty array saves nothing.
    RideFile ride;
    EXPECT_FALSE(p.Save(ride.file, kType));
    EXPECT_EQ(ride.file.GetBlockCount(), 0u);
}

template <class F>
std::string OutOfRangeText(F&& call) {
    try {
        call();
    } catch (const std::out_of_range& e) {
        return e.what();
    }
    return "";
}

TEST(ParameterArrays, IndexErrors) {
    VParameter p;
    p.Create(3, 0, 1);
    EXPECT_EQ(OutOfRangeText([&] { p.At(3); }), "invalid vector subscript");
    EXPECT_EQ(OutOfRangeText([&] { std::as_const(p).At(7); }), "invalid vector subscript");
    p.GetCorrupt()->Set(1, true);
    EXPECT_TRUE(p.IsCorrupt(1));
    EXPECT_FALSE(p.IsCorrupt(0));
    // An empty mask marks nothing, at any index.
    p.GetCorrupt()->Resize(0);
    EXPECT_FALSE(p.IsCorrupt(100));
}

// A mask shorter than its parameter, as a damaged file leaves it, counts
// the samples past its end as corrupt and throws nowhere; marking one of
// them sound extends it and leaves those between corrupt.
TEST(ParameterArrays, ShortMaskCountsItsMissingTailAsCorrupt) {
    VParameter p;
    p.Create(100, 0, 1);
    VParameterCorrupt& mask = *p.GetCorrupt();
    mask.Resize(40);
    mask.Set(10, true);
    EXPECT_TRUE(p.IsCorrupt(10));
    EXPECT_FALSE(p.IsCorrupt(39));
    EXPECT_TRUE(p.IsCorrupt(40));
    EXPECT_TRUE(p.IsCorrupt(99));
    EXPECT_EQ(p.GetCorruptCount(0, 99), 61u);
    EXPECT_EQ(p.GetCorruptCount(50, 59), 10u);
    EXPECT_EQ(p.GetCorruptCount(11, 39), 0u);
    EXPECT_EQ(mask.FindSet(11), 40u);
    EXPECT_EQ(mask.FindSet(70), 70u);
    mask.Set(70, true);
    EXPECT_EQ(mask.GetSize(), 40u);
    mask.Set(70, false);
    EXPECT_EQ(mask.GetSize(), 71u);
    EXPECT_FALSE(p.IsCorrupt(70));
    EXPECT_TRUE(p.IsCorrupt(69));
    EXPECT_TRUE(p.IsCorrupt(40));
    EXPECT_TRUE(p.IsCorrupt(71));
    EXPECT_EQ(p.GetCorruptCount(0, 99), 60u);
    // An empty mask grows only when a sample is marked corrupt.
    VParameterCorrupt empty;
    empty.Set(5, false);
    EXPECT_TRUE(empty.IsEmpty());
    empty.Set(5, true);
    EXPECT_EQ(empty.GetSize(), 6u);
    EXPECT_EQ(empty.CountSet(0, 5), 1u);
}

TEST(ParameterArrays, TimeFromSpeed) {
    struct Case {
        const char* what;
        std::vector<float> speed;
        std::vector<double> coords;
        std::vector<float> times;
    };
    const std::vector<Case> cases = {
        {"10 m at 36 km/h", {36, 36}, {0, 10}, {0, 1}},
        {"mean of the step", {0, 36, 72}, {0, 5, 20}, {0, 1, 2}},
        {"standing still adds nothing", {0, 0, 36}, {0, 5, 15}, {0, 0, 2}},
        {"opposite speeds cancel", {10, -10}, {0, 1}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VParameter speed, time;
        VAbsCoordData coords;
        speed.SetValues(c.speed);
        coords.SetValues(c.coords);
        ASSERT_TRUE(time.CalcTimeFromSpeed(speed, coords));
        ASSERT_EQ(time.GetCount(), c.times.size());
        for (std::size_t i = 0; i < c.times.size(); ++i) EXPECT_NEAR(time.At(i), c.times[i], 1e-6) << i;
        EXPECT_EQ(time.GetStatus(), L"");
    }
}

TEST(ParameterArrays, TimeFromSpeedNeedsBothInputs) {
    VParameter speed, time;
    VAbsCoordData coords;
    speed.SetValues({36, 36});
    EXPECT_FALSE(time.CalcTimeFromSpeed(speed, coords));
    EXPECT_EQ(time.GetStatus(), L"Необходимый параметр не загружен");
    coords.SetValues({0, 10, 20});
    EXPECT_FALSE(time.CalcTimeFromSpeed(speed, coords));
    EXPECT_EQ(time.GetStatus(), L"Необходимый параметр не загружен");
    EXPECT_FALSE(time.IsLoaded());
    // Once loaded it is not computed again.
    time.Create(1, 0, 9);
    EXPECT_TRUE(time.CalcTimeFromSpeed(speed, coords));
    EXPECT_EQ(time.At(0), 9.0f);
}

}  // namespace

TEST(ParameterArrays, CorruptMaskFindsTheNextSetBit) {
    // 101 bits: the last word partly used; bits at word edges and the end.
    VParameterCorrupt mask;
    mask.Resize(101);
    for (std::size_t i : {0, 31, 32, 40, 63, 64, 100}) mask.Set(i, true);
    for (std::size_t from = 0; from <= 110; ++from) {
        std::size_t expected = from;
        while (expected < mask.GetSize() && !mask.Get(expected)) ++expected;
        EXPECT_EQ(mask.FindSet(from), expected) << from;
    }
    mask.Set(100, false);
    EXPECT_EQ(mask.FindSet(65), 101u);
    VParameterCorrupt empty;
    EXPECT_EQ(empty.FindSet(0), 0u);
}
