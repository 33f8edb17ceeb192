// Status vectors as texts and the replacement of constraint names.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <vector>

#include "baselib/text.h"
#include "dblib/client/errortexts.h"
#include "dblib/client/ibapi.h"
#include "common/test_support.h"

namespace {

// A status vector of isc_random errors, one line per text.
std::vector<ISC_STATUS> ErrorVector(const std::vector<const char*>& lines) {
    std::vector<ISC_STATUS> v;
    for (const char* line : lines) {
        v.push_back(isc_arg_gds);
        v.push_back(isc_random);
        v.push_back(isc_arg_string);
        v.push_back(reinterpret_cast<ISC_STATUS>(line));
    }
    v.push_back(isc_arg_end);
    while (v.size() < 20) v.push_back(0);
    return v;
}

TEST(StatusToText, VectorsWithoutErrorGiveSuccess) {
    ISC_STATUS noError[20] = {1, 0};
    ISC_STATUS zeroFirst[20] = {0, isc_random};
    EXPECT_EQ(StatusToText(noError), "Success!");
    EXPECT_EQ(StatusToText(zeroFirst), "Success!");
}

TEST(StatusToText, EveryLineIsFollowedByOneBlank) {
    auto v = ErrorVector({"first line", "second line"});
    EXPECT_EQ(StatusToText(v.data()), "first line second line ");
}

TEST(StatusToText, ConstraintNamesBecomeSentences) {
    struct Case {
        const char* server;
        std::wstring expected;
    };
    const Case cases[] = {
        // The longer name wins over the name it contains.
        {"violation of UNIQUE KEY constraint \"UNQ_SWITCH_PERIOD\" on table \"T\"",
         L"violation of UNIQUE KEY constraint \"Период действия стрелок должен быть уникален в "
         L"пределах пути\" on table \"T\" "},
        {"violation of UNIQUE KEY constraint \"UNQ_SWITCH\" on table \"T\"",
         L"violation of UNIQUE KEY constraint \"Координаты стрелки должны быть уникальными в "
         L"пределах пути\" on table \"T\" "},
        // Any letter case, also inside a longer word.
        {"unq_road_code", L"Код дороги должен быть уникальным "},
        {"xPDCODE_NOT_SPACEx", L"xКод ПД не должен быть пустым символом или пробеломx "},
        {"DCODE_NOT_SPACE and PDCODE_NOT_SPACE",
         L"Код направления не должен быть пустым символом или пробелом and Код ПД не должен быть "
         L"пустым символом или пробелом "},
        // A name that shares a message with another one.
        {"CHECK_REPSPEED_TR", L"Скорость не должна превышать 350 км/ч для высокоскоростных поездов "},
    };
    for (const auto& c : cases) {
        auto v = ErrorVector({c.server});
        EXPECT_EQ(StatusToWString(v.data()), c.expected) << c.server;
        EXPECT_EQ(CP1251ToWString(StatusToText(v.data())), c.expected) << c.server;
    }
}

TEST(StatusToText, ServerTextInEitherEncodingAndUndecodableBytes) {
    std::string utf8 = WStringToUTF8(L"ключ");
    std::string cp1251 = WStringToCP1251(L"ключ");
    std::string broken = std::string("a\x98") + "b";  // 0x98 has no Windows-1251 character
    auto v1 = ErrorVector({utf8.c_str()});
    auto v2 = ErrorVector({cp1251.c_str()});
    auto v3 = ErrorVector({broken.c_str()});
    EXPECT_EQ(StatusToWString(v1.data()), L"ключ ");
    EXPECT_EQ(StatusToWString(v2.data()), L"ключ ");
    EXPECT_EQ(StatusToWString(v3.data()), L"a?b ");
}

// A row held by another transaction reads as the Russian sentence wherever
// its code stands in the vector, past counted texts too; other errors keep
// the server's text.
TEST(StatusToText, ARowHeldElsewhereReadsInRussian) {
    static const char text[] = "concurrent transaction number is 7";
    const struct {
        std::vector<ISC_STATUS> vector;
        bool held;
    } cases[] = {
        {{isc_arg_gds, isc_lock_conflict, isc_arg_end}, true},
        {{isc_arg_gds, isc_lock_timeout, isc_arg_gds, isc_update_conflict, isc_arg_end}, true},
        {{isc_arg_gds, isc_deadlock, isc_arg_gds, isc_update_conflict, isc_arg_gds, isc_concurrent_transaction,
          isc_arg_number, 7, isc_arg_end},
         true},
        {{isc_arg_gds, isc_random, isc_arg_cstring, ISC_STATUS(sizeof(text) - 1), reinterpret_cast<ISC_STATUS>(text),
          isc_arg_gds, isc_update_conflict, isc_arg_end},
         true},
        // A number that equals a code is no code.
        {{isc_arg_gds, isc_random, isc_arg_number, isc_deadlock, isc_arg_end}, false},
        {{isc_arg_gds, isc_no_dup, isc_arg_string, reinterpret_cast<ISC_STATUS>("IDX"), isc_arg_end}, false},
    };
    for (const auto& c : cases) {
        std::vector<ISC_STATUS> v = c.vector;
        v.resize(20, 0);
        EXPECT_EQ(IsLockConflict(v.data()), c.held) << c.vector[1];
        EXPECT_EQ(StatusToWString(v.data()) == LOCK_CONFLICT_TEXT, c.held) << c.vector[1];
    }
    ISC_STATUS noError[20] = {1, 0};
    EXPECT_FALSE(IsLockConflict(noError));
}

// The other transaction's number that a row conflict names, given as text
// (as Firebird 3 gives it) or as a number.
TEST(StatusToText, TheConcurrentTransactionOfARowConflict) {
    static const char number[] = "4711", notNumber[] = "47x", negative[] = "-3";
    auto named = [](ISC_STATUS kind, ISC_STATUS value) {
        return std::vector<ISC_STATUS>{isc_arg_gds, isc_deadlock, isc_arg_gds, isc_update_conflict, isc_arg_gds,
                                       isc_concurrent_transaction, kind, value, isc_arg_end};
    };
    const struct {
        std::vector<ISC_STATUS> vector;
        std::optional<std::int64_t> expected;
    } cases[] = {
        {named(isc_arg_string, reinterpret_cast<ISC_STATUS>(number)), 4711},
        {named(isc_arg_number, 815), 815},
        {named(isc_arg_string, reinterpret_cast<ISC_STATUS>(notNumber)), std::nullopt},
        {named(isc_arg_string, reinterpret_cast<ISC_STATUS>(negative)), std::nullopt},
        {{isc_arg_gds, isc_deadlock, isc_arg_gds, isc_update_conflict, isc_arg_end}, std::nullopt},
        // A number after another code is not the other transaction's.
        {{isc_arg_gds, isc_lock_conflict, isc_arg_gds, isc_random, isc_arg_number, 9, isc_arg_end}, std::nullopt},
        // No row conflict, no number.
        {{isc_arg_gds, isc_random, isc_arg_gds, isc_concurrent_transaction, isc_arg_number, 9, isc_arg_end},
         std::nullopt},
    };
    for (const auto& c : cases) {
        std::vector<ISC_STATUS> v = c.vector;
        v.resize(20, 0);
        EXPECT_EQ(ConcurrentTransaction(v.data()), c.expected) << c.vector[1] << " " << c.vector[6];
    }
}

TEST(ConstraintMessages, TableIsCompleteAndConsistent) {
    const auto& m = ConstraintMessages();
    EXPECT_EQ(m.size(), 266u);
    // Spot checks from each group of entries.
    EXPECT_EQ(m.at(L"VALID_SPEED_TR_PERIOD"),
              L"Дата начала периода действия участков скоростей должна быть меньше даты окончания действия");
    EXPECT_EQ(m.at(L"CHECK_REPAIR_SPEEDS"), L"Координаты начала участка скоростей ремотна должны быть меньше координат конца");
    EXPECT_EQ(m.at(L"KVLP_SNAME_NOT_SPACE"), L"Название станции не должно быть пустым символом или пробелом");
    EXPECT_EQ(m.at(L"KVLP_AVG_LEVEL_VALUE"), m.at(L"AVG_LEVEL_VALUE"));
    EXPECT_EQ(m.at(L"UNQ_PD_SECTION"), L"Участок ПД должен быть уникальным в пределах одного периода и ПД");
    for (const auto& [name, message] : m) {
        for (wchar_t c : name) EXPECT_TRUE((c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'_') << WStringToUTF8(name);
        // No message contains a name, so the order among equal lengths never matters.
        for (const auto& other : m) EXPECT_EQ(message.find(other.first), std::wstring::npos);
    }
}

// Every constraint name with its sentence, one "NAME<tab>sentence" line each
// in the table's order, against the committed list.
TEST(ConstraintMessages, EveryPairAsCommitted) {
    std::string text;
    for (const auto& [name, message] : ConstraintMessages()) text += WStringToUTF8(name + L"\t" + message) + "\n";
    const std::string expected = testing_support::ReadBytes(testing_support::DataFolder() + "/constraintmessages.txt");
    if (text != expected) testing_support::WriteBytes(testing_support::ArtifactFolder() + "/constraintmessages.txt", text);
    size_t line = 0;
    std::istringstream written(text), committed(expected);
    for (std::string a, b; std::getline(committed, b);) {
        ++line;
        ASSERT_TRUE(std::getline(written, a)) << "missing from line " << line << ": " << b;
        ASSERT_EQ(a, b) << "line " << line;
    }
    std::string extra;
    EXPECT_FALSE(std::getline(written, extra)) << "more than the list: " << extra;
}

}  // namespace
