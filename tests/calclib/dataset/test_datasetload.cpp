// Loading by parameter code: the frame of every request, the failure texts,
// the corrupt-sample masks the channels share, the stored members and the
// gap aliases.
#include <gtest/gtest.h>

#include <functional>

#include "calclib/aprinfofixture.h"
#include "calclib/dataset/dataset.h"
#include "common/test_support.h"
#include "calclib/overstepsupport.h"
#include "calclib/ridewriter.h"
#include "z7flib/parameterregistry.h"
#include "z7flib/z7support.h"

using namespace z7test;
using calctest::RideWriter;

namespace {

// The gap channels below are written out as ten literal values, so a change here means changing
// those lists as well.
constexpr std::size_t kLoadSamples = 10;

// A ride of ten samples, with what the test writes besides.
class LoadRide {
public:
    // Coordinates come first, then whatever the test adds. The writer ends with the constructor,
    // before Open touches the file.
    explicit LoadRide(const std::function<void(RideWriter&)>& more = {}) {
        RideWriter ride(path);
        ride.Coordinates(calctest::CoordinatesFrom(500, kLoadSamples));
        if (more) more(ride);
    }
    // A data set on the ride, opened for reading.
    VDataSet& Open() {
        data.Open(VFilePath(W(path)), 1);
        // An ASSERT can't be used in a function that returns a value, so a ride that fails to open
        // is recorded and its loads then fail in the test.
        EXPECT_TRUE(data.GetFile().IsOpen());
        return data;
    }

