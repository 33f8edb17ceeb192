// Ways and current periods of the KVL-P table conversion, and the reading of
// kilometre and metre pairs.
#include <gtest/gtest.h>

#include <boost/lexical_cast.hpp>

#include "common/dbsupport.h"
#include "dblib/dblib.h"
#include "implib/common/currentperiod.h"
#include "implib/kvlpconvert/kvlpconvertway.h"
#include "implib/kvlpconvertfixture.h"

using namespace implibtest;

namespace {

class KvlpConvertWay : public KvlpConvertTest {
protected:
    std::wstring PeriodCount(const std::wstring& wayId) {
        return Value(L"select count(*) from APR_SPEED_PERIOD where adm_way_id = " + wayId);
    }
};

}  // namespace

// A period counts as current through its end date, so one that ends today is reused. If none is
// current, the new period starts the day after the latest end: an end three days ago gives a start
// two days ago. With no earlier period it starts on 1970-01-01. Two current periods are ambiguous,
// and the call fails without adding a third.
TEST_F(KvlpConvertWay, CurrentPeriodRelativeToToday) {
    const struct {
        const char* name;
        // Start and end are SQL expressions pasted into the insert, so date literals carry their
        // own quotes and CURRENT_DATE is worked out by the server.
        std::vector<std::pair<std::wstring, std::wstring>> periods;
        bool found;
        // The new period's start, or empty when the first given period is the result.
        std::wstring newStart;
        int periodsAfter;
    } cases[] = {
        {"current", {{L"'2020-01-01'", L"'9999-12-31'"}}, true, L"", 1},
        {"ends today", {{L"'2020-01-01'", L"CURRENT_DATE"}}, true, L"", 1},
        {"ended yesterday", {{L"'2020-01-01'", L"DATEADD(-1 DAY TO CURRENT_DATE)"}}, true, L"CURRENT_DATE", 2},
        {"ended days ago",
         {{L"'2019-01-01'", L"'2019-06-01'"}, {L"'2020-01-01'", L"DATEADD(-3 DAY TO CURRENT_DATE)"}},
         true,
         L"DATEADD(-2 DAY TO CURRENT_DATE)",
         3},
        {"none", {}, true, L"'1970-01-01'", 1},
        {"two current", {{L"'2020-01-01'", L"'2030-01-01'"}, {L"'2021-01-01'", L"'9999-12-31'"}}, false, L"", 2},
    };
    int way = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A way of its own for each case keeps the periods of earlier cases out of the counts.
        const std::wstring wayCode = std::to_wstring(++way);
        const std::wstring wayId = AddWay(L"30320", wayCode);
        for (const auto& [start, end] : c.periods)
            Exec(L"insert into APR_SPEED_PERIOD(adm_way_id, start_date, end_date) values(" + wayId + L", " + start +
                 L", " + end + L")");
        // Read before the call, so that a period the call creates cannot be taken for the given
        // one.
        const std::wstring first = Value(L"select min(id) from APR_SPEED_PERIOD where adm_way_id = " + wayId);
        auto context = Context();
        dbtest::LogCapture log;
        // Starts with a value that is no ID, so the check for an empty string shows that a failed
        // call clears its output.
        std::wstring periodId = L"stale";
        EXPECT_EQ(KVLP_FindOrCreatePeriod(*context, periodId, L"30320 - " + wayCode, L"APR_SPEED_PERIOD"), c.found);
        EXPECT_EQ(PeriodCount(wayId), std::to_wstring(c.periodsAfter));
        if (!c.found) {
            EXPECT_EQ(periodId, L"");
            EXPECT_EQ(log.Lines(1).size(), 1u);
        } else if (c.newStart.empty()) {
            EXPECT_EQ(periodId, first);
        } else {
            // One count checks the ID, the way, the start and the open end together; it is 1 only
            // when all four agree.
            EXPECT_EQ(Value(L"select count(*) from APR_SPEED_PERIOD where id = " + periodId + L" and adm_way_id = " +
                            wayId + L" and start_date = " + c.newStart + L" and end_date = '9999-12-31'"),
                      L"1");
        }
    }
}

TEST_F(KvlpConvertWay, PeriodQueriesTakeTheWayThroughAMarkerAndCompile) {
    const std::wstring current = CurrentPeriodByWayTextSql(L"APR_SPEED_PERIOD");
    EXPECT_EQ(current,
              L"SELECT a.ID FROM APR_SPEED_PERIOD a inner join ADM_WAY w on w.id=a.ADM_WAY_ID inner join ADM_DIRECTION "
              L"d on d.id=w.ADM_DIRECTION_ID where (d.CODE || ' - ' || w.CODE) = ? and a.START_DATE <= "
              L"CURRENT_DATE and CURRENT_DATE <= a.END_DATE");
    const std::wstring lastEnd = LastEndedPeriodByWayTextSql(L"APR_SPEED_PERIOD");
    // The comparison is exact, and the three tabs before "where" are part of the expected text.
    EXPECT_EQ(lastEnd,
              L"SELECT FIRST 1 a.END_DATE FROM APR_SPEED_PERIOD a inner join ADM_WAY w on w.id=a.ADM_WAY_ID inner join "
              L"ADM_DIRECTION d on d.id=w.ADM_DIRECTION_ID\t\t\t   where (d.CODE || ' - ' || w.CODE) = ? "
              L"and a.END_DATE < CURRENT_DATE ORDER BY END_DATE DESC");
    // Matching texts do not show that the tables and columns exist, so both queries are also
    // compiled against the database.
    for (const std::wstring& query : {current, lastEnd}) EXPECT_NO_THROW(db_->CheckStatement(t_, query));

    // A way whose codes hold apostrophes is created and found again.
    const std::wstring way = L"O'Neil - 1";
    // The direction is inserted by hand because this test writes no kv_putgl.xml from which its
    // name could be taken. The doubled apostrophe is SQL quoting; the stored code is O'Neil.
    Exec(L"insert into ADM_DIRECTION(code, name) values('O''Neil', 'Направление')");
    auto context = Context();
    std::wstring first, second;
    ASSERT_TRUE(KVLP_FindOrCreatePeriod(*context, first, way, L"APR_SPEED_PERIOD"));
    // The first call had to create the way and its period. This one has to find both, which the
    // equal IDs and the single way with code '1' confirm.
    ASSERT_TRUE(KVLP_FindOrCreatePeriod(*context, second, way, L"APR_SPEED_PERIOD"));
    EXPECT_EQ(first, second);
    EXPECT_EQ(Value(L"select count(*) from ADM_WAY where code = '1'"), L"1");
}

