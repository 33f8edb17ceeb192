// The open-database dialog and the database-entry dialog: what their
// commands do to ".databases", the order of the entry checks, when the
// connection is tried, and the record that does not parse.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/fileconf.h>
#include <wx/filepicker.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>

#include <boost/filesystem.hpp>
#include <functional>
#include <string>

#include "baselib/text.h"
#include "common/test_support.h"
#include "uilib/database/createbasefrombackupdialog.h"
#include "uilib/database/databaseentrycheck.h"
#include "uilib/database/databaselist.h"
#include "uilib/database/editbasedialog.h"
#include "uilib/database/openbasedialog.h"
#include "uilib/ui_test_support.h"

namespace {

namespace fs = boost::filesystem;
using testing_support::ReadBytes;
using testing_support::WriteBytes;
using ui_testing::ModalAnswers;

// The text both reminder limits take when an entry is built from its four texts alone: the largest
// signed 32-bit integer.
const std::wstring kNeverText = L"2147483647";

// The check gets the four texts, the mode and what was seen of the file, so the table can cover
// all file states without touching the disk. Several rows break more than one rule on purpose, and
// the refusal they expect fixes which rule wins.
TEST(DatabaseEntryCheck, RefusalsComeInTheirOrder) {
    struct Case {
        const char* name;
        VDatabaseEntry texts;
        bool create;
        VFileVisibility file;
        // An empty text means the entry is accepted.
        const wchar_t* refusal;
    };
    const auto P = VFileVisibility::Present, A = VFileVisibility::Absent, U = VFileVisibility::Unknown;
    // The order runs name, file, folder, separator, existing file. "No path" also lacks a folder,
    // yet the missing file is reported. "No folder" and "separator in the name" are creations over
    // a present file, yet that refusal comes last. An empty server is no error.
    const Case cases[] = {
        {"all empty", {L"", L"", L"", L""}, true, P, ENTRY_NAME_MISSING_TEXT},
        {"no path", {L"Б", L"localhost", L"", L""}, false, A, ENTRY_FILE_MISSING_TEXT},
        {"no folder", {L"Б", L"localhost", L"/b.fdb", L""}, true, P, ENTRY_FOLDER_MISSING_TEXT},
        {"separator in the name", {L"Б;1", L"localhost", L"/b.fdb", L"/r"}, true, P, ENTRY_SEPARATOR_TEXT},
        {"separator in the server", {L"Б", L"local;host", L"/b.fdb", L"/r"}, false, A, ENTRY_SEPARATOR_TEXT},
        {"separator in the path", {L"Б", L"", L"/b;.fdb", L"/r"}, false, A, ENTRY_SEPARATOR_TEXT},
        {"separator in the folder", {L"Б", L"", L"/b.fdb", L"/r;"}, false, A, ENTRY_SEPARATOR_TEXT},
        {"create over a file seen here", {L"Б", L"", L"/b.fdb", L"/r"}, true, P, ENTRY_FILE_EXISTS_TEXT},
        {"create where nothing is seen", {L"Б", L"", L"/b.fdb", L"/r"}, true, A, L""},
        {"create where this user cannot look", {L"Б", L"", L"/b.fdb", L"/r"}, true, U, L""},
        {"change of an existing file", {L"Б", L"", L"/b.fdb", L"/r"}, false, P, L""},
        {"empty server", {L"Б", L"", L"/b.fdb", L"/r"}, false, A, L""},
    };
    // The trace puts the row's name into a failure message, which would otherwise show only the
    // two texts.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CheckDatabaseEntryTexts(c.texts, c.create, c.file), c.refusal);
    }
    // Only a file seen here is worth a connection attempt; Unknown is treated like Absent.
    EXPECT_TRUE(ShouldTestConnection(P));
    EXPECT_FALSE(ShouldTestConnection(A));
    EXPECT_FALSE(ShouldTestConnection(U));
}

