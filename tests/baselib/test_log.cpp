#include <gtest/gtest.h>

#include <boost/filesystem.hpp>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "baselib/log.h"
#include "baselib/text.h"
#include "common/test_support.h"

using testing_support::ReadBytes;
using testing_support::TempFolder;

namespace {
const VTime kStamp(2024, 3, 5, 14, 7, 9, 42);

VLogRecord Stamped(const std::wstring& text, int level) { return VLogRecord(text, level, kStamp, false); }

std::wstring W(const std::string& s) { return StringToWString(s); }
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
