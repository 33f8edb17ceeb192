// XML command files: confirmed statements in the caller's transaction.
#include <gtest/gtest.h>

#include <cstring>

#include "baselib/text.h"
#include "dblib/dblib.h"
#include "replib/commandfile.h"
#include "report_fixture.h"

namespace {

using reptest::CountingProgress;
using reptest::DbReport;
using reptest::ScriptedConfirm;
using testing_support::LogCapture;

class DatabaseCommands : public DbReport {
protected:
    // This function hides the one of the base class, so that one has to be called explicitly, and
    // before the table is made. The table is committed once for the suite. The tests compare the
    // complete row list, so each relies on starting with an empty table.
    static void SetUpTestSuite() {
        DbReport::SetUpTestSuite();
        RunCommitted("create table COMMAND_ROWS (ID integer not null, TXT varchar(40), PIC blob sub_type 0)");
    }

    // Loads the file text and runs it in the test's transaction.
    VXMLCommandFile& Run(const std::string& text, std::shared_ptr<VConfirm> confirm = nullptr,
                         VProgressInterface* progress = nullptr) {
        // Confirmation is set on each run, so a call without one also clears the object left by an
        // earlier run on the same file_. Nothing is committed here: the rows can be seen through
        // transaction_.
        file_.Load(WriteTemplate(text, "commands.xml"));
        file_.SetConfirm(std::move(confirm));
        file_.Execute(Database(), transaction_, progress);
        return file_;
    }

    // The rows the statements left in the test's transaction: "ID TXT".
    std::vector<std::string> Rows() {
        VIBDataHandlerParameter rows;
        Database()->Query(*transaction_, "select ID, TXT from COMMAND_ROWS order by ID", rows);
        std::vector<std::string> found;
        // A null TXT reads as empty text, so such a row appears as its number and a space, for
        // example "43 ".
        for (size_t i = 0; i < rows.GetRowCount(); ++i)
            found.push_back(WStringToUTF8(rows.GetValue(i, 0).AsString() + L" " + rows.GetValue(i, 1).AsString()));
        return found;
    }

    // The picture of row id.
    std::string Picture(int id) {
        VIBDataHandlerParameter rows;
        Database()->Query(*transaction_, ("select PIC from COMMAND_ROWS where ID = " + std::to_string(id)).c_str(),
                          rows);
        // Tells a row that was never inserted from one with an empty picture, which would give an
        // empty string.
        if (rows.GetRowCount() != 1) return "no row";
        VIBBlobId blobId;
        // The column value holds the blob's id, not its bytes. The id is copied out of the raw
        // data and the content read in a second step, in the same transaction because the row is
        // not committed.
        std::memcpy(&blobId, rows.GetValue(0, 0).data.data(), sizeof(blobId));
        VIBBlob blob;
        Database()->ReadBlob(*transaction_, blobId, blob);
        return testing_support::ToHex(blob.ToBytes());
    }

    // Kept as a member so that a test can ask for the failure count and the first failure after
    // Run(), even when the run ended in an exception.
    VXMLCommandFile file_;
};

// The second command lies inside the first, the third inside an element x that means nothing to
// the command file and is written in capitals. The third must still be found.
const char* const kNested =
    "<commands><command confirm='Первый?' sql=\"insert into COMMAND_ROWS (ID, TXT) values (1, 'один')\">"
    "<command confirm='Вложенный?' sql=\"insert into COMMAND_ROWS (ID, TXT) values (2, 'два')\"/></command>"
    "<x><COMMAND confirm='Третий?' sql=\"insert into COMMAND_ROWS (ID, TXT) values (3, 'три')\"/></x></commands>";

TEST_F(DatabaseCommands, ARefusalSkipsTheCommandWithEverythingInside) {
    auto confirm = std::make_shared<ScriptedConfirm>(std::vector<std::wstring>{L"Первый?"});
    ASSERT_NO_VEXCEPTION(Run(kNested, confirm));
    // The refused question takes the nested one with it: "Вложенный?" is never asked. The third
    // command is a sibling branch, so it is asked and runs.
    EXPECT_EQ(confirm->asked, (std::vector<std::wstring>{L"Подтверждение|Первый?", L"Подтверждение|Третий?"}));
    EXPECT_EQ(Rows(), std::vector<std::string>{"3 три"});
}

TEST_F(DatabaseCommands, WithoutAConfirmationObjectEverythingRuns) {
    ASSERT_NO_VEXCEPTION(Run(kNested));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"1 один", "2 два", "3 три"}));
    EXPECT_EQ(file_.GetFailureCount(), 0u);
}