TEST(DatabaseEntryCheck, FilesAreSeenMissingOrUnknown) {
    testing_support::TempFolder folder;
    WriteBytes(folder.File("b.fdb"), "x");
    EXPECT_EQ(LookForFile(StringToWString(folder.File("b.fdb"))), VFileVisibility::Present);
    EXPECT_EQ(LookForFile(StringToWString(folder.File("none.fdb"))), VFileVisibility::Absent);
    // b.fdb is a regular file, so nothing can lie below it. That lookup counts as a plain absence,
    // not as Unknown.
    EXPECT_EQ(LookForFile(StringToWString(folder.File("b.fdb/below.fdb"))), VFileVisibility::Absent);
    // A name the file system cannot even look up says nothing about the server's file.
    EXPECT_EQ(LookForFile(StringToWString(folder.File(std::string(300, 'n')))), VFileVisibility::Unknown);
}

// The four texts come from the second entry and the limits from the first. The second was built
// without limits, so a result ending in 7;30 rather than 2147483647 twice shows where they were
// taken from. The empty server leaves two separators side by side.
TEST(DatabaseEntryCheck, ASavedEntryKeepsItsReminderLimits) {
    VDatabaseEntry given(L"Старая", L"srv", L"/old.fdb", L"/rides");
    given.daysWithoutBackup = 7;
    given.daysWithoutCheck = 30;
    const VDatabaseEntry saved = MakeSavedEntry(given, VDatabaseEntry(L"Новая", L"", L"/new.fdb", L"/r"));
    EXPECT_EQ(saved.ToString(), L"Новая;;/new.fdb;/r;7;30");
}

// A ".databases" file of the test and the dialogs over it.
class DatabaseDialogs : public testing::Test {
protected:
    // The queue of answers outlives a single test, so it is emptied before and after each one. The
    // settings file itself does not exist until Open writes it.
    void SetUp() override {
        ModalAnswers().Clear();
        path_ = folder_.File(".databases");
    }
    void TearDown() override {
        // An answer left over means a box or dialog the test expected was not shown.
        EXPECT_EQ(ModalAnswers().PendingAnswers(), 0u);
        ModalAnswers().Clear();
    }

    // The text has to be on disk before the settings are opened, since they are read from there.
    // The caller owns the result, and the dialogs get only a raw pointer, so tests declare the
    // config before the dialog and it is destroyed after it.
    std::unique_ptr<wxFileConfig> Open(const std::string& text) {
        WriteBytes(path_, text);
        return OpenSettingsFile(StringToWString(path_));
    }
    std::string Written(wxFileConfig& config) {
        // wxFileConfig keeps changes in memory until it is flushed; without this the bytes read
        // back could be the old ones.
        config.Flush();
        return ReadBytes(path_);
    }

    // Answers the next entry dialog: the script fills it and presses buttons.
    static void AnswerEntryDialog(std::function<void(VEditBaseDialog&)> script) {
        ModalAnswers().Answer([script](wxDialog* dialog) {
            auto* entry = dynamic_cast<VEditBaseDialog*>(dialog);
            // A different dialog fails the test and is cancelled, so the script does not run on a
            // null pointer and the test can go on.
            if (!entry) {
                ADD_FAILURE() << "not the entry dialog: " << dialog->GetTitle().utf8_string();
                return int(wxID_CANCEL);
            }
            // Clearing the code first makes it possible to tell whether a button pressed by the
            // script ended the dialog. If none did, for example after a refused save, the answer
            // is wxID_CANCEL.
            dialog->SetReturnCode(wxID_NONE);
            script(*entry);
            return dialog->GetReturnCode() == wxID_NONE ? int(wxID_CANCEL) : dialog->GetReturnCode();
        });
    }
    // Sends the click straight to the dialog, whose handler runs before this returns. The button's
    // enabled state is not consulted, so tests that care about it ask Enabled separately.
    static void Press(wxWindow& dialog, int id) {
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(&dialog);
        dialog.ProcessWindowEvent(click);
    }
    // Replaces all four fields, so an empty argument clears what the dialog had filled in. The
    // texts are UTF-8.
    static void Fill(VEditBaseDialog& dialog, const std::string& name, const std::string& server,
                     const std::string& path, const std::string& folder) {
        dialog.GetNameField()->SetValue(wxString::FromUTF8(name));
        dialog.GetServerField()->SetValue(wxString::FromUTF8(server));
        dialog.GetDatabaseField()->SetPath(wxString::FromUTF8(path));
        dialog.GetRideFolderField()->SetPath(wxString::FromUTF8(folder));
    }
    static void Select(VOpenBaseDialog& dialog, long row) {
        // State and mask are both the selected bit, so the row's other state bits stay as they
        // are. Rows count from 0, unlike record numbers.
        dialog.GetList()->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    }
    static bool Enabled(VOpenBaseDialog& dialog, int id) {
        // Update events normally come in idle time, which a test without a running event loop does
        // not reach. Forcing them, down to the child windows, keeps the state read below from
        // being stale.
        dialog.UpdateWindowUI(wxUPDATE_UI_RECURSE);
        return dialog.FindWindow(id)->IsEnabled();
    }

