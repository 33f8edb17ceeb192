#include <gtest/gtest.h>

#include <algorithm>
#include <boost/filesystem.hpp>
#include <chrono>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "baselib/log.h"
#include "baselib/text.h"
#include "common/test_support.h"

using testing_support::ReadBytes;
using testing_support::TempFolder;

namespace {
const VTime kStamp(2024, 3, 5, 14, 7, 9, 42);

VLogRecord Stamped(const std::wstring& text, int level) { return VLogRecord(text, level, kStamp, false); }

using testing_support::W;
}  // namespace

TEST(Log, MultiLineRecordWritesExactLines) {
    TempFolder folder;
    std::string path = folder.File("trelvik.log");
    VLog log;
    log.Open(W(path), 3);
    log.Write(Stamped(L"a\n\nb", 3));
    log.Write(Stamped(L"Привет\n", 2));
    EXPECT_EQ(ReadBytes(path),
              "\xEF\xBB\xBF"
              "2024-03-05 14:07:09.042 [  3| info]  a\r\n"
              "2024-03-05 14:07:09.042 [  3| info>  b\r\n"
              "2024-03-05 14:07:09.042 [  2| warn]  \xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\r\n");
    ASSERT_EQ(log.GetRecordCount(), 3u);
    EXPECT_EQ(log.GetRecord(0).GetText(), L"a");
    EXPECT_FALSE(log.GetRecord(0).IsContinuation());
    EXPECT_EQ(log.GetRecord(1).GetText(), L"b");
    EXPECT_TRUE(log.GetRecord(1).IsContinuation());
    EXPECT_EQ(log.GetRecord(2).GetText(), L"Привет");
}

// A record handed over whole, moved or copied, is the first line of its text.
TEST(Log, AHandedOverRecordIsAFirstLine) {
    TempFolder folder;
    std::string path = folder.File("c.log");
    VLog log;
    log.Open(W(path), 3);
    const VLogRecord kept(L"copied", 3, kStamp, true);
    log.Write(kept);
    log.Write(VLogRecord(L"moved", 3, kStamp, true));
    EXPECT_EQ(ReadBytes(path),
              "\xEF\xBB\xBF"
              "2024-03-05 14:07:09.042 [  3| info]  copied\r\n"
              "2024-03-05 14:07:09.042 [  3| info]  moved\r\n");
    ASSERT_EQ(log.GetRecordCount(), 2u);
    EXPECT_FALSE(log.GetRecord(1).IsContinuation());
    EXPECT_EQ(log.GetRecord(1).GetText(), L"moved");
    EXPECT_EQ(kept.GetText(), L"copied");
}

TEST(Log, LevelFieldsOfUnnamedLevels) {
    TempFolder folder;
    std::string path = folder.File("l.log");
    VLog log;
    log.Open(W(path), 4);
    log.Write(Stamped(L"select 1", 100));
    log.Write(Stamped(L"x", 5));
    log.Write(Stamped(L"y", 1234));
    log.Write(Stamped(L"z", 4));
    log.Write(Stamped(L"e", 1));
    EXPECT_EQ(ReadBytes(path),
              "\xEF\xBB\xBF"
              "2024-03-05 14:07:09.042 [100|     ]  select 1\r\n"
              "2024-03-05 14:07:09.042 [  5|     ]  x\r\n"
              "2024-03-05 14:07:09.042 [1234|     ]  y\r\n"
              "2024-03-05 14:07:09.042 [  4|debug]  z\r\n"
              "2024-03-05 14:07:09.042 [  1|error]  e\r\n");
    // Level 4 viewer: only z and e.
    ASSERT_EQ(log.GetRecordCount(), 2u);
    EXPECT_EQ(log.GetRecord(0).GetText(), L"z");
}

