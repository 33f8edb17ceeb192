// EKASUI packages as ZIP archives: what is unpacked where, the names that are
// refused, damaged archives, and the emptying of the package folder. The
// archives are built by the tests with libzip.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <boost/filesystem.hpp>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "baselib/text.h"
#include "common/test_support.h"
#include "common/ziparchive.h"
#include "implib/common/zippackage.h"

namespace {

namespace fs = boost::filesystem;
using testing_support::LogCapture;
using testing_support::ReadBytes;
using testing_support::TempFolder;
using testing_support::WriteBytes;
using Entries = testing_support::ZipEntries;
using testing_support::MakeZipArchive;

// Asks for the status of the name itself, so a symbolic link counts even when what it points to is
// gone. With the error code passed in, a path that cannot be looked up gives false instead of an
// exception.
bool Exists(const std::string& path) {
    boost::system::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// The files below the folder, relative, in name order.
std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> files;
    // Folders are walked through but not listed, so an empty one does not show in the result.
    for (fs::recursive_directory_iterator it(folder), end; it != end; ++it)
        if (!fs::is_directory(it->status())) files.push_back(fs::relative(it->path(), folder).string());
    // The walk has no fixed order. Sorting by bytes puts capitals before small letters, which is
    // why A.XML stands ahead of abcxml in the list the first test expects.
    std::sort(files.begin(), files.end());
    return files;
}

// The target folder lies inside folder_, beside the archive, so an entry that climbed one step out
// of the target would land in folder_, where the tests can look for it.
class ZipPackage : public testing::Test {
protected:
    std::string Archive() const { return folder_.File("package.zip"); }
    std::wstring Target() const { return StringToWString(target_) + L"/"; }
    bool Unpack() { return UnpackPackageZip(StringToWString(Archive()), Target()); }

