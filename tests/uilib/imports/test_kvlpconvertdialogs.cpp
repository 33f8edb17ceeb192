/*
 * Exercises two KVL-P conversion dialogs. For the first, a test writes kv_putgl.xml and sometimes
 * a settings file, builds the dialog, whose constructor reads both, and compares the controls and
 * the context; OK writes the check marks back to the settings file, which lies outside the test's
 * folder and is therefore removed before and after each test. The second dialog is built over a
 * shared database and fills its list of roads by a query in the caller's transaction. The rows
 * that the test adds stay uncommitted and are rolled back at the end.
 */
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/combobox.h>

#include <cstdio>
#include <functional>
#include <memory>

#include "baselib/exceptions.h"
#include "baselib/text.h"
#include "common/dbsupport.h"
#include "common/test_support.h"
#include "dblib/dblib.h"
#include "uilib/dialogs/ids.h"
#include "uilib/imports/kvlpconvertadmindialog.h"
#include "uilib/imports/kvlpconvertdialog.h"
#include "uilib/ui_test_support.h"

namespace {

std::string Rowset(const std::string& rows) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<xml xmlns:rs=\"urn:schemas-microsoft-com:rowset\" xmlns:z=\"#RowsetSchema\">\n<rs:data>\n" +
           rows + "</rs:data>\n</xml>\n";
}

// Each row covers a case. Rows 11 and 13 are plain main ways. Row 12 is a station way and row 16
// has its type in lower case, and neither is listed. Row 14 repeats the pair of row 11: the box
// shows it twice, while the maps keep the first. Row 15 has neither NHAPR nor NAME and comes out
// as "NULL - 3".
const char* const kMainWays =
    "<z:row PUTGL_ID=\"11\" NHAPR=\"30320\" NPUT=\"1\" H_PUT_TYPE=\"Главный\" NAME=\"Москва - Тверь\"/>\n"
    "<z:row PUTGL_ID=\"12\" NHAPR=\"30320\" NPUT=\"2\" H_PUT_TYPE=\"Станционный\" NAME=\"Москва - Тверь\"/>\n"
    "<z:row PUTGL_ID=\"13\" NHAPR=\"10\" NPUT=\"1\" H_PUT_TYPE=\"Главный\" NAME=\"Кольцо\"/>\n"
    "<z:row PUTGL_ID=\"14\" NHAPR=\"30320\" NPUT=\"1\" H_PUT_TYPE=\"Главный\" NAME=\"Повтор\"/>\n"
    "<z:row PUTGL_ID=\"15\" NPUT=\"3\" H_PUT_TYPE=\"Главный\"/>\n"
    "<z:row PUTGL_ID=\"16\" NHAPR=\"20\" NPUT=\"1\" H_PUT_TYPE=\"главный\"/>\n";

class KvlpConvertDialogs : public testing::Test {
protected:
    void SetUp() override {
        ui_testing::ModalAnswers().Clear();
        // A leftover file would change the check marks a new dialog starts with. The result of
        // remove is ignored, as a missing file is just what is wanted.
        std::remove(WStringToString(VConvertFromKVLPToZEMT7Dialog::SettingsPath()).c_str());
    }
    void TearDown() override {
        EXPECT_EQ(ui_testing::ModalAnswers().PendingAnswers(), 0u) << "unused answers";
        std::remove(WStringToString(VConvertFromKVLPToZEMT7Dialog::SettingsPath()).c_str());
    }

    std::unique_ptr<VConvertFromKVLPToZEMT7Dialog> Make() {
        return std::make_unique<VConvertFromKVLPToZEMT7Dialog>(nullptr, StringToWString(folder_.Path()), nullptr,
                                                               std::make_shared<VIBTransaction>());
    }
    void WriteWays(const std::string& rows) { testing_support::WriteBytes(folder_.File("kv_putgl.xml"), Rowset(rows)); }

