// Backup and restore through the service manager, and the start of backup files.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include <algorithm>
#include <boost/filesystem.hpp>
#include <chrono>
#include <fstream>
#include <functional>
#include <latch>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>
#include <utility>

#include "baselib/exceptions.h"
#include "baselib/text.h"
#include "common/test_support.h"
#include "common/waits.h"
#include "common/dbfixture.h"
#include "svcfixture.h"
#include "dblib/client/ibapi.h"
#include "dblib/services/backup.h"
#include "dblib/services/databasefile.h"
#include "dblib/services/serviceoutput.h"
#include "dblib/services/servicerequest.h"
#include "progressrecorder.h"

namespace {

using testing_support::FromHex;
using testing_support::TempFolder;
using testing_support::WriteBytes;

// A backup header record: type 0, then the attributes, then the end code.
std::string Header(const std::string& attributes) { return std::string(1, '\0') + attributes + std::string(1, '\0'); }
std::string Attribute(char code, const std::string& value) {
    return std::string(1, code) + char(value.size()) + value;
}
std::string Format(int version) { return Attribute(2, std::string(1, char(version)) + std::string(3, '\0')); }

TEST(BackupHeader, ClassifiesTheFormatVersion) {
    TempFolder folder;
    struct Case {
        const char* name;
        std::string bytes;
        VServerVersion expected;
    };
    const std::string date = Attribute(1, "20 Jan 2024 10:00");
    const Case cases[] = {
        {"format 10", Header(date + Format(10)), SV_30},
        {"format 8", Header(date + Format(8)), SV_21},
        {"format 9", Header(date + Format(9)), SV_UNKNOWN},
        {"long attribute skipped", Header(Attribute(7, std::string(200, '\x02')) + Format(10)), SV_30},
        {"no format attribute", Header(date), SV_NULL},
        {"database file", FromHex("01 00 39 30 00 10"), SV_NULL},
        {"cut inside an attribute", std::string(1, '\0') + "\x01\x20" "abc", SV_NULL},
        {"format without value", std::string(1, '\0') + std::string("\x02\x00", 2), SV_NULL},
        {"empty file", "", SV_NULL},
    };
    for (const Case& c : cases) {
        const std::string path = folder.File("case.fbk");
        WriteBytes(path, c.bytes);
        EXPECT_EQ(GetBackupVersionClass(path.c_str()), c.expected) << c.name;
    }
    EXPECT_EQ(GetBackupVersionClass(folder.File("missing.fbk").c_str()), SV_NULL);
    EXPECT_EQ(GetBackupVersionClass(nullptr), SV_NULL);
}

TEST(BackupHeader, ListsTheAttributes) {
    TempFolder folder;
    const std::string path = folder.File("header.fbk");
    WriteBytes(path, Header(Attribute(1, "20 Jan 2024") + Format(10) + Attribute(3, "\x13") + Attribute(4, "\x01") +
                            Attribute(5, std::string(1, '\0')) + Attribute(6, FromHex("00 80 00 00")) +
                            Attribute(9, "skipped") + Attribute(7, "/db/x.fdb") + Attribute(8, "\x01") +
                            Attribute(6, FromHex("FF FF FF FF"))) +
                         "trailing bytes after the end");
    EXPECT_EQ(ReadBackupHeader(path.c_str()),
              "Дата резервного копирования: 20 Jan 2024\n"
              "Версия бэкапа: 10\n"
              "Версия ОС: \x13\n"
              "Сжатие: 1\n"
              "Переносимость: 0\n"
              "Размер блока: 32768\n"
              "Файл БД: /db/x.fdb\n"
              "Backup volume: 1\n"
              "Размер блока: -1\n");
    // A file that is no backup, one that cannot be opened, and one cut off
    // inside an attribute: the text holds only what was read whole.
    WriteBytes(path, FromHex("01 00 39 30"));
    EXPECT_EQ(ReadBackupHeader(path.c_str()), "DB files are not supported.");
    EXPECT_EQ(ReadBackupHeader(folder.File("missing.fbk").c_str()), "");
    WriteBytes(path, std::string(1, '\0') + Format(10) + Attribute(7, "/db/x.fdb").substr(0, 6));
    EXPECT_EQ(ReadBackupHeader(path.c_str()), "Версия бэкапа: 10\n");
}

TEST(BackupRequests, BlocksByteForByte) {
    EXPECT_EQ(MakeBackupRequest("/d.fdb", "/b.fbk").Bytes(),
              FromHex("01 6A 06 00") + "/d.fdb" + FromHex("05 06 00") + "/b.fbk" + FromHex("6B"));
    EXPECT_EQ(MakeRestoreRequest("/b.fbk", "/d.fdb", false, 0x2000).Bytes(),
              FromHex("02 05 06 00") + "/b.fbk" + FromHex("6A 06 00") + "/d.fdb" + FromHex("6C 00 20 00 00 6B"));
    EXPECT_EQ(MakeRestoreRequest("/b.fbk", "/d.fdb", true, 0x2000).Bytes(),
              FromHex("02 05 06 00") + "/b.fbk" + FromHex("6A 06 00") + "/d.fdb" + FromHex("0D 07 00") + "WIN1251" +
                  FromHex("0E 07 00") + "WIN1251" + FromHex("6C 00 20 00 00 6B"));
}

TEST(BackupRequests, BlocksGrowUpToTheLargestTheServerTakes) {
    // 1 + 3 + 3 + 1 bytes around the backup's paths, 1 + 3 + 3 + 5 + 1 around
    // the restore's, 20 more with the character-set items; at most 65535.
    EXPECT_EQ(MakeBackupRequest(std::string(255, 'd'), std::string(65272, 'b')).Size(), 65535u);
    EXPECT_THROW(MakeBackupRequest(std::string(255, 'd'), std::string(65273, 'b')), std::out_of_range);
    EXPECT_EQ(MakeRestoreRequest(std::string(65000, 'b'), std::string(522, 'd'), false, 0x2000).Size(), 65535u);
    EXPECT_THROW(MakeRestoreRequest(std::string(65000, 'b'), std::string(523, 'd'), false, 0x2000), std::out_of_range);
    EXPECT_EQ(MakeRestoreRequest(std::string(65000, 'b'), std::string(502, 'd'), true, 0x2000).Size(), 65535u);
    EXPECT_THROW(MakeRestoreRequest(std::string(65000, 'b'), std::string(503, 'd'), true, 0x2000), std::out_of_range);
    EXPECT_THROW(MakeRestoreRequest(std::string(70000, 'b'), "d", false, 0x2000), std::out_of_range);
    // A refused item leaves the block as it was.
    VServiceRequest full(1);
    full.AddText(106, std::string(65531, 'x'));
    ASSERT_EQ(full.Size(), 65535u);
    EXPECT_THROW(full.AddFlag(107), std::out_of_range);
    EXPECT_THROW(full.AddNumber(108, 1), std::out_of_range);
    EXPECT_EQ(full.Size(), 65535u);
    VServiceRequest request(1);
    EXPECT_THROW(request.AddText(106, std::string(65532, 'x')), std::out_of_range);
    EXPECT_EQ(request.Size(), 1u);
}

TEST(BackupRequests, DatabasePathsTheBackupCannotKeepAreRefused) {
    // The backup keeps the database's name behind a one-byte length.
    EXPECT_NO_THROW(MakeBackupRequest(std::string(255, 'd'), "b"));
    for (const auto& make : {MakeBackupRequest, MakeDamagedBackupRequest}) {
        try {
            make(std::string(256, 'd'), "b");
            ADD_FAILURE() << "a 256-byte database path was taken";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("255"), std::string::npos) << e.what();
        }
    }
}

