/*
 * Checks how one database entry turns into a semicolon-separated text and back, and how a settings
 * file keeps such texts under "Database" for the current entry and "Database1", "Database2" and so
 * on for the list. The parser tests need no file. The file tests write keys into a temporary
 * ".databases" file, open it again and call the list functions on the config object they get. The
 * list has no stored length, so the numbers must run without a gap, and deleting or appending is
 * checked against that rule.
 */
#include <gtest/gtest.h>
#include <wx/fileconf.h>

#include <map>
#include <stdexcept>
#include <string>

#include "common/test_support.h"
#include "uilib/database/databaselist.h"

namespace {

struct ParseCase {
    std::wstring text;
    VDatabaseEntry expected;
};

// The constructor takes the four texts only and leaves both limits at NEVER, so they are set
// afterwards. The parser's own default for the backup limit is 7, which is why each expected entry
// spells out both numbers.
VDatabaseEntry MakeEntry(std::wstring name, std::wstring server, std::wstring path, std::wstring rides,
                     int32_t backup, int32_t check) {
    VDatabaseEntry e(name, server, path, rides);
    e.daysWithoutBackup = backup;
    e.daysWithoutCheck = check;
    return e;
}

const int32_t NEVER = VDatabaseEntry::NEVER;

// A missing limit and an empty one differ: "a;b;c;d" gets the defaults 7 and NEVER, while
// "a;b;c;d;;" has two empty fields that read as 0 and 0. With five fields only the backup limit is
// replaced.
TEST(DatabaseEntry, ParsesFourFiveAndSixFields) {
    const ParseCase cases[] = {
        {L"Участок;localhost;D:\\base\\road.fdb;D:\\rides;7;2147483647",
         MakeEntry(L"Участок", L"localhost", L"D:\\base\\road.fdb", L"D:\\rides", 7, NEVER)},
        {L"a;b;c;d", MakeEntry(L"a", L"b", L"c", L"d", 7, NEVER)},
        {L"a;b;c;d;10", MakeEntry(L"a", L"b", L"c", L"d", 10, NEVER)},
        {L"a;b;c;d;;", MakeEntry(L"a", L"b", L"c", L"d", 0, 0)},
        {L";;;", MakeEntry(L"", L"", L"", L"", 7, NEVER)},
        {L"", MakeEntry(L"", L"", L"", L"", 7, NEVER)},
        {L"n; localhost ;p;r;3;30", MakeEntry(L"n", L" localhost ", L"p", L"r", 3, 30)},
        // Numbers as the C library reads them.
        {L"n;s;p;r; 7;7 дней", MakeEntry(L"n", L"s", L"p", L"r", 7, 7)},
        {L"n;s;p;r;-1;x", MakeEntry(L"n", L"s", L"p", L"r", -1, 0)},
        {L"n;s;p;r; ;+5", MakeEntry(L"n", L"s", L"p", L"r", 0, 5)},
        // Beyond 32 bits: held at the ends of the range.
        {L"n;s;p;r;99999999999;-99999999999",
         MakeEntry(L"n", L"s", L"p", L"r", 2147483647, -2147483647 - 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "record " << c.text);
        // Whole entries are compared, so a text field that lost its spaces fails as surely as a
        // wrong number; " localhost " must keep both of its spaces.
        EXPECT_EQ(ParseDatabaseEntry(c.text), c.expected);
    }
}

// Four to six fields are accepted. The cases have three, seven, three empty and one field; the
// wholly empty text is the exception and parses as an empty entry in the test above.
TEST(DatabaseEntry, WrongFieldCountThrowsTheParseErrorWithItsLocation) {
    for (const std::wstring text : {L"a;b;c", L"a;b;c;d;1;2;3", L";;", L"Участок"}) {
        SCOPED_TRACE(testing::Message() << "record " << text);
        try {
            ParseDatabaseEntry(text);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            const std::string message = e.what();
            const std::string prefix =
                "Ошибка разбора строки: " + std::string(wxString(text).utf8_string()) + " [databaselist.cpp:";
            // Searching backwards from position 0 can match only at the very start, so this is a
            // "starts with" check.
            EXPECT_EQ(message.rfind(prefix, 0), 0u) << message;
            EXPECT_EQ(message.back(), ']');
            // What stands between the prefix and the closing bracket is the source line of the
            // throw. Only its digits are checked, so the parser's code may move without breaking
            // the test.
            const std::string line = message.substr(prefix.size(), message.size() - prefix.size() - 1);
            EXPECT_FALSE(line.empty());
            EXPECT_EQ(line.find_first_not_of("0123456789"), std::string::npos) << line;
        }
    }
}

TEST(DatabaseEntry, TextFormAndConnectionText) {
    VDatabaseEntry e(L"Участок", L"localhost", L"D:\\base\\road.fdb", L"D:\\rides");
    EXPECT_EQ(e.daysWithoutBackup, NEVER);
    EXPECT_EQ(e.daysWithoutCheck, NEVER);
    e.daysWithoutBackup = 7;
    EXPECT_EQ(e.ToString(), L"Участок;localhost;D:\\base\\road.fdb;D:\\rides;7;2147483647");
    // The colon belongs to the server part: with an empty server the path stands alone, without a
    // leading colon.
    EXPECT_EQ(e.GetConnectionString(), L"localhost:D:\\base\\road.fdb");
    EXPECT_EQ(VDatabaseEntry(L"n", L"", L"/db/x.fdb", L"").GetConnectionString(), L"/db/x.fdb");
    EXPECT_EQ(VDatabaseEntry(L"n", L"srv", L"/db/x.fdb", L"").GetConnectionString(), L"srv:/db/x.fdb");
    // A four-field record comes back with six fields.
    EXPECT_EQ(ParseDatabaseEntry(L"a;b;c;d").ToString(), L"a;b;c;d;7;2147483647");
    // Parsing the text form must give back an equal entry, since the settings file stores nothing
    // but this text.
    EXPECT_EQ(ParseDatabaseEntry(e.ToString()), e);
}

// A ".databases" file in a temporary folder, opened as the main window opens it.
class DatabaseListFile : public testing::Test {
protected:
    // The config object ends with this method, so a test that calls Open afterwards reads the
    // values from the file and not from memory.
    void Write(const std::map<std::wstring, std::wstring>& values) {
        auto config = OpenSettingsFile(Path());
        for (const auto& [key, value] : values) config->Write(wxString(key), wxString(value));
        config->Flush();
    }
    std::wstring Path() const { return wxString::FromUTF8(folder_.File(".databases")).ToStdWstring(); }
    std::unique_ptr<wxFileConfig> Open() { return OpenSettingsFile(Path()); }
    // A missing key fails the test but does not stop it; the caller then compares with an empty
    // text.
    std::wstring Value(wxFileConfig& config, const std::wstring& key) {
        wxString value;
        EXPECT_TRUE(config.Read(wxString(key), &value)) << wxString(key).utf8_string();
        return value.ToStdWstring();
    }

    // GoogleTest builds a new fixture object for each test, so each test starts with its own empty
    // folder.
    testing_support::TempFolder folder_;
};

TEST_F(DatabaseListFile, MissingFileIsAnEmptyListWithoutCurrentDatabase) {
    auto config = Open();
    EXPECT_FALSE(ReadCurrentDatabase(*config).has_value());
    EXPECT_TRUE(ReadDatabaseList(*config).empty());
    EXPECT_EQ(NextDatabaseNumberByProbe(*config), 1);
    EXPECT_EQ(NextDatabaseNumberByRowCount(*config), 1);
}

// Database2 is present though empty and counts as a row; Database3 is absent and ends the list, so
// Database4 is not reached.
TEST_F(DatabaseListFile, ReadingStopsAtTheFirstGap) {
    Write({{L"Database1", L"a;s;p;r"}, {L"Database2", L""}, {L"Database4", L"d;s;p;r"}});
    auto config = Open();
    const auto list = ReadDatabaseList(*config);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, L"a");
    // A key with an empty value is a row of four empty texts.
    EXPECT_EQ(list[1], MakeEntry(L"", L"", L"", L"", 7, NEVER));
}

// The leading space and the backslashes are what a settings file could lose: read as an escape,
// the "\r" in "\road.fdb" would become a carriage return.
TEST_F(DatabaseListFile, ValuesSurviveTheFileUnchanged) {
    const std::wstring text = L" Дорога ;localhost;D:\\base\\road.fdb;/rides/a b;5;30";
    Write({{L"Database", text}});
    auto config = Open();
    EXPECT_EQ(ReadCurrentDatabase(*config)->ToString(), text);
    // A damaged current entry raises the parse error instead of passing for a missing one, which
    // would give an empty optional.
    EXPECT_THROW(
        {
            config->Write(wxS("Database"), wxS("a;b;c"));
            ReadCurrentDatabase(*config);
        },
        std::runtime_error);
}

TEST_F(DatabaseListFile, DeletingTheSecondOfFourMovesTheLaterOnesDown) {
    Write({{L"Database", L"cur;s;p;r"},
           {L"Database1", L"one;s;p;r"},
           {L"Database2", L"two;s;p;r"},
           {L"Database3", L"three;s;p;r"},
           {L"Database4", L"four;s;p;r"}});
    {
        // The scope closes this config before the file is opened again, so the shifted rows below
        // are read from disk.
        auto config = Open();
        EXPECT_TRUE(DeleteDatabaseEntry(*config, 2));
        // After the first deletion three rows are left, so 4 is now out of range; 0 is refused
        // because numbering starts at 1.
        EXPECT_FALSE(DeleteDatabaseEntry(*config, 4));
        EXPECT_FALSE(DeleteDatabaseEntry(*config, 0));
    }
    auto config = Open();
    EXPECT_EQ(Value(*config, L"Database1"), L"one;s;p;r");
    EXPECT_EQ(Value(*config, L"Database2"), L"three;s;p;r");
    EXPECT_EQ(Value(*config, L"Database3"), L"four;s;p;r");
    EXPECT_FALSE(config->HasEntry(wxS("Database4")));
    // The current database is a copy and stays.
    EXPECT_EQ(Value(*config, L"Database"), L"cur;s;p;r");

    // Deleting the only row leaves no numbered key.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(DeleteDatabaseEntry(*config, 1));
    EXPECT_TRUE(ReadDatabaseListTexts(*config).empty());
    EXPECT_EQ(config->GetNumberOfEntries(false), 1u);
}

TEST_F(DatabaseListFile, TheThreeWritersAppendUnderTheSameKey) {
    struct Case {
        std::map<std::wstring, std::wstring> file;
        int rowCount;
        int probe;
        int keyCount;  // counted after "Database" is written
    };
    const Case cases[] = {
        {{}, 1, 1, 1},
        {{{L"Database", L"c;s;p;r"}}, 1, 1, 1},
        {{{L"Database", L"c;s;p;r"}, {L"Database1", L"a;s;p;r"}, {L"Database2", L"b;s;p;r"}}, 3, 3, 3},
        // With a gap the writers differ: the list shows one row, the probe
        // finds the gap, the key count sees every key.
        {{{L"Database1", L"a;s;p;r"}, {L"Database3", L"b;s;p;r"}}, 2, 2, 3},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << index++);
        // Each case gets its own folder, so no keys carry over. It is declared before the config
        // and therefore outlives it, which matters because wxFileConfig writes unsaved changes
        // when destroyed.
        testing_support::TempFolder folder;
        const std::wstring path = wxString::FromUTF8(folder.File(".databases")).ToStdWstring();
        auto config = OpenSettingsFile(path);
        for (const auto& [key, value] : c.file) config->Write(wxString(key), wxString(value));
        EXPECT_EQ(NextDatabaseNumberByRowCount(*config), c.rowCount);
        EXPECT_EQ(NextDatabaseNumberByProbe(*config), c.probe);
        // The current entry must be written before the keys are counted, because the count takes
        // in "Database" itself: with Database, Database1 and Database2 it gives 3, the next row
        // number.
        WriteCurrentDatabase(*config, VDatabaseEntry(L"new", L"localhost", L"/x.fdb", L""));
        EXPECT_EQ(NextDatabaseNumberByKeyCount(*config), c.keyCount);
    }
}

