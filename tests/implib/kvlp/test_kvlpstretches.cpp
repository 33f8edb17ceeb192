// The KVL-P stretch kinds: speeds with their fast-train speeds, crossties,
// left alignment rail, way categories, fastenings, bolt holes, continuous
// welded rail and rail types.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "baselib/log.h"
#include "baselib/text.h"
#include "dblib/client/ibapi.h"
#include "implib/importstatements.h"
#include "implib/kvlp/kvlprailworkers.h"
#include "implib/kvlp/kvlpsectionworkers.h"
#include "implib/kvlpfixture.h"

namespace {

using implibtest::Merged;
using implibtest::PackageRow;
using Table = std::vector<std::vector<std::wstring>>;

// Runs the workers for stretches of way over small packages and checks the rows stored, the report
// lines and the counts. Every package row lies on the one way that SetUp adds to the context, and
// the kilometre tells the rows apart in the expected tables. The row helpers build on Row, and
// Types reads back the one column that most kinds differ in.
class KVLPImportStretches : public implibtest::KvlpImportTest {
protected:
    void SetUp() override {
        KvlpImportTest::SetUp();
        context_ = MakeKvlpContext();
        way_ = AddKvlpWay(*context_, L"12", L"1");
    }
    // The stretch runs from metre 0 to 500 of one kilometre. Entries in more are added or replace
    // a default of the same name, as end_m 5,5 does in the speed test.
    static PackageRow Row(int km, const PackageRow& more = {}) {
        return Merged({{"up_nom", "12"},
                       {"put_nom", "1"},
                       {"begin_km", std::to_string(km)},
                       {"begin_m", "0"},
                       {"end_km", std::to_string(km)},
                       {"end_m", "500"}},
                      more);
    }
    // The five fast-train attributes are written empty, not left out; a test that wants them
    // absent uses Row. Since more is merged last, it wins over both.
    static PackageRow Speeds(int km, const std::string& vpass, const std::string& vgr, const std::string& vpor,
                             const PackageRow& more = {}) {
        return Merged(Merged(Row(km, {{"vpass", vpass}, {"vgr", vgr}, {"vpor", vpor}}),
                             {{"vsaps", ""}, {"vlast", ""}, {"vstrij", ""}, {"vallegro", ""}, {"vallegro_nk", ""}}),
                      more);
    }
    static PackageRow Typed(int km, const std::string& type) { return Row(km, {{"type", type}}); }
    // The kilometre and the type column of every row of a table.
    Table Types(const std::wstring& table, const std::wstring& column) {
        return Rows(L"select start_km, " + column + L" from " + table + L" order by start_km");
    }