TEST_F(DatabaseCommands, EndingsGlueToTheCommonBeginning) {
    // A statement is the sql of part 1 followed by that of one part 2, so the first here ends in
    // "values (10, 'a')". Part 1 is recognised in mixed case, part 2 only in lower case, which is
    // why row 11 is absent. A part 2 without sql adds no row, and one outside a part 1 does not
    // run, even with a complete statement.
    ASSERT_NO_VEXCEPTION(Run("<r><Command_Part_1 sql='insert into COMMAND_ROWS (ID, TXT) values '>"
                             "<command_part_2 sql=\"(10, 'a')\"/><command_part_2/>"
                             "<Command_Part_2 sql=\"(11, 'wrong case')\"/><command_part_2 sql=\"(12, 'b')\"/>"
                             "</Command_Part_1>"
                             "<command_part_2 sql=\"insert into COMMAND_ROWS values (13, 'c', null)\"/></r>"));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"10 a", "12 b"}));
}

TEST_F(DatabaseCommands, AFailingStatementIsLoggedCountedAndTheNextOnesRun) {
    // Has to exist before the run to catch its records.
    const LogCapture log;
    ASSERT_NO_VEXCEPTION(Run("<r><command sql=\"insert into COMMAND_ROWS (ID, TXT) values (20, 'до')\"/>"
                             "<command sql='insert into NO_SUCH_TABLE values (1)'>"
                             "<command sql=\"insert into COMMAND_ROWS (ID, TXT) values (21, 'внутри')\"/></command>"
                             "<command sql=\"insert into COMMAND_ROWS (ID) values (null)\"/>"
                             "<command sql=\"insert into COMMAND_ROWS (ID, TXT) values (22, 'после')\"/></r>"));
    // A failed statement does not undo the ones before it in the transaction: row 20 is still
    // there.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"20 до", "22 после"}));
    // Not run: the failing statement, the one inside it, the null id.
    EXPECT_EQ(file_.GetFailureCount(), 3u);
    const std::vector<std::wstring> errors = log.Lines(1);
    // Three statements did not run but only two failed by themselves; the one inside the failing
    // command was skipped without a record of its own.
    ASSERT_GE(errors.size(), 2u);
    EXPECT_EQ(file_.GetFirstFailure(), errors[0]);
    EXPECT_NE(errors[0].find(L"NO_SUCH_TABLE"), std::wstring::npos);
}