    testing_support::TempFolder folder_{"trelvik-dialogs"};
    std::string path_;
};

TEST_F(DatabaseDialogs, AnEmptyListOffersOnlyNew) {
    auto config = Open("");
    VOpenBaseDialog dialog(nullptr, true, config.get());
    EXPECT_EQ(dialog.GetList()->GetItemCount(), 0);
    EXPECT_TRUE(Enabled(dialog, wxID_NEW));
    // These three act on a selected row, and an empty list has none.
    for (const int id : {wxID_OPEN, wxID_EDIT, wxID_DELETE}) EXPECT_FALSE(Enabled(dialog, id)) << id;
}

TEST_F(DatabaseDialogs, ARecordThatDoesNotParseIsNamedOnceAndHidesOnlyItself) {
    // Record 2 has three fields and fails. Record 1 has four and record 3 has six, and both forms
    // are accepted.
    auto config = Open("Database1=Первая;localhost;/a.fdb;/ra\nDatabase2=a;b;c\nDatabase3=Третья;;/c.fdb;/rc;3;5\n");
    // The box appears while the dialog is being constructed, so its answer must be queued first.
    ModalAnswers().Answer(wxID_OK);
    VOpenBaseDialog dialog(nullptr, true, config.get());
    const auto seen = ModalAnswers().TakeSeen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].message.StartsWith(wxS("Запись Database2 списка баз данных пропущена: Ошибка разбора строки: a;b;c [")))
        << seen[0].message.utf8_string();
    wxListCtrl* list = dialog.GetList();
    ASSERT_EQ(list->GetItemCount(), 2);
    EXPECT_EQ(list->GetItemText(1, 0), wxS("Третья"));
    EXPECT_EQ(list->GetItemText(1, 1), wxS("/c.fdb"));
    // A server is put before the path with a colon; with an empty server, as in the other row, the
    // path stands alone.
    EXPECT_EQ(list->GetItemText(0, 1), wxS("localhost:/a.fdb"));
    // Rows and record numbers part here: the skipped record 2 leaves row 1 holding number 3. Edits
    // must go by the number.
    EXPECT_EQ(dialog.GetRowNumber(1), 3);

    // A new entry goes after the last record, the bad one counted; the list
    // is read again without a second box.
    AnswerEntryDialog([&](VEditBaseDialog& entry) {
        // A new entry starts with this server. Fill then clears it, which gives the ";;" in the
        // record below. As d.fdb does not exist, no connection is tried and no further box
        // appears.
        EXPECT_EQ(entry.GetServerField()->GetValue(), wxS("localhost"));
        Fill(entry, "Четвёртая", "", folder_.File("d.fdb"), folder_.Path());
        Press(entry, wxID_SAVE);
    });
    Press(dialog, wxID_NEW);
    EXPECT_TRUE(ModalAnswers().TakeSeen().size() == 1u);
    EXPECT_EQ(list->GetItemCount(), 3);
    EXPECT_NE(Written(*config).find("Database4=Четвёртая;;" + folder_.File("d.fdb") + ";" + folder_.Path() +
                                    ";2147483647;2147483647\n"),
              std::string::npos);

    // "Открыть" on the row of number 3 stores its six fields and writes the file.
    Select(dialog, 1);
    EXPECT_TRUE(Enabled(dialog, wxID_OPEN));
    dialog.SetReturnCode(wxID_NONE);
    Press(dialog, wxID_OPEN);
    EXPECT_EQ(dialog.GetReturnCode(), wxID_OPEN);
    // Read without Written, whose flush would hide a dialog that had not written the file itself.
    EXPECT_NE(ReadBytes(path_).find("Database=Третья;;/c.fdb;/rc;3;5\n"), std::string::npos) << ReadBytes(path_);
}

