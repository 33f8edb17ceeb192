/*
 * Tests a reporter that writes rows to SRV_REPORT through an open transaction, and two functions
 * that derive the next import number from the rows there. A test usually builds a reporter,
 * reports through it, then reads the table back as text and compares it with the expected columns.
 * Reporter and fixture share the transaction and the list of looked-up ways, so a test can change
 * either between calls and watch the reporter follow. Captured log lines are checked as well,
 * because some problems still leave a row behind and show only in the log.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "baselib/exceptions.h"
#include "baselib/text.h"
#include "common/dbsupport.h"
#include "implib/common/srvreporter.h"
#include "implib/passportsuite.h"

namespace {

// One SRV_REPORT row as text, in the reporter's column order.
struct ReportRow {
    // A database NULL arrives here as the text "NULL", distinct from an empty string. The order
    // must match the select list in Report(), which fills the row by position.
    std::wstring admWayId, importNum, description, type, code, version, sql, entity, km, m, rowstamp, updateMode;
};

class Reporter : public implibtest::PassportSuite {
protected:
    // Sorting by id lets the tests treat the final element as the row written last.
    std::vector<ReportRow> Report() {
        std::vector<ReportRow> rows;
        for (const auto& r : Rows(L"select adm_way_id, import_num, description, type_bug, code_bug, version_bd, "
                                  L"sql_string, entity, km, m, rowstamp, update_mode from SRV_REPORT order by id"))
            rows.push_back({r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8], r[9], r[10], r[11]});
        return rows;
    }
    // An empty table gives a blank row, so a missing report fails the comparisons instead of
    // calling back() on an empty vector.
    ReportRow Last() {
        const auto rows = Report();
        return rows.empty() ? ReportRow{} : rows.back();
    }
    // The transaction and the way list go in by address: later changes to t_ or ways_ reach a
    // reporter that already exists.
    std::unique_ptr<VSrvReporter> Make(bool update = false, std::int32_t number = 3) {
        return std::make_unique<VSrvReporter>(update, number, "km", db_, &t_, &ways_);
    }

    // Being a fixture member, it outlives the reporters that the test bodies create.
    VDirectionWayList ways_;
};

}  // namespace

TEST_F(Reporter, RowsOfTheCases) {
    // The way must exist before the table below is built, since one case expects its id.
    const std::wstring wayId = AddWay(L"1'2", L"1");
    const std::wstring long1500(1500, L'ж');
    const std::string sql1500(1500, 's');
    // Parsing takes the number between the last blank before '_' and the '_' itself as the code,
    // here -15, and the words after the next blank up to " At " as the description, here "text".
    const std::wstring exceptionText = L"IB error: exception 7 -15_X text At trigger";
    // The prefix is 28 characters and the remainder 990 + 5 = 995. The whole message exceeds 998,
    // yet the part after the prefix does not, so all 995 characters are expected, tail included.
    const std::wstring longSpan = L"IB error: exception 7 -15_X " + std::wstring(990, L'x') + L" tail";
    // Members ending in an underscore are expected column values, the others are arguments of
    // Report(). Code -32766 asks for parsing: failure on a message with the right prefix stores
    // -32767 and the full text, while a message without that prefix keeps -32766. The number is
    // narrowed to 16 bits, so 65521 becomes 65521 - 65536 = -15.
    struct Case {
        const char* what;
        char type;
        std::int16_t code;
        std::wstring description, direction, way;
        std::string sql;
        std::wstring rowstamp;
        // Expected.
        std::wstring code_, description_, admWayId, sql_, rowstamp_;
    } cases[] = {
        {"plain error", 'E', -7, L"Ошибочный начальный километр: x", L"", L"", "", L"", L"-7",
         L"Ошибочный начальный километр: x", L"NULL", L"NULL", L"NULL"},
        {"long texts are cut", 'E', -2, long1500, L"", L"", sql1500, L"", L"-2", long1500.substr(0, 998), L"NULL",
         StringToWString(sql1500.substr(0, 998)), L"NULL"},
        {"exception number and text", 'E', -32766, exceptionText, L"", L"", "insert x", L"", L"-15", L"text",
         L"NULL", L"insert x", L"NULL"},
        {"no number before the '_'", 'E', -32766, L"IB error: exception 7 X_Y text", L"", L"", "", L"", L"-32767",
         L"IB error: exception 7 X_Y text", L"NULL", L"NULL", L"NULL"},
        {"no blank after the '_'", 'E', -32766, L"IB error: exception 7 -15_X", L"", L"", "", L"", L"-32767",
         L"IB error: exception 7 -15_X", L"NULL", L"NULL", L"NULL"},
        {"the low 16 bits of the number", 'E', -32766, L"IB error: exception 7 65521_X t", L"", L"", "", L"",
         L"-15", L"t", L"NULL", L"NULL", L"NULL"},
        {"no \" At \": up to 998 characters", 'E', -32766, longSpan, L"", L"", "", L"", L"-15",
         longSpan.substr(28, 998), L"NULL", L"NULL", L"NULL"},
        {"another text keeps -32766", 'E', -32766, L"Не удалось выполнить запрос. " + exceptionText, L"", L"", "",
         L"", L"-32766", L"Не удалось выполнить запрос. " + exceptionText, L"NULL", L"NULL", L"NULL"},
        {"the prefix counts only at the start", 'E', -32766, L" " + exceptionText, L"", L"", "", L"", L"-32766",
         L" " + exceptionText, L"NULL", L"NULL", L"NULL"},
        {"other codes never parse", 'W', -5, exceptionText, L"", L"", "", L"", L"-5", exceptionText, L"NULL",
         L"NULL", L"NULL"},
        {"a way found with its apostrophe doubled", 'E', -17, L"w", L"1'2", L"1", "", L"", L"-17", L"w", wayId,
         L"NULL", L"NULL"},
        {"an empty way code", 'E', -17, L"w", L"1'2", L"", "", L"", L"-17", L"w", L"NULL", L"NULL", L"NULL"},
        {"a way that is not there", 'E', -17, L"w", L"1'2", L"99", "", L"", L"-17", L"w", L"NULL", L"NULL",
         L"NULL"},
        {"a ROWSTAMP", 'W', -7, L"r", L"", L"", "", L"-5", L"-7", L"r", L"NULL", L"NULL", L"-5"},
        {"a ROWSTAMP that is not an integer", 'W', -7, L"r", L"", L"", "", L"12a", L"-7", L"r", L"NULL", L"NULL",
         L"NULL"},
    };
    auto reporter = Make(true);
    reporter->SetVersionBD(L"2023-05-17 10:21:33");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh capture for each case keeps one case's errors out of the next one's check.
        dbtest::LogCapture log;
        ASSERT_TRUE(reporter->Report(c.type, c.code, c.description, c.direction, c.way, c.sql, c.rowstamp));
        const ReportRow row = Last();
        EXPECT_EQ(row.type, std::wstring(1, wchar_t(c.type)));
        EXPECT_EQ(row.code, c.code_);
        EXPECT_EQ(row.description, c.description_);
        EXPECT_EQ(row.admWayId, c.admWayId);
        EXPECT_EQ(row.sql, c.sql_);
        EXPECT_EQ(row.rowstamp, c.rowstamp_);
        EXPECT_EQ(row.importNum, L"3");
        EXPECT_EQ(row.entity, L"km");
        EXPECT_EQ(row.updateMode, L"1");
        EXPECT_EQ(row.version, L"2023-05-17 10:21:33");
        // No coordinate was given, so both columns are NULL and their texts join into one word.
        EXPECT_EQ(row.km + row.m, L"NULLNULL");
        // A bad ROWSTAMP or an unknown way is logged, but the row is still written with NULL in
        // that column. An empty way code gives NULL with no error at all.
        const auto errors = log.Lines(1);
        if (c.rowstamp == L"12a")
            EXPECT_EQ(errors, std::vector<std::wstring>{L"VSrvReporter: ROWSTAMP не является целым числом: 12a"});
        else if (c.way == L"99")
            EXPECT_EQ(errors, std::vector<std::wstring>{L"VSrvReporter: не удалось определить AdmWay.Id"});
        else
            EXPECT_TRUE(errors.empty());
    }
}

TEST_F(Reporter, InfoRowsAndTheFixedValues) {
    auto reporter = Make(false, -2);
    ASSERT_TRUE(reporter->ReportInfo(L"Импорт выполнен: «ёлка» №5"));
    const ReportRow row = Last();
    EXPECT_EQ(row.type, L"I");
    EXPECT_EQ(row.code, L"-1");
    EXPECT_EQ(row.description, L"Импорт выполнен: «ёлка» №5");  // Cyrillic round trip
    EXPECT_EQ(row.admWayId + row.sql + row.rowstamp + row.km + row.m, L"NULLNULLNULLNULLNULL");
    EXPECT_EQ(row.importNum, L"-2");
    EXPECT_EQ(row.updateMode, L"0");
    // A version that was never set is stored as an empty string, unlike the unset columns above,
    // which are NULL.
    EXPECT_EQ(row.version, L"");
}

TEST_F(Reporter, VersionOfAtMostThirtyBytes) {
    auto reporter = Make();
    // Thirty Cyrillic letters are accepted, so each counts as a single byte towards the limit.
    reporter->SetVersionBD(std::wstring(30, L'в'));
    try {
        reporter->SetVersionBD(std::wstring(31, L'1'));
        ADD_FAILURE() << "no exception";
    } catch (const VException& e) {
        EXPECT_EQ(e.GetDescription(), L"VIBStatement: строка превышает максимальную длину параметра");
    }
    // The rejected call must leave the earlier version in place, and the reporter must remain
    // usable after the exception.
    ASSERT_TRUE(reporter->ReportInfo(L"x"));
    EXPECT_EQ(Last().version, std::wstring(30, L'в'));
}

TEST_F(Reporter, CoordinatesOfTheRows) {
    auto reporter = Make();
    // Coordinates passed this way belong to this one row; the next row has NULL in both columns.
    ASSERT_TRUE(reporter->ReportForWay('E', -7, 12, 300, L"a", L"", L"", "", L""));
    ASSERT_TRUE(reporter->Report('E', -7, L"b", L"", L"", "", L""));
    std::int32_t km = 5, m = 40;
    // The reporter keeps the pointers and reads through them at each report. Setting km to 6 below
    // therefore changes the next row without another call, and both variables must stay alive
    // while reports are made.
    reporter->SetCoordinate(&km, &m);
    ASSERT_TRUE(reporter->ReportInfo(L"c"));
    km = 6;
    ASSERT_TRUE(reporter->ReportInfo(L"d"));
    ASSERT_TRUE(
        reporter->ReportDbErrorForWay('E', 1, 2, L"IB error: exception 7 -15_X e At x", L"", L"", "", L""));
    ASSERT_TRUE(reporter->ReportInfo(L"f"));
    // A null pointer makes just that column NULL; km is still read, giving "g:6:NULL".
    reporter->SetCoordinate(&km, nullptr);
    ASSERT_TRUE(reporter->ReportInfo(L"g"));

    std::vector<std::wstring> seen;
    // Each row is flattened to description, km, m and code. Row "e" uses its own 1 and 2 with the
    // parsed code -15, and "f" returns to 6 and 40 from the stored pointers.
    for (const ReportRow& row : Report())
        seen.push_back(row.description + L":" + row.km + L":" + row.m + L":" + row.code);
    EXPECT_EQ(seen, (std::vector<std::wstring>{L"a:12:300:-7", L"b:NULL:NULL:-7", L"c:5:40:-1", L"d:6:40:-1",
                                               L"e:1:2:-15", L"f:6:40:-1", L"g:6:NULL:-1"}));
}

TEST_F(Reporter, LookedUpWaysAreKeptAndOnlyThose) {
    const std::wstring first = AddWay(L"10", L"1");
    const std::wstring second = AddWay(L"10", L"2");
    auto reporter = Make();
    // A failed look-up returns -1 and must not be remembered, or the way added at the end of this
    // test would never be found.
    EXPECT_EQ(reporter->GetAdmWayId(L"10", L"3"), -1);
    EXPECT_TRUE(ways_.empty()) << "a failed look-up is not kept";
    EXPECT_EQ(std::to_wstring(reporter->GetAdmWayId(L"10", L"1")), first);
    // The key joins direction and way code with " - ".
    EXPECT_EQ(ways_, (VDirectionWayList{{L"10 - 1", std::stoi(first)}}));
    // The second look-up takes the list's value without asking the database.
    ways_[L"10 - 1"] = std::stoi(second);
    // Report() uses the same list as GetAdmWayId(), so the planted id of the second way lands in
    // the row although the codes name the first.
    ASSERT_TRUE(reporter->Report('E', -17, L"w", L"10", L"1", "", L""));
    EXPECT_EQ(Last().admWayId, second);

    const std::wstring third = AddWay(L"10", L"3");
    EXPECT_EQ(std::to_wstring(reporter->GetAdmWayId(L"10", L"3")), third) << "asked again after a failure";
}

TEST_F(Reporter, RowsThatAreNotWritten) {
    auto reporter = Make();
    dbtest::LogCapture log;
    // A text span that " At " ends is not cut to 998 characters: too long for the column.
    const std::wstring tooLong = L"IB error: exception 7 -15_X " + std::wstring(1200, L'x') + L" At trigger";
    EXPECT_FALSE(reporter->Report('E', -32766, tooLong, L"", L"", "", L""));
    const auto errors = log.Lines(1);
    ASSERT_EQ(errors.size(), 1u);
    // The quoted value begins with the x's, which shows that the prefix was stripped before the
    // length check refused the text.
    EXPECT_EQ(errors.front().rfind(L"VSrvReporter.Report(): Ошибка! Поле «description»: значение «xxxx", 0), 0u)
        << errors.front();
    EXPECT_TRUE(Report().empty());

    // Without a list the way cannot be resolved, but the report still succeeds with a NULL way and
    // one more logged error.
    VSrvReporter listless(false, 1, "import", db_, &t_, nullptr);
    ASSERT_TRUE(listless.Report('E', -17, L"w", L"10", L"1", "", L""));
    EXPECT_EQ(Last().admWayId, L"NULL");
    EXPECT_EQ(log.Lines(1).back(), L"VSrvReporter.Report(): список направлений-путей не инициализирован!");

    // This also discards the row just written by the listless reporter, which is what makes the
    // empty table below meaningful.
    db_->Rollback(t_);
    EXPECT_FALSE(reporter->ReportInfo(L"x"));
    EXPECT_EQ(log.Lines(1).back(), L"VSrvReporter.Report(): транзакция неактивна");
    t_ = db_->StartTransaction();
    EXPECT_TRUE(Report().empty()) << "the reporter never commits";
}

TEST_F(Reporter, ALookUpThatCannotRunIsLoggedAndTheRowWritten) {
    auto reporter = Make();
    dbtest::LogCapture log;
    // A code longer than a text marker takes fails before the server.
    const std::wstring huge(70000, L'1');
    ASSERT_TRUE(reporter->Report('E', -17, L"w", huge, L"1", "", L""));
    EXPECT_EQ(Last().admWayId, L"NULL");
    EXPECT_TRUE(ways_.empty());
    // The message differs from the one for a way that is simply not there, so a failed query can
    // be told from an empty result.
    EXPECT_EQ(log.Lines(1), std::vector<std::wstring>{
                                L"VSrvReporter: не удалось определить AdmWay.Id - ошибка выполнения запроса"});
    // The query text and the cause of the failure are looked for at level 4. They are searched
    // line by line, as neither their position nor the other lines matter.
    const auto debug = log.Lines(4);
    bool query = false, text = false;
    for (const auto& line : debug) {
        query = query || line.rfind(L"Query: SELECT FIRST 1 w.ID FROM ADM_WAY", 0) == 0;
        text = text || line.find(L"Текст длиннее параметра запроса.") != std::wstring::npos;
    }
    EXPECT_TRUE(query && text);
}

TEST_F(Reporter, ImportNumbers) {
    // The first function gives the highest number plus one, the second the lowest minus one, with
    // an empty table counting as 0: {5, 7} gives 8 and 4. At the 16-bit limits, 32767 and -32768,
    // the result stays at the limit and an error is logged.
    struct Case {
        std::vector<int> present;
        std::int32_t ekasui, kvlp;
        bool logged;
    } cases[] = {
        {{}, 1, -1, false},
        {{-1, -2}, 0, -3, false},
        {{5, 7}, 8, 4, false},
        {{32767, 3}, 32767, 2, true},
        {{-32768, 3}, 4, -32768, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.present.size() ? c.present.front() : 0);
        // The numbers depend on every row in the table, so rows of the previous case must go
        // first.
        Exec(L"delete from SRV_REPORT");
        for (int number : c.present) {
            VSrvReporter reporter(false, number, "import", db_, &t_, &ways_);
            ASSERT_TRUE(reporter.ReportInfo(L"x"));
        }
        // Capturing starts after the rows are inserted, so just the two number functions can add
        // lines.
        dbtest::LogCapture log;
        EXPECT_EQ(NextEKASUIImportNumber(db_, t_), c.ekasui);
        EXPECT_EQ(NextKVLPImportNumber(db_, t_), c.kvlp);
        const auto errors = log.Lines(1);
        if (c.logged)
            EXPECT_EQ(errors, std::vector<std::wstring>{L"VSrvReporter: Не удалось определить номер импорта."});
        else
            EXPECT_TRUE(errors.empty());
    }
}