    std::unique_ptr<VKVLPImportContext> context_;
    std::int32_t way_ = 0;
};

TEST_F(KVLPImportStretches, SpeedsAndFastTrainSpeeds) {
    // Type 4 already has an open period from 2001, so the vsaps values must join it. Type 6, used
    // for vlast, has none, and the worker creates one from 1970-01-01.
    Exec(L"insert into APR_SPEED_TR_PERIOD(adm_way_id, start_date, end_date, enu_type_train_id) values(" +
         std::to_wstring(way_) + L", '2001-01-01', '9999-12-31', 4)");
    // A vsaps of 0 in row 3 gives no fast-train row, while 00 in row 6 is stored as speed 0. The
    // bad vstrij of row 4 leaves its ordinary speeds stored, but the bad end metre of row 5 drops
    // both kinds.
    WriteTable("VUS", {Speeds(1, "", "", ""),
                       Speeds(2, "12a", "80", "60"),
                       Speeds(3, "100", "80", "60", {{"vlast", "160"}, {"vsaps", "0"}}),
                       Speeds(4, "100", "80", "60", {{"vstrij", "x"}}),
                       Speeds(5, "100", "80", "60", {{"end_m", "5,5"}, {"vsaps", "200"}}),
                       Speeds(6, "100", "80", "60", {{"vsaps", "00"}}),
                       Speeds(7, "200", "80", "60", {{"vsaps", "250"}})});
    const auto cells = RunKvlpWorker(KVLP_ImportSpeeds, *context_);
    EXPECT_EQ(cells.total, 7u);
    // Empty speeds are stored as nulls, so kilometre 1 has a row. Kilometres 2 and 5 are missing
    // for a bad number, and 7 because its row is refused on storing.
    EXPECT_EQ(Rows(L"select start_km, speed1, speed2, speed3 from APR_SPEED order by start_km"),
              (Table{{L"1", L"NULL", L"NULL", L"NULL"},
                     {L"3", L"100", L"80", L"60"},
                     {L"4", L"100", L"80", L"60"},
                     {L"6", L"100", L"80", L"60"}}));
    EXPECT_EQ(Rows(L"select s.start_km, s.end_m, s.speed, p.enu_type_train_id, cast(p.start_date as varchar(10)) "
                   L"from APR_SPEED_TR s join APR_SPEED_TR_PERIOD p on p.id = s.apr_speed_tr_period_id order by 1"),
              (Table{{L"3", L"500", L"160", L"6", L"1970-01-01"},
                     {L"6", L"500", L"0", L"4", L"2001-01-01"},
                     {L"7", L"500", L"250", L"4", L"2001-01-01"}}))
        << "a refused speed row still gives its fast-train speeds";
    const auto report = Report("vus");
    ASSERT_EQ(report.size(), 5u);
    EXPECT_EQ(report[0],
              "E|-7|VUS.00.xml, строка 4: Ошибочная скорость (пасс): 12a Направление-путь: 12 - 1|12 - 1|||");
    EXPECT_EQ(report[1], "E|-7|VUS.00.xml, строка 6: Ошибочная скорость (Стриж): x Направление-путь: 12 - 1|12 - 1|||");
    EXPECT_EQ(report[2], "E|-7|VUS.00.xml, строка 7: Ошибочный конечный метр: 5,5 Направление-путь: 12 - 1|12 - 1|||");
    EXPECT_EQ(report[3].rfind("E|", 0), 0u);
    // For the refused row of kilometre 7 only the severity and the place are compared, not the
    // wording.
    EXPECT_NE(report[3].find("|12 - 1|7|0|"), std::string::npos) << report[3];
    // Rows 1, 3, 4 and 6 and the fast-train rows of 3, 6 and 7 of rows 1
    // to 7 and the present fast-train values of 3, 4, 6 and 7; the rows of
    // 12a, x and 5,5 refused for their number.
    EXPECT_EQ(report[4], "I|-1|Импортировано скоростей: 7 из 11, с ошибочным числом: 3||||");
}

// An attribute the row leaves out, an empty one and one of blanks are all
// no value, and blanks around a number leave the number: no error, and a
// second run over the package finds every row stored and adds nothing, not
// even a fast-train period.
TEST_F(KVLPImportStretches, LeftOutEmptyAndBlankAttributesAreNoValue) {
    WriteTable("VUS", {Row(1, {{"vpass", "100 "}, {"vgr", " 80 "}}),
                       Speeds(2, " ", "\t", "60", {{"vsaps", " "}, {"vlast", "  "}, {"vstrij", " 160 "}}),
                       Speeds(3, "", "", "", {{"begin_m", " 0 "}})});
    const Table speeds{{L"1", L"100", L"80", L"NULL"}, {L"2", L"NULL", L"NULL", L"60"}, {L"3", L"NULL", L"NULL", L"NULL"}};
    const Table fast{{L"2", L"160", L"5"}};
    // The four are the three speed rows and the single fast-train value, 160 in row 2; blank
    // fast-train attributes are not counted.
    const std::vector<std::string> summaries{"I|-1|Импортировано скоростей: 4 из 4||||",
                                             "I|-1|Импортировано скоростей: 0 из 4, уже были в базе: 4||||"};
    // Nothing is cleared between the runs: the second meets the rows of the first, and the report
    // then holds both summaries, which is why run + 1 lines are compared.
    for (size_t run = 0; run < summaries.size(); ++run) {
        dbtest::LogCapture log;
        RunKvlpWorker(KVLP_ImportSpeeds, *context_);
        EXPECT_EQ(Rows(L"select start_km, speed1, speed2, speed3 from APR_SPEED order by start_km"), speeds);
        EXPECT_EQ(Rows(L"select s.start_km, s.speed, p.enu_type_train_id from APR_SPEED_TR s "
                       L"join APR_SPEED_TR_PERIOD p on p.id = s.apr_speed_tr_period_id"),
                  fast);
        EXPECT_EQ(Rows(L"select count(*) from APR_SPEED_TR_PERIOD"), (Table{{L"1"}})) << "run " << run + 1;
        EXPECT_EQ(Report("vus"), (std::vector<std::string>(summaries.begin(), summaries.begin() + run + 1)));
        // The message is evaluated only when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(log.Lines(1).empty()) << WStringToUTF8(log.Lines(1).front());
    }
}

TEST_F(KVLPImportStretches, CrosstiesLeftRailAndCategories) {
    // The type is compared as text once the blanks are cut: 1 and " 1 " give 1, while 2, 01, an
    // empty and a missing type all give 2.
    WriteTable("GB", {Row(1, {{"type", "1"}}), Row(2, {{"type", "2"}}), Row(3, {{"type", "01"}}),
                      Row(4, {{"type", " 1 "}}), Row(5, {{"type", ""}}), Row(6), Row(6, {{"type", "1"}})});
    RunKvlpWorker(KVLP_ImportCrossstie, *context_);
    EXPECT_EQ(Types(L"APR_CROSSTIE", L"enu_crosstie_type_id"),
              (Table{{L"1", L"1"}, {L"2", L"2"}, {L"3", L"2"}, {L"4", L"1"}, {L"5", L"2"}, {L"6", L"2"}}));
    // The second row of kilometre 6 holds its key with another type: refused,
    // the refusal at its start.
    EXPECT_EQ(Report("gb"), (std::vector<std::string>{
                                "E|-32766|GB.00.xml, путь 1 направления 12, 6 км 0 м – 6 км 500 м: строка не "
                                "занесена: в базе данных для этого места уже записаны другие значения|12 - 1|6|0|",
                                "I|-1|Импортировано типов шпал: 6 из 7, в базе другие значения: 1||||"}));
    std::vector<std::string> report;

    // These rows carry no type; being listed is enough for a stretch to be stored with side -1.
    WriteTable("LRR", {Row(1), Row(2)});
    RunKvlpWorker(KVLP_ImportLSide, *context_);
    EXPECT_EQ(Types(L"APR_STRAIGHT_SIDE", L"enu_side_id"), (Table{{L"1", L"-1"}, {L"2", L"-1"}}));

    // The two bad categories fail at different points: 3a is not a number and is reported with its
    // file line, while 77 is a number and is refused later, with no line or kilometre compared.
    WriteTable("CAT", {Row(1, {{"cat", "3"}}), Row(2, {{"cat", "3a"}}), Row(3, {{"cat", "77"}})});
    RunKvlpWorker(KVLP_ImportWayCat, *context_);
    EXPECT_EQ(Types(L"APR_WAYCAT", L"enu_waycat_id"), (Table{{L"1", L"3"}}));
    report = Report("cat");
    ASSERT_EQ(report.size(), 3u);
    EXPECT_EQ(report[0], "E|-7|CAT.00.xml, строка 4: Ошибочная категория пути: 3a Направление-путь: 12 - 1|12 - 1|||");
    EXPECT_EQ(report[1].rfind("E|", 0), 0u);
    EXPECT_NE(report[1].find("|12 - 1|||"), std::string::npos) << "no kilometre: " << report[1];
    EXPECT_EQ(report[2], "I|-1|Импортировано категорий пути: 1 из 3||||");
}

// A refusal names the part of the table its row came from.
TEST_F(KVLPImportStretches, ARefusalNamesThePartOfItsRow) {
    // The rows option puts one row into each of two parts, so the refused second row lies in
    // GB.01.xml and the report must not name GB.00.xml.
    WriteTable("GB", {Row(1, {{"type", "1"}}), Row(2, {{"type", "1"}, {"put_nom", "1\xCC\x81"}})}, {.rows = {1, 1}});
    RunKvlpWorker(KVLP_ImportCrossstie, *context_);
    EXPECT_EQ(Types(L"APR_CROSSTIE", L"enu_crosstie_type_id"), (Table{{L"1", L"1"}}));
    EXPECT_EQ(Report("gb").front(), "E|-7|Поле «put_nom (GB.01.xml)»: значение «1<U+0301>» не записано: в базе данных "
                                    "оно стало бы «1», в кодировке базы данных нет знаков U+0301||||");
}

TEST_F(KVLPImportStretches, FasteningAndRailTypeMaps) {
    // The index is the type in the package and the value is the brace type stored: type 0 at
    // kilometre 1 becomes 15, type 10 at kilometre 11 becomes 14.
    const std::int32_t braces[] = {15, 7, 4, 17, 18, 20, 11, 10, 21, 8, 14};
    std::vector<PackageRow> rows;
    Table expected;
    for (int type = 0; type <= 10; ++type) {
        rows.push_back(Row(type + 1, {{"type", std::to_string(type)}}));
        expected.push_back({std::to_wstring(type + 1), std::to_wstring(braces[type])});
    }
    rows.push_back(Row(20, {{"type", "11"}}));
    rows.push_back(Row(21, {{"type", "-1"}}));
    WriteTable("SCR", rows);
    RunKvlpWorker(KVLP_ImportRailsBrace, *context_);
    EXPECT_EQ(Types(L"APR_RAILS_BRACE", L"enu_brace_type_id"), expected);
    auto report = Report("scr");
    ASSERT_EQ(report.size(), 3u);
    EXPECT_EQ(report[0], "E|-7|SCR.00.xml, строка 14: Ошибочный тип: 11 Направление-путь: 12 - 1|12 - 1|||");
    EXPECT_EQ(report[1], "E|-7|SCR.00.xml, строка 15: Ошибочный тип: -1 Направление-путь: 12 - 1|12 - 1|||");

    // Types 0 to 3 are stored as 1, 2, 4 and 5, with 3 left out, and type 4 is refused. The last
    // row would give kilometre 4 the value 1 where 5 is already stored, so it is refused and the
    // first one stays.
    WriteTable("RLT", {Row(1, {{"type", "0"}}), Row(2, {{"type", "1"}}), Row(3, {{"type", "2"}}),
                       Row(4, {{"type", "3"}}), Row(5, {{"type", "4"}}), Row(4, {{"type", "0"}})});
    RunKvlpWorker(KVLP_ImportRailsSections, *context_);
    EXPECT_EQ(Rows(L"select start_km, enu_rails_type_id, rowstamp, bpd_id from APR_RAILS_SECTIONS order by 1"),
              (Table{{L"1", L"1", L"0", L"0"}, {L"2", L"2", L"0", L"0"}, {L"3", L"4", L"0", L"0"},
                     {L"4", L"5", L"0", L"0"}}));
    // The second row of kilometre 4 holds its key with another type.
    EXPECT_EQ(Report("rlt"),
              (std::vector<std::string>{
                  "E|-7|RLT.00.xml, строка 7: Ошибочный тип рельсов: 4 Направление-путь: 12 - 1|12 - 1|||",
                  "E|-32766|RLT.00.xml, путь 1 направления 12, 4 км 0 м – 4 км 500 м: строка не "
                  "занесена: в базе данных для этого места уже записаны другие значения|12 - 1|4|0|",
                  "I|-1|Импортировано типов рельсов: 4 из 6, в базе другие значения: 1||||"}));
}

TEST_F(KVLPImportStretches, NaklSplitsIntoBoltHolesAndWeldedRail) {
    std::vector<PackageRow> rows;
    // Kilometres 3, 6 and 9 get type 2, the remaining odd ones type 0 and the remaining even ones
    // type 1, so both workers find their rows mixed with those of the other.
    for (int km = 1; km <= 10; ++km) rows.push_back(Row(km, {{"type", km % 3 == 0 ? "2" : km % 2 ? "0" : "1"}}));
    rows.push_back(Row(11, {{"type", "3"}}));
    rows.push_back(Row(12, {{"type", "02"}}));
    WriteTable("NAKL", rows);

    auto cells = RunKvlpWorker(KVLP_ImportBoltslot, *context_);
    // Nine are the seven rows of types 0 and 1 plus the two bad types; the three of type 2 are
    // left to the welded rail worker. Processed still counts all twelve rows read.
    EXPECT_EQ(cells.total, 9u);
    EXPECT_EQ(cells.processed, 12u);
    EXPECT_EQ(Types(L"APR_BOLTSLOT", L"enu_norma_diameter_id"),
              (Table{{L"1", L"2"}, {L"2", L"1"}, {L"4", L"1"}, {L"5", L"2"}, {L"7", L"2"}, {L"8", L"1"},
                     {L"10", L"1"}}));
    auto report = Report("nakl");
    ASSERT_EQ(report.size(), 3u);
    EXPECT_EQ(
        report[0],
        "E|-7|NAKL.00.xml, строка 13: Ошибочный тип диаметров отверстий пути: 3 Направление-путь: 12 - 1|12 - 1|||");
    EXPECT_EQ(
        report[1],
        "E|-7|NAKL.00.xml, строка 14: Ошибочный тип диаметров отверстий пути: 02 Направление-путь: 12 - 1|12 - 1|||");

    cells = RunKvlpWorker(KVLP_ImportLongRails, *context_);
    // Only kilometres 3, 6 and 9 count: 02 is not taken for 2 here either, and this worker does
    // not report the bad types again.
    EXPECT_EQ(cells.total, 3u);
    EXPECT_EQ(cells.processed, 12u);
    // Each stretch gives two rows, one for side -1 and one for side 1, so three stretches make six
    // rows, while the summary counts stretches.
    EXPECT_EQ(Rows(L"select start_km, enu_side_id, num, rowstamp, bpd_id from APR_LONG_RAILS order by 1, 2"),
              (Table{{L"3", L"-1", L" ", L"0", L"0"}, {L"3", L"1", L" ", L"0", L"0"},
                     {L"6", L"-1", L" ", L"0", L"0"}, {L"6", L"1", L" ", L"0", L"0"},
                     {L"9", L"-1", L" ", L"0", L"0"}, {L"9", L"1", L" ", L"0", L"0"}}));
    EXPECT_EQ(Report("nakl_lr"), (std::vector<std::string>{"I|-1|Импортировано бесстыковых путей: 3 из 3||||"}));

    // A package without welded rail: the worker starts, writes nothing and ends normally.
    WriteTable("NAKL", {Row(1, {{"type", "0"}})});
    // The runs above have left their own lines in the summary, and the comparison below is with
    // the whole text.
    context_->m_importSummary.clear();
    cells = RunKvlpWorker(KVLP_ImportLongRails, *context_);
    EXPECT_TRUE(cells.started);
    EXPECT_EQ(cells.total, 0u);
    EXPECT_EQ(context_->m_importSummary, L" • бесстыковых путей: 0 из 0\n");
}

}  // namespace