TEST_F(DatabaseDialogs, EditKeepsLimitsAndTheCurrentEntryAndADoubleClickEdits) {
    // The current entry, "Database", equals record 1, while the test edits record 2. It must come
    // through unchanged.
    auto config = Open("Database=Первая;localhost;/a.fdb;/ra\nDatabase1=Первая;localhost;/a.fdb;/ra\n"
                       "Database2=Вторая;srv;/b.fdb;/rb;10;14\n");
    VOpenBaseDialog dialog(nullptr, true, config.get());
    Select(dialog, 1);
    // "Отмена" of the entry dialog is wxID_CLOSE and answers wxID_CANCEL: nothing changes.
    AnswerEntryDialog([&](VEditBaseDialog& entry) {
        Fill(entry, "Иная", "srv", "/other.fdb", folder_.Path());
        Press(entry, wxID_CLOSE);
        EXPECT_EQ(entry.GetReturnCode(), wxID_CANCEL);
    });
    Press(dialog, wxID_EDIT);
    EXPECT_NE(Written(*config).find("Database2=Вторая;srv;/b.fdb;/rb;10;14\n"), std::string::npos);

    // A double click edits the row; it never opens.
    AnswerEntryDialog([&](VEditBaseDialog& entry) {
        // The old name is still there, so the cancelled edit left nothing behind in the list
        // either.
        EXPECT_EQ(entry.GetNameField()->GetValue(), wxS("Вторая"));
        Fill(entry, "Вторая б", "srv", "/b2.fdb", folder_.Path());
        Press(entry, wxID_SAVE);
    });
    dialog.SetReturnCode(wxID_NONE);
    // The list control reports a double click as this activation event. It is sent to the list and
    // travels up to the dialog, as a real one would.
    wxListEvent activated(wxEVT_LIST_ITEM_ACTIVATED, dialog.GetList()->GetId());
    activated.SetEventObject(dialog.GetList());
    dialog.GetList()->ProcessWindowEvent(activated);
    EXPECT_EQ(dialog.GetReturnCode(), wxID_NONE);
    const std::string written = Written(*config);
    // The entry dialog was filled with four texts only, so 10 and 14 must have been carried over
    // from the old record.
    EXPECT_NE(written.find("Database2=Вторая б;srv;/b2.fdb;" + folder_.Path() + ";10;14\n"), std::string::npos)
        << written;
    EXPECT_NE(written.find("Database=Первая;localhost;/a.fdb;/ra\n"), std::string::npos) << written;
}

TEST_F(DatabaseDialogs, DeleteAsksAndMovesTheLaterEntriesDown) {
    auto config = Open("Database1=A;;/a.fdb;/r\nDatabase2=B;;/b.fdb;/r\nDatabase3=C;;/c.fdb;/r\n");
    VOpenBaseDialog dialog(nullptr, true, config.get());
    Select(dialog, 0);
    ModalAnswers().Answer(wxID_NO);
    Press(dialog, wxID_DELETE);
    auto seen = ModalAnswers().TakeSeen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].caption, wxS("Удаление базы"));
    EXPECT_EQ(seen[0].message,
              wxS("Удалить базу \"A\" из списка? При этом файлы базы априорных данных и файлы поездок сохранятся"));
    // The answer "No" leaves the list as it was.
    EXPECT_EQ(dialog.GetList()->GetItemCount(), 3);

    Select(dialog, 0);
    ModalAnswers().Answer(wxID_YES);
    Press(dialog, wxID_DELETE);
    // The whole file is compared, so a leftover Database3 would fail too: B moves from 2 to 1, C
    // from 3 to 2, and no gap remains.
    EXPECT_EQ(Written(*config), "Database1=B;;/b.fdb;/r\nDatabase2=C;;/c.fdb;/r\n");
    EXPECT_EQ(dialog.GetList()->GetItemCount(), 2);
}