    // Looks at direct children only and returns the first match, which is enough while a dialog
    // holds one control of the type; a control nested in a panel would not be found.
    template <class T>
    static T* Find(wxWindow* dialog) {
        for (wxWindow* child : dialog->GetChildren())
            if (auto* found = dynamic_cast<T*>(child)) return found;
        return nullptr;
    }
    static std::vector<std::wstring> Items(wxItemContainerImmutable* control) {
        std::vector<std::wstring> items;
        for (unsigned int i = 0; i < control->GetCount(); ++i) items.push_back(control->GetString(i).ToStdWstring());
        return items;
    }
    static std::vector<bool> Checks(wxCheckListBox* list) {
        std::vector<bool> checks;
        for (unsigned int i = 0; i < list->GetCount(); ++i) checks.push_back(list->IsChecked(i));
        return checks;
    }
    // The event starts at the button and travels up to the dialog, as command events do, and it is
    // handled before the call returns. ASSERT_NE leaves just this helper, so after a missing id
    // the calling test goes on.
    static void Click(wxWindow* dialog, int id) {
        wxWindow* button = dialog->FindWindow(id);
        ASSERT_NE(button, nullptr) << id;
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(event);
    }
    static int RunModal(wxDialog& dialog, std::function<void()> steps) {
        return ui_testing::RunModal(dialog, std::move(steps));
    }
    // The ".kvlp_xml" lines, without their line ends.
    static std::vector<std::string> SettingsLines() {
        std::vector<std::string> lines;
        std::string text = testing_support::ReadBytes(WStringToString(VConvertFromKVLPToZEMT7Dialog::SettingsPath()));
        size_t start = 0;
        // Both line endings are accepted and empty lines dropped: "A=1\r\n\nB=0" gives "A=1" and
        // "B=0". A last line without a line feed ends at text.size(), which puts start one past
        // the end and stops the loop.
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(start, end - start);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!line.empty()) lines.push_back(line);
            start = end + 1;
        }
        return lines;
    }

    testing_support::TempFolder folder_{"trelvik-kvlp"};
};

}  // namespace

TEST_F(KvlpConvertDialogs, MainWaysAndKindsOfTheFolder) {
    WriteWays(kMainWays);
    auto dialog = Make();
    EXPECT_EQ(dialog->GetTitle(), wxString(L"Загрузка БД КВЛ-П в ЗЕМТ-7"));
    EXPECT_TRUE(dialog->HasFlag(wxRESIZE_BORDER));
    for (const auto& [id, label] : std::vector<std::pair<int, const wchar_t*>>{
             {5100, L"OK"}, {5101, L"Отмена"}, {5037, L"Выбрать все"}}) {
        ASSERT_NE(dialog->FindWindow(id), nullptr) << id;
        EXPECT_EQ(dialog->FindWindow(id)->GetLabel(), wxString(label));
    }
    wxComboBox* ways = Find<wxComboBox>(dialog.get());
    ASSERT_NE(ways, nullptr);
    EXPECT_TRUE(ways->HasFlag(wxCB_READONLY));
    EXPECT_EQ(Items(ways), (std::vector<std::wstring>{L"Все направления", L"30320 - 1", L"10 - 1", L"30320 - 1",
                                                      L"NULL - 3"}));
    EXPECT_EQ(ways->GetSelection(), 0);
    EXPECT_TRUE(dialog->HasWays());
    // A repeated way keeps its first row's id and name.
    const VKVLPConvertContext& context = dialog->GetContext();
    EXPECT_EQ(context.m_putglIds.at(L"30320 - 1"), L"11");
    EXPECT_EQ(context.m_wayNames.at(L"30320 - 1"), L"Москва - Тверь");
    // Four listed ways but three keys, because "30320 - 1" occurs twice.
    EXPECT_EQ(context.m_putglIds.size(), 3u);

    wxCheckListBox* kinds = Find<wxCheckListBox>(dialog.get());
    ASSERT_NE(kinds, nullptr);
    std::vector<std::wstring> captions;
    for (const VKVLPConvertKind& kind : kKVLPConvertKinds) captions.push_back(kind.caption);
    EXPECT_EQ(Items(kinds), captions);
    EXPECT_EQ(captions.front(), L"Нестандартные километры");
    EXPECT_EQ(captions.back(), L"Участки с левой рихтовочной нитью");
    EXPECT_EQ(Checks(kinds), std::vector<bool>(13, true)) << "checked without a settings file";

    dialog->Show();
    ui_testing::PumpEvents(20);
    const std::string shot = testing_support::ArtifactFolder() + "/kvlp_convert_dialog.png";
    EXPECT_GT(ui_testing::SaveScreenshotOnceDrawn(dialog.get(), shot, 10), 10) << shot;
    dialog->Hide();
}