    // path is made from folder, so folder must be declared first. data comes last and is destroyed
    // first.
    testing_support::TempFolder folder;
    std::string path = folder.File("ride.z7f");
    VDataSet data;
};

// A ramp with one value for each sample: Floats(1) gives 1, 2 and so on up to 10.
std::vector<float> Floats(float first) {
    std::vector<float> v(kLoadSamples);
    for (std::size_t i = 0; i < kLoadSamples; ++i) v[i] = first + static_cast<float>(i);
    return v;
}

// Block 13 holds one 32-bit word for each sample, whose bits mark that sample as corrupt for the
// channels that go by them. The caller must pass as many words as the ride has samples.
void MaskWords(RideWriter& ride, std::vector<std::uint32_t> words) {
    ride.Values<std::uint32_t>(13, words);
}

TEST(DataSetLoad, FrameFailures) {
    // With no file open there is a text of its own, which names no parameter.
    VDataSet closed;
    EXPECT_FALSE(closed.Load(4));
    EXPECT_EQ(closed.GetErrorText(), L"Не загружен файл.");

    LoadRide ride;
    VDataSet& data = ride.Open();
    for (std::int32_t code : {0, 5, 11, 188, 259, 267, -3}) {
        EXPECT_FALSE(data.Load(code)) << code;
        EXPECT_EQ(data.GetErrorText(), VDataSet::FormatLoadError(code, L"Неизвестный параметр")) << code;
    }
    // The text left over is that of -3, the last code in the loop. Its name is unknown as well, so
    // the same phrase stands both as the name and as the reason.
    EXPECT_EQ(data.GetErrorText(), L"Не загружен параметр: Неизвестный параметр (Неизвестный параметр)");
    // Code 29 needs the corrupt words, and this ride has no block 13. The text therefore names the
    // words and not the channel. Code 40 below goes without them and is reported under its own
    // name.
    EXPECT_FALSE(data.Load(29));
    EXPECT_EQ(data.GetErrorText(), L"Не загружен параметр: Сбои измерений (Отсутствует блок данных в файле)");
    EXPECT_FALSE(data.Load(40));
    EXPECT_EQ(data.GetErrorText(),
              std::wstring(L"Не загружен параметр: ") + GetParameterDescription(40) + L" (Отсутствует блок данных в файле)");
    // An empty reason drops the brackets altogether and leaves no empty pair behind.
    EXPECT_EQ(VDataSet::FormatLoadError(7, L""), L"Не загружен параметр: Скорость вагона");
    EXPECT_FALSE(data.IsLoaded(40));
}

// A broken ABS_COORD ends every request with its own text.
TEST(DataSetLoad, BrokenCoordinatesEndEveryRequest) {
    LoadRide ride([](RideWriter& r) {
        // Three records of four bytes can't be the coordinates of a ten-sample ride. The block is
        // present but malformed, so the text speaks of an incorrect record and not of a missing
        // block.
        EXPECT_TRUE(SaveRecords(r.File(), 11, 1, std::string(12, '\0'), 3, 4));
        r.Values<float>(100, Floats(1));
    });
    VDataSet& data = ride.Open();
    const std::wstring text = L"Не загружен параметр: Абсолютная координата (Некорректная запись в файле)";
    // Code 0 is unknown and 262 is an alias, yet both give the text of the coordinates. The
    // coordinates are thus dealt with before the code itself is looked at.
    for (std::int32_t code : {7, 0, 262}) {
        EXPECT_FALSE(data.Load(code));
        EXPECT_EQ(data.GetErrorText(), text) << code;
    }
    EXPECT_EQ(data.GetKadrCount(), 0u);
}

// A channel of the corrupt words holds the very mask object of code 6; 242
// takes its mask without loading code 6, 257 takes none.
TEST(DataSetLoad, ChannelsShareTheirMasks) {
    LoadRide ride([](RideWriter& r) {
        // The same three bits are set in every word, so a channel that goes by one of them sees
        // all ten samples as corrupt.
        MaskWords(r, std::vector<std::uint32_t>(kLoadSamples, 1u << 2 | 1u << 19 | 1u << 24));
        r.Values<float>(GetParameterBlockType(29), Floats(0));
        r.Values<float>(279, {-1, 2, 2, 3, -1, -1, -1, -1, -1, -1});
        r.Values<float>(295, {-1, 2, 2, 3, -1, -1, -1, -1, -1, -1});
        r.Values<float>(GetParameterBlockType(40), Floats(0));
    });
    VDataSet& data = ride.Open();
    // This load has to come before that of 29, which brings in code 6. At this point the words
    // haven't been read, so the mask of 242 still marks nothing.
    ASSERT_TRUE(data.Load(242));
    EXPECT_FALSE(data.IsLoaded(6));
    EXPECT_FALSE(data.GetZazorList(242).IsCorrupt(0));
    ASSERT_TRUE(data.Load(257));
    ASSERT_TRUE(data.Load(29));
    EXPECT_TRUE(data.IsLoaded(6));
    EXPECT_TRUE(data.IsLoaded(29));
    // Both sides are pointers, so this compares identity: two equal but separate masks would fail.
    EXPECT_EQ(data.GetParameter(29).GetCorrupt(), data.GetCorruptData().GetCorrupt(29));
    EXPECT_TRUE(data.GetParameter(29).IsCorrupt(3));
    // Clearing sample 3 through the corrupt data must show in the channel at once. A channel
    // holding a copy would still call the sample corrupt.
    data.GetCorruptData().GetCorrupt(29)->Set(3, false);
    EXPECT_FALSE(data.GetParameter(29).IsCorrupt(3));
    // 257 takes no mask even with code 6 loaded; 242 loaded now would.
    EXPECT_FALSE(data.GetZazorList(257).IsCorrupt(0));
    // The mask for 257 does mark samples, so the clean answer above comes from the list not using
    // it and not from an empty mask.
    EXPECT_TRUE(data.GetCorruptData().GetCorrupt(257)->Get(1));
    // A channel outside the words keeps a mask of its own.
    ASSERT_TRUE(data.Load(40));
    EXPECT_FALSE(data.GetParameter(40).IsCorrupt(3));
}

// Codes 1 and 2 load the one a-priori member, from block 229 when there is
// one; the code asked for is the one loaded.
TEST(DataSetLoad, AprinfoCodesShareAMember) {
    // Only block 10 is written, so both codes have to fall back on it in the absence of block 229.
    LoadRide ride([](RideWriter& r) {
        VAprinfo way = calctest::MakeWay();
        r.List(way, 10);
    });
    VDataSet& data = ride.Open();
    ASSERT_TRUE(data.Load(2));
    EXPECT_TRUE(data.IsLoaded(2));
    // The loaded set goes by code and not by member: the member is already filled, yet code 1
    // counts as loaded only once it is asked for. The member itself reports code 1 even when code
    // 2 filled it.
    EXPECT_FALSE(data.IsLoaded(1));
    EXPECT_TRUE(data.GetAprinfo().IsLoaded());
    EXPECT_EQ(data.GetAprinfo().paramCode, 1);
    EXPECT_TRUE(data.Load(1));
    EXPECT_TRUE(data.IsLoaded(1));

    LoadRide bare;
    VDataSet& none = bare.Open();
    EXPECT_FALSE(none.Load(1));
    EXPECT_EQ(none.GetErrorText(), L"Не загружен параметр: Априорная информация (Отсутствует блок данных в файле)");
}

// 262 and 263 load the chosen gap channel and answer false; 265 and 266
// answer its result; none of them counts as loaded.
TEST(DataSetLoad, GapAliases) {
    LoadRide ride([](RideWriter& r) {
        // The gap channel goes by the corrupt words, so block 13 is written with zeros, which mark
        // no sample.
        MaskWords(r, std::vector<std::uint32_t>(kLoadSamples, 0));
        r.Values<float>(113, {-1, 2, 2, 3, -1, -1, -1, -1, -1, -1});
    });
    // The option decides which channel the aliases stand for, so it must be set before the first
    // load and stay in place until the last.
    calctest::DetectOption source(L"ZAZOR_SOURCE", L"стандарт");
    VDataSet& data = ride.Open();
    EXPECT_FALSE(data.Load(262));
    EXPECT_TRUE(data.IsLoaded(42));
    EXPECT_FALSE(data.IsLoaded(262));
    // The getter follows the alias to channel 42. The neighbouring pair 2, 2 counts as one gap and
    // the 3 as another, which makes two out of three values.
    EXPECT_EQ(data.GetZazorList(262).GetCount(), 2u);
    EXPECT_TRUE(data.Load(265));
    EXPECT_FALSE(data.IsLoaded(265));
    // The right channel is missing: its text stays.
    EXPECT_FALSE(data.Load(266));
    EXPECT_FALSE(data.IsLoaded(43));
    // The text is kept because 263 asks for the same missing right channel and must leave exactly
    // the same one, under the name of 43 and not of the alias.
    const std::wstring text = data.GetErrorText();
    EXPECT_EQ(text.rfind(std::wstring(L"Не загружен параметр: ") + GetParameterDescription(43), 0), 0u);
    EXPECT_FALSE(data.Load(263));
    EXPECT_EQ(data.GetErrorText(), text);
}

// Every stored member loads from its block into its member and enters the
// loaded set; the members read with the sample count drop what lies beyond
// the ride, and the creep and side-way lists come sorted.
TEST(DataSetLoad, StoredMembers) {
    // write puts the one block of the case into the ride, and check reads it back through the
    // getter of its member after the load.
    struct Case {
        std::int32_t code;
        std::function<void(RideWriter&)> write;
        std::function<void(VDataSet&)> check;
    };
    // The first number is the parameter code and the one inside the writer is the block, and they
    // differ: code 8 is read from block 133. Code 14 writes marks at 3 and at 10; the last sample
    // is 9, so one mark remains. Codes 16, 20 and 239 write their entries in falling order, so the
    // first entry read back shows the sorting: 5, 2 comes back starting with 2.
    const std::vector<Case> cases = {
        {8, [](RideWriter& r) { VTextData t; t.SetText(L"заметка"); r.List(t, 133); },
         [](VDataSet& d) { EXPECT_EQ(d.GetComment().GetText(), L"заметка"); }},
        {9, [](RideWriter& r) { VTextData t; t.SetText(L"// Инструкция\r\nINSTRUCTION=ЦП-617\r\n"); r.List(t, 221); },
         [](VDataSet& d) { EXPECT_TRUE(d.GetRideOptions().IsCP617()); }},
        {10, [](RideWriter& r) { r.Values<std::uint32_t>(211, std::vector<std::uint32_t>(kLoadSamples, 7)); },
         [](VDataSet& d) { EXPECT_EQ(d.GetUlongParameter(10).At(9), 7u); }},
        {14, [](RideWriter& r) { VOpMarkList l; l.Add({3}); l.Add({kLoadSamples}); r.List(l, 21); },
         [](VDataSet& d) { EXPECT_EQ(d.GetOpMarks().GetCount(), 1u); }},
        {15, [](RideWriter& r) { VMagZazorList l; l.Add({3, true, true}); r.List(l, 130); },
         [](VDataSet& d) { EXPECT_TRUE(d.GetMagZazor().At(0).flagB); }},
        {16, [](RideWriter& r) { VUgonList l; l.Add({5, 1, false}); l.Add({2, 1, false}); r.List(l, 19); },
         [](VDataSet& d) { EXPECT_EQ(d.GetUgonList(16).At(0).index, 2); }},
        {239, [](RideWriter& r) { VUgonList l; l.Add({8, 1, false}); l.Add({1, 1, false}); r.List(l, 277); },
         [](VDataSet& d) { EXPECT_EQ(d.GetUgonList(239).At(0).index, 1); }},
        {18, [](RideWriter& r) { VSpalaMarkerList l; l.Add({4, 9}); r.List(l, 159); },
         [](VDataSet& d) { EXPECT_EQ(d.GetSpalaMarkers().At(0).value, 9); }},
        {20, [](RideWriter& r) { VSidewayList l; l.Add({6, 8, 1}); l.Add({1, 2, 1}); r.List(l, 131); },
         [](VDataSet& d) { EXPECT_EQ(d.GetSideways().At(0).startIndex, 1u); }},
        {21, [](RideWriter& r) { VHistory h; h.Add(VOperationRecord()); EXPECT_TRUE(h.Save(r.File())); },
         [](VDataSet& d) { EXPECT_EQ(d.GetHistory().GetCount(), 1u); }},
        {25, [](RideWriter& r) { VControlAreaList l; l.Add(VControlArea()); r.List(l, 157); },
         [](VDataSet& d) { EXPECT_EQ(d.GetControlAreas().GetFrameCount(), static_cast<std::int64_t>(kLoadSamples)); }},
        {59, [](RideWriter& r) { r.Values<double>(201, std::vector<double>(kLoadSamples, 37.5)); },
         [](VDataSet& d) { EXPECT_EQ(d.GetDoubleParameter(59).At(0), 37.5); }},
        {156, [](RideWriter& r) { r.Values<std::uint32_t>(13, std::vector<std::uint32_t>(kLoadSamples, 4)); },
         [](VDataSet& d) { EXPECT_EQ(d.GetCorruptData().GetWords(156)->At(2), 4u); }},
        {166, [](RideWriter& r) { VPictureList l; VPicture p; p.image = {1}; l.Add(p); r.List(l, 228); },
         [](VDataSet& d) { EXPECT_EQ(d.GetPictureList(166).GetCount(), 1u); }},
        {178, [](RideWriter& r) { r.Values<std::uint16_t>(235, std::vector<std::uint16_t>(kLoadSamples, 3)); },
         [](VDataSet& d) { EXPECT_EQ(d.GetGpsStatus().At(0), 3u); }},
        {222, [](RideWriter& r) { r.Values<std::uint32_t>(260, std::vector<std::uint32_t>(kLoadSamples, 5)); },
         [](VDataSet& d) { EXPECT_EQ(d.GetUlongParameter(222).At(0), 5u); }},
        {228, [](RideWriter& r) { VTagStore s; s.SetInt64(L"оценка", 4); r.List(s, 266); },
         [](VDataSet& d) { EXPECT_EQ(d.GetRepairEstimation().GetInt64(L"оценка", 0), 4); }},
        {245, [](RideWriter& r) { r.Values<std::uint32_t>(283, std::vector<std::uint32_t>(kLoadSamples, 1)); },
         [](VDataSet& d) { EXPECT_TRUE(d.GetUlongParameter(245).IsLoaded()); }},
        {264, [](RideWriter& r) { VRaRailgapList l; l.Add({VTagStore(), 6}); EXPECT_TRUE(l.Save(r.File())); },
         [](VDataSet& d) { EXPECT_EQ(d.GetRailgaps().At(0).index, 6); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Each case gets a ride and a data set of its own, so a block or a loaded code from an
        // earlier case can't make a later one pass.
        LoadRide ride(c.write);
        VDataSet& data = ride.Open();
        // A failed load ends the whole test here, the remaining cases included, because check
        // would otherwise read a member that was never filled.
        ASSERT_TRUE(data.Load(c.code)) << WStringToUTF8(data.GetErrorText());
        EXPECT_TRUE(data.IsLoaded(c.code));
        c.check(data);
        // A second load answers at once.
        EXPECT_TRUE(data.Load(c.code));
    }
}

// The failure texts of the members that report their own.
TEST(DataSetLoad, MemberFailureTexts) {
    // The ride holds nothing but its coordinates, so each request gets past the common checks and
    // fails on its own missing block.
    LoadRide ride;
    VDataSet& data = ride.Open();
    const std::wstring missing = L" (Отсутствует блок данных в файле)";
    const struct {
        std::int32_t code;
        std::wstring text;
    } cases[] = {
        {228, L"Не загружен параметр: Результат оценки ремонта" + missing},
        {264, L"Не загружен параметр: Стыки (Радиоавионика)" + missing},
        {14, L"Не загружен параметр: Метки оператора" + missing},
        {156, L"Не загружен параметр: Основной блок отбраковок" + missing},
        {9, L"Не загружен параметр: Настройки" + missing},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(data.Load(c.code));
        EXPECT_EQ(data.GetErrorText(), c.text) << c.code;
        // A failed request must leave its code out of the loaded set, or a later load would be
        // answered as already done.
        EXPECT_FALSE(data.IsLoaded(c.code));
    }
}

}  // namespace
