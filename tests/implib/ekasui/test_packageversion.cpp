/*
 * Checks how the date of a package is compared with the stored version, and how that version is
 * kept in SRV_EKASUI. The comparison is a plain function of two texts and runs over a table of
 * cases without a database. The storage tests share a road and an import context made anew for
 * each test, write through SetEKASUIVersion and read back through GetEKASUIVersion in the
 * fixture's transaction. A version belongs to a pair of road code and entity.
 */
#include <gtest/gtest.h>

#include <memory>

#include "common/dbsupport.h"
#include "implib/ekasui/ekasuiimportcontext.h"
#include "implib/ekasui/ekasuipackageversion.h"
#include "implib/passportsuite.h"

// The order is that of text, not of parsed dates: "NULL" counts as newer than a stored 2023
// version because "N" sorts after "2", and an empty date is never newer here.
TEST(HronoDates, NewerOrNotAgainstTheStoredVersion) {
    struct Case {
        const wchar_t* date;
        const wchar_t* stored;
        bool newer;
    } cases[] = {
        {L"2000-01-01T00:00:00", L"", true},           // nothing stored
        {L"2000-01-01T00:00:00", L"2023-05-1", true},  // 9 characters are no version
        {L"2023-05-17T10:22:00", L"2023-05-17 10:21:33", true},
        {L"2023-05-17T10:21:59", L"2023-05-17 10:21:33",
         false},  // 16 characters: a leading part of the stored text
        {L"2023-05-16T23:59:00", L"2023-05-17 10:21:33", false},
        {L"2023-05-18", L"2023-05-17 10:21:33", true},
        {L"2023-05-17", L"2023-05-17 10:21:33", false},
        // A stored "T" is read as the blank it stands for: later times of the day are newer.
        {L"2023-05-17T10:22:00", L"2023-05-17T10:21:33", true},
        {L"2023-05-17 10:22:00", L"2023-05-17T10:21:33", true},
        {L"2023-05-17T09:00:00", L"2023-05-17T10:21:33", false},
        // Texts under 11 characters are compared as they are, never indexed past their end.
        {L"NULL", L"2023-05-17 10:21:33", true},
        {L"", L"2023-05-17 10:21:33", false},
        {L"2023-05-17T00:00", L"2023-05-17", true},
    };
    // All cases run in one test, so the message names the pair that failed.
    for (const auto& c : cases)
        EXPECT_EQ(IsHronoDateNewer(c.date, c.stored), c.newer) << c.date << " / " << c.stored;
}

namespace {

class PackageVersions : public implibtest::PassportSuite {
protected:
    void SetUp() override {
        PassportSuite::SetUp();
        // The doubled quote stores the code 1'7, which makes each look-up by road depend on
        // correct quoting.
        Exec(L"insert into ADM_ROAD(code, name) values('1''7', 'Московская')");
        context_ = std::make_unique<VEKASUIImportContext>(db_, std::make_shared<VIBTransaction>(), L"", L"");
    }
    std::unique_ptr<VEKASUIImportContext> context_;
};

}  // namespace

// Road, entity and the second version all contain an apostrophe. The count of 1 shows that the
// second call changed the row instead of adding one, and a missing pair reads as empty text.
TEST_F(PackageVersions, StoredOncePerRoadAndEntity) {
    EXPECT_EQ(GetEKASUIVersion(*context_, t_, L"1'7", L"o'k"), L"");
    SetEKASUIVersion(*context_, t_, L"1'7", L"o'k", L"2023-05-17 10:21:33");
    EXPECT_EQ(GetEKASUIVersion(*context_, t_, L"1'7", L"o'k"), L"2023-05-17 10:21:33");
    // A second version replaces the first.
    SetEKASUIVersion(*context_, t_, L"1'7", L"o'k", L"2024-01-02 03:04:05'");
    EXPECT_EQ(GetEKASUIVersion(*context_, t_, L"1'7", L"o'k"), L"2024-01-02 03:04:05'");
    EXPECT_EQ(Value(L"select count(*) from SRV_EKASUI"), L"1");
    EXPECT_EQ(GetEKASUIVersion(*context_, t_, L"1'7", L"up"), L"");
    EXPECT_EQ(GetEKASUIVersion(*context_, t_, L"99", L"o'k"), L"") << "a road that is not there";
}

TEST_F(PackageVersions, ARefusedVersionIsLoggedAndNotStored) {
    dbtest::LogCapture log;
    SetEKASUIVersion(*context_, t_, L"99", L"up", L"2023-05-17 10:21:33");   // no such road
    SetEKASUIVersion(*context_, t_, L"1'7", L"up", std::wstring(40, L'9'));  // too long for the column
    EXPECT_EQ(Value(L"select count(*) from SRV_EKASUI"), L"0");
    // The check of the size must stop the test, since the lines below index both entries. A result
    // of 0 from rfind means that the entry begins with the text; what follows it is left open.
    const auto errors = log.Lines(1);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].rfind(L"Не удалось выполнить запрос. ", 0), 0u) << errors[0];
    EXPECT_EQ(errors[1].rfind(L"Значение длиннее поля базы данных. Поле «параметр 3»: значение «" +
                                  std::wstring(40, L'9') + L"» длиннее допустимого: 40 знаков при допустимых 32",
                              0),
              0u)
        << errors[1];
}