TEST(Log, EmptyTextsLeaveNoTrace) {
    TempFolder folder;
    std::string path = folder.File("e.log");
    VLog log;
    log.Open(W(path), 3);
    for (const wchar_t* text : {L"", L"\n", L"\n\n\n"}) log.Write(Stamped(text, 1));
    EXPECT_EQ(ReadBytes(path), "\xEF\xBB\xBF");
    EXPECT_EQ(log.GetRecordCount(), 0u);
    log.SetLevel(1000);
    EXPECT_EQ(log.GetRecordCount(), 0u);
    // A carriage return stays part of its line.
    log.Write(Stamped(L"r\r\n", 3));
    EXPECT_EQ(log.GetRecord(0).GetText(), L"r\r");
}

TEST(Log, RecordsBeforeOpenReachHistoryOnly) {
    TempFolder folder;
    std::string path = folder.File("h.log");
    VLog log;
    EXPECT_EQ(log.GetLevel(), 3);
    log.Write(Stamped(L"early info", 3));
    log.Write(Stamped(L"early debug", 4));
    EXPECT_EQ(log.GetRecordCount(), 1u);
    log.Open(W(path), 3);
    EXPECT_EQ(ReadBytes(path), "\xEF\xBB\xBF");
    log.Write(Stamped(L"late debug", 4));
    log.Write(Stamped(L"late info", 3));
    EXPECT_EQ(ReadBytes(path),
              "\xEF\xBB\xBF"
              "2024-03-05 14:07:09.042 [  4|debug]  late debug\r\n"
              "2024-03-05 14:07:09.042 [  3| info]  late info\r\n");
    // Raising the level brings back every record in arrival order.
    log.SetLevel(4);
    ASSERT_EQ(log.GetRecordCount(), 4u);
    const wchar_t* expected[] = {L"early info", L"early debug", L"late debug", L"late info"};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(log.GetRecord(i).GetText(), expected[i]);
    log.SetLevel(3);
    ASSERT_EQ(log.GetRecordCount(), 2u);
    EXPECT_EQ(log.GetRecord(1).GetText(), L"late info");
    EXPECT_THROW(log.GetRecord(2), std::out_of_range);
}

TEST(Log, OpenCreatesBomOnlyAndKeepsExistingFile) {
    TempFolder folder;
    std::string path = folder.File("o.log");
    {
        VLog log;
        log.Open(W(path), 4);
        EXPECT_EQ(ReadBytes(path), "\xEF\xBB\xBF");
        log.Write(Stamped(L"one", 3));
    }
    std::string before = ReadBytes(path);
    VLog again;
    again.Open(W(path), 4);
    EXPECT_EQ(ReadBytes(path), before);
    again.Write(Stamped(L"two", 3));
    EXPECT_EQ(ReadBytes(path), before + "2024-03-05 14:07:09.042 [  3| info]  two\r\n");
}

TEST(Log, UnwritableFileLosesLinesOnly) {
    TempFolder folder;
    VLog log;
    log.Open(W(folder.File("missing/x.log")), 3);
    log.Write(Stamped(L"kept", 3));
    ASSERT_EQ(log.GetRecordCount(), 1u);
    EXPECT_FALSE(boost::filesystem::exists(folder.File("missing")));
}

TEST(Log, OpenReportsExistenceTestFailure) {
    TempFolder folder;
    std::string file = folder.File("plain");
    testing_support::WriteBytes(file, "x");
    VLog log;
    // A path through a regular file cannot be tested for existence.
    try {
        log.Open(W(file + "/x.log"), 3);
        FAIL() << "no error";
    } catch (const boost::filesystem::filesystem_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("exists", 0), 0u) << e.what();
    }
}

TEST(Log, ThreadsNeverInterleaveWithinARecord) {
    TempFolder folder;
    std::string path = folder.File("t.log");
    VLog log;
    log.Open(W(path), 3);
    auto worker = [&log](wchar_t tag) {
        for (int i = 0; i < 50; ++i) {
            std::wstring t(1, tag);
            log.Write(Stamped(t + L"1\n" + t + L"2\n" + t + L"3", 3));
        }
    };
    std::thread a(worker, L'a'), b(worker, L'b');
    a.join();
    b.join();
    std::istringstream lines(ReadBytes(path).substr(3));
    std::vector<std::string> texts;
    for (std::string line; std::getline(lines, line);) texts.push_back(line.substr(37));  // after stamp, level, name and closing
    ASSERT_EQ(texts.size(), 300u);
    for (size_t i = 0; i < texts.size(); i += 3) {
        char tag = texts[i][0];
        EXPECT_EQ(texts[i], std::string(1, tag) + "1\r");
        EXPECT_EQ(texts[i + 1], std::string(1, tag) + "2\r");
        EXPECT_EQ(texts[i + 2], std::string(1, tag) + "3\r");
    }
}