TEST(WrittenBackup, JudgedWhereThisMachineCanReadIt) {
    TempFolder folder;
    const std::string backup = folder.File("копия.fbk");
    const std::string notBackup = folder.File("не копия.fbk");
    WriteBytes(backup, Header(Format(10)));
    WriteBytes(notBackup, "\x01 not a backup");
    struct Case {
        const char* server;
        std::string path;
        bool refused;
    };
    const Case cases[] = {
        {"localhost", backup, false},
        {"localhost", notBackup, true},
        {"", notBackup, true},
        {"127.0.0.1", notBackup, true},
        {"LOCALHOST/3050", notBackup, true},
        // Where the server's file is not this machine's to read, the server's
        // report stands.
        {"dbhost", notBackup, false},
        {"10.0.0.7/3050", notBackup, false},
        {"localhost", folder.File("нет.fbk"), false},
    };
    for (const Case& c : cases) {
        if (c.refused) {
            EXPECT_THROW(CheckWrittenBackup(c.server, c.path), std::runtime_error) << c.server << " " << c.path;
        } else {
            EXPECT_NO_THROW(CheckWrittenBackup(c.server, c.path)) << c.server << " " << c.path;
        }
    }
}

// Answers of the output query, one per call.
class ScriptedOutput {
public:
    explicit ScriptedOutput(std::vector<std::string> answers) : answers_(std::move(answers)) {}
    VServiceQuery Query() {
        return [this](char* answer, unsigned short size) {
            ASSERT_LT(next_, answers_.size()) << "queried past the end of the output";
            const std::string& a = answers_[next_++];
            std::copy(a.begin(), a.begin() + std::min<size_t>(a.size(), size), answer);
        };
    }
    size_t Calls() const { return next_; }

private:
    std::vector<std::string> answers_;
    size_t next_ = 0;
};

// An answer of the output query: the bytes, then the mark that follows them
// (2: more output, 1: the end).
std::string Piece(const std::string& bytes, char next = '\x02') {
    return std::string(1, '\x3F') + char(bytes.size() & 0xFF) + char(bytes.size() >> 8) + bytes + next + '\x01';
}

TEST(ServiceOutput, LinesCutBetweenPiecesAreLoggedWholeAndTheLastIsTheMessage) {
    dbtest::ProgressRecorder recorder;
    dbtest::LogCapture log;
    ScriptedOutput output({Piece("gbak: one\ngbak: t"), Piece("wo\r\n\n"), Piece("gbak: three\ngbak: fo", '\x01')});
    VProgressPtr window = MakeProgressWindow(1, L"Окно", false);
    std::vector<std::string> seen;
    const VServiceOutput result =
        RunServiceOutput(output.Query(), window.get(), [&seen](const std::string& line) { seen.push_back(line); });
    EXPECT_EQ(result.lines, 4u);
    EXPECT_FALSE(result.failed);
    EXPECT_EQ(seen, (std::vector<std::string>{"gbak: one", "gbak: two", "gbak: three", "gbak: fo"}));
    EXPECT_EQ(log.Lines(4),
              (std::vector<std::wstring>{L"gbak: one", L"gbak: two", L"gbak: three", L"gbak: fo", L"Завершение операции"}));
    const auto& shown = *recorder.Windows().at(0);
    ASSERT_FALSE(shown.messages.empty());
    EXPECT_EQ(shown.messages.back(), L"gbak: fo") << "the service's current step";
    EXPECT_GE(shown.pulses, 1);
    EXPECT_EQ(output.Calls(), 3u);
}

// Thousands of lines move the window a few times a second, not once a line.
TEST(ServiceOutput, TheWindowHearsOfTheOutputAFewTimesASecond) {
    dbtest::ProgressRecorder recorder;
    dbtest::LogCapture log;
    std::vector<std::string> answers;
    for (int piece = 0; piece < 80; ++piece) {
        std::string bytes;
        for (int line = 0; line < 100; ++line) bytes += "gbak:writing data for table T" + std::to_string(piece) + "\n";
        answers.push_back(Piece(bytes, piece == 79 ? '\x01' : '\x02'));
    }
    ScriptedOutput output(answers);
    VProgressPtr window = MakeProgressWindow(1, L"Окно", false);
    const auto started = std::chrono::steady_clock::now();
    const VServiceOutput result = RunServiceOutput(output.Query(), window.get());
    const auto elapsed = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(result.lines, 8000u);
    const auto& shown = *recorder.Windows().at(0);
    EXPECT_GE(shown.pulses, 1);
    EXPECT_LE(shown.pulses, 2 + elapsed / ServiceProgressInterval) << "one pulse a line would be 8000";
    EXPECT_EQ(shown.messages.back(), L"gbak:writing data for table T79");
}

TEST(ServiceOutput, ErrorMarksEndTheLoopAndAreReported) {
    struct Case {
        const char* name;
        std::vector<std::string> answers;
        std::vector<std::wstring> log;
        bool failed;
    };
    const Case cases[] = {
        {"mark after a piece", {Piece("x\n", '\x03')}, {L"x", L"Ошибка ... <3>"}, true},
        {"negative mark", {Piece("x", '\xF0')}, {L"x", L"Ошибка ... <-16>"}, true},
        {"mark of an empty piece", {Piece("", '\x05')}, {L"Ошибка ... <5>"}, true},
        {"piece longer than the answer", {std::string("\x3F\xFF\xFF", 3)}, {L"Ошибка ... <2>"}, true},
        {"no output item", {std::string("\x01", 1)}, {}, false},
        {"nothing ready yet, then the end", {Piece("", '\x04'), Piece("y", '\x01')}, {L"y", L"Завершение операции"}, false},
    };
    for (const Case& c : cases) {
        dbtest::LogCapture log;
        ScriptedOutput output(c.answers);
        const VServiceOutput result = RunServiceOutput(output.Query(), nullptr);
        EXPECT_EQ(result.failed, c.failed) << c.name;
        EXPECT_EQ(log.Lines(4), c.log) << c.name;
    }
}

