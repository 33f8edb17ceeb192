/*
 * Checks, against a test database, how the direction and way codes of an import package become
 * table ids: first the way, then a period that hangs on it, then coordinates measured along it.
 * Rows go in through the fixture's transaction t_, and the same t_ and import context are handed
 * to the function under test. The tests then read back through t_ and compare ids, rows and log
 * lines. Names and kinds of missing directions come from maps in the context, so a test fills
 * these before the call.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "baselib/exceptions.h"
#include "common/dbsupport.h"
#include "dblib/dblib.h"
#include "implib/ekasui/ekasuiimportcontext.h"
#include "implib/common/importvalues.h"
#include "implib/common/wayqueries.h"
#include "implib/ekasui/ekasuiwayresolution.h"
#include "implib/importfixture.h"
#include "implib/passportsuite.h"

namespace {

// The statements the database layer sent since the capture began.
std::vector<std::wstring> Statements(const dbtest::LogCapture& log) {
    std::vector<std::wstring> sent;
    for (const std::wstring& line : log.Lines(100)) {
        // Empty lines and those that open with a bracket or the VIBStatement prefix are not
        // statement text. The rest are cut at the last " [0x"; where a line has no such tail,
        // rfind gives npos and the line is kept whole.
        if (line.empty() || line.front() == L'[' || line.rfind(L"VIBStatement", 0) == 0) continue;
        sent.push_back(line.substr(0, line.rfind(L" [0x")));
    }
    return sent;
}

// A database of the test's own: the resolution commits the transaction it
// is given whenever it stores a shared row. The test's rows go in through
// that transaction, committed with retaining, so that the short
// transactions of the resolution see them.
class WayResolution : public implibtest::ImportTest {
protected:
    // The base class must run first, because db_ is needed for both the transaction and the
    // context. The context gets a transaction object of its own; t_ reaches the functions as an
    // argument instead.
    void SetUp() override {
        ImportTest::SetUp();
        t_ = db_->StartTransaction();
        context_ = std::make_unique<VEKASUIImportContext>(db_, std::make_shared<VIBTransaction>(), L"", L"");
    }
    // Only a transaction still active is rolled back, and before the base teardown. Rows that Exec
    // has already committed are not undone by it.
    void TearDown() override {
        if (t_.IsActive()) db_->Rollback(t_);
        ImportTest::TearDown();
    }
    // Sends the text as it stands, so the caller does the quoting. Committing with retaining keeps
    // t_ active, and the next helper can use it without starting a new one.
    void Exec(const std::wstring& sql) {
        db_->ExecuteImmediate(t_, sql);
        db_->CommitRetaining(t_);
    }
    std::vector<std::vector<std::wstring>> Rows(const std::wstring& sql) { return implibtest::TextRows(*db_, t_, sql); }
    // Gives the first column of the first row, and an empty string when no row matches. AddWay
    // uses that empty string as its sign that a direction is missing.
    std::wstring Value(const std::wstring& sql) {
        const auto rows = Rows(sql);
        return rows.empty() ? L"" : rows.front().front();
    }
    // Adds the direction only if its code is absent, so several ways can share one, as "1" does
    // with ways "1" and "2". The way itself is inserted on each call, so a pair of codes should be
    // added once per test. Codes are quoted here, and callers pass them raw, apostrophes included.
    std::wstring AddWay(const std::wstring& directionCode, const std::wstring& wayCode) {
        if (Value(L"select id from ADM_DIRECTION where code = " + SqlTextLiteral(directionCode)).empty())
            Exec(L"insert into ADM_DIRECTION(code, name, enu_dir_type_id) values(" + SqlTextLiteral(directionCode) +
                 L", 'Направление " + DoubleApostrophes(directionCode) + L"', 0)");
        // The direction's id comes from a subquery, which works only because the step above has
        // made sure the row exists.
        Exec(L"insert into ADM_WAY(code, adm_direction_id) values(" + SqlTextLiteral(wayCode) +
             L", (select id from ADM_DIRECTION where code = " + SqlTextLiteral(directionCode) + L"))");
        return Value(L"select w.id from ADM_WAY w join ADM_DIRECTION d on d.id = w.adm_direction_id where d.code = " +
                     SqlTextLiteral(directionCode) + L" and w.code = " + SqlTextLiteral(wayCode));
    }
    // Start and end of the way's periods in a table, in order of start.
    std::vector<std::wstring> Periods(const std::wstring& table, const std::wstring& wayId,
                                      const std::wstring& extra = L"") {
        std::vector<std::wstring> periods;
        // The extra condition is pasted in after the way id, so it has to begin with " and". Ten
        // characters are just enough for a date such as 2020-07-01.
        const std::wstring sql = L"select cast(start_date as varchar(10)) || '..' || cast(end_date as varchar(10)) "
                                 L"from " + table + L" where adm_way_id = " + wayId + extra + L" order by start_date";
        for (const auto& row : Rows(sql)) periods.push_back(row[0]);
        return periods;
    }
    // Start and end are SQL expressions, not plain dates: a literal brings its own quotes, as in
    // '2000-01-01', and CURRENT_DATE goes without. The id is looked up by way and start, so two
    // periods of one way in the same table need different starts.
    std::wstring AddPeriod(const std::wstring& table, const std::wstring& wayId, const std::wstring& start,
                           const std::wstring& end) {
        Exec(L"insert into " + table + L"(adm_way_id, start_date, end_date) values(" + wayId + L", " + start +
             L", " + end + L")");
        return Value(L"select id from " + table + L" where adm_way_id = " + wayId + L" and start_date = " + start);
    }
    // Asks the server for the date, so that it is the same day CURRENT_DATE means in the other
    // statements.
    std::wstring Today() { return Value(L"select cast(current_date as varchar(10)) from rdb$database"); }

    VIBTransaction t_;
    // Held by pointer because it can be built only once SetUp has db_.
    std::unique_ptr<VEKASUIImportContext> context_;
};

}  // namespace

TEST_F(WayResolution, AnExistingWayTakesOneQuery) {
    // Both codes hold an apostrophe, which would end the literal early if a code were pasted into
    // the statement unescaped.
    const std::wstring wayId = AddWay(L"1'2", L"3'4");
    // The capture starts after AddWay, so the statements that prepare the rows are not counted.
    dbtest::LogCapture log;
    std::wstring found;
    ASSERT_TRUE(AdmWayProcessing(*context_, found, L"1'2", L"3'4", t_));
    EXPECT_EQ(found, wayId);
    EXPECT_EQ(Statements(log), std::vector<std::wstring>{kAdmWayIdSql}) << "the codes go in as values";
    EXPECT_TRUE(context_->m_directionWays.empty()) << "a found way does not enter the list";
}

// A code longer than its column finds no way: logged and refused, the
// package's row is not lost to an error that stops the kind.
TEST_F(WayResolution, ACodeLongerThanItsColumnIsRefusedNotThrown) {
    const std::wstring tooLong(400, L'7');
    // The long direction has a name, so a missing name cannot be the reason for its refusal.
    context_->m_directionNames = {{tooLong, L"Направление"}};
    const std::wstring before = Value(L"select count(*) from ADM_WAY");
    // One pair has the long code as direction, the other as way, so each column's limit is met.
    for (const auto& [direction, way] : {std::pair{tooLong, std::wstring(L"1")}, std::pair{std::wstring(L"10"), tooLong}}) {
        std::wstring id, period;
        EXPECT_FALSE(AdmWayProcessing(*context_, id, direction, way, t_));
        EXPECT_NO_THROW(EXPECT_FALSE(FindOrCreateWayPeriod(*context_, period, direction, way, L"APR_SPEED", t_)));
        EXPECT_TRUE(id.empty());
    }
    EXPECT_EQ(Value(L"select count(*) from ADM_WAY"), before);
}

TEST_F(WayResolution, MissingWaysAndDirectionsAreCreated) {
    // Direction 10 exists and has no entry in the names below: adding way 2 to it must work
    // without a name, which is needed only to create a direction.
    AddWay(L"10", L"1");
    context_->m_directionNames = {{L"7'1", L"Парк 'Северный'"}, {L"8", L"Станция"}, {L"9", L""}};
    // Only 7'1 has a kind. Direction 8 has a name but no kind, and is stored with -1.
    context_->m_directionKinds = {{L"7'1", 2}};
    dbtest::LogCapture log;

    std::wstring id;
    ASSERT_TRUE(AdmWayProcessing(*context_, id, L"10", L"2", t_));
    EXPECT_EQ(Value(L"select w.id from ADM_WAY w join ADM_DIRECTION d on d.id = w.adm_direction_id "
                    L"where d.code = '10' and w.code = '2'"),
              id);
    // Here the direction is missing as well as the way, so one call has to insert both rows. The
    // apostrophes in code and name must arrive in the table single, not doubled.
    ASSERT_TRUE(AdmWayProcessing(*context_, id, L"7'1", L"5", t_));
    EXPECT_EQ(Rows(L"select name, enu_dir_type_id from ADM_DIRECTION where code = '7''1'"),
              (std::vector<std::vector<std::wstring>>{{L"Парк 'Северный'", L"2"}}));
    ASSERT_TRUE(AdmWayProcessing(*context_, id, L"8", L"1", t_));
    EXPECT_EQ(Value(L"select enu_dir_type_id from ADM_DIRECTION where code = '8'"), L"-1")
        << "a direction the types lack";
    // The list holds the three ways created by the calls, under keys of the form "direction -
    // way". Way 1 of direction 10, inserted by the test, is not among them.
    EXPECT_EQ(context_->m_directionWays.size(), 3u);
    EXPECT_EQ(std::to_wstring(context_->m_directionWays.at(L"8 - 1")), id);
    EXPECT_EQ(std::to_wstring(context_->m_directionWays.at(L"7'1 - 5")),
              Value(L"select w.id from ADM_WAY w join ADM_DIRECTION d on d.id = w.adm_direction_id "
                    L"where d.code = '7''1' and w.code = '5'"));
    const auto debug = log.Lines(4);
    EXPECT_NE(std::find_if(debug.begin(), debug.end(),
                           [](const std::wstring& line) {
                               // The new id is not known beforehand, so the line is checked by its
                               // beginning and its tail. Code and name stand in the message
                               // unescaped, unlike in SQL text.
                               return line.rfind(L"Создано новое направление: id = '", 0) == 0 &&
                                      line.find(L"', code ='7'1', name ='Парк 'Северный''.") != std::wstring::npos;
                           }),
              debug.end());
    EXPECT_TRUE(log.Lines(1).empty());
}

TEST_F(WayResolution, WaysThatCannotBeResolved) {
    // Both have an entry, one empty and one of three spaces, whereas 99 below has none. The two
    // situations give different messages.
    context_->m_directionNames = {{L"9", L""}, {L"8", L"   "}};
    struct Case {
        const wchar_t* direction;
        const wchar_t* way;
        const wchar_t* error;
    } cases[] = {
        {L"", L"1", L"AdmWayProcessing(): пустое направление"},
        {L"10", L"", L"AdmWayProcessing(): пустой путь"},
        {L"99", L"1", L"ADM_DIRECTION.CODE 99 не существует. Создать невозможно - нет имени в ЕКАСУИ."},
        // An empty name and one of spaces are no name: the table would refuse
        // them; told by field and file, once, with the direction's ways.
        {L"9", L"1",
         L"направление 9 не загружено, а с ним его пути и всё, что на них: Поле «NAME (UP.xml)»: нет значения. "
         L"Название направления не должно быть пустым символом или пробелом"},
        {L"8", L"1",
         L"направление 8 не загружено, а с ним его пути и всё, что на них: Поле «NAME (UP.xml)»: значение «   » "
         L"пусто. Название направления не должно быть пустым символом или пробелом"},
    };
    for (const auto& c : cases) {
        // A new capture for each case, read before the period call below, so it holds only what
        // AdmWayProcessing logged.
        dbtest::LogCapture log;
        // A refused call must leave the caller's id as it was; a preset text shows this where an
        // empty one could not.
        std::wstring id = L"unchanged";
        EXPECT_FALSE(AdmWayProcessing(*context_, id, c.direction, c.way, t_));
        EXPECT_EQ(id, L"unchanged");
        EXPECT_EQ(log.Lines(1), std::vector<std::wstring>{c.error});
        std::wstring period;
        EXPECT_FALSE(FindOrCreateWayPeriod(*context_, period, c.direction, c.way, L"APR_CROSSTIE_PERIOD", t_));
        EXPECT_EQ(period, L"");
    }
    // Refusal must come before anything is stored: neither a way nor a period may remain.
    EXPECT_EQ(Value(L"select count(*) from ADM_WAY"), L"0");
    EXPECT_EQ(Value(L"select count(*) from APR_CROSSTIE_PERIOD"), L"0");
}

TEST_F(WayResolution, ANewCurrentPeriodFollowsTheLastEndedOne) {
    // The end of the earlier period is an SQL expression for AddPeriod, hence the quotes inside
    // it, while the expected start is plain text. The new period begins the day after the earlier
    // end, so 2020-06-30 gives 2020-07-01. Only a way without periods starts at 1970-01-01.
    struct Case {
        const char* what;
        std::wstring earlier;  // end of an earlier period; empty: none
        std::wstring created;  // start of the created period
    } cases[] = {
        {"no earlier period", L"", L"1970-01-01"},
        {"an ISO end date", L"'2020-06-30'", L"2020-07-01"},
        {"an end in the early seventies stays there", L"'1972-03-15'", L"1972-03-16"},
        {"an end yesterday starts the period today", L"DATEADD(-1 DAY TO CURRENT_DATE)", Today()},
    };
    int way = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has its own way, numbered from 1, so periods left by one case cannot influence
        // the next.
        const std::wstring wayCode = std::to_wstring(++way);
        const std::wstring wayId = AddWay(L"5'5", wayCode);
        if (!c.earlier.empty()) AddPeriod(L"APR_CROSSTIE_PERIOD", wayId, L"'1960-01-01'", c.earlier);
        std::wstring period;
        ASSERT_TRUE(FindOrCreateWayPeriod(*context_, period, L"5'5", wayCode, L"APR_CROSSTIE_PERIOD", t_));
        // Filtering by the returned id proves that it belongs to the new row, which is open to
        // 9999-12-31, and not to the earlier period.
        EXPECT_EQ(Periods(L"APR_CROSSTIE_PERIOD", wayId, L" and id = " + period),
                  std::vector<std::wstring>{c.created + L"..9999-12-31"});
        // Found again, nothing added.
        std::wstring again;
        ASSERT_TRUE(FindOrCreateWayPeriod(*context_, again, L"5'5", wayCode, L"APR_CROSSTIE_PERIOD", t_));
        EXPECT_EQ(again, period);
        // One row without an earlier period, otherwise two: the second call found the period made
        // by the first.
        EXPECT_EQ(Periods(L"APR_CROSSTIE_PERIOD", wayId).size(), c.earlier.empty() ? 1u : 2u);
    }
}

TEST_F(WayResolution, CurrentPeriodsIncludeTheirFirstAndLastDay) {
    const std::wstring wayId = AddWay(L"1", L"1");
    // If the last day did not count, this period would be over and the call would create another,
    // giving a different id and a third row in the final count.
    const std::wstring endsToday = AddPeriod(L"APR_CROSSTIE_PERIOD", wayId, L"'2000-01-01'", L"CURRENT_DATE");
    std::wstring period;
    ASSERT_TRUE(FindOrCreateWayPeriod(*context_, period, L"1", L"1", L"APR_CROSSTIE_PERIOD", t_));
    EXPECT_EQ(period, endsToday);

    const std::wstring otherWay = AddWay(L"1", L"2");
    // The same check at the other end: a period that begins today is already current.
    const std::wstring startsToday = AddPeriod(L"APR_CROSSTIE_PERIOD", otherWay, L"CURRENT_DATE", L"'9999-12-31'");
    ASSERT_TRUE(FindOrCreateWayPeriod(*context_, period, L"1", L"2", L"APR_CROSSTIE_PERIOD", t_));
    EXPECT_EQ(period, startsToday);
    EXPECT_EQ(Value(L"select count(*) from APR_CROSSTIE_PERIOD"), L"2");
}

TEST_F(WayResolution, TwoCurrentPeriodsGiveNone) {
    const std::wstring wayId = AddWay(L"1", L"1");
    AddPeriod(L"APR_CROSSTIE_PERIOD", wayId, L"'2000-01-01'", L"'9999-12-31'");
    // It overlaps the first one and both cover today. The starts differ, as AddPeriod's lookup by
    // start requires.
    AddPeriod(L"APR_CROSSTIE_PERIOD", wayId, L"'2010-01-01'", L"'9999-12-30'");
    dbtest::LogCapture log;
    std::wstring period;
    // Both runs use the same context, so the refusal is repeated while the message must not be.
    for (int run = 0; run < 2; ++run)
        EXPECT_FALSE(FindOrCreateWayPeriod(*context_, period, L"1", L"1", L"APR_CROSSTIE_PERIOD", t_));
    EXPECT_EQ(period, L"");
    EXPECT_EQ(Periods(L"APR_CROSSTIE_PERIOD", wayId).size(), 2u) << "nothing is added, run after run";
    // Told once, in the log and the results, with what the clerk can do.
    const std::wstring told =
        L"путь 1-1: в таблице APR_CROSSTIE_PERIOD у него несколько текущих периодов, и данные этого пути в неё не "
        L"загружены; оставьте текущим один период (у лишних поставьте дату конца раньше сегодняшней или удалите их) и "
        L"повторите импорт";
    EXPECT_EQ(log.Lines(1), std::vector<std::wstring>{told});
    // The summary carries the log's text as a bulleted line closed by a line break.
    EXPECT_EQ(context_->m_importSummary, L" • " + told + L"\n");
}

TEST_F(WayResolution, SpeedKeysSelectATrainType) {
    // This table keeps periods by train type, so a way may have a current period for each type.
    // Type 4 is current here, and type 6 ended on 2019-12-31.
    const std::wstring wayId = AddWay(L"2", L"1");
    Exec(L"insert into APR_SPEED_TR_PERIOD(adm_way_id, start_date, end_date, enu_type_train_id) values(" + wayId +
         L", '2000-01-01', '9999-12-31', 4)");
    Exec(L"insert into APR_SPEED_TR_PERIOD(adm_way_id, start_date, end_date, enu_type_train_id) values(" + wayId +
         L", '1990-01-01', '2019-12-31', 6)");
    std::wstring period;
    // The search is limited to type 6: the current period of type 4 must not be taken, and the new
    // one starts on 2020-01-01, the day after type 6 ended.
    ASSERT_TRUE(FindOrCreateWayPeriod(*context_, period, L"2", L"1", L"___SPEED_LASTOCHKA___", t_));
    EXPECT_EQ(
        Rows(L"select enu_type_train_id, cast(start_date as varchar(10)) from APR_SPEED_TR_PERIOD where id = " +
             period),
        (std::vector<std::vector<std::wstring>>{{L"6", L"2020-01-01"}}));
    std::wstring sapsan;
    ASSERT_TRUE(FindOrCreateWayPeriod(*context_, sapsan, L"2", L"1", L"___SPEED_SAPSAN___", t_));
    EXPECT_EQ(Value(L"select enu_type_train_id from APR_SPEED_TR_PERIOD where id = " + sapsan), L"4");
    // Two rows inserted by the test and one created for type 6; the call for type 4 found its row
    // and added none.
    EXPECT_EQ(Value(L"select count(*) from APR_SPEED_TR_PERIOD"), L"3");

    // Keys are matched with regard to case. The one in lower case is not recognised, so it comes
    // back unchanged as a table name with no train type, shown here as -1.
    const std::pair<const wchar_t*, int> keys[] = {{L"___SPEED_SAPSAN___", 4},     {L"___SPEED_STRIJ___", 5},
                                                   {L"___SPEED_LASTOCHKA___", 6},  {L"___SPEED_ALLEGRO___", 7},
                                                   {L"___SPEED_ALLEGRO_NK___", 8}, {L"___SPEED_sapsan___", -1}};
    for (const auto& [key, type] : keys) {
        const VPeriodTable resolved = ResolvePeriodKey(key);
        EXPECT_EQ(resolved.trainType.value_or(-1), type) << key;
        EXPECT_EQ(resolved.table, type < 0 ? std::wstring(key) : L"APR_SPEED_TR_PERIOD");
    }
}

TEST_F(WayResolution, DatedPeriodsAreFoundOrMade) {
    const std::wstring wayId = AddWay(L"3", L"1");
    std::wstring period;
    // The dates are passed as plain text without quotes, unlike those given to AddPeriod.
    ASSERT_TRUE(FindOrCreateDatedPeriod(*context_, period, L"3", L"1", L"APR_TEMPSPEED_PERIOD", L"2024-01-01",
                                        L"2024-02-01", t_));
    std::wstring again;
    ASSERT_TRUE(FindOrCreateDatedPeriod(*context_, again, L"3", L"1", L"APR_TEMPSPEED_PERIOD", L"2024-01-01",
                                        L"2024-02-01", t_));
    EXPECT_EQ(again, period);
    EXPECT_EQ(Periods(L"APR_TEMPSPEED_PERIOD", wayId), std::vector<std::wstring>{L"2024-01-01..2024-02-01"});
    // A date text goes in as a quoted literal; one the server cannot read is its error.
    EXPECT_THROW(FindOrCreateDatedPeriod(*context_, again, L"3", L"1", L"APR_TEMPSPEED_PERIOD", L"2024-01-01'",
                                         L"2024-02-01", t_),
                 VException);
    // The count is read through t_ after the exception, so the failed call must leave the
    // transaction usable as well as add no row.
    EXPECT_EQ(Periods(L"APR_TEMPSPEED_PERIOD", wayId).size(), 1u);
}

TEST_F(WayResolution, MirrorAndMidPointOnTheWay) {
    AddWay(L"4", L"1");
    VWayCoord mirror;
    // The first point is mirrored about the second: 200 m lies 500 m before 700 m, so the result
    // is 1200 m from the start of km 10, that is 11 km 200 m.
    GetMirrorCoord(*context_, mirror, t_, L"4", L"1", VWayCoord(10, 200), VWayCoord(10, 700));
    EXPECT_EQ(mirror.km, 11);
    EXPECT_FLOAT_EQ(mirror.m, 200);
    // With the points swapped the result falls 300 m before km 10, which is 9 km 700 m.
    GetMirrorCoord(*context_, mirror, t_, L"4", L"1", VWayCoord(10, 700), VWayCoord(10, 200));
    EXPECT_EQ(mirror.km, 9);
    EXPECT_FLOAT_EQ(mirror.m, 700);
    // A point mirrored about itself gives the unset coordinate, not the point.
    GetMirrorCoord(*context_, mirror, t_, L"4", L"1", VWayCoord(10, 200), VWayCoord(10, 200));
    EXPECT_EQ(mirror.km, NotSetWayCoord().km);
    EXPECT_EQ(mirror.m, -2147483648.0f);

    dbtest::LogCapture log;
    // A way that cannot be resolved gives the unset coordinate and log lines here, whereas
    // GetSectionMidCoord throws.
    GetMirrorCoord(*context_, mirror, t_, L"99", L"1", VWayCoord(10, 200), VWayCoord(10, 700));
    EXPECT_EQ(mirror.km, NotSetWayCoord().km);
    const auto errors = log.Lines(1);
    // Must stop the test on failure, because the next check reads the second element.
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[1],
              L"Невозможно получить симметричную координату для 10 км 200 м относительно 10 км 700 м "
              L"на пути 1 направления 99");

    VWayCoord mid;
    // The middle is half the length added to the start: 301 / 2 in whole metres is 150, so 5 km
    // 150 m. The end at km 99 does not enter into it.
    GetSectionMidCoord(*context_, mid, t_, 301, L"4", L"1", VWayCoord(5, 0), VWayCoord(99, 0));
    EXPECT_EQ(mid.km, 5);
    EXPECT_FLOAT_EQ(mid.m, 150);
    // Half of 1800 is 900; from 5 km 300 m that makes 1200 m, carried over to 6 km 200 m.
    GetSectionMidCoord(*context_, mid, t_, 1800, L"4", L"1", VWayCoord(5, 300), VWayCoord(5, 300));
    EXPECT_EQ(mid.km, 6);
    EXPECT_FLOAT_EQ(mid.m, 200);
    // Caught by hand because both the message and the description are compared.
    try {
        GetSectionMidCoord(*context_, mid, t_, 10, L"99", L"1", VWayCoord(5, 0), VWayCoord(6, 0));
        ADD_FAILURE() << "no exception";
    } catch (const VException& e) {
        EXPECT_EQ(e.GetMessage(), L"AdmWayProcessing error");
        EXPECT_EQ(e.GetDescription(), L"ERROR");
    }
}

TEST_F(WayResolution, PackageDatesAreTheServersDays) {
    // One statement serves all five rows: its parameters are declared before Init, and the loop
    // then only sets values and executes. It runs in t_, so Value sees the rows without a commit.
    VIBStatement insert(db_, &t_, "ADM_ROAD");
    insert.AddVarcharParam("code", VIBStatement::Input, 20);
    insert.AddVarcharParam("name", VIBStatement::Input, 257);
    insert.AddDateParam("valid_from", VIBStatement::Input);
    insert.Init();
    int road = 0;
    // Dates at the edges: 1858-11-17 is day zero of the server's own count, so 0001-01-01 needs a
    // negative number, and 2000-02-29 is a leap day in a century year.
    for (const wchar_t* date : {L"2024-03-05", L"1858-11-17", L"2000-02-29", L"0001-01-01", L"9999-12-30"}) {
        std::int32_t day = 0;
        // The time of day is accepted and dropped; only the day is compared below.
        ASSERT_TRUE(ParseIscDate(std::wstring(date) + L"T08:30:00", day)) << date;
        const std::string code = "d" + std::to_string(++road);
        insert.SetVarchar("code", code);
        insert.SetVarchar("name", "road");
        insert.SetDate("valid_from", day);
        insert.Exec();
        EXPECT_EQ(Value(L"select cast(valid_from as varchar(10)) from ADM_ROAD where code = '" +
                        std::wstring(code.begin(), code.end()) + L"'"),
                  date);
    }
}