TEST(Log, StreamStatementWritesOneRecord) {
    VLog& log = GetLog();
    log.SetLevel(100);
    size_t before = log.GetRecordCount();
    VTime start = VTime::Now();
    VLogStream(4) << L"Таблица " << "\xD0\xA2" << std::string("=") << 2.0 / 3 << L' ' << 7 << std::hex << L" "
                  << 255;
    ASSERT_EQ(log.GetRecordCount(), before + 1);
    VLogRecord record = log.GetRecord(before);
    EXPECT_EQ(record.GetText(), L"Таблица Т=0.67 7 ff");
    EXPECT_EQ(record.GetLevel(), 4);
    EXPECT_FALSE(record.GetTime() < start);
    log.SetLevel(3);
}

TEST(Log, LevelNames) {
    const wchar_t* names[] = {L"", L"error", L"warn", L"info", L"debug", L""};
    for (int level = 0; level <= 5; ++level) EXPECT_EQ(GetLogLevelName(level), names[level]);
    EXPECT_EQ(GetLogLevelName(100), L"");
    EXPECT_EQ(VLogRecord(std::string("\xD0\x9F"), 2).GetText(), L"П");
}

namespace {
// Records of about 4 KB each: a few thousand of them fill a list's budget.
std::wstring Numbered(size_t n) {
    std::wstring text = L"#" + std::to_wstring(n) + L" ";
    return text + std::wstring(1000 - text.size(), L'x');
}
size_t NumberOf(const std::wstring& text) { return std::stoul(text.substr(1)); }

size_t CountLines(const std::string& path) {
    const std::string bytes = ReadBytes(path);
    return size_t(std::count(bytes.begin(), bytes.end(), '\n'));
}
}  // namespace

TEST(Log, ListsKeepTheNewestRecordsWithinTheirBudgetAndTheFileKeepsAll) {
    TempFolder folder;
    const std::string path = folder.File("bounded.log");
    VLog log;
    log.Open(W(path), 3);
    // Odd records are debug lines: the viewer list at level 3 gets half of
    // the records, so its budget reaches further back than the history's.
    const size_t total = 2 * (3 * VLog::kListBudget / (2000 * sizeof(wchar_t)));  // even: the last one is debug
    for (size_t n = 0; n < total; ++n) log.Write(Stamped(Numbered(n), n % 2 ? 4 : 3));
    EXPECT_EQ(CountLines(path), total);

    auto numbers = [&log] {
        std::vector<size_t> kept;
        for (size_t i = 0; i < log.GetRecordCount(); ++i) kept.push_back(NumberOf(log.GetRecord(i).GetText()));
        return kept;
    };
    // The viewer list: the newest info records, in order, up to the last one.
    const std::vector<size_t> info = numbers();
    ASSERT_GT(info.size(), 100u);
    ASSERT_LT(info.size(), total / 2);
    for (size_t i = 0; i < info.size(); ++i) EXPECT_EQ(info[i], total - 2 * (info.size() - i)) << i;

    // The history, seen through the rebuilt viewer list: every record from
    // the oldest kept one on, and fewer records than the viewer list reached.
    log.SetLevel(4);
    const std::vector<size_t> history = numbers();
    ASSERT_GT(history.size(), 100u);
    ASSERT_LT(history.size(), info.size() * 2);
    for (size_t i = 0; i < history.size(); ++i) ASSERT_EQ(history[i], total - history.size() + i) << i;
    // Back at level 3 the viewer list holds the info records of the kept history only.
    log.SetLevel(3);
    const std::vector<size_t> infoAgain = numbers();
    EXPECT_EQ(infoAgain.size(), size_t(std::count_if(history.begin(), history.end(), [](size_t n) { return n % 2 == 0; })));
    EXPECT_EQ(infoAgain.front(), history[history[0] % 2]);
    EXPECT_EQ(infoAgain.back(), total - 2);
}