TEST_F(KvlpConvertDialogs, WithoutTheMainWaysFileTheWayBoxStaysEmpty) {
    // Capturing has to begin before Make, as the constructor is what logs the missing file.
    dbtest::LogCapture log;
    auto dialog = Make();
    EXPECT_FALSE(dialog->HasWays());
    EXPECT_EQ(Find<wxComboBox>(dialog.get())->GetCount(), 0u);
    EXPECT_EQ(log.Lines(1), std::vector<std::wstring>{L"Не найден файл " + StringToWString(folder_.File("kv_putgl.xml"))});
}

TEST_F(KvlpConvertDialogs, AMainWaysFileThatDoesNotParseLeavesTheConstructor) {
    // The tags are never closed, so parsing fails and the exception passes through the constructor
    // to the caller; no dialog comes into being.
    testing_support::WriteBytes(folder_.File("kv_putgl.xml"), "<xml><rs:data>");
    try {
        Make();
        ADD_FAILURE() << "no exception";
    } catch (const VException& e) {
        EXPECT_EQ(e.GetMessage(), L"Ошибка разбора XML");
    }
}

TEST_F(KvlpConvertDialogs, OkKeepsTheCheckMarksAndTheChoice) {
    WriteWays(kMainWays);
    // A key that is missing or unreadable reads as checked.
    testing_support::WriteBytes(WStringToString(VConvertFromKVLPToZEMT7Dialog::SettingsPath()),
                                "Checked_KM=0\nCheck_Speeds=maybe\n");
    // The constructor reads the file, so it has to be written first. "Checked_KM=0" clears kind 0,
    // and the other twelve stay checked.
    auto dialog = Make();
    wxCheckListBox* kinds = Find<wxCheckListBox>(dialog.get());
    std::vector<bool> expected(13, true);
    expected[0] = false;
    EXPECT_EQ(Checks(kinds), expected);

    const int result = RunModal(*dialog, [&] {
        // Both directions of change are made, one kind turned on and another off. Item 2 of the
        // ways is "10 - 1", behind the fixed entry and "30320 - 1".
        kinds->Check(0, true);
        kinds->Check(2, false);
        Find<wxComboBox>(dialog.get())->SetSelection(2);
        Click(dialog.get(), wxID_OK);
    });
    EXPECT_EQ(result, 5100);
    expected[0] = true;
    expected[2] = false;
    EXPECT_EQ(std::vector<bool>(dialog->GetContext().m_kinds.begin(), dialog->GetContext().m_kinds.end()), expected);
    EXPECT_EQ(dialog->GetContext().m_chosenWay, L"10 - 1");
    std::vector<std::string> lines;
    // All 13 kinds are written, including those the old file did not mention; kind 2 is the one
    // with 0.
    for (size_t i = 0; i < 13; ++i)
        lines.push_back(WStringToUTF8(kKVLPConvertKinds[i].settingKey) + (i == 2 ? "=0" : "=1"));
    std::vector<std::string> written = SettingsLines();
    // Both lists are sorted first, so the order of the lines in the file is left open.
    std::sort(written.begin(), written.end());
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(written, lines);
    for (const std::string& line : written) EXPECT_TRUE(line.rfind("Checked_", 0) == 0 || line.rfind("Check_", 0) == 0);

    // The next opening shows "Кривые" unchecked; "Выбрать все" and "Отмена"
    // leave the file alone.
    const std::string before = testing_support::ReadBytes(WStringToString(VConvertFromKVLPToZEMT7Dialog::SettingsPath()));
    auto again = Make();
    EXPECT_EQ(Checks(Find<wxCheckListBox>(again.get())), expected);
    std::vector<bool> afterSelectAll;
    const int cancelled = RunModal(*again, [&] {
        // Kind 2 was off, so a full list of check marks shows that the button did something.
        Click(again.get(), ID_KVLP_CONVERT_SELECT_ALL);
        afterSelectAll = Checks(Find<wxCheckListBox>(again.get()));
        Click(again.get(), wxID_CANCEL);
    });
    EXPECT_EQ(cancelled, 5101);
    EXPECT_EQ(afterSelectAll, std::vector<bool>(13, true));
    EXPECT_EQ(testing_support::ReadBytes(WStringToString(VConvertFromKVLPToZEMT7Dialog::SettingsPath())), before);
}

