// Rows that take their IDs from the table's identity while rows written with
// IDs of their own hold the IDs the identity gives next.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "baselib/exceptions.h"
#include "baselib/text.h"
#include "dblib/dblib.h"
#include "implib/common/defaultnod.h"
#include "implib/common/rowfate.h"
#include "implib/common/srvreporter.h"
#include "implib/importfixture.h"
#include "implib/passportsuite.h"

namespace {

class IdentityClash : public implibtest::ImportTest {
protected:
    // The ID the identity of ADM_ROAD gave last: a road stored through it.
    long LastIdentityId() {
        Exec(L"insert into ADM_ROAD (code, name) values ('1', 'Первая')");
        return std::stol(Value(L"select id from ADM_ROAD where code = '1'"));
    }
    // Roads written with the IDs after `from`, committed.
    void HoldIds(long from, int count) {
        for (long id = from + 1; id <= from + count; ++id)
            Exec(L"insert into ADM_ROAD (id, code, name) values (" + std::to_wstring(id) + L", 'R" +
                 std::to_wstring(id) + L"', 'Другая')");
    }
    std::unique_ptr<VIBStatement> RoadInsert(VIBTransaction& transaction, bool withId) {
        auto insert = std::make_unique<VIBStatement>(db_, &transaction, "ADM_ROAD");
        if (withId) insert->AddLongParam("id", VIBStatement::Input);
        insert->AddVarcharParam("code", VIBStatement::Input, 20);
        insert->AddVarcharParam("name", VIBStatement::Input, 255);
        insert->Init();
        return insert;
    }
    // The value the identity of ADM_ROAD gave last.
    long IdentityValue() {
        const std::wstring generator =
            Value(L"select trim(RDB$GENERATOR_NAME) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = 'ADM_ROAD' and "
                  L"RDB$FIELD_NAME = 'ID'");
        return std::stol(Value(L"select gen_id(\"" + generator + L"\", 0) from RDB$DATABASE"));
    }
    // A road stored through VRowFates in its own transaction, committed: its
    // ID, or the text of its refusal.
    std::wstring StoreRoad(const std::string& code) {
        VIBTransaction import = db_->StartTransaction();
        VRowFates fates(db_, import);
        const std::unique_ptr<VIBStatement> insert = RoadInsert(import, false);
        insert->SetVarchar("code", code);
        insert->SetVarchar("name", "Новая");
        try {
            fates.Store(*insert);
        } catch (const VException& e) {
            db_->Rollback(import);
            return e.GetFullText();
        }
        db_->Commit(import);
        return Value(L"select id from ADM_ROAD where code = '" + StringToWString(code) + L"'");
    }
};

}  // namespace

// A clerk's import began before another stored roads with the next IDs of the
// identity (more of them than the import runs an insert): its road is stored
// past them, and the roads written before stay as they were.
TEST_F(IdentityClash, ARowTakesAnIdPastTheOnesHeldEvenWhenTheyCameAfterItsTransactionBegan) {
    const long last = LastIdentityId();
    VIBTransaction import = db_->StartTransaction();
    VRowFates fates(db_, import);
    // The import sees the table as it was when it began.
    EXPECT_EQ(implibtest::TextRows(*db_, import, L"select count(*) from ADM_ROAD"),
              (std::vector<std::vector<std::wstring>>{{L"1"}}));
    HoldIds(last, 12);
    const std::unique_ptr<VIBStatement> insert = RoadInsert(import, false);
    insert->SetVarchar("code", "77");
    insert->SetVarchar("name", "Новая");
    VRowFate fate = VRowFate::OtherValues;
    try {
        fate = fates.Store(*insert);
    } catch (const VException& e) {
        FAIL() << WStringToUTF8(e.GetFullText());
    }
    EXPECT_EQ(fate, VRowFate::Stored);
    const auto stored = implibtest::TextRows(*db_, import, L"select id from ADM_ROAD where code = '77'");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_GT(std::stol(stored[0][0]), last + 12);
    db_->Commit(import);
    EXPECT_EQ(Value(L"select count(*) from ADM_ROAD where name = 'Другая'"), L"12");
}