    // Must stay declared before target_: members are initialised in this order, and target_
    // creates its folder inside this one.
    TempFolder folder_{"trelvik-zip"};
    std::string target_ = [this] {
        const std::string target = folder_.File("ekasui");
        fs::create_directory(target);
        return target;
    }();
};

TEST_F(ZipPackage, UnpacksEveryEntryEndingInXmlAndKeepsItsSubFolder) {
    const std::string big(200000, 'x');  // more than one copied piece
    // abcxml is unpacked without a dot and A.XML despite its capitals: the last three letters
    // decide, whatever their case. x.xml.bak has xml in its middle and stays out.
    MakeZipArchive(Archive(), {{"A.XML", "<A/>"},
                            {"abcxml", "no dot"},
                            {"x.xml.bak", "backup"},
                            {"readme.txt", "text"},
                            {"sub/", ""},
                            {"sub/a.xml", big},
                            {"sub/deeper/b.xml", "<b/>"}});
    // 24 bytes stand here before the 6 of "no dot" are written; a write that did not cut the file
    // would leave 18 old ones at its end.
    WriteBytes(target_ + "/abcxml", "older and longer content");
    LogCapture log;
    EXPECT_TRUE(Unpack());
    EXPECT_EQ(FilesIn(target_), (std::vector<std::string>{"A.XML", "abcxml", "sub/a.xml", "sub/deeper/b.xml"}));
    EXPECT_EQ(ReadBytes(target_ + "/A.XML"), "<A/>");
    EXPECT_EQ(ReadBytes(target_ + "/abcxml"), "no dot") << "an existing file is replaced";
    EXPECT_EQ(ReadBytes(target_ + "/sub/a.xml"), big);
    EXPECT_TRUE(log.Lines(1).empty());
}

TEST_F(ZipPackage, NamesThatLeaveTheTargetAreRefusedAndNothingIsWrittenOutside) {
    const std::string outside = folder_.File("x.xml");
    const std::string absolute = folder_.File("absolute.xml");
    for (const std::string& name : {std::string("../x.xml"), std::string("sub/../../x.xml"), std::string("..\\x.xml"),
                                    absolute, std::string("C:\\x.xml")}) {
        SCOPED_TRACE(name);
        // The refused name stands between two good ones: first.xml shows that the unpacking had
        // begun, and last.xml, missing afterwards, that the refusal ended it.
        MakeZipArchive(Archive(), {{"first.xml", "<first/>"}, {name, "<escaped/>"}, {"last.xml", "<last/>"}});
        LogCapture log;
        EXPECT_FALSE(Unpack());
        EXPECT_FALSE(Exists(outside));
        EXPECT_FALSE(Exists(absolute));
        EXPECT_EQ(FilesIn(target_), (std::vector<std::string>{"first.xml"})) << "what came before stays";
        EXPECT_EQ(log.Lines(1),
                  (std::vector<std::wstring>{L"Ошибка обработки ZIP: недопустимое имя архивированного файла " +
                                             StringToWString(name)}));
        // Without this the next name would find first.xml already there, and its check would pass
        // whatever the unpacking did.
        fs::remove(target_ + "/first.xml");
    }
    for (const char* name : {"a.xml", "sub/a.xml", "./a.xml", "a..b.xml", "..a.xml", "sub//a.xml"})
        EXPECT_TRUE(IsSafeEntryName(name)) << name;
    for (const char* name : {"", "/", "..", "../a.xml", "a/../b.xml", "/a.xml", "\\a.xml", "c:a.xml", "a\\..\\b.xml"})
        EXPECT_FALSE(IsSafeEntryName(name)) << name;
}

TEST_F(ZipPackage, DamagedArchivesEndTheUnpackingWithTheirLogLine) {
    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
        std::wstring line;
    } cases[] = {
        {"not an archive", [](std::string& bytes) { bytes = "PK but not really an archive"; },
         L"Ошибка при открытии ZIP: "},
        {"cut in half", [](std::string& bytes) { bytes.resize(bytes.size() / 2); }, L"Ошибка при открытии ZIP: "},
        {"an entry's bytes changed",
         [](std::string& bytes) { bytes[bytes.find("0123456789")] = 'Z'; },
         L"Ошибка обработки ZIP: невозможно прочитать архивированный файл"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The third case needs the digits to stand uncompressed in the archive to find them.
        // Changing one leaves the sizes right, so the archive still opens, and the entry's
        // checksum gives the change away once its data is read.
        MakeZipArchive(Archive(), {{"good.xml", "<good/>"}, {"damaged.xml", std::string(5000, 'a') + "0123456789"}});
        std::string bytes = ReadBytes(Archive());
        c.damage(bytes);
        WriteBytes(Archive(), bytes);
        LogCapture log;
        EXPECT_FALSE(Unpack());
        const auto lines = log.Lines(1);
        ASSERT_EQ(lines.size(), 1u);
        // Compares the beginning only, since the lines about opening go on with a reason that is
        // not fixed here.
        EXPECT_EQ(lines[0].rfind(c.line, 0), 0u) << WStringToUTF8(lines[0]);
        EXPECT_FALSE(Exists(target_ + "/damaged.xml")) << "no half-written file is left";
        // When the archive does not open, good.xml was never written; removing a file that is not
        // there is no error.
        fs::remove(target_ + "/good.xml");
    }
    EXPECT_FALSE(UnpackPackageZip(StringToWString(folder_.File("missing.zip")), Target()));
}

TEST_F(ZipPackage, AnEntryInAFolderThatIsAFileCannotBeWritten) {
    WriteBytes(target_ + "/sub", "a file where the folder should be");
    MakeZipArchive(Archive(), {{"sub/a.xml", "<a/>"}});
    LogCapture log;
    EXPECT_FALSE(Unpack());
    EXPECT_EQ(log.Lines(1), (std::vector<std::wstring>{L"Не удалось распаковать на диск файл sub/a.xml"}));
}

TEST_F(ZipPackage, EmptyingKeepsDotFilesAndFoldersAndSaysWhatItFound) {
    for (const char* file : {"a.xml", ".hidden", "sub/b.xml", "sub/.kept", ".dot/c.xml"}) {
        fs::create_directories(fs::path(target_ + "/" + file).parent_path());
        WriteBytes(target_ + "/" + file, "x");
    }
    // The second round finds nothing left to delete and must give the same answer.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(EmptyPackageFolder(Target()), VFolderEmptying::Emptied);
        EXPECT_EQ(FilesIn(target_), (std::vector<std::string>{".dot/c.xml", ".hidden", "sub/.kept"}));
        EXPECT_TRUE(fs::is_directory(target_ + "/sub"));
    }

    LogCapture log;
    const std::wstring missing = StringToWString(folder_.File("missing")) + L"/";
    EXPECT_EQ(EmptyPackageFolder(missing), VFolderEmptying::Missing);
    EXPECT_EQ(log.Lines(1), (std::vector<std::wstring>{L"Не удалось открыть пользовательскую папку: " + missing}));

    // Root lists every folder.
    if (geteuid() != 0) {
        // Mode 0 keeps an ordinary user from listing the folder, which is told apart from a
        // missing one. The mode is given back before FilesIn walks the folder again.
        chmod(target_.c_str(), 0);
        EXPECT_EQ(EmptyPackageFolder(Target()), VFolderEmptying::Unreadable);
        chmod(target_.c_str(), 0755);
        EXPECT_EQ(FilesIn(target_).size(), 3u);
    }
}

}  // namespace
