// The ride data set's file and the lists it keeps by code.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "baselib/detectoptions.h"
#include "calclib/dataset/dataset.h"
#include "calclib/overstepsupport.h"
#include "z7flib/z7support.h"
#include "z7flib/bytes.h"
#include "z7flib/datablock.h"
#include "z7flib/parameterregistry.h"

using namespace z7test;

namespace {

// The ride header fields that decide whether a file is the data set's.
struct Header {
    // The offsets count from the start of the header area; a and c take four bytes each, b and d
    // one.
    std::uint32_t a = 0;  // at 24
    std::uint8_t b = 0;   // at 941
    std::uint32_t c = 0;  // at 881
    std::uint8_t d = 0;   // at 957
};

// A ride file with the header fields and the blocks of the types.
void WriteMainFile(const std::string& path, const Header& h, const std::vector<std::uint32_t>& types) {
    VMainFile file;
    Z7_NO_THROW(file.Open(W(path), 3));
    // Bytes not set below stay zero, so a file differs from a blank header only in the four
    // fields.
    std::string area(kHeaderAreaSize, '\0');
    auto* bytes = reinterpret_cast<std::uint8_t*>(area.data());
    StoreU32(bytes + 24, h.a);
    bytes[941] = h.b;
    StoreU32(bytes + 881, h.c);
    bytes[957] = h.d;
    // An ASSERT in this helper leaves only the helper, so the calling test goes on after a failure
    // here.
    ASSERT_TRUE(WriteArea(file, area));
    // Two records of 8 bytes match the 16 zero bytes given as data.
    for (std::uint32_t type : types) ASSERT_TRUE(SaveRecords(file, type, 1, std::string(16, '\0'), 2, 8));
}

// The cases fix when opening succeeds. Block 11 is needed throughout. A value at 881 or 957 is
// then enough, while one at 24 or 941 also needs block 10, in either order. Fields 24 and 881 set
// together are refused even with both blocks present.
TEST(MainFile, Validity) {
    struct Case {
        const char* what;
        Header header;
        std::vector<std::uint32_t> types;
        bool valid;
    };
    const std::vector<Case> cases = {
        {"no coordinates", {0, 0, 1, 0}, {10}, false},
        {"all four fields 0", {}, {11}, false},
        {"value at 881 set", {0, 0, 1, 0}, {11}, true},
        {"byte at 957 set", {0, 0, 0, 1}, {11}, true},
        {"value at 24 set with a-priori data", {1, 0, 0, 0}, {11, 10}, true},
        {"byte at 941 set with a-priori data", {0, 1, 0, 0}, {10, 11}, true},
        {"value at 24 set without a-priori data", {1, 0, 0, 0}, {11}, false},
        {"value at 24 and 881 set", {1, 0, 1, 0}, {11, 10}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RideFile ride;
        // The fixture's own handle is closed first, since the same path is opened again through
        // another object.
        ride.file.Close();
        WriteMainFile(ride.path, c.header, c.types);
        VMainFile file;
        // ThrownMessage gives an empty string when nothing is thrown, which is what a valid case
        // expects.
        std::wstring message = ThrownMessage([&] { file.Open(W(ride.path), 1); });
        EXPECT_EQ(message, c.valid ? L"" : L"Неверный тип файла");
        // A refused file must also not be left open after the throw.
        EXPECT_EQ(file.IsOpen(), c.valid);
    }
}

TEST(MainFile, OneBlockOfEachType) {
    RideFile ride;
    ride.file.Close();
    WriteMainFile(ride.path, {0, 0, 1, 0}, {11});
    VMainFile file;
    Z7_NO_THROW(file.Open(W(ride.path), 2));
    // Saving replaces the block of the type.
    ASSERT_TRUE(SaveRecords(file, 11, 1, std::string(16, 'b'), 2, 8));
    EXPECT_EQ(file.GetBlockCount(), 1u);
    EXPECT_EQ(LoadData(file, 11), std::string(16, 'b'));
    // A block added beside it is not added.
    const VBlockDescriptor* d = nullptr;
    // The descriptor of the existing block supplies the header and data for the two calls below,
    // so both offer a second block of type 11.
    Z7_NO_THROW(d = file.LoadBlock(0));
    ASSERT_TRUE(d && d->header);
    // Starting from true means that the false expected below has to come from the call itself.
    bool added = true;
    Z7_NO_THROW(added = file.AddBlock(d->header, d->data));
    EXPECT_FALSE(added);
    Z7_NO_THROW(added = file.InsertBlock(d->header, d->data, 0));
    EXPECT_FALSE(added);
    EXPECT_EQ(file.GetBlockCount(), 1u);
    // A file that holds two blocks of a type keeps them: the second one
    // would stay beside the new block.
    file.Close();
    {
        // The base class accepts a repeated type, so it is used to build the file that VMainFile
        // would not produce.
        VBaseDataFile plain;
        Z7_NO_THROW(plain.Open(W(ride.path), 2));
        AddStraight(plain, {20, "second"});
        AddStraight(plain, {20, "third"});
    }
    Z7_NO_THROW(file.Open(W(ride.path), 2));
    // One block of type 11 and two of type 20.
    ASSERT_EQ(file.GetBlockCount(), 3u);
    // The refused save must leave the file as it was: still three blocks, with "second" found
    // first for type 20.
    EXPECT_FALSE(SaveBlock(file, {20, "fourth"}));
    EXPECT_EQ(file.GetBlockCount(), 3u);
    EXPECT_EQ(LoadData(file, 20), "second");
    // The refusal concerns only the repeated type; a type not yet in the file is still saved.
    EXPECT_TRUE(SaveBlock(file, {21, "new"}));
}

TEST(DataSet, CurveListsAndErrorText) {
    VDataSet data;
    EXPECT_EQ(data.GetErrorText(), L"Загрузка не производилась");
    // Addresses are compared, so each code must have its own list and a repeated call must return
    // the same object.
    EXPECT_NE(&data.GetCurveList(22), &data.GetCurveList(23));
    EXPECT_EQ(&data.GetCurveList(22), &data.GetCurveList(22));
    for (std::int32_t code : {21, 24, 0}) {
        try {
            data.GetCurveList(code);
            // Without this line a call that does not throw would pass unnoticed.
            ADD_FAILURE() << code << " gave a list";
        } catch (const VSimpleException& e) {
            EXPECT_EQ(e.GetMessage(), L"Некорректный код параметра");
            EXPECT_EQ(e.GetDescription(), L"(" + std::to_wstring(code) + L")");
            EXPECT_EQ(e.GetLocation(), L"VDataSet:1062");
        }
    }
}

TEST(DataSet, GapListsByCodeAndSource) {
    VDataSet data;
    const std::int32_t codes[] = {42, 43, 44, 45, 172, 173, 242, 243, 257, 258};
    std::set<const VZazorList*> lists;
    // The set holds addresses, so ten codes give ten entries only if no two of them share a list.
    for (std::int32_t code : codes) lists.insert(&data.GetZazorList(code));
    EXPECT_EQ(lists.size(), 10u);
    const std::tuple<std::wstring, std::int32_t, std::int32_t> sources[] = {
        {L"стандарт", 42, 43}, {L"ППР", 242, 243}, {L"Радиоавионика", 257, 258}};
    for (const auto& [source, left, right] : sources) {
        // The object lives to the end of the iteration, so the option holds for all the checks
        // below.
        calctest::DetectOption chosen(L"ZAZOR_SOURCE", source);
        EXPECT_EQ(GetZazorParameterCode(-1), left);
        EXPECT_EQ(GetZazorParameterCode(1), right);
        // Only the negative side is shown to give the left code; 0 and 7 go right just as 1 does.
        EXPECT_EQ(GetZazorParameterCode(0), right);
        EXPECT_EQ(&data.GetChosenZazorList(-1), &data.GetZazorList(left));
        EXPECT_EQ(&data.GetChosenZazorList(7), &data.GetZazorList(right));
        // Codes 262 and 263 have no lists of their own but follow the chosen source: with 242 and
        // 243 chosen, 262 returns the list of 242.
        EXPECT_EQ(&data.GetZazorList(262), &data.GetZazorList(left));
        EXPECT_EQ(&data.GetZazorList(263), &data.GetZazorList(right));
    }
    EXPECT_EQ(ThrownMessage([&] { data.GetZazorList(41); }),
              std::wstring(L"Параметр ") + GetParameterName(41) + L" не может быть возвращен как VZazorList");
    // Code 0 adds no name to the message, so two spaces remain between the words.
    EXPECT_EQ(ThrownMessage([&] { data.GetZazorList(0); }), L"Параметр  не может быть возвращен как VZazorList");
}

TEST(DataSet, DestructionClosesTheFile) {
    RideFile ride;
    ride.file.Close();
    WriteMainFile(ride.path, {0, 0, 1, 0}, {11});
    // Held by pointer so that the data set can be destroyed in the middle of the test.
    auto data = std::make_unique<VDataSet>();
    Z7_NO_THROW(data->GetFile().Open(W(ride.path), 1));
    ASSERT_TRUE(data->GetFile().IsOpen());
    VBaseDataFile writer;
    // While the data set has the file open, even for reading, opening it for writing fails.
    EXPECT_EQ(ThrownMessage([&] { writer.Open(W(ride.path), 2); }), L"Не удалось открыть файл");
    data.reset();
    // The same call on the same object now succeeds, and only the destruction lies between the
    // two.
    EXPECT_EQ(ThrownMessage([&] { writer.Open(W(ride.path), 2); }), L"");
    EXPECT_TRUE(writer.IsOpen());
}

}  // namespace