TEST_F(DatabaseDialogs, TheEntryDialogTriesTheConnectionOnlyForAFileSeenHere) {
    // A file that is no database: the test of the connection fails and is shown.
    WriteBytes(folder_.File("broken.fdb"), "no database");
    // With false an existing file is not refused, so saving gets as far as the connection.
    VEditBaseDialog dialog(nullptr, VDatabaseEntry(L"Б", L"localhost", L"", L""), false);
    Fill(dialog, "Б", "localhost", folder_.File("broken.fdb"), folder_.Path());
    dialog.SetReturnCode(wxID_NONE);
    ModalAnswers().Answer(wxID_OK);
    Press(dialog, wxID_SAVE);
    auto seen = ModalAnswers().TakeSeen();
    ASSERT_EQ(seen.size(), 1u);
    // Only the fixed beginning is compared, and 28 is exactly the length of that literal; change
    // both together.
    EXPECT_EQ(seen[0].message.Left(28), wxS("Не удалось соединиться с баз")) << seen[0].message.utf8_string();
    // The failed attempt leaves the dialog open, and the same dialog is filled again below.
    EXPECT_EQ(dialog.GetReturnCode(), wxID_NONE);

    // A file this computer does not see (another server's): saved untried.
    Fill(dialog, "Б", "far", "/srv/far/b.fdb", folder_.Path());
    Press(dialog, wxID_SAVE);
    EXPECT_TRUE(ModalAnswers().TakeSeen().empty());
    EXPECT_EQ(dialog.GetReturnCode(), wxID_SAVE);
    EXPECT_EQ(dialog.GetEntry().ToString(), L"Б;far;/srv/far/b.fdb;" + StringToWString(folder_.Path()) + L";" +
                                                kNeverText + L";" + kNeverText);
}

TEST_F(DatabaseDialogs, TheEntryDialogRefusesAndMakesTheRideFolderOnRequest) {
    VEditBaseDialog dialog(nullptr, VDatabaseEntry(L"Б", L"localhost", L"", L""), true);
    dialog.SetReturnCode(wxID_NONE);
    // A ";" is refused before anything else is looked at.
    Fill(dialog, "Б;2", "localhost", folder_.File("n.fdb"), folder_.File("rides"));
    ModalAnswers().Answer(wxID_OK);
    Press(dialog, wxID_SAVE);
    auto seen = ModalAnswers().TakeSeen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].caption, wxS("Ошибка"));
    EXPECT_EQ(seen[0].message, wxString(ENTRY_SEPARATOR_TEXT));

    // A folder whose parent is missing cannot be made: the dialog stays open.
    Fill(dialog, "Б", "localhost", folder_.File("n.fdb"), folder_.File("none/rides"));
    ModalAnswers().Answer(wxID_YES);
    Press(dialog, wxID_SAVE);
    seen = ModalAnswers().TakeSeen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].caption, wxS("Папка не найдена"));
    EXPECT_EQ(seen[0].message, wxS("Папка не существует. Создать её?"));
    EXPECT_EQ(dialog.GetReturnCode(), wxID_NONE);

    Fill(dialog, "Б", "localhost", folder_.File("n.fdb"), folder_.File("rides"));
    ModalAnswers().Answer(wxID_YES);
    Press(dialog, wxID_SAVE);
    // The folder question is taken off the record here; its wording was checked above.
    ModalAnswers().TakeSeen();
    EXPECT_TRUE(fs::is_directory(folder_.File("rides")));
    EXPECT_EQ(dialog.GetReturnCode(), wxID_SAVE);
}

TEST_F(DatabaseDialogs, TheBackupDialogAddsItsFieldBeforeTheDatabaseFile) {
    VCreateBaseFromBackupDialog dialog(nullptr, VDatabaseEntry(L"Новая база", L"localhost", L"", L""));
    dialog.GetBackupField()->SetPath(wxS("/copies/a.fbk"));
    EXPECT_EQ(dialog.GetBackupPath(), L"/copies/a.fbk");
    // Its create mode refuses a file seen here.
    WriteBytes(folder_.File("there.fdb"), "x");
    // The file's content is no database either, so the single refusal below also shows that the
    // check of the texts ends the save before any connection is tried.
    Fill(dialog, "Б", "localhost", folder_.File("there.fdb"), folder_.Path());
    ModalAnswers().Answer(wxID_OK);
    Press(dialog, wxID_SAVE);
    auto seen = ModalAnswers().TakeSeen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].message, wxString(ENTRY_FILE_EXISTS_TEXT));
}

}  // namespace