// A service whose output queries get the answers given, one per query; the
// last one fails with the server's error, its answer as given.
class FailingOutput : public VServiceCalls {
public:
    explicit FailingOutput(std::vector<std::string> answers) : answers_(std::move(answers)) {
        previous_ = SetServiceCalls(this);
    }
    ~FailingOutput() override { SetServiceCalls(previous_); }

    void Start(VIBService&, const std::string&, std::intptr_t*) override {}
    void Query(VIBService&, char item, char* answer, unsigned short size, std::intptr_t* status) override {
        EXPECT_EQ(item, char(isc_info_svc_to_eof));
        ASSERT_LT(calls, answers_.size()) << "queried after the failure";
        const std::string& a = answers_[calls++];
        std::copy(a.begin(), a.begin() + std::min<size_t>(a.size(), size), answer);
        if (calls < answers_.size()) return;
        status[0] = 1;
        status[1] = isc_gbak_read_error;
        status[2] = isc_arg_end;
    }

    size_t calls = 0;

private:
    std::vector<std::string> answers_;
    VServiceCalls* previous_ = nullptr;
};

// Each reader of an action's output takes the lines, or bytes, of the answer
// that brings the failure before it throws the failure: a late server sends
// an action's last lines and its failure in one answer.
TEST(ServiceOutput, TheLinesOfTheAnswerThatFailsAreReadBeforeItsFailure) {
    const std::vector<std::string> answers{Piece("gbak: one\n"), Piece("gbak: created database\ngbak: two", '\x01')};
    // What each reader saw: its lines, each followed by a line end, or its bytes.
    using Reader = std::function<void(VIBService&, std::string& seen)>;
    const auto line = [](std::string& seen) { return [&seen](const std::string& l) { seen += l + "\n"; }; };
    const std::string lines = "gbak: one\ngbak: created database\ngbak: two\n";
    const struct {
        const char* name;
        Reader read;
        std::string seen;
    } readers[] = {
        {"lines", [&](VIBService& service, std::string& seen) { RunServiceOutput(service, nullptr, line(seen)); },
         lines},
        {"lines of an action that writes into this process",
         [&](VIBService& service, std::string& seen) {
             RunServiceWriteOutput(service, nullptr, [] { return std::uint64_t(0); }, line(seen));
         },
         lines},
        {"bytes",
         [](VIBService& service, std::string& seen) {
             RunServiceStream(service, nullptr, [&seen](const std::string& piece) { seen += piece; });
         },
         lines.substr(0, lines.size() - 1)},
    };
    for (const auto& r : readers) {
        SCOPED_TRACE(r.name);
        FailingOutput server(answers);
        VIBService service;
        std::string seen;
        try {
            r.read(service, seen);
            ADD_FAILURE() << "a failed query was success";
        } catch (const VServiceFailure& e) {
            EXPECT_EQ(e.Code(), isc_gbak_read_error) << e.what();
        }
        EXPECT_EQ(server.calls, answers.size());
        EXPECT_EQ(seen, r.seen);
    }
}

// A server scripted for an action that reads its standard input: each query
// gets the next reply, and what each query sent is kept. The query failAt
// fails, with its reply where one is given for it.
class ScriptedInputServer : public VServiceCalls {
public:
    explicit ScriptedInputServer(std::vector<std::string> replies, size_t failAt = SIZE_MAX)
        : replies_(std::move(replies)), failAt_(failAt) {
        previous_ = SetServiceCalls(this);
    }
    ~ScriptedInputServer() override { SetServiceCalls(previous_); }

    void Start(VIBService&, const std::string&, std::intptr_t*) override {}
    void Query(VIBService&, char, char*, unsigned short, std::intptr_t*) override { ADD_FAILURE() << "a plain query"; }
    void Exchange(VIBService&, const std::string& send, const std::string& ask, char* answer, unsigned short size,
                  std::intptr_t* status) override {
        EXPECT_EQ(ask, std::string("\x4E\x3F", 2)) << "standard input and the output asked for";
        sent.push_back(send);
        const size_t call = sent.size() - 1;
        if (call == failAt_) {
            status[0] = 1;
            status[1] = isc_gbak_read_error;
            status[2] = isc_arg_end;
            if (call >= replies_.size()) return;
        }
        ASSERT_LT(call, replies_.size()) << "queried after the action ended";
        std::memcpy(answer, replies_[call].data(), std::min<size_t>(size, replies_[call].size()));
    }

    std::vector<std::string> sent;

private:
    std::vector<std::string> replies_;
    size_t failAt_;
    VServiceCalls* previous_ = nullptr;
};

// Reply items: the server asks for so many bytes of input; output it wrote.
std::string Asks(std::uint32_t bytes) {
    std::string item(1, '\x4E');
    for (int i = 0; i < 4; ++i) item += char((bytes >> (8 * i)) & 0xFF);
    return item;
}
std::string Output(const std::string& text) {
    return std::string(1, '\x3F') + char(text.size() & 0xFF) + char(text.size() >> 8) + text;
}
const std::string ReplyEnd(1, '\x01');

// The piece of input a query sent, or "none" when it sent no input item;
// every query first asks the server to wait up to a second, and ends its items.
std::string SentPiece(const std::string& send) {
    const std::string wait = FromHex("40 04 00 01 00 00 00");
    EXPECT_EQ(send.substr(0, wait.size()), wait);
    EXPECT_EQ(send.back(), '\x01');
    if (send.size() == wait.size() + 1) return "none";
    EXPECT_EQ(send[wait.size()], '\x3E');
    const size_t length = size_t(static_cast<unsigned char>(send[wait.size() + 1])) |
                          size_t(static_cast<unsigned char>(send[wait.size() + 2])) << 8;
    EXPECT_EQ(send.size(), wait.size() + 3 + length + 1);
    return send.substr(wait.size() + 3, length);
}

// The input goes in the pieces the server asks for, none longer than one
// query holds, then an empty piece for its end; the server's output is read
// meanwhile, its lines logged and the last one shown.
TEST(ServiceInput, SendsThePiecesTheServerAsksForThenItsEnd) {
    std::string backup(70000, '\0');
    for (size_t i = 0; i < backup.size(); ++i) backup[i] = char(i * 7 + i / 251);
    ScriptedInputServer server({Asks(100000) + Output("") + ReplyEnd, Asks(100000) + ReplyEnd,
                                Asks(100000) + Output("") + ReplyEnd, Asks(0) + Output("gbak: one\ngbak: t") + ReplyEnd,
                                std::string(1, '\x04') + ReplyEnd, Asks(0) + Output("wo\n") + ReplyEnd,
                                Asks(0) + Output("") + ReplyEnd});
    dbtest::ProgressRecorder recorder;
    dbtest::LogCapture log;
    std::istringstream input(backup);
    VIBService service;
    VProgressPtr window = MakeProgressWindow(1, L"Окно", false);
    std::vector<std::string> seen;
    const VServiceOutput result =
        RunServiceInput(service, window.get(), input, [&seen](const std::string& line) { seen.push_back(line); });
    EXPECT_FALSE(result.failed);
    EXPECT_EQ(seen, (std::vector<std::string>{"gbak: one", "gbak: two"}));
    ASSERT_EQ(server.sent.size(), 7u);
    std::vector<size_t> lengths;
    std::string received;
    for (const std::string& send : server.sent) {
        const std::string piece = SentPiece(send);
        lengths.push_back(piece == "none" ? SIZE_MAX : piece.size());
        if (piece != "none") received += piece;
    }
    EXPECT_EQ(lengths, (std::vector<size_t>{SIZE_MAX, ServiceInputPiece, 70000 - ServiceInputPiece, 0, SIZE_MAX,
                                            SIZE_MAX, SIZE_MAX}));
    EXPECT_TRUE(received == backup) << "the input arrives whole and in order";
    EXPECT_EQ(log.Lines(4), (std::vector<std::wstring>{L"gbak: one", L"gbak: two", L"Завершение операции"}));
    ASSERT_FALSE(recorder.Windows().at(0)->messages.empty());
    EXPECT_EQ(recorder.Windows().at(0)->messages.back(), L"gbak: two");
}

