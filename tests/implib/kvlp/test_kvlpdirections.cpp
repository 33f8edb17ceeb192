// The KVL-P directions and ways (tables UP and WAY) and the non-standard
// kilometres (KM).
#include <gtest/gtest.h>

#include "baselib/text.h"
#include "common/dbsupport.h"
#include "implib/kvlp/kvlpdirectionworkers.h"
#include "implib/kvlp/kvlpkmworker.h"
#include "implib/kvlpfixture.h"

namespace {

using implibtest::PackageRow;
using Table = std::vector<std::vector<std::wstring>>;

// Row builders for the UP and WAY tables: a row is a set of attribute and value pairs. WAY rows
// carry no type, so a way can be sorted by mode only through its direction.
class KVLPImportDirections : public implibtest::KvlpImportTest {
protected:
    static PackageRow Up(const std::string& code, const std::string& type) {
        return {{"up_nom", code}, {"type", type}, {"name", "Имя " + code}};
    }
    static PackageRow Way(const std::string& direction, const std::string& way) {
        return {{"up_nom", direction}, {"nom", way}};
    }
};

// Runs one four-row table under each mode. The stored type ids are 0 for a direction, 1 for a
// station and 2 for a park; "Депо" matches none of them, is stored as -1, and passes only in
// ALL_WAYS.
TEST_F(KVLPImportDirections, TypesInAnyCaseAndTheModes) {
    WriteTable("UP", {Up("1", "направление"), Up("2", "СТАНЦИЯ"), Up("3", "Парк"), Up("4", "Депо")});
    const struct {
        std::int32_t mode;
        Table rows;
    } cases[] = {
        {ALL_WAYS, {{L"1", L"0"}, {L"2", L"1"}, {L"3", L"2"}, {L"4", L"-1"}}},
        {MAIN_WAYS, {{L"1", L"0"}}},
        {STATION_WAYS, {{L"2", L"1"}, {L"3", L"2"}}},
        {ONE_WAY, {{L"3", L"2"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // Rows left from the mode before would show up in this mode's query.
        Exec(L"delete from ADM_DIRECTION");
        auto context = MakeKvlpContext();
        context->m_wayMode = c.mode;
        // Set in every mode, though only ONE_WAY narrows by it: MAIN_WAYS still stores direction 1
        // and STATION_WAYS stores 2 beside 3.
        context->m_chosenDirection = L"3";
        const auto cells = RunKvlpWorker(KVLP_ImportDir, *context);
        // The count follows the rows read, not those stored: MAIN_WAYS stores one direction and
        // still ends at 4.
        EXPECT_EQ(cells.processed, 4u) << "skipped rows are processed too";
        EXPECT_EQ(Rows(L"select code, enu_dir_type_id from ADM_DIRECTION order by code"), c.rows);
    }
}

TEST_F(KVLPImportDirections, WaysOfKnownDirectionsByTheirListedType) {
    auto context = MakeKvlpContext();
    // Gives the three directions their types 0, 1 and -1 by way of a placeholder way 9, which the
    // queries below leave out. Direction 5 of the WAY table is deliberately not created.
    AddWay(L"1", L"9", 0);
    AddWay(L"2", L"9", 1);
    AddWay(L"3", L"9", -1);
    WriteTable("WAY", {Way("1", "1"), Way("2", "1"), Way("2", "2"), Way("3", "1"), Way("5", "1")});
    const struct {
        std::int32_t mode;
        Table ways;
    } cases[] = {
        {ALL_WAYS, {{L"1 - 1"}, {L"2 - 1"}, {L"2 - 2"}, {L"3 - 1"}}},
        {MAIN_WAYS, {{L"1 - 1"}}},
        {STATION_WAYS, {{L"2 - 1"}, {L"2 - 2"}}},
        {ONE_WAY, {{L"2 - 1"}, {L"2 - 2"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // The context and the database are shared by all four modes, so the loaded ways and the
        // report rows go before each run. Otherwise the second run would find 4 report rows
        // instead of 2.
        Exec(L"delete from ADM_WAY where code <> '9'");
        Exec(L"delete from SRV_REPORT");
        context->m_wayMode = c.mode;
        context->m_chosenDirection = L"2";
        // The chosen way does not narrow this load: ONE_WAY with direction 2 and way 1 still
        // stores both 2 - 1 and 2 - 2.
        context->m_chosenWay = L"1";
        RunKvlpWorker(KVLP_ImportWay, *context);
        EXPECT_EQ(Rows(L"select d.code || ' - ' || w.code from ADM_WAY w join ADM_DIRECTION d on d.id = "
                       L"w.adm_direction_id where w.code <> '9' order by 1"),
                  c.ways);
        const auto report = Report("way");
        ASSERT_EQ(report.size(), 2u);
        // Direction 5 has no stored type by which a mode could skip its row, so the missing
        // direction is told even where the mode takes only main or only station ways.
        EXPECT_EQ(report[0], "E|-32|Направление 5 отсутствует в БД||||") << "in every mode";
    }
}

// A way without a number, or without the code of its direction, is refused
// before its insert by WAY.00.xml, the row's line and the field, in Russian.
TEST_F(KVLPImportDirections, AWayWithoutANumberOrADirectionIsToldByItsLine) {
    auto context = MakeKvlpContext();
    AddWay(L"1", L"9", 0);
    WriteTable("WAY", {Way("1", "1"), {{"up_nom", "1"}}, Way("1", " "), {{"nom", "2"}}, Way(" ", "3")});
    dbtest::LogCapture log;
    RunKvlpWorker(KVLP_ImportWay, *context);
    EXPECT_EQ(Rows(L"select d.code || ' - ' || w.code from ADM_WAY w join ADM_DIRECTION d on d.id = "
                   L"w.adm_direction_id order by 1"),
              (Table{{L"1 - 1"}, {L"1 - 9"}}));
    const std::string noNumber = "нет значения. Код пути не должен быть пустым символом или пробелом||||";
    const std::string noDirection = "нет значения. Код направления не должен быть пустым символом или пробелом||||";
    std::vector<std::string> refusals;
    // The report also holds rows that are not errors; only those marked E are compared.
    for (const std::string& row : Report("way"))
        if (row.rfind("E|", 0) == 0) refusals.push_back(row);
    EXPECT_EQ(refusals, (std::vector<std::string>{
                            "E|-7|Поле «nom (WAY.00.xml)», строка 4: " + noNumber,
                            "E|-7|Поле «nom (WAY.00.xml)», строка 5: " + noNumber,
                            "E|-7|Поле «up_nom (WAY.00.xml)», строка 6: " + noDirection,
                            "E|-7|Поле «up_nom (WAY.00.xml)», строка 7: " + noDirection,
                        }));
    // A server message about a constraint in the error log would mean that a faulty row had got as
    // far as the insert.
    for (const std::wstring& line : log.Lines(1))
        EXPECT_EQ(line.find(L"constraint"), std::wstring::npos) << WStringToUTF8(line);
}

TEST_F(KVLPImportDirections, ClearingEmptiesTheTablesWhateverTheMode) {
    // Creates direction 7 together with its way, so the first attempt to delete the directions
    // meets a reference.
    AddWay(L"7", L"1");
    WriteTable("UP", {Up("1", "Направление"), Up("2", "Направление")});
    WriteTable("WAY", {Way("1", "1")});
    auto context = MakeKvlpContext();
    context->m_clearDirectionsAndWays = true;
    // The mode limits what is loaded, not what is cleared: direction 7 has to go although the
    // chosen one is 1.
    context->m_wayMode = ONE_WAY;
    context->m_chosenDirection = L"1";

    // The directions are still in use by a way: the delete is refused and
    // told, and no direction is written.
    dbtest::LogCapture log;
    auto cells = RunKvlpWorker(KVLP_ImportDir, *context);
    EXPECT_TRUE(cells.started);
    EXPECT_EQ(Rows(L"select code from ADM_DIRECTION"), (Table{{L"7"}}));
    const std::string refusal =
        "Направления не удалены: на них ссылаются данные таблицы ADM_WAY. Направления не загружены.";
    EXPECT_EQ(Report("up"), (std::vector<std::string>{"E|-32766|" + refusal + "||||",
                                                      "I|-1|Импортировано направлений: 0 из 2||||"}));
    EXPECT_EQ(WStringToUTF8(context->m_importSummary), " • " + refusal + "\n • направлений: 0 из 2\n");
    EXPECT_FALSE(log.Lines(1).empty());
    context->m_importSummary.clear();

    // Ways must be emptied before directions, since they refer to them. This run removes way 7 - 1
    // and loads nothing, direction 1 not being stored yet; the next run can then replace direction
    // 7 with 1, and the last one finds the direction for way 1 - 1.
    RunKvlpWorker(KVLP_ImportWay, *context);
    EXPECT_EQ(Value(L"select count(*) from ADM_WAY"), L"0");
    RunKvlpWorker(KVLP_ImportDir, *context);
    EXPECT_EQ(Rows(L"select code from ADM_DIRECTION"), (Table{{L"1"}}));
    RunKvlpWorker(KVLP_ImportWay, *context);
    EXPECT_EQ(Value(L"select count(*) from ADM_WAY"), L"1") << "the way of the direction the first stage wrote";
}

class KVLPImportKm : public implibtest::KvlpImportTest {
protected:
    // The defaults make a sound row, so a test changes just the value it wants refused. The way
    // comes last: naming another way means passing both metres too.
    static PackageRow Km(const std::string& km, const std::string& begin = "0", const std::string& end = "1100",
                         const std::string& way = "1") {
        return {{"up_nom", "1001"}, {"put_nom", way}, {"km", km}, {"begin_m", begin}, {"end_m", end}};
    }
    // Reads the trigger's state from Firebird's system table, where 0 stands for active and 1 for
    // inactive.
    std::wstring TriggerInactive() {
        return Value(L"select rdb$trigger_inactive from rdb$triggers where rdb$trigger_name = "
                     L"'TRG_AFTERINS_NON_STD_KM'");
    }
};

TEST_F(KVLPImportKm, KilometresAndTheirRefusals) {
    auto context = MakeKvlpContext();
    AddKvlpWay(*context, L"1001", L"1");
    // The last row holds the key of the first with another start: refused,
    // the database holding other values for it.
    WriteTable("KM", {Km("5"), Km("12a"), Km("6", ""), Km("7", "0", "x"), Km("8", "-5"), Km("5", "20")});
    dbtest::LogCapture log;
    RunKvlpWorker(KVLP_ImportKm, *context);
    // The KM rows have no length attribute, hence the NULL in len.
    EXPECT_EQ(Rows(L"select km, start_m, end_m, len from TPL_NST_KM"), (Table{{L"5", L"0", L"1100", L"NULL"}}));
    const auto report = Report("km");
    // Four rows with a bad number, one refused insert and the closing count.
    ASSERT_EQ(report.size(), 6u);
    EXPECT_EQ(report[0], "E|-7|KM.00.xml, строка 4: Ошибочный номер километра: 12a|1001 - 1|||");
    EXPECT_EQ(report[1], "E|-7|KM.00.xml, строка 5: Ошибочный начальный метр: |1001 - 1|||");
    EXPECT_EQ(report[2], "E|-7|KM.00.xml, строка 6: Ошибочный конечный метр: x|1001 - 1|||");
    EXPECT_EQ(report[3], "E|-7|KM.00.xml, строка 7: Ошибочный начальный метр: -5|1001 - 1|||")
        << "a kilometre's start below zero is refused as it reads";
    // This refusal comes from the insert, after the numbers were read, so the kilometre 5 and the
    // metre 20 fill the report's own columns. The four rows above leave those columns empty.
    EXPECT_EQ(report[4], "E|-32766|KM.00.xml, путь 1 направления 1001, километр 5: строка не занесена: в базе "
                         "данных для этого места уже записаны другие значения|1001 - 1|5|20|")
        << "a refused insert carries its kilometre";
    // The parts add up to the rows of the table: 1 stored, 1 with other values in the database and
    // 4 with a bad number make 6.
    EXPECT_EQ(
        report[5],
        "I|-1|Импортировано нестандартных километров: 1 из 6, в базе другие значения: 1, с ошибочным числом: 4||||");
    // The log line names the kilometre once it could be read: the row with 12a has none to name,
    // the one with the empty start metre has №6.
    const auto errors = log.Lines(1);
    const wchar_t* const logged[] = {
        L"KM.00.xml, строка 4: Ошибочный номер километра: 12a. Путь 1, направление 1001. Данный километр не загружен.",
        L"KM.00.xml, строка 5: Ошибочный начальный метр: . Путь 1, направление 1001, километр №6. Данный километр не "
        L"загружен."};
    for (const wchar_t* line : logged)
        EXPECT_NE(std::find(errors.begin(), errors.end(), line), errors.end()) << WStringToUTF8(line);
    EXPECT_EQ(TriggerInactive(), L"0");
    EXPECT_EQ(Value(L"select count(*) from TPL_NST_KM where abs_start is not null"), L"0")
        << "the trigger did not fire for the loaded rows";
}

TEST_F(KVLPImportKm, ClearingOncePerWayAndTheTriggerBackOnAfterAFailure) {
    auto context = MakeKvlpContext();
    context->m_clearData = true;
    const std::int32_t first = AddKvlpWay(*context, L"1001", L"1");
    const std::int32_t second = AddKvlpWay(*context, L"1001", L"2");
    // Both ways begin with kilometre 90 in a current period, which shows afterwards which of them
    // was cleared.
    for (std::int32_t way : {first, second}) {
        AddPeriod(L"TPL_NST_KM_PERIOD", way, L"1970-01-01", L"9999-12-31");
        Exec(L"insert into TPL_NST_KM(tpl_nst_km_period_id, km, start_m, end_m) select id, 90, 0, 1000 from "
             L"TPL_NST_KM_PERIOD where adm_way_id = " +
             std::to_wstring(way));
    }
    // Two rows of the same way: clearing at each row instead of once per way would delete
    // kilometre 1 when row 2 is read. Way 2 has no row here and so keeps its 90.
    WriteTable("KM", {Km("1"), Km("2")});
    RunKvlpWorker(KVLP_ImportKm, *context);
    EXPECT_EQ(Rows(L"select p.adm_way_id, k.km from TPL_NST_KM k join TPL_NST_KM_PERIOD p on p.id = "
                   L"k.tpl_nst_km_period_id order by 1, 2"),
              (Table{{std::to_wstring(first), L"1"},
                     {std::to_wstring(first), L"2"},
                     {std::to_wstring(second), L"90"}}));

    // A delete the database refuses ends the worker in the middle of its load.
    Exec(L"create exception KM_KEPT 'kilometres kept'");
    // The trigger fires for each deleted row, so the failure needs a way that still has
    // kilometres. Way 2 does, with its 90, and the table written below names that way.
    Exec(L"create trigger KM_KEEP for TPL_NST_KM before delete as begin exception KM_KEPT; end");
    Exec(L"delete from SRV_REPORT");
    WriteTable("KM", {Km("3", "0", "1100", "2")});
    dbtest::LogCapture log;
    const auto cells = RunKvlpWorker(KVLP_ImportKm, *context);
    EXPECT_TRUE(cells.started);
    const auto report = Report("km");
    // The failure's own row stands alone: a worker that ends this way writes no closing count to
    // the report.
    ASSERT_EQ(report.size(), 1u);
    EXPECT_NE(report[0].find("kilometres kept"), std::string::npos) << report[0];
    EXPECT_EQ(TriggerInactive(), L"0") << "the trigger is on again";
    // The context is reused, so its summary still holds the first run's line. The second table has
    // one row, so a count from the failed run would read "из 1".
    EXPECT_TRUE(context->m_importSummary.find(L"нестандартных километров: 2 из 2") != std::wstring::npos);
    EXPECT_EQ(context->m_importSummary.find(L"из 1"), std::wstring::npos) << "the failed run adds no count line";
    EXPECT_NE(context->m_importSummary.find(L" • Файл KM.00.xml загружен не до конца: "), std::wstring::npos)
        << "the box names what the run could not load: " << WStringToUTF8(context->m_importSummary);
}

}  // namespace