TEST_F(KvlpConvertDialogs, RoadDialogListsTheRoads) {
    std::shared_ptr<VIBDatabase> db = dbtest::SharedPassportDatabase();
    ASSERT_TRUE(db);
    auto transaction = std::make_shared<VIBTransaction>();
    {
        // Built while the table holds no roads, and handed a transaction that has not been
        // started: the dialog starts it for its query.
        VConvertAdminSectionsFromKVLPDialog empty(nullptr, L"/tmp", db, transaction);
        EXPECT_EQ(Find<wxComboBox>(&empty)->GetCount(), 0u);
        ASSERT_TRUE(transaction->IsActive()) << "started for the query";
        const int result = RunModal(empty, [&] { Click(&empty, wxID_OK); });
        EXPECT_EQ(result, 5100);
        EXPECT_EQ(empty.GetContext().m_roadText, L"");
    }
    // Added in the transaction that the dialog started, which is also handed to the next one, so
    // that dialog sees the roads without a commit.
    db->ExecuteImmediate(*transaction, L"insert into ADM_ROAD(code, name) values('17', 'Октябрьская')");
    db->ExecuteImmediate(*transaction, L"insert into ADM_ROAD(code, name) values('1', 'Московская')");
    VConvertAdminSectionsFromKVLPDialog dialog(nullptr, L"/tmp/kv", db, transaction);
    EXPECT_EQ(dialog.GetTitle(), wxString(L"Загрузка БД КВЛ-П"));
    EXPECT_EQ(dialog.FindWindow(5100)->GetLabel(), wxString(L"Ok"));
    EXPECT_EQ(dialog.FindWindow(5101)->GetLabel(), wxString(L"Отмена"));
    wxComboBox* roads = Find<wxComboBox>(&dialog);
    std::vector<std::wstring> expected;
    // The expected entries come from the query constant itself, so neither their format nor their
    // order is repeated here. The count below keeps two empty lists from passing as equal.
    QueryColumn(db, *transaction, std::wstring(kKVLPRoadsQuery), expected);
    EXPECT_EQ(Items(roads), expected);
    EXPECT_EQ(expected.size(), 2u);
    EXPECT_EQ(roads->GetSelection(), 0);
    const int result = RunModal(dialog, [&] {
        // Entry 0 is preselected, so choosing 1 proves that the choice is read and not the
        // default.
        roads->SetSelection(1);
        Click(&dialog, wxID_OK);
    });
    EXPECT_EQ(result, 5100);
    EXPECT_EQ(dialog.GetContext().m_roadText, expected[1]);
    EXPECT_EQ(dialog.GetContext().m_folder, L"/tmp/kv");
    db->Rollback(*transaction);
}