// A failure the server reports ends the action with its own cause, and input
// that cannot be read to its end is said to be so; neither is success. The
// lines that come with the failure, in one answer, are read first.
TEST(ServiceInput, FailuresEndTheActionAndAreThrown) {
    const struct {
        const char* name;
        std::vector<std::string> replies;
        std::vector<std::string> lines;
    } failures[] = {
        {"a failure alone", {Asks(10) + ReplyEnd}, {}},
        {"a failure whose answer asks for more", {Asks(10) + ReplyEnd, Asks(10) + ReplyEnd}, {}},
        {"the last lines and the failure in one answer",
         {Asks(10) + ReplyEnd,
          Asks(0) + Output("gbak: created database x.fdb\ngbak:ERROR:unexpected end of file\n") + ReplyEnd},
         {"gbak: created database x.fdb", "gbak:ERROR:unexpected end of file"}},
    };
    for (const auto& c : failures) {
        SCOPED_TRACE(c.name);
        ScriptedInputServer server(c.replies, 1);
        dbtest::LogCapture log;
        std::istringstream input("0123456789");
        VIBService service;
        std::vector<std::string> seen;
        try {
            RunServiceInput(service, nullptr, input, [&seen](const std::string& line) { seen.push_back(line); });
            ADD_FAILURE() << "a failed query was success";
        } catch (const VServiceFailure& e) {
            EXPECT_EQ(e.Code(), isc_gbak_read_error) << e.what();
        }
        EXPECT_EQ(server.sent.size(), 2u) << "no query after the failure";
        EXPECT_EQ(seen, c.lines);
        const std::vector<std::wstring> logged = log.Lines(4);
        EXPECT_EQ(std::count(logged.begin(), logged.end(), L"Завершение операции"), 0)
            << "a failed action's output was logged as ended well";
    }
    {
        // Reading breaks off after the first bytes.
        struct BrokenFile : std::streambuf {
            bool given = false;
            int_type underflow() override {
                if (given) throw std::ios_base::failure("read error");
                given = true;
                setg(bytes, bytes, bytes + 4);
                return traits_type::to_int_type(bytes[0]);
            }
            char bytes[4] = {'a', 'b', 'c', 'd'};
        } file;
        std::istream input(&file);
        ScriptedInputServer server({Asks(10) + ReplyEnd, Asks(10) + ReplyEnd, Asks(0) + Output("") + ReplyEnd});
        VIBService service;
        try {
            RunServiceInput(service, nullptr, input);
            ADD_FAILURE() << "a backup read only in part was success";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("Не удалось прочитать файл резервной копии до конца."),
                      std::string::npos)
                << e.what();
        }
    }
}

TEST(RestoreVersions, RefusalsAndCharacterSetRepairs) {
    struct Case {
        VServerVersion backup, server;
        const wchar_t* description;  // null: accepted
        std::vector<std::wstring> log;
        bool fix;
        bool located;
    };
    const Case cases[] = {
        {SV_NULL, SV_30, L"Невозможно определить версию резервной копии.", {L"Restore: SV_NULL"}, false, true},
        {SV_UNKNOWN, SV_30, L"Неизвестная версия резервной копии.", {L"Restore: SV_UNKNOWN"}, false, true},
        {SV_30, SV_21, L"Резервная копия сделана на более новой версии Firebird.",
         {L"Restore: BackupVersion=3 > ServerVersion=2."}, false, false},
        {SV_21, SV_30, nullptr,
         {L"Restore: SV_21 backup (using FIX_FSS_DATA WIN1251)", L"Restore: SV_21 backup (using FIX_FSS_METADATA WIN1251)"},
         true, false},
        {SV_30, SV_30, nullptr, {}, false, false},
        {SV_21, SV_21, nullptr, {}, false, false},
    };
    for (const Case& c : cases) {
        dbtest::LogCapture log;
        if (c.description) {
            try {
                CheckRestoreVersions(c.backup, c.server);
                ADD_FAILURE() << "accepted " << c.backup << " on " << c.server;
            } catch (const VException& e) {
                EXPECT_EQ(e.GetMessage(), L"Ошибка Firebird.");
                EXPECT_EQ(e.GetDescription(), c.description);
                EXPECT_EQ(e.GetLocation().empty(), !c.located);
            }
        } else {
            EXPECT_EQ(CheckRestoreVersions(c.backup, c.server), c.fix) << c.backup << " on " << c.server;
        }
        EXPECT_EQ(log.Lines(4), c.log) << c.backup << " on " << c.server;
    }
}

using dbtest::ExpectedRoutes;
using dbtest::Routes;
using LocalBackup = dbtest::RoutesDatabase;

TEST_F(LocalBackup, BackupThenRestoreGivesTheSameRows) {
    dbtest::ProgressRecorder recorder;
    dbtest::LogCapture log;
    const std::string backup = folder_->File("копия.fbk");
    const auto started = std::chrono::steady_clock::now();
    BackupDatabase(service_, source_, backup);
    const auto elapsed = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(GetBackupVersionClass(backup.c_str()), SV_30);
    EXPECT_NE(ReadBackupHeader(backup.c_str()).find("Версия бэкапа: 10\n"), std::string::npos);
    ASSERT_EQ(recorder.Windows().size(), 1u);
    const auto& backupWindow = *recorder.Windows()[0];
    EXPECT_EQ(backupWindow.title, L"Резервное копирование БД");
    EXPECT_EQ(backupWindow.gauges, 1u);
    EXPECT_FALSE(backupWindow.cancellable);
    EXPECT_TRUE(backupWindow.deleted);
    const auto lines = log.Lines(4);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), L"Завершение операции");
    ASSERT_GE(lines.size(), 2u);
    // The window shows the service's last step and moves a few times a
    // second, not once a line.
    ASSERT_FALSE(backupWindow.messages.empty());
    EXPECT_EQ(backupWindow.messages.back(), lines[lines.size() - 2]);
    EXPECT_GE(backupWindow.pulses, 1);
    EXPECT_LE(backupWindow.pulses, 2 + elapsed / ServiceProgressInterval);
    EXPECT_LT(size_t(backupWindow.pulses), lines.size() - 1);
    // The end in one line, with its time.
    const auto info = log.Lines(3);
    ASSERT_FALSE(info.empty());
    EXPECT_EQ(info.back().rfind(L"Резервное копирование БД выполнено за 00:00:", 0), 0u) << info.back();

    const std::string restored = folder_->File("восстановленная.fdb");
    RestoreDatabase(service_, backup, restored);
    ASSERT_EQ(recorder.Windows().size(), 2u);
    EXPECT_EQ(recorder.Windows()[1]->title, L"Восстановление БД из файла");
    EXPECT_TRUE(recorder.Windows()[1]->deleted);
    EXPECT_GT(recorder.Windows()[1]->pulses, 0);
    EXPECT_EQ(Routes(restored), ExpectedRoutes());
}

