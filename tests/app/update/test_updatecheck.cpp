// The program update check without windows: the server's description, the
// checksum, the skipped version and the installer condition, and the check
// and fetch threads against a loopback HTTP server with scripted answers.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <sys/stat.h>
#include <wx/app.h>
#include <wx/choicdlg.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <atomic>
#include <boost/filesystem.hpp>
#include <chrono>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "app/loopback_server.h"
#include "app/toolkit_support.h"
#include "app/update/updatecheck.h"
#include "app/update/updatefetch.h"
#include "app/update/updateinfo.h"
#include "baselib/sha1.h"
#include "baselib/text.h"
#include "common/test_support.h"
#include "common/waits.h"
#include "uilib/ui_test_support.h"

namespace {

namespace fs = boost::filesystem;
using app_testing::LoopbackServer;
using testing_support::LogCapture;
using testing_support::ReadBytes;
using testing_support::WriteBytes;
using ui_testing::ModalAnswers;
using WideLines = std::vector<std::wstring>;

// The tests pass only the channel, "development", to the check and expect it to build this path
// itself. Publish serves the description here, so a change of the path scheme has to be made in
// both places.
const std::string kDescriptionPath = "/software/quarvex/development/x64-windows/latest.xml";

// Gives the digest as text in the form the checksum line carries; the tests add two blanks and the
// file name to it.
std::string Sha1(const std::string& bytes) {
    VSha1 sha1;
    for (char c : bytes) sha1.Update(c);
    return sha1.Final();
}

// The error_code overload makes a failed lookup count as "not there" instead of throwing out of a
// polling loop or an expectation.
bool Exists(const std::string& path) {
    boost::system::error_code ec;
    return fs::exists(path, ec);
}

// Waits for the file to appear; a failure naming it when the wait's bound
// passed first.
testing::AssertionResult Appears(const std::string& path) {
    if (testing_support::WaitUntil([&] { return Exists(path); }, std::chrono::milliseconds(20)))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "no file " << path << " appeared within the wait's bound";
}

// Puts the software element two levels down and behind an empty sibling, so the parser has to
// search for it and cannot take the root or its first child.
std::string Description(const std::string& software) {
    return "<?xml version=\"1.0\"?>\n<update><notes/><channel>" + software + "</channel></update>";
}

// The root itself is a candidate, which is why "root" wins over its own child. In the second row
// "deep" lies lower than "later" but comes first in document order, so a search level by level
// would fail here. Text that merely reads "software" is no element.
TEST(UpdateDescription, SoftwareIsFoundDepthFirstAndCaseSensitive) {
    struct Case {
        const char* xml;
        const char* found;  // the found element's "id", or null
    } cases[] = {
        {"<software id=\"root\"><software id=\"child\"/></software>", "root"},
        {"<update><a><software id=\"deep\"/></a><software id=\"later\"/></update>", "deep"},
        {"<update><Software id=\"no\"/><SOFTWARE/></update>", nullptr},
        {"<update>software</update>", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        xmlDocPtr doc = xmlReadMemory(c.xml, int(strlen(c.xml)), nullptr, nullptr, 0);
        ASSERT_NE(doc, nullptr);
        xmlNode* found = FindXmlNode(xmlDocGetRootElement(doc), "software");
        if (!c.found) {
            EXPECT_EQ(found, nullptr);
        } else {
            ASSERT_NE(found, nullptr);
            // xmlGetProp hands over a copy that the caller must release with xmlFree. A missing
            // attribute gives null, which EXPECT_STREQ reports as a mismatch instead of crashing.
            xmlChar* id = xmlGetProp(found, reinterpret_cast<const xmlChar*>("id"));
            EXPECT_STREQ(reinterpret_cast<const char*>(id), c.found);
            xmlFree(id);
        }
        // The found node belongs to the document, so the document is freed only after the last
        // look at the node.
        xmlFreeDoc(doc);
    }
    // A null start node is a valid argument and finds nothing.
    EXPECT_EQ(FindXmlNode(nullptr, "software"), nullptr);
}

// A sign is accepted, and 2147483647 is the largest patch while 2147483648 is refused rather than
// wrapped. A missing number is refused too, but a missing url is not, as the second row shows. A
// wrongly cased element is reported as a format error, since no software element is found at all,
// and unreadable text as a bad document.
TEST(UpdateDescription, VersionsAreWholeThirtyTwoBitNumbers) {
    struct Case {
        std::string body;
        std::wstring version;  // empty: refused with the line
        std::wstring line;
    } cases[] = {
        {Description("<software major=\"3\" minor=\"78\" patch=\"100\" url=\"http://h/p/setup.exe\"/>"), L"3.78.100", L""},
        {Description("<software major=\"+3\" minor=\"-1\" patch=\"2147483647\"/>"), L"3.-1.2147483647", L""},
        {Description("<software major=\"3\" minor=\"x\" patch=\"5\"/>"), L"",
         L"Не удалось проверить обновления. Некорректная информация о версии."},
        {Description("<software major=\"3\" minor=\"1\" patch=\"2147483648\"/>"), L"",
         L"Не удалось проверить обновления. Некорректная информация о версии."},
        {Description("<software major=\"3\" minor=\"1\"/>"), L"",
         L"Не удалось проверить обновления. Некорректная информация о версии."},
        {Description("<Software major=\"3\" minor=\"1\" patch=\"1\"/>"), L"",
         L"Не удалось проверить обновления. Неправильный формат xml."},
        {"not xml", L"", L"Не удалось проверить обновления. Некорректный документ xml."},
        {"", L"", L"Не удалось проверить обновления. Некорректный документ xml."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        LogCapture log;
        const VUpdateInfo info = ParseUpdateDescription(c.body);
        // A refusal is all or nothing: the version stays at its default, the url stays empty and
        // exactly one line is logged. Callers can therefore test the version alone.
        if (c.version.empty()) {
            EXPECT_FALSE(info.version.IsNotDefault());
            EXPECT_EQ(info.url, L"");
            EXPECT_EQ(log.Lines(4), WideLines{c.line});
        } else {
            EXPECT_EQ(info.version.ToString(), c.version);
            EXPECT_TRUE(log.Lines(4).empty());
        }
    }
    // Only the first row carries a url, so it is checked once outside the loop.
    EXPECT_EQ(ParseUpdateDescription(cases[0].body).url, L"http://h/p/setup.exe");
}

TEST(UpdateDescription, AddressesGiveHostPathAndFileName) {
    struct Case {
        const char* address;
        const char* host;  // null: no host or no path
        const char* path;
        const char* name;
    } cases[] = {
        {"http://updates.example/soft/setup.exe", "updates.example", "/soft/setup.exe", "setup.exe"},
        {"http://user@host:8080/a/b.exe?x=1#y", "host", "/a/b.exe", "b.exe"},
        {"http://host", nullptr, "", ""},
        {"host/path/file.exe", nullptr, "", ""},
        {"http:///path", nullptr, "", ""},
        {"http://host/", "host", "/", ""},
        {"http://host/a/..", "host", "/a/..", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        std::string host, path;
        EXPECT_EQ(SplitUrl(c.address, host, path), c.host != nullptr);
        // Host and path are compared only after a success; the test promises nothing about them
        // when SplitUrl returns false.
        if (c.host) {
            EXPECT_EQ(host, c.host);
            EXPECT_EQ(path, c.path);
        }
        EXPECT_EQ(UrlFileName(c.address), c.name);
    }
}

TEST(UpdateFiles, TheSkippedVersionIsOneLineWithoutABreak) {
    testing_support::TempFolder folder("trelvik-updates");
    const std::wstring checked = StringToWString(folder.File(".checked"));
    // A missing file reads as an empty string, meaning that no version was skipped.
    EXPECT_EQ(ReadSkippedVersion(checked), L"");
    WriteSkippedVersion(checked, L"3.78.100");
    EXPECT_EQ(ReadBytes(folder.File(".checked")), "3.78.100");
    EXPECT_EQ(ReadSkippedVersion(checked), L"3.78.100");
    WriteSkippedVersion(checked, L"3.8.1");
    EXPECT_EQ(ReadBytes(folder.File(".checked")), "3.8.1") << "replaced";
    // Only the first line counts, and its CR is dropped along with the LF; otherwise a file saved
    // with CR LF would never equal the offered version.
    WriteBytes(folder.File(".checked"), "3.79.1\r\nmore");
    EXPECT_EQ(ReadSkippedVersion(checked), L"3.79.1");
    WriteSkippedVersion(StringToWString(folder.File("no/folder/.checked")), L"1.2.3");  // nothing, no throw
}

// Two errors are kept apart. A line of the wrong shape, with one or three blanks or a blank within
// the name, is a malformed file, while a well-formed line with another digest is a mismatch. The
// upper-case row falls in the second group because digests are compared with regard to case. Text
// after the first line is ignored.
TEST(UpdateFiles, TheChecksumLineMustBeDigestTwoBlanksAndName) {
    testing_support::TempFolder folder("trelvik-updates");
    const std::string installer = folder.File("setup.exe"), checksum = installer + ".sha1";
    // The 3000 bytes split into pieces of 1024, 1024 and 952, so the digest depends on a full
    // piece being followed by another and on the short last piece being counted at its real
    // length.
    const std::string bytes(3000, 'q');  // more than one piece of 1024
    WriteBytes(installer, bytes);
    const std::string digest = Sha1(bytes);
    std::string upper = digest;
    for (char& c : upper) c = char(toupper(c));
    struct Case {
        std::string line;
        bool ok;
        std::wstring error;
    } cases[] = {
        {digest + "  setup.exe\n", true, L""},
        {digest + "  setup.exe\r\nother line", true, L""},
        {digest + " setup.exe\n", false, L"Некорректный файл контрольной суммы."},
        {digest + "   setup.exe", false, L"Некорректный файл контрольной суммы."},
        {digest + "  set up.exe", false, L"Некорректный файл контрольной суммы."},
        {upper + "  setup.exe", false, L"Контрольная сумма не совпадает."},
        {Sha1("other") + "  setup.exe", false, L"Контрольная сумма не совпадает."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        WriteBytes(checksum, c.line);
        LogCapture log;
        EXPECT_EQ(VerifySha1File(StringToWString(installer), StringToWString(checksum)), c.ok);
        EXPECT_EQ(log.Lines(1), c.ok ? WideLines{} : WideLines{c.error});
    }
    LogCapture log;
    // A checksum file that cannot be read has a message of its own, distinct from a malformed line
    // and from a mismatch.
    EXPECT_FALSE(VerifySha1File(StringToWString(installer), StringToWString(folder.File("none.sha1"))));
    EXPECT_EQ(log.Lines(1), WideLines{L"Не удалось проверить контрольную сумму файла."});
}

// The installer's trace is a file named "unins", exactly three digits and ".dat", in lower case
// and directly in the program's folder. Two or four digits, capitals or a copy in a subfolder do
// not count.
TEST(UpdateStart, OnlyAnInstalledDevelopmentProgramWithTheTuningValueChecks) {
    struct Case {
        std::vector<std::string> files;
        bool installed;
    } cases[] = {
        {{"trelvik", "unins000.dat"}, true},
        {{"unins123.dat"}, true},
        {{"UNINS000.DAT"}, false},
        {{"unins0000.dat"}, false},
        {{"unins00.dat", "sub/unins000.dat"}, false},
        {{}, false},
    };
    for (const auto& c : cases) {
        testing_support::TempFolder folder("trelvik-program");
        for (const std::string& file : c.files) {
            // Creates "sub" for the row that needs it; for plain names the parent is the existing
            // temporary folder and nothing happens.
            fs::create_directories(fs::path(folder.File(file)).parent_path());
            WriteBytes(folder.File(file), "");
        }
        EXPECT_EQ(IsInstalledByInstaller(StringToWString(folder.Path())), c.installed) << c.files.size();
    }
    // A folder that does not exist is simply not installed; no exception may escape.
    EXPECT_FALSE(IsInstalledByInstaller(L"/no/such/folder"));

    int listed = 0;
    // Counts its calls through a reference, so the count is right even if the callable is copied.
    // It shows that the cheap tuning value is looked at before the folder.
    auto installed = [&] {
        ++listed;
        return true;
    };
    EXPECT_FALSE(ShouldCheckForUpdates(false, installed, "development"));
    EXPECT_EQ(listed, 0) << "without the tuning value the folder is not listed";
    EXPECT_FALSE(ShouldCheckForUpdates(true, installed, "stable"));
    EXPECT_FALSE(ShouldCheckForUpdates(true, [] { return false; }, "development"));
    EXPECT_TRUE(ShouldCheckForUpdates(true, installed, "development"));

    // This build: no tuning file, the stable channel.
    LogCapture log;
    StartUpdateCheck();
    EXPECT_TRUE(log.Lines().empty());
}

// Answers the check's questions from a list and notes each one.
class ScriptedQuestions : public VUpdateQuestions {
public:
    // Queues the index of a choice, counted from 0; Choose uses the answers up in the order they
    // were queued.
    void Answer(int choice) {
        std::lock_guard<std::mutex> lock(mutex_);
        answers_.push_back(choice);
    }
    // Returns a copy made under the lock, so the caller can go through it while another thread
    // asks further questions.
    std::vector<std::wstring> Seen() {
        std::lock_guard<std::mutex> lock(mutex_);
        return seen_;
    }
    // Notes the question as caption, message and choices joined by "|", the form of kOffer and
    // kReady. It is noted before an answer is looked for, so an unexpected question also shows up
    // in Seen. With no answer queued the test fails and the asker gets -1, the same value a closed
    // dialog gives.
    int Choose(const std::wstring& message, const std::wstring& caption,
               const std::vector<std::wstring>& choices) override {
        std::lock_guard<std::mutex> lock(mutex_);
        std::wstring text = caption + L"|" + message;
        for (const std::wstring& choice : choices) text += L"|" + choice;
        seen_.push_back(text);
        if (answers_.empty()) {
            ADD_FAILURE() << "unexpected question " << WStringToUTF8(text);
            return -1;
        }
        const int answer = answers_.front();
        answers_.pop_front();
        return answer;
    }

private:
    // Guards both the answers and the seen questions, since Choose may be called from a thread
    // other than the test's.
    std::mutex mutex_;
    std::deque<int> answers_;
    std::vector<std::wstring> seen_;
};

class UpdateCheck : public testing::Test {
protected:
    void SetUp() override {
        // Port 0 means the server is not listening. A fatal failure in SetUp keeps the test body
        // from running against it.
        ASSERT_NE(server_.Port(), 0);
        // The folder is passed with its trailing slash, and the opener test expects to get it back
        // that way. The opener's path names a file that does not exist until a test writes it.
        environment_ = VUpdateEnvironment{{"127.0.0.1", server_.Port()}, "development",
                                          StringToWString(folder_.Path()) + L"/", folder_.File("opener"), &questions_};
    }
    std::string File(const std::string& name) const { return folder_.File(name); }
    // Splits the version at its first and last dot, so it must have exactly three parts. For
    // "3.78.100" the dots are at 1 and 4, giving "3", two characters from position 2, "78", and
    // the rest from 5, "100". A second call replaces the description served before.
    void Publish(const std::string& version, const std::string& file = "setup.sh") {
        const auto first = version.find('.'), second = version.rfind('.');
        server_.Serve(kDescriptionPath,
                      LoopbackServer::Ok(Description("<software major=\"" + version.substr(0, first) + "\" minor=\"" +
                                                     version.substr(first + 1, second - first - 1) + "\" patch=\"" +
                                                     version.substr(second + 1) + "\" url=\"" +
                                                     LoopbackServer::Url("/files/" + file) + "\"/>")));
    }
    // The installer (a script that leaves a mark beside itself) and its checksum line.
    void ServeInstaller(const std::string& checksumLine = "") {
        // "$0" is the path the script was started by, so the mark lands beside the installer as
        // "setup.sh.started" whatever the working directory is.
        const std::string script = "#!/bin/sh\necho started > \"$0.started\"\n";
        server_.Serve("/files/setup.sh", LoopbackServer::Ok(script));
        // Without an argument the correct line is computed from the script; a given line is served
        // as it is, which lets a test spoil it.
        server_.Serve("/files/setup.sh.sha1",
                      LoopbackServer::Ok(checksumLine.empty() ? Sha1(script) + "  setup.sh\n" : checksumLine));
    }
    // The version matches the one in kOffer and the text expected in ".checked". An empty file
    // name gives an address that ends in a slash.
    VUpdateInfo Info(const std::string& file = "setup.sh") {
        return VUpdateInfo{VVersion(3, 78, 100), StringToWString(LoopbackServer::Url("/files/" + file))};
    }

    LoopbackServer server_;
    testing_support::TempFolder folder_{"trelvik-updates"};
    ScriptedQuestions questions_;
    // Holds a pointer to questions_, so it is declared after it and destroyed before it.
    VUpdateEnvironment environment_;
};

// The answers given in the tests are positions in this list: 0 downloads, 1 reminds later and 2
// skips the version. Reordering the choices changes what each scripted answer means.
const std::wstring kOffer =
    L"Обновление ПО|Доступно обновление ПМО. Версия: 3.78.100|Загрузить обновление|Напомнить позже|Пропустить эту версию";
// Here 0 installs, 1 opens the file manager and 2 postpones.
const std::wstring kReady = L"Обновление ПО|Обновление загружено и готово к установке.|Установить обновление|Открыть "
                            L"менеджер файлов|Отложить установку";

TEST_F(UpdateCheck, TheDescriptionIsAskedForOnTheChannelsPathAndFailuresAreLogged) {
    LogCapture log;
    // Nothing is served yet, so this is the answer for a missing file. It ends in a default
    // version and a log line naming the path, not in an exception.
    EXPECT_FALSE(RequestLatestVersion(environment_.server, "development").version.IsNotDefault());
    EXPECT_EQ(log.Lines(4), WideLines{L"Не удалось проверить обновления. Не найден файл. " + StringToWString(kDescriptionPath)});
    EXPECT_EQ(server_.Requests(), std::vector<std::string>{kDescriptionPath});

    Publish("3.78.100");
    const VUpdateInfo info = RequestLatestVersion(environment_.server, "development");
    EXPECT_EQ(info.version.ToString(), L"3.78.100");
    EXPECT_EQ(info.url, StringToWString(LoopbackServer::Url("/files/setup.sh")));

    // A redirection is not followed: its empty body is no document.
    server_.Serve(kDescriptionPath, LoopbackServer::Status("302 Found", "Location: /elsewhere.xml\r\n"));
    LogCapture redirected;
    EXPECT_FALSE(RequestLatestVersion(environment_.server, "development").version.IsNotDefault());
    EXPECT_EQ(redirected.Lines(4), WideLines{L"Не удалось проверить обновления. Некорректный документ xml."});
    // A followed redirection would have left "/elsewhere.xml" as the last request.
    EXPECT_EQ(server_.Requests().back(), kDescriptionPath);

    LogCapture unknown;
    // The top-level name "invalid" is reserved and never resolves, so this fails before any
    // connection and does not touch the loopback server.
    EXPECT_FALSE(RequestLatestVersion({"no-such-host.invalid", 80}, "development").version.IsNotDefault());
    EXPECT_EQ(unknown.Lines(4), WideLines{L"Не удалось проверить обновления. Нет соединения с сервером. no-such-host.invalid"});
}

TEST_F(UpdateCheck, FilesComeThroughAPartFileAndAShortBodyIsAFailure) {
    server_.Serve("/files/a.bin", LoopbackServer::Ok("whole body"));
    const std::string target = File("a.bin");
    LogCapture log;
    EXPECT_TRUE(FetchFile(LoopbackServer::Url("/files/a.bin"), StringToWString(target), server_.Port()));
    EXPECT_EQ(ReadBytes(target), "whole body");
    // The body is collected under the ".part" name and takes the final name only when complete, so
    // a file under the final name is never a partial one.
    EXPECT_FALSE(Exists(target + ".part"));
    EXPECT_EQ(log.Lines(4), (WideLines{L"Загружается файл: " + StringToWString(target),
                                   L"Файл успешно загружен: " + StringToWString(target)}));

    // Already there: not written again.
    server_.Serve("/files/a.bin", LoopbackServer::Ok("a newer body"));
    // An existing target counts as success whatever the server now holds. Whoever wants a fresh
    // copy has to remove the old file first, as the fetch thread does after a failed verification.
    EXPECT_TRUE(FetchFile(LoopbackServer::Url("/files/a.bin"), StringToWString(target), server_.Port()));
    EXPECT_EQ(ReadBytes(target), "whole body");

    struct Case {
        const char* what;
        std::string address;
        std::string target;
        std::wstring line;
    } cases[] = {
        {"cut short", LoopbackServer::Url("/files/short.bin"), File("short.bin"),
         L"Не удалось загрузить файл: " + StringToWString(LoopbackServer::Url("/files/short.bin"))},
        {"no part file", LoopbackServer::Url("/files/a.bin"), File("no/folder/a.bin"),
         L"Не удалось загрузить файл: " + StringToWString(LoopbackServer::Url("/files/a.bin"))},
        {"not found", LoopbackServer::Url("/files/none.bin"), File("none.bin"),
         L"Не удалось загрузить файл: " + StringToWString(LoopbackServer::Url("/files/none.bin"))},
        {"bad address", "http://", File("x.bin"), L"Некорректный url: http://"},
        {"unknown host", "http://no-such-host.invalid/x.bin", File("x.bin"),
         L"Нет соединения с сервером: no-such-host.invalid"},
    };
    // Announces 1000 bytes but sends 14 and closes. The status is 200, so only comparing the
    // received length with the announced one reveals the failure.
    server_.Serve("/files/short.bin",
                  "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\nonly this much");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture failed;
        EXPECT_FALSE(FetchFile(c.address, StringToWString(c.target), server_.Port()));
        EXPECT_FALSE(Exists(c.target));
        // A line about the start of the transfer may come before the error, so only the last line
        // is compared; the assertion below keeps back() off an empty list.
        const WideLines lines = failed.Lines(4);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), c.line);
    }
    EXPECT_EQ(ReadBytes(File("short.bin.part")), "only this much") << "an interrupted transfer leaves its part file";
}

// Versions compare by major, minor and then patch: 3.76.30000 is older than 3.77.29218 in spite of
// its larger patch. The test relies on the running program being at least 3.77.29218 and older
// than 3.78.100, so raising the program's version beyond that means raising the numbers here.
TEST_F(UpdateCheck, ANewerVersionIsOfferedAndASkippedOneIsNot) {
    struct Case {
        std::string version;
        std::wstring line;
    } cases[] = {
        {"3.77.29218", L"Обновление ПМО не требуется."},
        {"3.76.30000", L"Обновление ПМО не требуется."},
    };
    for (const auto& c : cases) {
        Publish(c.version);
        LogCapture log;
        UpdateCheckThread(environment_);
        EXPECT_EQ(log.Lines(4), WideLines{c.line});
    }
    EXPECT_TRUE(questions_.Seen().empty());

    // "Напомнить позже" asks again next time; "Пропустить эту версию" writes it down.
    Publish("3.78.100");
    // Choice 1 leaves no trace on disk, so the next check has to ask the same question again.
    questions_.Answer(1);
    UpdateCheckThread(environment_);
    EXPECT_FALSE(Exists(File(".checked")));
    questions_.Answer(2);
    UpdateCheckThread(environment_);
    EXPECT_EQ(ReadBytes(File(".checked")), "3.78.100");
    EXPECT_EQ(questions_.Seen(), (WideLines{kOffer, kOffer}));

    LogCapture log;
    // No answer is queued, so a question would fail the test at once. The version equals the one
    // in ".checked" and only the log mentions it.
    UpdateCheckThread(environment_);
    EXPECT_EQ(log.Lines(2), WideLines{L"Используется устаревшая версия ПО. Доступно обновление 3.78.100."});
    EXPECT_EQ(questions_.Seen().size(), 2u) << "the skipped version is not offered";

    // The skip holds for the written version alone: 3.78.101 differs from the stored 3.78.100 and
    // is offered.
    Publish("3.78.101");
    questions_.Answer(1);
    UpdateCheckThread(environment_);
    ASSERT_EQ(questions_.Seen().size(), 3u);
    EXPECT_NE(questions_.Seen().back().find(L"Версия: 3.78.101"), std::wstring::npos);
}

TEST_F(UpdateCheck, AVerifiedInstallerStartsWithoutAShellOrOpensItsFolder) {
    ServeInstaller();
    questions_.Answer(0);
    // Called directly, the thread function returns once the installer is launched. The installer
    // runs as a process of its own, so its mark has to be waited for.
    UpdateFetchThread(Info(), environment_);
    EXPECT_EQ(questions_.Seen(), WideLines{kReady});
    EXPECT_TRUE(Appears(File("setup.sh.started"))) << "the installer ran";
    EXPECT_TRUE(Exists(File("setup.sh.sha1")));

    // The files are there already; "Открыть менеджер файлов" runs the opener with the folder.
    WriteBytes(File("opener"), "#!/bin/sh\nprintf '%s' \"$1\" > \"$0.folder\"\n");
    // The opener is the test's own file, so the test sets the execute bit that lets it start as a
    // program.
    chmod(File("opener").c_str(), 0755);
    questions_.Answer(1);
    UpdateFetchThread(Info(), environment_);
    ASSERT_TRUE(Appears(File("opener.folder")));
    // The shell creates the redirected file before printf writes to it, so the file can exist and
    // still be empty. Reading it right after it appears would fail now and then.
    ASSERT_TRUE(testing_support::WaitUntil([&] { return !ReadBytes(File("opener.folder")).empty(); }))
        << "the opener wrote no folder";
    EXPECT_EQ(ReadBytes(File("opener.folder")), folder_.Path() + "/");

    // "Отложить установку": the version is not offered again; the files stay.
    questions_.Answer(2);
    // Postponing writes the same ".checked" file as skipping does, which is what keeps the next
    // check from offering this version.
    UpdateFetchThread(Info(), environment_);
    EXPECT_EQ(ReadBytes(File(".checked")), "3.78.100");
    EXPECT_TRUE(Exists(File("setup.sh")));
}

TEST_F(UpdateCheck, AFailedVerificationRemovesTheFetchedFilesAndAsksNothing) {
    // Must stay identical to the script in ServeInstaller; the digests below are computed from
    // this copy.
    const std::string script = "#!/bin/sh\necho started > \"$0.started\"\n";
    std::string upper = Sha1(script);
    for (char& c : upper) c = char(toupper(c));
    for (const std::string& line : {Sha1(script) + " setup.sh\n", upper + "  setup.sh\n"}) {
        SCOPED_TRACE(line);
        ServeInstaller(line);
        UpdateFetchThread(Info(), environment_);
        // The removal also matters for the next round: FetchFile keeps files that exist, so a
        // checksum file left behind would be verified again in place of the new line.
        EXPECT_FALSE(Exists(File("setup.sh")));
        EXPECT_FALSE(Exists(File("setup.sh.sha1")));
    }
    // No checksum file on the server.
    server_.Serve("/files/setup.sh.sha1", LoopbackServer::Status("404 Not Found"));
    UpdateFetchThread(Info(), environment_);
    EXPECT_FALSE(Exists(File("setup.sh")));
    // An address without a file name fetches nothing.
    LogCapture log;
    // The address has a host and a path, so SplitUrl accepts it; the empty file name is what has
    // to be refused, with the same line as a bad address.
    UpdateFetchThread(Info(""), environment_);
    EXPECT_EQ(log.Lines(4), WideLines{L"Некорректный url: " + StringToWString(LoopbackServer::Url("/files/"))});
    EXPECT_TRUE(questions_.Seen().empty());
    EXPECT_FALSE(Exists(File("setup.sh.started")));
}

class UpdateQuestions : public app_testing::WindowSuite {
protected:
    void SetUp() override {
        WindowSuite::SetUp();
        // A skip in the base SetUp only returns from that function, so without this check the
        // scripted answers would be touched with no toolkit running.
        if (IsSkipped()) return;
        ModalAnswers().Clear();
    }
    // Asks from a thread of its own while this thread handles events; -3,
    // and a failure, when no answer came within the wait's bound (the asking
    // thread is then left waiting: the run has failed).
    static int AskFromAThread(VUpdateQuestions& questions) {
        // Shared with the worker because a timed-out worker is detached and may write its answer
        // after this function has returned. The start value -2 means "no answer yet", as -1 is a
        // closed dialog and choices start at 0.
        auto answer = std::make_shared<std::atomic<int>>(-2);
        std::thread worker([answer, &questions] {
            *answer = questions.Choose(L"Обновление загружено и готово к установке.", L"Обновление ПО",
                                       {L"Установить обновление", L"Открыть менеджер файлов", L"Отложить установку"});
        });
        // The dialog needs this thread while the worker is blocked in Choose. Joining at once
        // would deadlock, so events are handled here until the answer arrives.
        const bool answered = testing_support::WaitUntil(
            [&] {
                wxTheApp->ProcessPendingEvents();
                wxYield();
                return *answer != -2;
            },
            std::chrono::milliseconds(5));
        if (!answered) {
            ADD_FAILURE() << "the question asked from a thread got no answer within the wait's bound";
            // Destroying a thread object that is still joinable ends the program, and joining
            // could block forever.
            worker.detach();
            return -3;
        }
        worker.join();
        return *answer;
    }
};

TEST_F(UpdateQuestions, AreAskedOnTheUserInterfaceThreadWhileTheAskingThreadWaits) {
    // Each start value is the opposite of what is expected, so a handler that never ran cannot
    // pass.
    bool onUiThread = false, cancelButton = true;
    int preselected = -1;
    wxString message;
    ModalAnswers().Answer([&](wxDialog* dialog) {
        onUiThread = wxIsMainThread();
        auto* choice = dynamic_cast<wxSingleChoiceDialog*>(dialog);
        // Another kind of dialog is cancelled, so the test fails on the answer, -1 instead of 2,
        // and not on a null pointer.
        if (!choice) return int(wxID_CANCEL);
        preselected = choice->GetSelection();
        cancelButton = choice->FindWindow(wxID_CANCEL) != nullptr;
        // The message may be spread over several labels, so the texts are joined before they are
        // compared.
        for (wxWindow* child : choice->GetChildren())
            if (auto* text = dynamic_cast<wxStaticText*>(child)) message += text->GetLabel();
        // The position selected here, together with the OK result, is what Choose has to return to
        // the waiting thread.
        choice->SetSelection(2);
        return int(wxID_OK);
    });
    VDialogUpdateQuestions questions;
    EXPECT_EQ(AskFromAThread(questions), 2);
    EXPECT_TRUE(onUiThread);
    EXPECT_EQ(preselected, 0);
    EXPECT_FALSE(cancelButton) << "only an OK button";
    EXPECT_EQ(message, wxString(L"Обновление загружено и готово к установке."));
    const auto seen = ModalAnswers().TakeSeen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].caption, wxString(L"Обновление ПО"));

    // Closed any other way: no choice.
    ModalAnswers().Answer(wxID_CANCEL);
    EXPECT_EQ(AskFromAThread(questions), -1);
}

}  // namespace