// An insert that gives the ID itself is not run again: a stored row with that
// ID and other values refuses it, as a row whose key the table holds.
TEST_F(IdentityClash, AnInsertThatGivesItsIdIsTheRowsOwnClash) {
    const long last = LastIdentityId();
    HoldIds(last, 1);
    VIBTransaction import = db_->StartTransaction();
    VRowFates fates(db_, import);
    const std::unique_ptr<VIBStatement> insert = RoadInsert(import, true);
    insert->SetLong("id", std::int32_t(last + 1));
    insert->SetVarchar("code", "78");
    insert->SetVarchar("name", "Новая");
    EXPECT_EQ(fates.Store(*insert), VRowFate::OtherValues);
    EXPECT_TRUE(implibtest::TextRows(*db_, import, L"select id from ADM_ROAD where code = '78'").empty());
    db_->Rollback(import);
}

// The default unit an import makes for a road is stored past units written
// with the IDs the identity gives next; they stay as they were.
TEST_F(IdentityClash, TheDefaultUnitOfARoadTakesAnIdPastTheOnesHeld) {
    LastIdentityId();
    Exec(L"insert into ADM_NOD (code, name, adm_road_id) select '1', 'Первый', id from ADM_ROAD where code = '1'");
    const long last = std::stol(Value(L"select max(id) from ADM_NOD"));
    for (long id = last + 1; id <= last + 3; ++id)
        Exec(L"insert into ADM_NOD (id, code, name, adm_road_id) select " + std::to_wstring(id) + L", 'N" +
             std::to_wstring(id) + L"', 'Другой " + std::to_wstring(id) + L"', id from ADM_ROAD where code = '1'");
    const std::int32_t road = std::stoi(Value(L"select id from ADM_ROAD where code = '1'"));
    VIBTransaction import = db_->StartTransaction();
    std::int32_t nod = 0;
    {
        VDirectionWayList ways;
        VSrvReporter reporter(false, 1, "adm", db_, &import, &ways);
        try {
            nod = FindOrCreateDefaultNod(db_, import, road, reporter);
        } catch (const VException& e) {
            FAIL() << WStringToUTF8(e.GetFullText());
        } catch (const std::exception& e) {
            FAIL() << e.what();
        }
    }
    db_->Commit(import);
    EXPECT_GT(nod, last + 3);
    EXPECT_EQ(Value(L"select name from ADM_NOD where id = " + std::to_wstring(nod)), L"По умолчанию");
    EXPECT_EQ(Value(L"select count(*) from ADM_NOD where name starting with 'Другой'"), L"3");
}

// The identity is moved only past the block of held IDs that begins at the
// ID that clashed, not past the table's largest ID: a row far above stays
// out of the way, and the next rows go on from the first free ID.
TEST_F(IdentityClash, ARowTakesTheFirstFreeIdAfterTheHeldBlockNotOneAboveTheLargest) {
    struct Case {
        int heldAfterLast;
        long far;
    };
    for (const Case& c : {Case{2, 2147483647L}, Case{1, 2147483600L}}) {
        SCOPED_TRACE(c.far);
        Exec(L"delete from ADM_ROAD");
        const long last = LastIdentityId();
        HoldIds(last, c.heldAfterLast);
        Exec(L"insert into ADM_ROAD (id, code, name) values (" + std::to_wstring(c.far) + L", 'F', 'Дальняя')");
        EXPECT_EQ(StoreRoad("77"), std::to_wstring(last + c.heldAfterLast + 1));
        // The identity goes on from there for every later row.
        Exec(L"insert into ADM_ROAD (code, name) values ('78', 'Следующая')");
        EXPECT_EQ(Value(L"select id from ADM_ROAD where code = '78'"), std::to_wstring(last + c.heldAfterLast + 2));
    }
}