TEST_F(LocalBackup, FailuresAreNeverSuccess) {
    dbtest::ProgressRecorder recorder;
    const std::string backup = folder_->File("копия.fbk");
    // A database that does not exist, and a backup into a missing folder.
    EXPECT_THROW(BackupDatabase(service_, folder_->File("нет.fdb"), backup), std::runtime_error);
    EXPECT_THROW(BackupDatabase(service_, source_, folder_->File("нет/копия.fbk")), std::runtime_error);
    for (const auto& window : recorder.Windows()) EXPECT_TRUE(window->deleted);

    // A restore never replaces an existing database.
    BackupDatabase(service_, source_, backup);
    EXPECT_THROW(RestoreDatabase(service_, backup, source_), std::runtime_error);
    EXPECT_EQ(Routes(source_), ExpectedRoutes());

    // A file that is no backup is refused before the server sees it.
    const std::string fake = folder_->File("не копия.fbk");
    testing_support::WriteBytes(fake, "\x01 not a backup");
    dbtest::LogCapture log;
    try {
        RestoreDatabase(service_, fake, folder_->File("новая.fdb"));
        ADD_FAILURE() << "restored a file that is no backup";
    } catch (const VException& e) {
        EXPECT_EQ(e.GetMessage(), L"Файл " + StringToWString(fake) + L" не является резервной копией БД Firebird.");
        EXPECT_EQ(e.GetDescription(), L"Выберите файл резервной копии БД (*.fbk, *.gbk).");
    }
    EXPECT_EQ(log.Lines(4), std::vector<std::wstring>{L"Restore: SV_NULL"});
}

// The client library's calls, each query answered `late` after it is asked,
// as by a server on a busy machine: the server's lines and the failure that
// ends them then come in one answer.
class LateAnswers : public VServiceCalls {
public:
    explicit LateAnswers(std::chrono::milliseconds late) : late_(late) { previous_ = SetServiceCalls(this); }
    ~LateAnswers() override { SetServiceCalls(previous_); }

    void Start(VIBService& service, const std::string& request, std::intptr_t* status) override {
        ClientServiceCalls().Start(service, request, status);
    }
    void Query(VIBService& service, char item, char* answer, unsigned short size, std::intptr_t* status) override {
        std::this_thread::sleep_for(late_);
        ClientServiceCalls().Query(service, item, answer, size, status);
    }
    void Exchange(VIBService& service, const std::string& send, const std::string& ask, char* answer,
                  unsigned short size, std::intptr_t* status) override {
        std::this_thread::sleep_for(late_);
        ClientServiceCalls().Exchange(service, send, ask, answer, size, status);
    }

private:
    std::chrono::milliseconds late_;
    VServiceCalls* previous_ = nullptr;
};

// A backup that ends early, a quarter or half-way: the restore fails and
// leaves no database, whether the server answers at once or late; the server
// serves on, to an attachment that was open all along and to the next
// restore. The restore sends the backup as the service's input, and the
// server itself tells the cause.
TEST_F(LocalBackup, ABackupCutShortFailsWithItsCauseAndLeavesNoDatabase) {
    const std::string backup = folder_->File("копия.fbk");
    BackupDatabaseToClient(service_, source_, backup);
    const std::string whole = testing_support::ReadBytes(backup);
    VIBDatabase open;
    open.Open(LocalServer, source_.c_str(), DefaultAdminUser, DefaultAdminPassword, true);
    ASSERT_GT(whole.size(), 1000u);
    for (const auto& [late, length] :
         {std::pair{0, whole.size() / 4}, std::pair{0, whole.size() / 2}, std::pair{200, whole.size() / 4},
          std::pair{200, whole.size() / 2}, std::pair{400, whole.size() / 4}, std::pair{400, whole.size() / 2}}) {
        SCOPED_TRACE("answers " + std::to_string(late) + " ms late, " + std::to_string(length) + " bytes");
        std::optional<LateAnswers> slow;
        if (late > 0) slow.emplace(std::chrono::milliseconds(late));
        // Files of their own: a file one case leaves fails no other.
        const std::string tag = std::to_string(late) + "-" + std::to_string(length);
        const std::string cut = folder_->File("обрезанная " + tag + ".fbk");
        WriteBytes(cut, whole.substr(0, length));
        const std::string restored = folder_->File("из обрезанной " + tag + ".fdb");
        try {
            RestoreDatabase(service_, cut, restored);
            ADD_FAILURE() << "restored a backup cut short";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("reading from backup file"), std::string::npos) << e.what();
            EXPECT_EQ(std::string(e.what()).find("не удалён"), std::string::npos) << e.what();
        }
        EXPECT_FALSE(boost::filesystem::exists(restored)) << "the unfinished database was left";
        const std::string sent = folder_->File("из обрезанной по каналу " + tag + ".fdb");
        std::ifstream input = OpenBackupFile(cut);
        try {
            RunRestore(service_, nullptr, MakeRestoreRequest("stdin", sent, false, service_options::RestoreCreate),
                       sent, &input);
            ADD_FAILURE() << "restored a backup cut short from the service's input";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("reading from backup file"), std::string::npos) << e.what();
        }
        EXPECT_EQ(RemoveUnfinishedDatabase(LocalServer, sent), L"");
        // The attachment open all along still works.
        EXPECT_EQ(Routes(source_), ExpectedRoutes());
        VIBTransaction transaction = open.StartTransaction();
        open.Commit(transaction);
    }
    const std::string restored = folder_->File("восстановленная.fdb");
    RestoreDatabase(service_, backup, restored);
    EXPECT_EQ(Routes(restored), ExpectedRoutes());
}