TEST(Log, AViewerFollowsTheTrimmedListThroughTheAppendedCount) {
    VLog log;
    // A viewer that shows every record once, in order, as it polls.
    std::vector<std::wstring> shown;
    std::uint64_t seen = 0;
    auto poll = [&] {
        const std::uint64_t appended = log.GetAppendedCount();
        const std::size_t count = log.GetRecordCount();
        const std::uint64_t fresh = appended - seen;
        if (fresh >= count) shown.clear();  // everything it holds is new
        for (std::size_t i = count - std::min<std::uint64_t>(fresh, count); i < count; ++i)
            shown.push_back(log.GetRecord(i).GetText());
        seen = appended;
    };
    size_t n = 0;
    // Fill the list until it is trimmed at its front, polling now and then.
    while (log.GetAppendedCount() <= log.GetRecordCount() + 10) {
        log.Write(Stamped(Numbered(n++), 3));
        if (n % 97 == 0) poll();
    }
    const std::size_t full = log.GetRecordCount();
    for (int k = 0; k < 5; ++k) log.Write(Stamped(Numbered(n++), 3));
    EXPECT_EQ(log.GetRecordCount(), full);  // the count alone shows nothing new
    poll();
    ASSERT_EQ(shown.size(), n);
    for (size_t i = 0; i < n; ++i) ASSERT_EQ(NumberOf(shown[i]), i);

    // A rebuild is new as a whole: the viewer starts again from the list.
    log.Write(Stamped(L"debug", 4));
    log.SetLevel(4);
    poll();
    ASSERT_EQ(shown.size(), log.GetRecordCount());
    EXPECT_EQ(shown.back(), L"debug");
    EXPECT_EQ(shown.front(), log.GetRecord(0).GetText());
}

TEST(Log, TheOpenFileFollowsRemovalAndAnotherOpen) {
    TempFolder folder;
    const std::string first = folder.File("first.log"), second = folder.File("second.log");
    const std::string line = "2024-03-05 14:07:09.042 [  3| info]  ";
    VLog log;
    log.Open(W(first), 3);
    log.Write(Stamped(L"a", 3));
    ASSERT_EQ(ReadBytes(first), "\xEF\xBB\xBF" + line + "a\r\n");
    // Removed while open: noticed at the next check, and the next line
    // begins a new file.
    boost::filesystem::remove(first);
    std::this_thread::sleep_for(VLog::kFileCheckInterval + std::chrono::milliseconds(50));
    log.Write(Stamped(L"b", 3));
    EXPECT_EQ(ReadBytes(first), "\xEF\xBB\xBF" + line + "b\r\n");
    // Another path: the lines go there at once, the first file stays as it is.
    log.Open(W(second), 3);
    log.Write(Stamped(L"c", 3));
    EXPECT_EQ(ReadBytes(second), "\xEF\xBB\xBF" + line + "c\r\n");
    EXPECT_EQ(ReadBytes(first), "\xEF\xBB\xBF" + line + "b\r\n");
}

TEST(Log, TheTextOfATemporaryRecordIsACopy) {
    static_assert(std::is_same_v<decltype(std::declval<VLogRecord>().GetText()), std::wstring>);
    static_assert(std::is_same_v<decltype(std::declval<const VLogRecord&>().GetText()), const std::wstring&>);
    VLog log;
    log.Write(Stamped(L"first record, long enough to live on the heap", 3));
    log.Write(Stamped(L"second", 3));
    // The pattern a viewer writes: the reference holds the temporary's text.
    const auto& text = log.GetRecord(0).GetText();
    const auto& other = log.GetRecord(1).GetText();
    EXPECT_EQ(text, L"first record, long enough to live on the heap");
    EXPECT_EQ(other, L"second");
}