// IDs held up to the top of the INTEGER range leave no free one past the
// clash: the row is told as an ID clash, in Russian, and the identity stays
// where it was.
TEST_F(IdentityClash, NoFreeIdUpToTheTopOfTheRangeIsToldAsAnIdClashAndTheIdentityStays) {
    Exec(L"alter table ADM_ROAD alter column ID restart with 2147483640");
    const long last = LastIdentityId();
    ASSERT_GT(last, 2147483000L);
    HoldIds(last, int(2147483647L - last));
    const long before = IdentityValue();
    const std::wstring told = StoreRoad("77");
    EXPECT_NE(told.find(L"ID, который таблица ADM_ROAD выдала строке, уже занят"), std::wstring::npos)
        << WStringToUTF8(told);
    EXPECT_NE(told.find(L"свободных ID после него в таблице нет"), std::wstring::npos) << WStringToUTF8(told);
    EXPECT_EQ(told.find(L"arithmetic"), std::wstring::npos) << WStringToUTF8(told);
    EXPECT_EQ(IdentityValue(), before + 1);
    EXPECT_EQ(Value(L"select count(*) from ADM_ROAD where code = '77'"), L"0");
}

// The identity has given the column's last ID and no row holds one past it:
// the next road is told in Russian, naming the table, not in the server's
// English, and nothing is stored.
TEST_F(IdentityClash, AnIdentityPastTheTopOfItsRangeIsToldInRussian) {
    Exec(L"alter table ADM_ROAD alter column ID restart with 2147483646");
    // Whichever of the two takes the last ID, the next has none.
    StoreRoad("1");
    StoreRoad("2");
    const std::wstring told = StoreRoad("77");
    EXPECT_NE(told.find(L"Таблица ADM_ROAD выдала все ID, какие вмещает её столбец ID"), std::wstring::npos)
        << WStringToUTF8(told);
    EXPECT_EQ(told.find(L"arithmetic"), std::wstring::npos) << WStringToUTF8(told);
    EXPECT_EQ(told.find(L"out of range"), std::wstring::npos) << WStringToUTF8(told);
    EXPECT_EQ(Value(L"select count(*) from ADM_ROAD where code = '77'"), L"0");
}

// Report rows of an import are stored past report rows written with the IDs
// the identity gives next: none of the run's lines is lost.
TEST_F(IdentityClash, ReportRowsTakeIdsPastTheOnesHeld) {
    VIBTransaction import = db_->StartTransaction();
    VDirectionWayList ways;
    {
        VSrvReporter reporter(false, 7, "adm", db_, &import, &ways);
        ASSERT_TRUE(reporter.ReportInfo(L"Первая"));
    }
    db_->Commit(import);
    const long last = std::stol(Value(L"select max(id) from SRV_REPORT"));
    for (long id = last + 1; id <= last + 3; ++id)
        Exec(L"insert into SRV_REPORT (id, import_num, entity, update_mode, type_bug, code_bug, version_bd, "
             L"description) "
             L"select " +
             std::to_wstring(id) +
             L", import_num, entity, update_mode, type_bug, code_bug, version_bd, 'Чужая' "
             L"from SRV_REPORT where id = " +
             std::to_wstring(last));
    import = db_->StartTransaction();
    {
        VSrvReporter reporter(false, 7, "adm", db_, &import, &ways);
        EXPECT_TRUE(reporter.ReportInfo(L"Вторая"));
    }
    db_->Commit(import);
    EXPECT_EQ(Value(L"select count(*) from SRV_REPORT where description = 'Вторая' and id > " +
                    std::to_wstring(last + 3)),
              L"1");
    EXPECT_EQ(Value(L"select count(*) from SRV_REPORT where description = 'Чужая'"), L"3");
}