// A backup that is not there, a folder, or a file this process may not read
// is told as a file that cannot be opened, with the system's reason, before
// the server is asked.
TEST_F(LocalBackup, ABackupThatCannotBeOpenedIsToldWithTheReason) {
    const std::string locked = folder_->MakeFolder("закрытая");
    WriteBytes(locked + "/копия.fbk", "\x00\x02\x04\x0a\x00\x00\x00\x00");
    const struct {
        std::string backup;
        int error;
    } cases[] = {
        {folder_->File("нет такой.fbk"), ENOENT},
        {folder_->MakeFolder("папка.fbk"), EISDIR},
        {locked + "/копия.fbk", EACCES},
    };
    const std::string target = folder_->File("не будет.fdb");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.backup);
        std::unique_ptr<dbtest::UnreadableFolder> closed;
        if (c.error == EACCES) closed = std::make_unique<dbtest::UnreadableFolder>(locked);
        try {
            RestoreDatabase(service_, c.backup, target);
            ADD_FAILURE() << "restored from a backup that cannot be opened";
        } catch (const std::runtime_error& e) {
            const std::string expected =
                "Не удалось открыть файл резервной копии " + c.backup + ": " + std::strerror(c.error);
            EXPECT_NE(std::string(e.what()).find(expected), std::string::npos) << e.what();
        }
        closed.reset();
        EXPECT_FALSE(boost::filesystem::exists(target));
    }
}

// Two restores of one backup into one new file at once: the server creates
// the file for one of them; the other fails, says in Russian that the file
// is another's, and leaves it alone, so the one that succeeded has its whole
// database. Repeated so that the two overlap in some round; a round in which
// the second starts after the first ended is refused for a file that is
// there, and keeps the first one's database all the same.
TEST_F(LocalBackup, TwoRestoresIntoOneFileKeepTheWinnersDatabase) {
    const std::string backup = folder_->File("копия.fbk");
    BackupDatabaseToClient(service_, source_, backup);
    constexpr int kRounds = 5;
    for (int round = 0; round < kRounds; ++round) {
        const std::string target = folder_->File("общая-" + std::to_string(round) + ".fdb");
        SCOPED_TRACE(target);
        struct Outcome {
            bool restored = false;
            std::string failure;
        } outcomes[2];
        // Counted down by each thread, attached or not, so that neither waits
        // for one that failed.
        std::latch start(2);
        const auto restore = [&](Outcome& outcome) {
            VIBService service;
            try {
                service.Attach(LocalServer, DefaultAdminUser, DefaultAdminPassword);
            } catch (const std::exception& e) {
                outcome.failure = std::string("attach: ") + e.what();
                start.count_down();
                return;
            }
            start.count_down();
            if (!testing_support::WaitUntil([&] { return start.try_wait(); }, std::chrono::milliseconds(1))) {
                outcome.failure = "the other restore's thread never came to start";
                return;
            }
            try {
                RestoreDatabase(service, backup, target);
                outcome.restored = true;
            } catch (const std::exception& e) {
                outcome.failure = e.what();
            }
        };
        std::thread first(restore, std::ref(outcomes[0]));
        std::thread second(restore, std::ref(outcomes[1]));
        first.join();
        second.join();
        ASSERT_NE(outcomes[0].restored, outcomes[1].restored)
            << outcomes[0].failure << "\n" << outcomes[1].failure;
        const std::string& failure = outcomes[0].restored ? outcomes[1].failure : outcomes[0].failure;
        EXPECT_EQ(failure.rfind("Файл " + target + " ", 0), 0u) << failure;
        EXPECT_NE(failure.find("Восстановление в этот файл не выполнено, файл не изменён."), std::string::npos)
            << failure;
        EXPECT_EQ(Routes(target), ExpectedRoutes());
    }
}

// A restore asked for while another restore of this machine makes the same
// file is refused at once, without asking the server: the server's look at a
// file under restore takes the database the other is finishing, and that
// restore would fail. The file is named by another spelling of its path too.
TEST_F(LocalBackup, ARestoreIntoAFileAnotherRestoreIsMakingLeavesItAlone) {
    const std::string backup = folder_->File("копия.fbk");
    BackupDatabaseToClient(service_, source_, backup);
    const std::string spelled = folder_->MakeFolder("рядом") + "/../";
    for (int round = 0; round < 3; ++round) {
        const std::string name = "занятая-" + std::to_string(round) + ".fdb";
        const std::string target = folder_->File(name);
        SCOPED_TRACE(target);
        // Shared with the first restore's thread, which is let go should it
        // never end.
        struct Run {
            std::atomic<bool> done{false};
            std::string failure;
        };
        const auto run = std::make_shared<Run>();
        std::thread first([run, backup, target] {
            try {
                VIBService service;
                service.Attach(LocalServer, DefaultAdminUser, DefaultAdminPassword);
                RestoreDatabase(service, backup, target);
            } catch (const std::exception& e) {
                run->failure = e.what();
            }
            run->done = true;
        });
        // Asked again and again from the moment the file is there until the
        // first restore ends.
        std::size_t refused = 0;
        const bool ended = testing_support::WaitUntil(
            [&] {
                if (run->done) return true;
                if (!boost::filesystem::exists(target)) return false;
                try {
                    RestoreDatabase(service_, backup, refused % 2 ? spelled + name : target);
                    ADD_FAILURE() << "restored into a file another restore made";
                } catch (const std::exception& e) {
                    const std::string text = e.what();
                    EXPECT_NE(text.find("Восстановление в этот файл не выполнено, файл не изменён."),
                              std::string::npos)
                        << text;
                    ++refused;
                }
                return false;
            },
            std::chrono::milliseconds(1));
        if (!ended) {
            first.detach();
            FAIL() << "the first restore did not end; the file is "
                   << (boost::filesystem::exists(target) ? "there" : "not there") << ", refused " << refused
                   << " times";
        }
        first.join();
        EXPECT_EQ(run->failure, "");
        EXPECT_EQ(Routes(target), ExpectedRoutes());
        RecordProperty("refused" + std::to_string(round), static_cast<int>(refused));
    }
}

TEST_F(LocalBackup, FailureNamesItsCause) {
    // The server (not the folder's owner) may read the folder, not write it.
    const std::string folder = folder_->File("только чтение");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    dbtest::LogCapture log;
    std::string text;
    try {
        BackupDatabase(service_, source_, folder + "/копия.fbk");
        ADD_FAILURE() << "backed up into a folder the server cannot write";
    } catch (const VServiceFailure& e) {
        EXPECT_EQ(e.Code(), isc_gbak_open_bkup_error) << e.what();
        text = e.what();
    }
    // The cause comes first. What the server reports after it goes to the
    // log, unless the server gives the same report again with it added, as
    // its timing may: then it follows the cause in the same text.
    const std::size_t cause = text.find("cannot open backup file");
    EXPECT_NE(cause, std::string::npos) << text;
    const std::size_t closing = text.find("Exiting before completion");
    if (closing != std::string::npos) {
        EXPECT_GT(closing, cause) << text;
    } else {
        const auto lines = log.Lines(4);
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::wstring& line) {
            return line.find(L"Exiting before completion due to errors") != std::wstring::npos;
        }));
    }
}