namespace {

// The statement log level on for a scope, the records written meanwhile at hand.
class StretchStatementLog {
public:
    // The old level is read before the new one is set, so the destructor can put it back. The
    // appended count marks where the records of this scope begin.
    StretchStatementLog() : level_(GetLog().GetLevel()) {
        GetLog().SetLevel(ibapi::kStatementLogLevel);
        start_ = GetLog().GetAppendedCount();
    }
    ~StretchStatementLog() { GetLog().SetLevel(level_); }

    // The queries of the statements prepared since the start.
    std::vector<std::wstring> PreparedQueries() const {
        const VLog& log = GetLog();
        const size_t count = log.GetRecordCount();
        // The log may hold fewer records than were appended since the start, so the number is
        // capped at the records present; without the cap, count - added would wrap below zero. The
        // last added records are the ones to read.
        const size_t added = size_t(std::min<std::uint64_t>(log.GetAppendedCount() - start_, count));
        std::vector<std::wstring> queries;
        const std::wstring head = L"): query=\"", tail = L"\"; in_sqlda";
        for (size_t i = count - added; i < count; ++i) {
            const std::wstring text = log.GetRecord(i).GetText();
            if (text.rfind(L"VIBStatement.Init(", 0) != 0) continue;
            const size_t from = text.find(head);
            // The tail is searched from the end, so a query that itself contains the same text is
            // not cut short.
            const size_t to = text.rfind(tail);
            if (from != std::wstring::npos && to != std::wstring::npos && to > from)
                queries.push_back(text.substr(from + head.size(), to - from - head.size()));
        }
        return queries;
    }

private:
    int level_;
    std::uint64_t start_ = 0;
};

}  // namespace

