// Statement timing and the statistics of the slowest statements.
#include <gtest/gtest.h>

#include <thread>

#include "common/dbfixture.h"
#include "dblib/connection/querystats.h"

namespace {

TEST(QueryStatistics, ReportsTheTenSlowestInAscendingOrder) {
    VQueryStatistics stats;
    double sum = 0;
    for (int i = 1; i <= 11; ++i) {
        // Distinct durations added out of order.
        double seconds = ((i * 7) % 11 + 1) * 0.5;
        // Because 7 and 11 share no factor, (i * 7) % 11 takes each value from 0 to 10 once: i = 1
        // gives 4.0 s, i = 2 gives 2.0 s and i = 11 gives 0.5 s. The sum is 0.5 * 66 = 33.0.
        sum += seconds;
        stats.Add(seconds, L"select " + std::to_wstring(i));
    }
    dbtest::LogCapture log;
    stats.Report();
    auto lines = log.Lines(4);
    // Two headings, ten statements and the total.
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(lines[0], L"Статистика времени выполнения запросов:");
    EXPECT_EQ(lines[1], L"10 запросов с наибольшим временем выполнения:");
    // The fastest (0.5 s) is gone; 1.0 s to 5.5 s in ascending order.
    for (int k = 0; k < 10; ++k) {
        // Integer division makes the whole seconds: k = 0 gives 1.000, k = 1 gives 1.500, k = 9
        // gives 5.500.
        std::wstring expected = L"[" + std::to_wstring((k + 2) / 2) + (k % 2 ? L".500" : L".000") + L" sec.] ";
        EXPECT_EQ(lines[2 + k].compare(0, expected.size(), expected), 0) << lines[2 + k];
    }
    // The total still holds the dropped 0.5 s; the ten listed statements add up to 32.5 only.
    EXPECT_EQ(lines[12], L"Суммарное время выполнения запросов: 33.000 sec.");
    EXPECT_DOUBLE_EQ(sum, 33.0);

    // An empty report: the two headings, the running total.
    dbtest::LogCapture again;
    // The first report emptied the list but kept the total, so this statement is listed alone and
    // the total grows to 33.250.
    stats.Add(0.25, L"select later");
    stats.Report();
    stats.Report();
    auto second = again.Lines(4);
    ASSERT_EQ(second.size(), 4u + 3u);
    EXPECT_EQ(second[1], L"1 запросов с наибольшим временем выполнения:");
    EXPECT_EQ(second[2], L"[0.250 sec.] select later");
    EXPECT_EQ(second[3], L"Суммарное время выполнения запросов: 33.250 sec.");
    EXPECT_EQ(second[5], L"0 запросов с наибольшим временем выполнения:");
    EXPECT_EQ(second[6], L"Суммарное время выполнения запросов: 33.250 sec.");
}

TEST(QueryStatistics, ThreadsAddAndReportSafely) {
    VQueryStatistics stats;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&stats, t] {
            // Thread 0 alone reports, ten times, at i = 0, 200 and so on to 1800, while the others
            // keep adding.
            for (int i = 0; i < 2000; ++i) {
                stats.Add(0.001 * (i % 50), L"q");
                if (t == 0 && i % 200 == 0) stats.Report();
            }
        });
    for (auto& th : threads) th.join();
    double expected = 0;
    for (int i = 0; i < 2000; ++i) expected += 0.001 * (i % 50);
    // Each thread adds 40 rounds of 1.225 s, 49 s in all, so about 392 s together. The tolerance
    // is there because the order of the additions, and with it the rounding, changes from run to
    // run.
    EXPECT_NEAR(stats.GetTotal(), 8 * expected, 1e-6);
    EXPECT_LE(stats.GetCount(), VQueryStatistics::MaxEntries);
}

TEST(QueryTimer, LogsTheStatementAndItsDurationAndCountsIt) {
    dbtest::LogCapture log;
    // These statistics outlive the test and may hold earlier statements, so the checks below
    // compare with this value instead of a fixed one.
    const double before = GetQueryStatistics().GetTotal();
    { VQueryTimer timer(L"select 1 from rdb$database", 0x1a2b); }
    auto lines = log.Lines(100);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], L"select 1 from rdb$database [0x1a2b]");
    // The digits behind the point are left open; the fixed length and the leading zero accept any
    // duration printed below one second.
    EXPECT_EQ(lines[1].size(), std::wstring(L"[0.000 sec.]").size());
    EXPECT_EQ(lines[1].substr(0, 3), L"[0.");
    EXPECT_EQ(lines[1].substr(6), L" sec.]");
    EXPECT_GE(GetQueryStatistics().GetTotal(), before);
    EXPECT_GE(GetQueryStatistics().GetCount(), 1u);
}

}  // namespace