// Runs the backup, which must be refused with the message and description.
void ExpectRefusal(const std::string& what, const std::function<void()>& backup, const std::wstring& message,
                   const std::wstring& description) {
    try {
        backup();
        ADD_FAILURE() << what << ": not refused";
    } catch (const VException& e) {
        EXPECT_EQ(e.GetMessage(), message) << what;
        EXPECT_EQ(e.GetDescription(), description) << what;
    } catch (const std::exception& e) {
        ADD_FAILURE() << what << ": " << e.what();
    }
}

// The database's own file under every name this machine or the server gives
// it: both backups refuse it before anything is written, in Russian and
// naming it, and the database opens afterwards with its rows.
TEST_F(LocalBackup, TheDatabasesOwnFileIsNeverTheBackup) {
    namespace fs = boost::filesystem;
    const fs::path database(source_);
    const std::string symbolic = folder_->File("ссылка.fbk");
    const std::string hard = folder_->File("жёсткая ссылка.fbk");
    fs::create_symlink(database, symbolic);
    fs::create_hard_link(database, hard);
    const std::string bytes = testing_support::ReadBytes(source_);
    struct Case {
        const char* name;
        std::string database, backup;
    };
    const Case cases[] = {
        {"the same path", source_, source_},
        {"the server named before the database", "localhost:" + source_, source_},
        {"the server's port named", "localhost/3050:" + source_, source_},
        {"a dot and a doubled separator", source_, database.parent_path().string() + "/.//" + database.filename().string()},
        {"a step up and back", source_,
         database.parent_path().string() + "/../" + database.parent_path().filename().string() + "/" +
             database.filename().string()},
        {"a symbolic link", source_, symbolic},
        {"a hard link", source_, hard},
        {"an alias the server resolves", "trelvik_alias", "trelvik_alias"},
    };
    const auto refused = [](const char* call, const Case& c, const std::function<void()>& backup) {
        ExpectRefusal(std::string(call) + ", " + c.name, backup,
                      L"Резервная копия не может быть записана в файл самой базы данных.",
                      L"Выбранный файл " + StringToWString(c.backup) +
                          L" - это файл копируемой базы данных. Выберите для резервной копии другой файл.");
    };
    for (const Case& c : cases) {
        dbtest::ProgressRecorder recorder;
        refused("BackupDatabase", c, [&] { BackupDatabase(service_, c.database, c.backup); });
        refused("BackupDatabaseToClient", c, [&] { BackupDatabaseToClient(service_, c.database, c.backup); });
        EXPECT_TRUE(recorder.Windows().empty()) << c.name << ": the server was asked";
    }
    // A remote server's file is not this machine's to look at: its path as
    // written decides.
    VIBService remote;
    remote.Attach("127.1", DefaultAdminUser, DefaultAdminPassword);
    refused("BackupDatabaseToClient from 127.1", {"the remote server's path", source_, source_},
            [&] { BackupDatabaseToClient(remote, source_, source_); });
    remote.Detach();

    EXPECT_EQ(testing_support::ReadBytes(source_), bytes);
    EXPECT_EQ(Routes(source_), ExpectedRoutes());
    EXPECT_EQ(Routes(hard), ExpectedRoutes());
    for (const auto& entry : fs::directory_iterator(folder_->Path())) {
        EXPECT_NE(entry.path().extension(), ".part") << entry.path();
    }
    // Another file of the folder takes the backup.
    BackupDatabaseToClient(service_, source_, folder_->File("копия.fbk"));
    EXPECT_EQ(GetBackupVersionClass(folder_->File("копия.fbk").c_str()), SV_30);
}

// Another database's file under the names a user may give it: both backups
// refuse it before anything is written, in Russian and naming it, also where
// only the server may read it, and the database keeps its rows.
TEST_F(LocalBackup, AnotherDatabasesFileIsNeverTheBackup) {
    namespace fs = boost::filesystem;
    const std::string other = folder_->File("другая.fdb");
    dbtest::CreateRoutesDatabase(other);
    const std::string link = folder_->File("ссылка на другую.fbk");
    fs::create_symlink(other, link);
    const std::string closedFolder = folder_->File("закрытая");
    const std::string closed = closedFolder + "/скрытая.fdb";
    ASSERT_EQ(mkdir(closedFolder.c_str(), 0777), 0);
    chmod(closedFolder.c_str(), 0777);
    dbtest::CreateRoutesDatabase(closed);
    const std::string bytes = testing_support::ReadBytes(other);
    struct Case {
        const char* name;
        std::string backup;
        bool serverPathOnly;
        bool unreadable;
    };
    const Case cases[] = {
        {"its path", other, false, false},
        {"a symbolic link to it", link, false, false},
        {"its server named before it", "localhost:" + other, true, false},
        {"a file only the server may read", closed, false, true},
    };
    const auto refused = [](const char* call, const Case& c, const std::function<void()>& backup) {
        ExpectRefusal(std::string(call) + ", " + c.name, backup,
                      L"Резервная копия не может быть записана в файл другой базы данных.",
                      L"Выбранный файл " + StringToWString(c.backup) +
                          L" - это файл базы данных, и резервная копия заменила бы её. Выберите для резервной копии "
                          L"другой файл.");
    };
    for (const Case& c : cases) {
        std::unique_ptr<dbtest::UnreadableFolder> unreadable;
        if (c.unreadable) unreadable = std::make_unique<dbtest::UnreadableFolder>(closedFolder);
        dbtest::ProgressRecorder recorder;
        refused("BackupDatabase", c, [&] { BackupDatabase(service_, source_, c.backup); });
        if (!c.serverPathOnly) {
            refused("BackupDatabaseToClient", c, [&] { BackupDatabaseToClient(service_, source_, c.backup); });
        }
        EXPECT_TRUE(recorder.Windows().empty()) << c.name << ": the server was asked";
    }
    EXPECT_EQ(testing_support::ReadBytes(other), bytes);
    EXPECT_EQ(Routes(other), ExpectedRoutes());
    EXPECT_EQ(Routes(closed), ExpectedRoutes());
    for (const auto& entry : fs::directory_iterator(folder_->Path())) {
        EXPECT_NE(entry.path().extension(), ".part") << entry.path();
    }
}