// A failing part skips the parts after it and what lies inside its element;
// the count says how many statements did not run, one log record a failure.
TEST_F(DatabaseCommands, StatementsSkippedAfterAFailingPartCount) {
    // The count adds the failed statement and those skipped because of it. In the second case
    // these are the null part, part 33 and command 34, which makes 3; the part without sql is not
    // counted, and command 35 runs because it lies outside. In the third case the outer command
    // and the two nested ones count, but not the command without sql.
    const struct {
        const char* what;
        std::string text;
        size_t undone;
        std::vector<std::string> rows;
    } cases[] = {
        {"first of three parts fails",
         "<r><command_part_1 sql='insert into COMMAND_ROWS (ID, TXT) values '>"
         "<command_part_2 sql=\"(null, 'a')\"/><command_part_2 sql=\"(30, 'b')\"/>"
         "<command_part_2 sql=\"(31, 'c')\"/></command_part_1></r>",
         3, {}},
        {"second part fails, a command inside",
         "<r><command_part_1 sql='insert into COMMAND_ROWS (ID, TXT) values '>"
         "<command_part_2 sql=\"(32, 'a')\"/><command_part_2 sql=\"(null, 'b')\"/>"
         "<command_part_2 sql=\"(33, 'c')\"/><command_part_2/>"
         "<command sql=\"insert into COMMAND_ROWS (ID, TXT) values (34, 'd')\"/></command_part_1>"
         "<command sql=\"insert into COMMAND_ROWS (ID, TXT) values (35, 'e')\"/></r>",
         3, {"32 a", "35 e"}},
        {"a command with two levels inside",
         "<r><command sql='insert into NO_SUCH_TABLE values (1)'><g>"
         "<command sql=\"insert into COMMAND_ROWS (ID, TXT) values (36, 'a')\">"
         "<command sql=\"insert into COMMAND_ROWS (ID, TXT) values (37, 'b')\"/></command>"
         "<command/></g></command></r>",
         3, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const LogCapture log;
        ASSERT_NO_VEXCEPTION(Run(c.text));
        // file_ is reused by all the cases, so this also requires each run to start counting from
        // zero.
        EXPECT_EQ(file_.GetFailureCount(), c.undone);
        EXPECT_EQ(log.Lines(1).size(), 1u);
        EXPECT_EQ(Rows(), c.rows);
        // The cases share one transaction, so the rows of this one must go before the next
        // compares its own.
        Database()->ExecuteSQL(*transaction_, "delete from COMMAND_ROWS");
    }
}

TEST_F(DatabaseCommands, PicturesLoseTheirDataUriPrefixInAnyCase) {
    // AAEC decodes to the bytes 00 01 02 and /w== to the single byte FF. The last picture is not
    // valid base64, so its statement must not run at all and is the one failure counted.
    ASSERT_NO_VEXCEPTION(Run("<r><command sql='insert into COMMAND_ROWS (ID, PIC) values (30, ?)'"
                             " blob='DATA:IMAGE/PNG;BASE64,AAEC'/>"
                             "<command_part_1 sql='insert into COMMAND_ROWS (ID, PIC) values '>"
                             "<command_part_2 sql='(31, ?)' blob='data:image/png;base64,/w=='/></command_part_1>"
                             "<command sql='insert into COMMAND_ROWS (ID, PIC) values (32, ?)' blob='not*base64'/>"
                             "</r>"));
    EXPECT_EQ(Picture(30), "00 01 02");
    EXPECT_EQ(Picture(31), "FF");
    EXPECT_EQ(Picture(32), "no row");
    EXPECT_EQ(file_.GetFailureCount(), 1u);
}

// The picture goes to the statement's one marker; a statement whose markers
// do not take exactly the picture runs nothing and is counted as failed.
TEST_F(DatabaseCommands, APictureNeedsItsOneMarkerAndAMarkerItsPicture) {
    const LogCapture log;
    // Row 40 has a picture but no marker, row 41 a marker but no picture, and row 42 two markers
    // for one picture. Only row 43 matches one to one.
    ASSERT_NO_VEXCEPTION(Run("<r><command sql='insert into COMMAND_ROWS (ID, PIC) values (40, null)' blob='AAEC'/>"
                             "<command sql='insert into COMMAND_ROWS (ID, PIC) values (41, ?)'/>"
                             "<command sql='insert into COMMAND_ROWS (ID, TXT, PIC) values (42, ?, ?)' blob='AAEC'/>"
                             "<command sql='insert into COMMAND_ROWS (ID, PIC) values (43, ?)' blob='AAEC'/></r>"));
    EXPECT_EQ(Rows(), std::vector<std::string>{"43 "});
    EXPECT_EQ(Picture(43), "00 01 02");
    EXPECT_EQ(file_.GetFailureCount(), 3u);
    const std::vector<std::wstring> errors = log.Lines(1);
    // Each mismatch is a failure of its own, so there is one record for each of the three
    // statements, and each must begin with the same message.
    ASSERT_EQ(errors.size(), 3u);
    for (const std::wstring& error : errors)
        EXPECT_EQ(error.rfind(L"Число значений не совпадает с числом параметров запроса.", 0), 0u)
            << WStringToUTF8(error);
}

TEST_F(DatabaseCommands, ACancelEndsTheRunStatementsSoFarStay) {
    CountingProgress progress(3);  // Execute, the root, the first command
    // The cancel leaves Execute as an exception instead of being counted as a failed statement. It
    // arrives after the first command has run, so row 1 stays in the transaction while the nested
    // command and the third never start.
    EXPECT_THROW(Run(kNested, nullptr, &progress), VUserException);
    EXPECT_EQ(Rows(), std::vector<std::string>{"1 один"});
}

TEST_F(DatabaseCommands, FilesThatDoNotLoad) {
    VXMLCommandFile file;
    const std::string missing = folder_.File("missing.xml");
    EXPECT_RUNTIME_ERROR(file.Load(UTF8ToWString(missing)),
                         "Ошибка при загрузке XML: " + missing + " [commandfile.cpp:");
    // Both elements are left open, so the file exists but is not well-formed. It gives the same
    // message as a missing file, with its own path.
    const std::wstring broken = WriteTemplate("<r><command>", "broken.xml");
    EXPECT_RUNTIME_ERROR(file.Load(broken), "Ошибка при загрузке XML: " + WStringToUTF8(broken) + " [");
}

}  // namespace