// The inserts the workers prepare are the listed texts that the statement
// test prepares against a passport database: a worker whose insert is left
// out of the list fails here.
TEST_F(KVLPImportStretches, EveryPreparedInsertIsListed) {
    // Each table holds a row its worker can store, so that each insert is prepared: vsaps brings
    // in the fast-train table, and the two NAKL types serve one worker each.
    WriteTable("VUS", {Speeds(1, "100", "80", "60", {{"vsaps", "200"}})});
    WriteTable("GB", {Typed(1, "1")});
    WriteTable("LRR", {Row(1)});
    WriteTable("CAT", {Row(1, {{"cat", "3"}})});
    WriteTable("SCR", {Typed(1, "0")});
    WriteTable("RLT", {Typed(1, "0")});
    WriteTable("NAKL", {Typed(1, "0"), Typed(2, "2")});

    std::vector<std::wstring> queries;
    {
        StretchStatementLog log;
        for (VKVLPWorkerFunction worker :
             {KVLP_ImportSpeeds, KVLP_ImportCrossstie, KVLP_ImportLSide, KVLP_ImportWayCat, KVLP_ImportRailsBrace,
              KVLP_ImportRailsSections, KVLP_ImportBoltslot, KVLP_ImportLongRails})
            RunKvlpWorker(worker, *context_);
        // The queries are copied out while the scope is open, before the destructor restores the
        // level.
        queries = log.PreparedQueries();
    }

    std::set<std::wstring> listed;
    for (const VSqlText& text : ImportStatementTexts()) listed.insert(text.text);
    std::set<std::wstring> tables;
    std::string unlisted;
    for (const std::wstring& query : queries) {
        // The check covers every prepared query in the log, not just the inserts, so a select that
        // is not listed fails as well. Texts must match exactly.
        if (!listed.count(query)) unlisted += WStringToUTF8(query) + "\n";
        const std::wstring into = L"INSERT INTO ";
        // The table name is what stands between the prefix and the first bracket: INSERT INTO
        // APR_SPEED(... gives APR_SPEED.
        if (query.rfind(into, 0) == 0) tables.insert(query.substr(into.size(), query.find(L'(') - into.size()));
    }
    EXPECT_TRUE(unlisted.empty()) << "prepared, not listed:\n" << unlisted;
    const std::set<std::wstring> stretchTables = {L"APR_SPEED",          L"APR_SPEED_TR", L"APR_CROSSTIE",
                                                  L"APR_STRAIGHT_SIDE",  L"APR_WAYCAT",   L"APR_RAILS_BRACE",
                                                  L"APR_RAILS_SECTIONS", L"APR_BOLTSLOT", L"APR_LONG_RAILS"};
    // Without this check an empty log would pass the one above. std::includes needs both ranges
    // sorted, which std::set provides, and it lets other tables appear among the inserts.
    EXPECT_TRUE(std::includes(tables.begin(), tables.end(), stretchTables.begin(), stretchTables.end()))
        << "the log shows the insert of every stretch table";
}