// A backup this process writes goes under a name of its own and takes the
// file's name only whole: a failure leaves a file that was there as it was
// and no new one, a success replaces it.
TEST_F(LocalBackup, AFailedBackupLeavesTheFileThatWasThere) {
    namespace fs = boost::filesystem;
    dbtest::ProgressRecorder recorder;
    const std::string earlier = folder_->File("прежняя.fbk");
    const std::string fresh = folder_->File("новая.fbk");
    testing_support::WriteBytes(earlier, "an earlier backup");
    const std::string missing = folder_->File("нет.fdb");
    for (const std::string& target : {earlier, fresh}) {
        EXPECT_ANY_THROW(BackupDatabaseToClient(service_, missing, target)) << target;
    }
    EXPECT_EQ(testing_support::ReadBytes(earlier), "an earlier backup");
    EXPECT_FALSE(fs::exists(fresh));
    for (const auto& entry : fs::directory_iterator(folder_->Path())) {
        EXPECT_NE(entry.path().extension(), ".part") << entry.path();
    }
    BackupDatabaseToClient(service_, source_, earlier);
    EXPECT_EQ(GetBackupVersionClass(earlier.c_str()), SV_30);
    const std::string restored = folder_->File("восстановленная.fdb");
    RestoreDatabase(service_, earlier, restored);
    EXPECT_EQ(Routes(restored), ExpectedRoutes());
}

TEST_F(LocalBackup, BackupThisProcessCannotReadStandsOnTheServersReport) {
    const std::string backup = folder_->File("недоступная") + "/копия.fbk";
    {
        dbtest::UnreadableFolder folder(folder_->File("недоступная"));
        BackupDatabase(service_, source_, backup);
        ASSERT_FALSE(std::ifstream(backup).is_open()) << "this thread reads the backup all the same";
    }
    // The server restores what it wrote.
    const std::string restored = folder_->File("восстановленная.fdb");
    StartServiceRequest(service_, MakeRestoreRequest(backup, restored, false, service_options::RestoreCreate));
    RunServiceOutput(service_, nullptr);
    EXPECT_EQ(Routes(restored), ExpectedRoutes());
}

// The backup to this side both ways: the local server writes it into a work
// folder and this process copies it into a file of its own, also for a
// database in a folder this process cannot see (as the server's data folder);
// a remote server sends it as its output. Either file restores to the same
// rows, and no work folder or part file stays.
TEST_F(LocalBackup, ABackupToThisSideIsWrittenWholeEitherWay) {
    const std::string hidden = folder_->MakeFolder("скрытая");
    const std::string hiddenDatabase = hidden + "/база.fdb";
    dbtest::CreateRoutesDatabase(hiddenDatabase);
    VIBService remote;
    remote.Attach("127.1", DefaultAdminUser, DefaultAdminPassword);
    const std::string temporary = folder_->MakeFolder("временная");
    const dbtest::TemporaryFolderAt temporaryFolder(temporary);
    const struct {
        const char* way;
        VIBService& service;
        std::string database;
        bool hide;
        std::wstring progress;
    } cases[] = {
        {"written by the server", service_, source_, false, L"Записано: "},
        {"written by the server from its own folder", service_, hiddenDatabase, true, L"Записано: "},
        {"sent by a remote server", remote, source_, false, L"Получено: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.way);
        dbtest::ProgressRecorder recorder;
        const std::string backup = folder_->File(std::string(c.way) + ".fbk");
        {
            std::unique_ptr<dbtest::UnreadableFolder> closed;
            if (c.hide) closed = std::make_unique<dbtest::UnreadableFolder>(hidden);
            BackupDatabaseToClient(c.service, c.database, backup);
        }
        ASSERT_EQ(recorder.Windows().size(), 1u);
        const auto& window = *recorder.Windows()[0];
        EXPECT_EQ(window.title, L"Резервное копирование БД");
        EXPECT_TRUE(window.deleted);
        ASSERT_FALSE(window.messages.empty());
        EXPECT_EQ(window.messages.back().rfind(c.progress, 0), 0u) << WStringToUTF8(window.messages.back());
        struct stat info {};
        ASSERT_EQ(stat(backup.c_str(), &info), 0);
        if (!c.hide) {
            EXPECT_EQ(info.st_uid, geteuid()) << "the backup is not this process's own file";
        }
        const std::string restored = folder_->File(std::string(c.way) + ".fdb");
        RestoreDatabase(service_, backup, restored);
        EXPECT_EQ(Routes(restored), ExpectedRoutes());
    }
    remote.Detach();
    EXPECT_TRUE(dbtest::ServerWorkFolders(temporary).empty());
    for (const auto& entry : boost::filesystem::directory_iterator(folder_->Path())) {
        EXPECT_NE(entry.path().extension(), ".part") << entry.path();
    }
}

// A name of exactly that many bytes of UTF-8: Cyrillic letters, behind one
// Latin letter when the count is odd.
std::string CyrillicName(size_t bytes) {
    std::string name = bytes % 2 ? "x" : "";
    while (name.size() < bytes) name += "ж";
    return name;
}

TEST(LongPaths, BackupAndRestoreTakeLongCyrillicPaths) {
    dbtest::ServerFolder base;
    const std::string databaseName = "база.fdb";
    const std::string restoredName = "итог.fdb";
    const size_t folderBytes = 191 - 1 - databaseName.size();
    ASSERT_LT(base.Path().size() + 2, folderBytes) << base.Path();
    const std::string folder = base.MakeFolder(CyrillicName(folderBytes - base.Path().size() - 1));
    const std::string database = folder + "/" + databaseName;
    const std::string restored = folder + "/" + restoredName;
    const std::string backup = folder + "/" + CyrillicName(204 - folder.size() - 1 - 4) + ".fbk";
    ASSERT_EQ(database.size(), 191u);
    ASSERT_EQ(restored.size(), 191u);
    ASSERT_EQ(backup.size(), 204u);
    dbtest::CreateRoutesDatabase(database);
    VIBService service;
    service.Attach("localhost", DefaultAdminUser, DefaultAdminPassword);
    BackupDatabase(service, database, backup);
    EXPECT_EQ(GetBackupVersionClass(backup.c_str()), SV_30);
    RestoreDatabase(service, backup, restored);
    EXPECT_EQ(Routes(restored), ExpectedRoutes());
}

TEST_F(LocalBackup, ServerTakesTheLargestBlock) {
    // A restore request of 65535 bytes whose backup path names no file: the
    // server takes the whole block and reports the file it cannot open.
    const std::string database = folder_->File("новая.fdb");
    const std::string missing = folder_->File("нет") + "/";
    const size_t around = 1 + 3 + 3 + 5 + 1;
    const std::string backup = missing + std::string(65535 - around - database.size() - missing.size(), 'b');
    const VServiceRequest request = MakeRestoreRequest(backup, database, false, service_options::RestoreCreate);
    ASSERT_EQ(request.Size(), 65535u);
    // The report comes with the output, or already at the start when the
    // server is quick.
    try {
        StartServiceRequest(service_, request);
        RunServiceOutput(service_, nullptr);
        ADD_FAILURE() << "restored from a file that does not exist";
    } catch (const VServiceFailure& e) {
        EXPECT_EQ(e.Code(), isc_gbak_open_bkup_error) << e.what();
        EXPECT_NE(std::string(e.what()).find(missing + "bbb"), std::string::npos);
    }
    // The attachment takes the next request.
    BackupDatabase(service_, source_, folder_->File("копия.fbk"));
}

}  // namespace