// Names are matched with regard to case, so "Same" is left alone, and the search ends at the first
// match, so the second "same" in Database3 keeps its old texts.
TEST_F(DatabaseListFile, SettingsUpdateOnlyTheFirstEntryOfTheSameName) {
    Write({{L"Database1", L"same;s1;p1;r1"}, {L"Database2", L"Same;s;p;r"}, {L"Database3", L"same;s3;p3;r3"}});
    auto config = Open();
    VDatabaseEntry entry(L"same", L"srv", L"/db.fdb", L"/rides");
    entry.daysWithoutBackup = 3;
    entry.daysWithoutCheck = 14;
    EXPECT_EQ(StoreCurrentDatabaseAndListEntry(*config, entry), 1);
    EXPECT_EQ(Value(*config, L"Database"), L"same;srv;/db.fdb;/rides;3;14");
    EXPECT_EQ(Value(*config, L"Database1"), L"same;srv;/db.fdb;/rides;3;14");
    EXPECT_EQ(Value(*config, L"Database2"), L"Same;s;p;r");
    EXPECT_EQ(Value(*config, L"Database3"), L"same;s3;p3;r3");

    // No entry of that name: only the current database changes.
    EXPECT_EQ(StoreCurrentDatabaseAndListEntry(*config, VDatabaseEntry(L"other", L"", L"/o.fdb", L"")), 0);
    // Unset limits are written out as 2147483647. Left out, the backup limit would come back as
    // the parser's default of 7.
    EXPECT_EQ(Value(*config, L"Database"), L"other;;/o.fdb;;2147483647;2147483647");
    EXPECT_EQ(ReadDatabaseListTexts(*config).size(), 3u);
}

}  // namespace