TEST_F(KvlpConvertWay, WaysAndDirectionsCreatedWhenMissing) {
    // Direction 40 has a usable name, 41 has the text NULL and 43 has blanks. Direction 42 is left
    // out, so looking it up finds no row.
    WriteMainWays({{"7", "40", "1", "Дорога О'Нила"}, {"8", "41", "1", "NULL"}, {"9", "43", "1", "   "}});
    AddWay(L"30320", L"1");
    // Taken after AddWay has made direction 30320, so an unchanged count shows that adding way 2
    // reused it.
    const std::wstring directions = Value(L"select count(*) from ADM_DIRECTION");
    auto context = Context();
    std::wstring wayId;

    // The direction is there, the way is not: only the way is inserted.
    ASSERT_TRUE(KVLP_FindOrCreateWay(*context, wayId, L"30320 - 2"));
    EXPECT_EQ(Value(L"select w.code from ADM_WAY w where w.id = " + wayId), L"2");
    EXPECT_EQ(Value(L"select count(*) from ADM_DIRECTION"), directions);

    // A missing direction takes its name from kv_putgl.xml.
    {
        // The capture lives in this block, so the single expected line can come only from this
        // call.
        dbtest::LogCapture log;
        ASSERT_TRUE(KVLP_FindOrCreateWay(*context, wayId, L"40 - 1"));
        EXPECT_EQ(Rows(L"select d.code, d.name, w.code from ADM_WAY w join ADM_DIRECTION d on d.id = w.adm_direction_id "
                       L"where w.id = " + wayId),
                  (std::vector<std::vector<std::wstring>>{{L"40", L"Дорога О'Нила", L"1"}}));
        ASSERT_EQ(log.Lines(4).size(), 1u);
        EXPECT_NE(log.Lines(4)[0].find(L"Создано новое направление: id = '"), std::wstring::npos);
    }

    // Without a name (missing NAME, no kv_putgl.xml row, or spaces) nothing is made.
    for (const std::wstring way : {L"41 - 1", L"42 - 1", L"43 - 1"}) {
        SCOPED_TRACE(way);
        dbtest::LogCapture log;
        const std::wstring ways = Value(L"select count(*) from ADM_WAY");
        EXPECT_FALSE(KVLP_FindOrCreateWay(*context, wayId, way));
        // On the first pass wayId still holds the ID found for "40 - 1", so this shows that a
        // failure clears it.
        EXPECT_EQ(wayId, L"");
        EXPECT_EQ(Value(L"select count(*) from ADM_WAY"), ways);
        // The first two characters are the direction code, which works because the codes in this
        // loop have two digits.
        EXPECT_EQ(log.Lines(1), std::vector<std::wstring>{L"ADM_DIRECTION.CODE \"" + way.substr(0, 2) +
                                                          L"\" не существует. Создать невозможно - нет имени в БД "
                                                          L"КВЛ-П."});
    }

    // Without a code of the direction or of the way nothing is sent to the tables.
    for (const std::wstring way : {L"30320 - ", L" - 1", L"30320"}) {
        SCOPED_TRACE(way);
        dbtest::LogCapture log;
        const std::wstring ways = Value(L"select count(*) from ADM_WAY");
        EXPECT_FALSE(KVLP_FindOrCreateWay(*context, wayId, way));
        EXPECT_EQ(Value(L"select count(*) from ADM_WAY"), ways);
        EXPECT_EQ(log.Lines(1),
                  std::vector<std::wstring>{L"Путь \"" + way + L"\" не содержит кода направления и кода пути."});
    }
}

TEST(KvlpConvertKmM, WholeNumbersOnly) {
    VKmM pair;
    // Signs are accepted on both parts, and a negative metre is not refused.
    ParseKmM(pair, L"+12", L"-3");
    EXPECT_EQ(pair.km, 12);
    EXPECT_EQ(pair.m, -3);
    // The pair "1" and "NULL" has a valid kilometre and a bad metre, so it shows that nothing is
    // stored until both parts are read. 2147483648 is one more than a 32-bit integer holds.
    for (const auto& [km, m] : std::vector<std::pair<std::wstring, std::wstring>>{
             {L"12.5", L"0"}, {L"12 ", L"0"}, {L"NULL", L"0"}, {L"1", L"NULL"}, {L"2147483648", L"0"}, {L"", L"0"}}) {
        // 5 and 6 appear in none of the inputs, so any write to the pair before the exception
        // would show.
        VKmM untouched{5, 6};
        EXPECT_THROW(ParseKmM(untouched, km, m), boost::bad_lexical_cast) << km << L" " << m;
        EXPECT_EQ(untouched.km, 5);
        EXPECT_EQ(untouched.m, 6);
    }
}
