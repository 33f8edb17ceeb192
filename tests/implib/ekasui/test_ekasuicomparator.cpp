// The comparison of the database's non-standard kilometres with an EKASUI
// package: the merge and its XML, the engine's slots and threads, and every
// way a step ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <boost/filesystem.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "baselib/exceptions.h"
#include "baselib/text.h"
#include "common/dbfixture.h"
#include "common/dbsupport.h"
#include "common/test_support.h"
#include "common/waits.h"
#include "dblib/services.h"
#include "implib/ekasui/ekasuicomparator.h"
#include "implib/importfixture.h"

namespace {

using implibtest::PackageRow;
using testing_support::LogCapture;

// A negative length stands for "no length" and sets lengthAbsent, with the length field held at 0.
// So ComparedKm(5, 0, 900) has no length, while ComparedKm(5, 0, 900, 0) would have a length of
// zero.
VEKASUIKmRecord ComparedKm(std::int32_t km, std::int32_t start, std::int32_t end, std::int32_t length = -1) {
    VEKASUIKmRecord record;
    record.km = km;
    record.startM = start;
    record.endM = end;
    record.lengthAbsent = length < 0;
    record.length = length < 0 ? 0 : length;
    return record;
}

// Polls as the comparison command does, but every 10 ms, until the
// comparison has finished. One that has not finished at the wait's bound
// fails the test and ends the process: its threads still use the comparator,
// which the test would otherwise free under them.
bool WaitFinished(const VEKASUI_Comparator& comparator) {
    if (testing_support::WaitUntil([&] { return comparator.IsFinished(); })) return true;
    ADD_FAILURE() << "the comparison had not finished at the wait's bound";
    // _Exit does not flush the stdio buffers, so without this flush the failure message just added
    // could be lost.
    std::fflush(stdout);
    // _Exit runs no destructors or exit handlers, so the comparator stays in memory for as long as
    // its threads exist.
    std::_Exit(1);
}

// Kilometre, start, end, presence of a length and its value are compared exactly. The pair 70000
// and 4464 guards against metres cut to 16 bits: 70000 - 65536 = 4464, so a narrowed comparison
// would call the two equal.
TEST(EKASUIComparison, KmsAreEqualOnlyWithTheSameMetresAndLengths) {
    struct Case {
        VEKASUIKmRecord a, b;
        bool same;
    } cases[] = {
        {ComparedKm(5, 0, 900, 900), ComparedKm(5, 0, 900, 900), true},
        {ComparedKm(5, 0, 900), ComparedKm(5, 0, 900), true},
        {ComparedKm(5, 0, 900), ComparedKm(5, 0, 900, 900), false},
        {ComparedKm(5, 0, 900, 900), ComparedKm(5, 0, 900, 901), false},
        {ComparedKm(5, 1, 900, 900), ComparedKm(5, 0, 900, 900), false},
        {ComparedKm(5, 0, 70000), ComparedKm(5, 0, 4464), false},
        // Absent lengths compare by their flag, whatever the length field holds.
        {ComparedKm(5, 0, 900), [] { auto k = ComparedKm(5, 0, 900); k.length = 7; return k; }(), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SameKm(c.a, c.b), c.same) << c.a.startM << " " << c.a.endM << " " << c.a.length;
        // The sides are swapped as well, since a flag checked on one side would pass in one
        // direction and fail in the other.
        EXPECT_EQ(SameKm(c.b, c.a), c.same);
    }
}

TEST(EKASUIComparison, PairsNeedOneSideAndKeysFollowUtf16Order) {
    VEKASUIComparisonResult result;
    // A result without pairs gives an empty string rather than an empty XML document, which is
    // what the tests of failed steps below rely on.
    EXPECT_EQ(result.ToXml(), L"");
    try {
        CompareKmPair(result, L"1", L"1", nullptr, nullptr);
        // Reached when CompareKmPair returns normally; ADD_FAILURE records the failure without
        // throwing, so the catch below is not entered.
        ADD_FAILURE() << "a pair of two empty sides was accepted";
    } catch (const VException& e) {
        EXPECT_EQ(e.GetMessage(), L"Ошибка");
        EXPECT_EQ(e.GetDescription(), L"Сравнение БПД: оба километра не могут быть пустыми!");
    }
    // The refused pair must leave no entry for way 1 behind, or the result would no longer count
    // as empty.
    EXPECT_TRUE(result.IsEmpty());

    // U+10400 comes before U+FF21 in UTF-16 (a surrogate pair), after it in UTF-32.
    const std::wstring deseret(1, wchar_t(0x10400)), fullwidth(1, wchar_t(0xFF21));
    // Each string holds one code point in one wchar_t, which needs a 32-bit wchar_t. In UTF-16,
    // U+10400 becomes D801 DC00, and D801 is less than FF21, so the order is the reverse of
    // comparing the wchar_t values.
    VEKASUIKmLists database, package;
    // The two sides share no direction, so each kilometre ends up as a pair with one empty side.
    database[fullwidth][L"1"] = {ComparedKm(1, 0, 900, 900)};
    package[deseret][L"1"] = {ComparedKm(2, 0, 900, 900)};
    MergeKmLists(database, package, result);
    // An assertion that stops the test, because the lines below dereference begin().
    ASSERT_EQ(result.pairs.size(), 2u);
    EXPECT_EQ(result.pairs.begin()->first, deseret);
    // In a pair, first is the database side and second the package side. The deseret key came from
    // the package, so first is marked empty and second carries kilometre 2.
    const auto& alone = result.pairs.begin()->second.at(L"1").at(0);
    EXPECT_EQ(alone.first.empty, 1);
    EXPECT_EQ(alone.second.km, 2);
}

// Fixture that seeds the kilometre tables through db_, writes the package through package_, and
// runs step 0 of a real comparator over both.
class EKASUIComparator : public implibtest::ImportTest {
protected:
    std::wstring AddPeriod(const std::wstring& wayId, const std::wstring& start, const std::wstring& end) {
        Exec(L"insert into TPL_NST_KM_PERIOD(adm_way_id, start_date, end_date) values(" + wayId + L", '" + start +
             L"', '" + end + L"')");
        // The id is read back by way and start date, so two periods of one way need different
        // start dates for this to find the right one.
        return Value(L"select id from TPL_NST_KM_PERIOD where adm_way_id = " + wayId + L" and start_date = '" +
                     start + L"'");
    }
    // The length goes into the statement as SQL text, so a caller can pass NULL for a kilometre
    // without a length as well as a number.
    void AddKm(const std::wstring& period, int km, int start, int end, const std::wstring& length) {
        Exec(L"insert into TPL_NST_KM(tpl_nst_km_period_id, km, start_m, end_m, len) values(" + period + L", " +
             std::to_wstring(km) + L", " + std::to_wstring(start) + L", " + std::to_wstring(end) + L", " + length +
             L")");
    }
    // Waits before handing the comparator back, so callers read its XML and failures after the
    // work has ended. One chosen step is expected to take one slot.
    std::unique_ptr<VEKASUI_Comparator> Run() {
        auto comparator = std::make_unique<VEKASUI_Comparator>(db_, package_.WFolder());
        EXPECT_EQ(comparator->Start({0}), 1u);
        EXPECT_TRUE(WaitFinished(*comparator)) << "the comparison never finished";
        return comparator;
    }
    // A null length leaves the LENGTH attribute out, while an empty string writes it empty; the
    // golden test uses both. ROWSTAMP is 7 for every row built here, which lets that test count
    // these rows in the debug log.
    static PackageRow Row(const std::string& direction, const std::string& way, const std::string& km,
                          const std::string& start, const std::string& end, const char* length) {
        PackageRow row = {{"UP_NOM", direction}, {"PUT_NOM", way}, {"KM", km}, {"BEGIN_M", start}, {"END_M", end}};
        if (length) row.emplace_back("LENGTH", length);
        row.emplace_back("ROWSTAMP", "7");
        return row;
    }
};

// Covers equal, differing and one-sided kilometres in one run. Way 12-1 has kilometre 8 twice in
// the database and three times in the package, 12-2 has kilometre 4 against 3, direction 30 exists
// in the database alone and direction 40 in the package alone. Faulty package rows are mixed in
// and must be logged without failing the step.
TEST_F(EKASUIComparator, TheDifferencesOfASeededDatabaseAndPackageMatchTheGoldenXml) {
    Exec(L"insert into ADM_ROAD(code, name) values('17', 'Московская')");
    const std::wstring a = AddPeriod(AddWay(L"12", L"1"), L"2000-01-01", L"2099-12-31");
    AddKm(a, 5, 0, 900, L"900");
    AddKm(a, 6, 0, 1100, L"NULL");
    AddKm(a, 7, 0, 1000, L"NULL");
    AddKm(a, 8, 0, 990, L"990");
    // Paired with the package's kilometre 9, which ends at 4464: the two would look the same if
    // 70000 were cut to 16 bits on its way from the database.
    AddKm(a, 9, 0, 70000, L"NULL");
    // Every period is compared: a second one gives way 12-1 two km 8.
    const std::wstring b =
        AddPeriod(Value(L"select adm_way_id from TPL_NST_KM_PERIOD where id = " + a), L"2100-01-01", L"2200-01-01");
    AddKm(b, 8, 0, 990, L"990");
    AddKm(AddPeriod(AddWay(L"12", L"2"), L"2000-01-01", L"2099-12-31"), 4, 0, 1000, L"1000");
    const std::wstring c = AddPeriod(AddWay(L"30", L"1"), L"2000-01-01", L"2099-12-31");
    AddKm(c, 1, 0, 1200, L"1200");
    AddKm(c, 2, 0, 800, L"NULL");

    // This row alone carries SITEID, and its value 17 matches the road inserted above; the other
    // rows have none and are still compared.
    PackageRow first = Row("12", "1", "9", "0", "4464", nullptr);
    first.emplace_back("SITEID", "17");
    WriteFile("KM", {first,
                     Row("12", "1", "8", "0", "990", "990"),
                     Row("12", "2", "3", "0", "1100", "1100"),
                     Row("12", "1", "5", "0", "900", "900"),
                     Row("12", "1", "8", "0", "980", "980"),
                     {{"PUT_NOM", "1"}, {"KM", "11"}, {"ROWSTAMP", "21"}},
                     Row("\t", "1", "14", "0", "1000", "1000"),
                     Row("12", "\u00A0", "15", "0", "1000", "1000"),
                     Row("12", "1", "x", "0", "1000", "1000"),
                     Row("12", "1", "12", "", "1000", "1000"),
                     Row("12", "1", "13", "0", "1000", "abc"),
                     Row("50", "1", "y", "0", "1000", "1000"),
                     Row("12", "1", "6", "0", "1100", ""),
                     Row("12", "1", "7", "0", "1000", "25"),
                     Row("40", "1", "10", "0", "1000", "1000"),
                     Row("12", "1", "8", "0", "970", "970")});
    // The capture has to exist before Run, since the lines are written while the step works.
    LogCapture log;
    const auto comparator = Run();
    EXPECT_TRUE(comparator->GetFailures().empty());
    EXPECT_EQ(WStringToUTF8(comparator->GetResultXml()),
              testing_support::ReadBytes(testing_support::DataFolder() + "/ekasui_comparison.xml"));
    // The lines come in the order of the rows in the file. An empty BEGIN_M is an error, but the
    // empty LENGTH of kilometre 6 gives no line.
    EXPECT_EQ(log.Lines(1), (std::vector<std::wstring>{
                                L"Ошибка в направлении-пути: -1. Поле «UP_NOM (KM.xml)»: нет значения. Код "
                                L"направления не должен быть пустым символом или пробелом",
                                L"Ошибка в направлении-пути: \t-1. Поле «UP_NOM (KM.xml)»: значение из одних "
                                L"пробельных знаков (U+0009) пусто. Код направления не должен быть пустым символом или "
                                L"пробелом",
                                L"Ошибка в направлении-пути: 12-\u00A0. Поле «PUT_NOM (KM.xml)»: значение из одних "
                                L"пробельных знаков (U+00A0) пусто. Код пути не должен быть пустым символом или "
                                L"пробелом",
                                L"Ошибочный номер километра: x. (12-1)",
                                L"Ошибочный начальный метр: . (12-1)",
                                L"Ошибочная длина: abc. (12-1)",
                                L"Ошибочный номер километра: y. (50-1)",
                            }));
    const auto debug = log.Lines(4);
    // Each of the seven errors leaves the ROWSTAMP of its row in the debug log: one from the row
    // stamped 21 and six from rows made by Row.
    EXPECT_EQ(std::count(debug.begin(), debug.end(), L"RS: 21"), 1);
    EXPECT_EQ(std::count(debug.begin(), debug.end(), L"RS: 7"), 6);
}

TEST_F(EKASUIComparator, EveryEarlyEndIsDoneWithItsLineAndNoResult) {
    Exec(L"insert into ADM_ROAD(code, name) values('17', 'Московская')");
    AddKm(AddPeriod(AddWay(L"12", L"1"), L"2000-01-01", L"2099-12-31"), 4, 0, 1000, L"1000");
    // Left open inside the SITEID quotes, so each case adds its own road number and closes the
    // element.
    const std::string kmRow = "<km UP_NOM=\"12\" PUT_NOM=\"1\" KM=\"4\" BEGIN_M=\"0\" END_M=\"900\" SITEID=\"";
    // The cases go from the file, through its parsing, to the road lookup. The road 1'7 must reach
    // the ordinary "no such road" sentence: a quote pasted raw into an SQL literal would give a
    // syntax error instead.
    struct Case {
        const char* what;
        std::string km;  // KM.xml, none when empty
        std::wstring line;
    } cases[] = {
        {"no KM.xml", "", L"Файл KM.xml не существует."},
        {"no rows", "<KM_result VersionDate=\"2024\"></KM_result>", L"Файл KM.xml не загружен."},
        {"not XML", "<KM_result><km", L"Файл KM.xml не загружен."},
        {"unknown road", "<KM_result>" + kmRow + "99\"/></KM_result>", L"В БД ЗЕМТ-7 отсутствует дорога с номером 99"},
        {"a quote in the road", "<KM_result>" + kmRow + "1'7\"/></KM_result>",
         L"В БД ЗЕМТ-7 отсутствует дорога с номером 1'7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        boost::system::error_code ec;
        // The error_code overload does not throw when there is no file to remove, so the first
        // case can pass through here too.
        boost::filesystem::remove(package_.File("KM.xml"), ec);
        if (!c.km.empty()) package_.Write("KM.xml", c.km);
        LogCapture log;
        const auto comparator = Run();
        EXPECT_EQ(comparator->GetResultXml(), L"");
        EXPECT_EQ(comparator->GetFailures(), std::vector<std::wstring>{c.line});
        const auto errors = log.Lines(1);
        // The same sentence must reach both the failure list and the error log.
        EXPECT_NE(std::find(errors.begin(), errors.end(), c.line), errors.end());
    }
    // The same row with the road known: one difference.
    package_.Write("km.XML", "<KM_result>" + kmRow + "17\"/></KM_result>");
    boost::system::error_code ec;
    // The last case left a KM.xml behind. With it removed, km.XML is the one file left to read, so
    // the name must be matched without regard to case.
    boost::filesystem::remove(package_.File("KM.xml"), ec);
    const auto comparator = Run();
    EXPECT_TRUE(comparator->GetFailures().empty());
    // The package ends kilometre 4 at 900 and the database at 1000, so finding 900 in e_end_m
    // shows that the package row was read and reported as a difference.
    EXPECT_NE(comparator->GetResultXml().find(L"e_end_m=\"900\""), std::wstring::npos) << "km.XML read for KM.xml";
}

TEST_F(EKASUIComparator, ADatabaseErrorAfterConnectingEndsTheStep) {
    // A database with the road but without the kilometre tables.
    const std::string path = folder_->File("bare.fdb");
    dbtest::CreateEmptyDatabase(path);
    {
        auto bare = dbtest::AttachDatabase("", path);
        VIBTransaction t = bare->StartTransaction();
        bare->ExecuteImmediate(t, "create table ADM_ROAD (ID integer, CODE varchar(10))");
        // The table is committed before the insert, because Firebird does not let statements use a
        // table created in a transaction still open.
        bare->Commit(t);
        t = bare->StartTransaction();
        bare->ExecuteImmediate(t, "insert into ADM_ROAD values (1, '17')");
        // The comparator connects as ProgramUser, so the road table is opened to every user; the
        // road lookup then succeeds and the error comes from the missing kilometre tables.
        bare->ExecuteImmediate(t, "grant all on ADM_ROAD to public");
        bare->Commit(t);
        bare->Disconnect();
    }
    package_.Write("KM.xml", "<KM_result><km UP_NOM=\"1\" PUT_NOM=\"1\" KM=\"1\" BEGIN_M=\"0\" END_M=\"9\" "
                             "SITEID=\"17\"/></KM_result>");
    auto other = std::make_shared<VIBDatabase>("", path.c_str(), ProgramUser, ProgramPassword);
    VEKASUI_Comparator comparator(other, package_.WFolder());
    LogCapture log;
    comparator.Start({0});
    ASSERT_TRUE(WaitFinished(comparator));
    ASSERT_EQ(comparator.GetFailures().size(), 1u);
    // Looks for the table name alone, since the rest of the text comes from the database server.
    EXPECT_NE(comparator.GetFailures()[0].find(L"TPL_NST_KM"), std::wstring::npos)
        << WStringToUTF8(comparator.GetFailures()[0]);
    EXPECT_EQ(comparator.GetResultXml(), L"");
    EXPECT_FALSE(log.Lines(1).empty());
}

// A database shut down is not opened: the step ends with the sentence that
// says so and what brings it back, not with an empty line.
TEST_F(EKASUIComparator, AShutDownDatabaseEndsTheStepWithItsSentence) {
    const dbtest::ServerFolder made;
    const std::string path = made.File("закрытая.fdb");
    // The connection is dropped at once, so that none is open when the database is shut down.
    dbtest::NewPassportDatabase("localhost", path)->Disconnect();
    dbtest::SetShutdownMode(path, dbtest::Shutdown::Full);
    package_.Write("KM.xml", "<KM_result><km UP_NOM=\"1\" PUT_NOM=\"1\" KM=\"1\" BEGIN_M=\"0\" END_M=\"9\" "
                             "SITEID=\"17\"/></KM_result>");
    auto closed = std::make_shared<VIBDatabase>("localhost", path.c_str(), ProgramUser, ProgramPassword);
    VEKASUI_Comparator comparator(closed, package_.WFolder());
    comparator.Start({0});
    ASSERT_TRUE(WaitFinished(comparator));
    EXPECT_EQ(comparator.GetFailures(),
              std::vector<std::wstring>{L"БД localhost:" + StringToWString(path) +
                                        L" остановлена администратором сервера Firebird; в работу её возвращает он."});
    EXPECT_EQ(comparator.GetResultXml(), L"");
    // Brought back online before the folder object made goes out of scope.
    dbtest::SetShutdownMode(path, dbtest::Shutdown::Online);
}

// Atomic because steps can run on several threads at once.
std::atomic<int> g_stepsRun{0};
// Counts first and marks the slot done afterwards, so a test that has seen the comparison finish
// reads the full count.
void CountingStep(VEKASUI_Comparator&, VComparisonSlot& slot) {
    ++g_stepsRun;
    slot.done.exchange(true);
}

// The slots are the number of steps, capped at the processors less one but at least one. Three
// steps on 3 processors get 2 slots, yet all three run, so a slot is used again; on 16 they get 3.
// A processor count of 0 sets no cap.
TEST(EKASUIComparatorSlots, OneSlotPerStartedStepUpToTheProcessorsLessOne) {
    struct Case {
        std::set<std::int32_t> steps;
        std::uint64_t processors;
        std::uint64_t slots;
        int run;
    } cases[] = {
        {{0}, 0, 1, 1}, {{0}, 1, 1, 1}, {{0}, 2, 1, 1}, {{0}, 16, 1, 1},
        {{0, 1, 2}, 0, 3, 3}, {{0, 1, 2}, 3, 2, 2}, {{0, 1, 2}, 16, 3, 3},
        // Nothing chosen: one slot, no step, finished all the same.
        {{}, 8, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.processors);
        // A null database and an empty folder are enough, as CountingStep uses neither.
        VEKASUI_Comparator comparator(nullptr, L"");
        for (std::int32_t id : {0, 1, 2}) comparator.SetStep(id, L"шаг", CountingStep);
        g_stepsRun = 0;
        EXPECT_EQ(comparator.Start(c.steps, c.processors), c.slots);
        // The second call must return the same number and launch nothing; a restart would push the
        // step count checked below past c.run.
        EXPECT_EQ(comparator.Start(c.steps, c.processors), c.slots) << "started once";
        ASSERT_TRUE(WaitFinished(comparator));
        EXPECT_EQ(g_stepsRun.load(), c.run);
        EXPECT_TRUE(comparator.GetFailures().empty());
    }
}

// Step 7 is chosen but was not set, so looking it up raises out_of_range. Step 0 has run by then,
// the failure is recorded once, and IsFinished must still become true although the second slot
// gets no step.
TEST(EKASUIComparatorSlots, AStepWithoutAFunctionStopsTheGovernorButNotTheWaiting) {
    VEKASUI_Comparator comparator(nullptr, L"");
    comparator.SetStep(0, L"шаг", CountingStep);
    g_stepsRun = 0;
    LogCapture log;
    EXPECT_EQ(comparator.Start({0, 7}, 8), 2u);
    ASSERT_TRUE(WaitFinished(comparator));
    EXPECT_EQ(g_stepsRun.load(), 1);
    EXPECT_EQ(comparator.GetFailures(), std::vector<std::wstring>{L"Не удалось запустить поток импорта"});
    EXPECT_EQ(log.Lines(1), std::vector<std::wstring>{L"Не удалось запустить поток импорта"});
    const auto debug = log.Lines(4);
    EXPECT_NE(std::find(debug.begin(), debug.end(), L"out_of_range"), debug.end());
    EXPECT_EQ(comparator.GetStepNames().at(0), L"шаг");
    // A new comparator already has step 0 with its own name; the SetStep call above replaced that
    // name in the other object.
    EXPECT_EQ(VEKASUI_Comparator(nullptr, L"").GetStepNames(),
              (std::map<std::int32_t, std::wstring>{{0, L"Нестандартные километры"}}));
}

}  // namespace
