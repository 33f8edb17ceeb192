// Two programs on one passport database on the local server, each with its
// window's transaction and a grid of the roads, as two clerks have them: a
// row one of them changed and saved after the other's window read it is told
// as such, and the other can still store what was typed, without losing
// anything the window holds unsaved.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/stockitem.h>
#include <wx/translation.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/dbsupport.h"
#include "dblib/dblib.h"
#include "dblib/services.h"
#include "uilib/grid_test_support.h"
#include "uilib/dialogs/ids.h"
#include "uilib/grid/dbgrideditrow.h"

namespace {

using gridtest::AnswerRowEditor;
using gridtest::Key;
using gridtest::Press;
using gridtest::Type;
using ui_testing::ShownLabel;
using Editor = VDBGrid::VDBGridEditRow;
using Texts = std::vector<std::wstring>;

const wchar_t* const HeldText = L"Эту запись сейчас изменяет другой пользователь. Попробуйте ещё раз немного позже.";
const wchar_t* const ChangedText =
    L"Эту запись изменил и сохранил другой пользователь после того, как она была прочитана.";
const wchar_t* const GoneText =
    L"Строки с прежними значениями в таблице больше нет: другой пользователь изменил её ключ или удалил её.";

// What the boxes say of a road no longer there, after a change and after a
// deletion.
const std::wstring GoneStoreText = std::wstring(L"Запись не сохранена. ") + ChangedText + L" " + GoneText +
                                   L" Введённые значения остались в окне: скопируйте их, если они нужны, и нажмите "
                                   L"«Отмена», чтобы увидеть записи такими, какие они сейчас.";
const std::wstring GoneDeleteText =
    std::wstring(L"Запись не удалена. ") + ChangedText + L" " + GoneText + L" Таблица покажет записи такими, какие они сейчас.";

// What the boxes say of a change and a deletion of rows read before the
// window's transaction began anew.
const wchar_t* const ReadBeforeText =
    L"Строки таблицы прочитаны до того, как изменения в окне были сохранены или отменены: другой пользователь мог "
    L"изменить их после этого.";
const std::wstring ReadBeforeStoreText =
    std::wstring(L"Запись не сохранена. ") + ReadBeforeText +
    L" Введённые значения остались в окне: скопируйте их, если они нужны, нажмите «Отмена», чтобы увидеть записи "
    L"такими, какие они сейчас, и измените запись снова.";
const std::wstring ReadBeforeDeleteText = std::wstring(L"Запись не удалена. ") + ReadBeforeText +
                                          L" Таблица покажет записи такими, какие они сейчас: удалите запись снова, если она не нужна.";

// The main window's roads grid with its texts.
const wchar_t* const RoadsSelect = L"select code as \"Код\", name as \"Название\" from ADM_ROAD order by code";
const wchar_t* const RoadsUpdate = L"update ADM_ROAD set code='$NEW_#0', name='$NEW_#1' where code='$OLD_#0'";
const wchar_t* const RoadsDelete = L"delete from ADM_ROAD where code='$OLD_#0'";

// The names a text gives in «», in order.
Texts QuotedNames(const wxString& text) {
    Texts names;
    const std::wstring whole = text.ToStdWstring();
    for (size_t open = whole.find(L'«'); open != std::wstring::npos; open = whole.find(L'«', open + 1)) {
        const size_t close = whole.find(L'»', open);
        if (close == std::wstring::npos) break;
        names.push_back(whole.substr(open + 1, close - open - 1));
    }
    return names;
}

// The toolkit's Russian catalogue, loaded as the program's start loads it,
// while the object lives.
class VRussianToolkitTexts {
public:
    VRussianToolkitTexts() {
        auto* translations = new wxTranslations;
        translations->SetLanguage(L"ru");
        found_ = translations->AddCatalog(L"wxstd-3.2");
        wxTranslations::Set(translations);
    }
    ~VRussianToolkitTexts() { wxTranslations::Set(nullptr); }
    VRussianToolkitTexts(const VRussianToolkitTexts&) = delete;
    VRussianToolkitTexts& operator=(const VRussianToolkitTexts&) = delete;
    bool Found() const { return found_; }

private:
    bool found_ = false;
};

// Presses "Закрыть" of a row editor whose store is refused: the box it
// brings is answered, the dialog stays with the typed name.
void PressCloseRefused(Editor& editor, const std::wstring& typed) {
    ui_testing::ModalAnswers().Answer(wxID_OK);
    Press(editor, wxID_OK);
    EXPECT_TRUE(editor.IsShown()) << "the dialog stays";
    EXPECT_EQ(editor.GetEditorGrid()->GetCellValue(1, 0), typed);
}

// One program: its connection as the program's user, its window's
// transaction and its roads grid.
struct Program {
    std::shared_ptr<VIBDatabase> db;
    std::shared_ptr<VIBTransaction> transaction = std::make_shared<VIBTransaction>();
    VDBGrid* grid = nullptr;

    // "Сохранить изменения" of the main window: commits and reloads.
    void Save() {
        db->Commit(*transaction);
        grid->Reload();
    }
    // Changes a cell of the grid's row (0 the code, 1 the name) through the
    // row editor and "Закрыть", as a clerk does.
    void ChangeCell(int row, int column, const std::wstring& text) {
        grid->SetGridCursor(row, 0);
        AnswerRowEditor([&](Editor& editor) {
            Type(editor, column, text);
            Press(editor, wxID_OK);
            return editor.GetReturnCode();
        });
        grid->EditRecord();
    }
    void ChangeName(int row, const std::wstring& name) { ChangeCell(row, 1, name); }
    // Types the name into the row editor of the grid's row and presses
    // "Закрыть", which is refused the given number of times, then "Отмена".
    void TryNameThenCancel(int row, const std::wstring& name, int refusals) {
        grid->SetGridCursor(row, 0);
        AnswerRowEditor([&](Editor& editor) {
            Type(editor, 1, name);
            for (int i = 0; i < refusals; ++i) PressCloseRefused(editor, name);
            Press(editor, wxID_CANCEL);
            return int(wxID_CANCEL);
        });
        grid->EditRecord();
    }
    // Types the name into the row editor of the grid's row and presses
    // "Закрыть", which is refused; runs `between`; presses "Закрыть" again,
    // which stores it. The dialogs seen.
    std::vector<ui_testing::ModalSeen> StoreNameOnTheSecondClose(int row, const std::wstring& name,
                                                                 const std::function<void()>& between) {
        grid->SetGridCursor(row, 0);
        AnswerRowEditor([&](Editor& editor) {
            Type(editor, 1, name);
            PressCloseRefused(editor, name);
            between();
            Press(editor, wxID_OK);
            EXPECT_FALSE(editor.IsShown()) << "stored";
            return editor.GetReturnCode();
        });
        grid->EditRecord();
        return ui_testing::ModalAnswers().TakeSeen();
    }
    // The names the grid shows, top to bottom.
    Texts Names() const {
        Texts names;
        for (int row = 0; row < grid->GetNumberRows(); ++row) names.push_back(grid->GetCellText(row, 1));
        return names;
    }
};

class RowSavedElsewhere : public testing::Test {
protected:
    void SetUp() override {
        ui_testing::ModalAnswers().Clear();
        const std::string path = folder_.File("roads.fdb");
        mine_.db = dbtest::NewPassportDatabase("localhost", path);
        theirs_.db = std::make_shared<VIBDatabase>();
        theirs_.db->Open("localhost", path.c_str(), ProgramUser, ProgramPassword, true);
        RunInOwnTransaction(*theirs_.db, [&](VIBTransaction& t) {
            theirs_.db->ExecuteImmediate(t, L"insert into ADM_ROAD (CODE, NAME) values ('17', 'Дорога')");
            theirs_.db->ExecuteImmediate(t, L"insert into ADM_ROAD (CODE, NAME) values ('18', 'Соседняя')");
        });
        frame_ = new wxFrame(nullptr, wxID_ANY, L"two programs", wxPoint(20, 20), wxSize(900, 600));
        frame_->Show();
        int x = 0;
        for (Program* program : {&mine_, &theirs_}) {
            auto* panel = new wxPanel(frame_, wxID_ANY, wxPoint(x, 0), wxSize(440, 560));
            program->grid =
                new VDBGrid(program->db, program->transaction, panel, wxID_ANY, wxPoint(0, 0), wxSize(440, 560));
            program->grid->SetQueries(RoadsSelect, L"", RoadsUpdate, RoadsDelete);
            program->grid->Reload();
            x += 450;
        }
        ui_testing::PumpEvents(2);
    }

    void TearDown() override {
        if (frame_) frame_->Destroy();
        ui_testing::PumpEvents(2);
        for (Program* program : {&mine_, &theirs_})
            if (program->transaction->IsActive()) program->db->Rollback(*program->transaction);
        EXPECT_EQ(ui_testing::ModalAnswers().PendingAnswers(), 0u) << "scripted answers left over";
        ui_testing::ModalAnswers().Clear();
    }

    // "code|name" of every road, as a transaction begun now reads them.
    Texts Committed() {
        Texts rows;
        RunInOwnTransaction(*theirs_.db, [&](VIBTransaction& t) {
            VIBDataHandlerParameter found;
            theirs_.db->Query(t, L"select code, name from ADM_ROAD order by code", found);
            for (size_t row = 0; row < found.GetRowCount(); ++row)
                rows.push_back(found.GetValue(row, 0).AsString() + L"|" + found.GetValue(row, 1).AsString());
        });
        return rows;
    }

    // Roads 17 and 18 as the fixture made them, read anew by both windows;
    // then the other clerk's change, its dialogs forgotten, and this
    // window's cursor on road 17.
    void StartAgainAfter(const std::function<void()>& change) {
        RunInOwnTransaction(*theirs_.db, [&](VIBTransaction& t) {
            theirs_.db->ExecuteImmediate(t, L"delete from ADM_ROAD");
            theirs_.db->ExecuteImmediate(t, L"insert into ADM_ROAD (CODE, NAME) values ('17', 'Дорога')");
            theirs_.db->ExecuteImmediate(t, L"insert into ADM_ROAD (CODE, NAME) values ('18', 'Соседняя')");
        });
        mine_.Save();
        theirs_.Save();
        change();
        ui_testing::ModalAnswers().TakeSeen();
        mine_.grid->SetGridCursor(0, 0);
    }
    // The other clerk's changes of road 17, saved.
    void ChangeCodeAndSave() {
        theirs_.ChangeCell(0, 0, L"19");
        theirs_.Save();
    }
    void DeleteRoad17() {
        RunInOwnTransaction(*theirs_.db, [&](VIBTransaction& t) {
            theirs_.db->ExecuteImmediate(t, L"delete from ADM_ROAD where code = '17'");
        });
    }
    // What the other clerk does so that road 17 is no longer found by its
    // code, and the names the roads grid then shows once read again.
    struct VGoneChange {
        const char* name;
        std::function<void()> change;
        Texts after;
    };
    std::vector<VGoneChange> GoneChanges() {
        return {{"code changed", [this] { ChangeCodeAndSave(); }, {L"Соседняя", L"Дорога"}},
                {"deleted", [this] { DeleteRoad17(); }, {L"Соседняя"}}};
    }
    // This clerk deletes road 17 with the Delete key, answering the question
    // Yes and the box it brings; the dialogs seen.
    std::vector<ui_testing::ModalSeen> DeleteRoad17Here() {
        mine_.grid->SetGridCursor(0, 0);
        ui_testing::ModalAnswers().Answer(wxID_YES);
        ui_testing::ModalAnswers().Answer(wxID_OK);
        Key(*mine_.grid, WXK_DELETE);
        return ui_testing::ModalAnswers().TakeSeen();
    }

    dbtest::ServerFolder folder_;
    wxFrame* frame_ = nullptr;
    Program mine_, theirs_;
};

// The other clerk holds road 17 with a change of its name. "Закрыть" says
// first that the row is being changed, keeping the typed text. When the
// other clerk drops the change, the second "Закрыть" stores the typed text.
// When they save it, the second "Закрыть" says the row was changed and saved
// by another user, whichever cell this clerk typed in: their name is not
// overwritten unseen, and "Отмена" shows it.
TEST_F(RowSavedElsewhere, HeldThenSavedIsToldAgainAndHeldThenDroppedIsStored) {
    const struct {
        const char* name;
        int column;
        const wchar_t* typed;
        bool saved;
        Texts after;
    } cases[] = {
        {"name typed, theirs saved", 1, L"Моё название", true, {L"17|Их название", L"18|Соседняя"}},
        {"code typed, theirs saved", 0, L"19", true, {L"17|Их название", L"18|Соседняя"}},
        {"name typed, theirs dropped", 1, L"Моё название", false, {L"17|Моё название", L"18|Соседняя"}},
        {"code typed, theirs dropped", 0, L"19", false, {L"18|Соседняя", L"19|Дорога"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartAgainAfter([&] { theirs_.ChangeName(0, L"Их название"); });
        ASSERT_TRUE(theirs_.transaction->changed);
        AnswerRowEditor([&](Editor& editor) {
            Type(editor, c.column, c.typed);
            ui_testing::ModalAnswers().Answer(wxID_OK);
            Press(editor, wxID_OK);
            EXPECT_TRUE(editor.IsShown()) << "held";
            if (c.saved) {
                theirs_.Save();
            } else {
                theirs_.db->Rollback(*theirs_.transaction);
                theirs_.grid->Reload();
                Press(editor, wxID_OK);
                EXPECT_FALSE(editor.IsShown()) << "stored";
                return editor.GetReturnCode();
            }
            ui_testing::ModalAnswers().Answer(wxID_OK);
            Press(editor, wxID_OK);
            EXPECT_TRUE(editor.IsShown()) << "told, not stored";
            EXPECT_EQ(editor.GetEditorGrid()->GetCellValue(c.column, 0), c.typed);
            Press(editor, wxID_CANCEL);
            return int(wxID_CANCEL);
        });
        Key(*mine_.grid, WXK_F2);
        std::vector<ui_testing::ModalSeen> boxes;
        for (const auto& seen : ui_testing::ModalAnswers().TakeSeen())
            if (seen.caption == L"Ошибка") boxes.push_back(seen);
        ASSERT_EQ(boxes.size(), c.saved ? 2u : 1u);
        EXPECT_TRUE(boxes[0].message.Contains(HeldText)) << boxes[0].message;
        if (c.saved) {
            EXPECT_TRUE(boxes[1].message.StartsWith(L"Запись не сохранена. ")) << boxes[1].message;
            EXPECT_TRUE(boxes[1].message.Contains(ChangedText)) << boxes[1].message;
            EXPECT_TRUE(boxes[1].message.Contains(L"Нажмите «Закрыть»")) << boxes[1].message;
            EXPECT_EQ(mine_.Names(), (Texts{L"Их название", L"Соседняя"})) << "the row as it now is";
        }
        mine_.Save();
        EXPECT_EQ(Committed(), c.after);
    }
}

// A row the other clerk saved before this window tries it: the first
// "Закрыть" says so, not "try again later", and keeps the typed text; the
// second stores it.
TEST_F(RowSavedElsewhere, SavedBeforeTheFirstCloseIsToldAndTheSecondStores) {
    theirs_.ChangeName(0, L"Их название");
    theirs_.Save();
    const auto dialogs = mine_.StoreNameOnTheSecondClose(0, L"Моё название", [] {});
    ASSERT_EQ(dialogs.size(), 3u) << "their editor, my editor, one box";
    EXPECT_EQ(dialogs[2].caption, L"Ошибка");
    EXPECT_TRUE(dialogs[2].message.StartsWith(L"Запись не сохранена. ")) << dialogs[2].message;
    EXPECT_TRUE(dialogs[2].message.Contains(ChangedText)) << dialogs[2].message;
    EXPECT_TRUE(dialogs[2].message.Contains(L"Нажмите «Закрыть»")) << dialogs[2].message;
    EXPECT_FALSE(dialogs[2].message.Contains(L"немного позже")) << dialogs[2].message;
    mine_.Save();
    EXPECT_EQ(Committed(), (Texts{L"17|Моё название", L"18|Соседняя"}));
}

// A row the other clerk saved before this window tries it: "Отмена" after
// the box shows the row as it now is, and the next change is stored.
TEST_F(RowSavedElsewhere, CancelAfterTheBoxShowsTheRowAsItNowIs) {
    theirs_.ChangeName(0, L"Их название");
    theirs_.Save();
    ASSERT_EQ(mine_.Names(), (Texts{L"Дорога", L"Соседняя"})) << "read before their change";
    mine_.TryNameThenCancel(0, L"Моё название", 1);
    const auto dialogs = ui_testing::ModalAnswers().TakeSeen();
    ASSERT_EQ(dialogs.size(), 3u);
    EXPECT_TRUE(dialogs[2].message.Contains(ChangedText)) << dialogs[2].message;
    EXPECT_EQ(mine_.Names(), (Texts{L"Их название", L"Соседняя"}));
    EXPECT_FALSE(mine_.transaction->changed);

    mine_.ChangeName(0, L"Моё название");
    EXPECT_EQ(ui_testing::ModalAnswers().TakeSeen().size(), 1u) << "no box";
    mine_.Save();
    EXPECT_EQ(Committed(), (Texts{L"17|Моё название", L"18|Соседняя"}));
}

// The window holds a change of another row: it is kept, the box says how to
// go on, and once it is saved the row can be changed.
TEST_F(RowSavedElsewhere, UnsavedChangesOfTheWindowStay) {
    mine_.ChangeName(1, L"Другая");
    ASSERT_TRUE(mine_.transaction->changed);
    theirs_.ChangeName(0, L"Их название");
    theirs_.Save();
    ui_testing::ModalAnswers().TakeSeen();

    mine_.TryNameThenCancel(0, L"Моё название", 2);
    const auto dialogs = ui_testing::ModalAnswers().TakeSeen();
    ASSERT_EQ(dialogs.size(), 3u);
    for (size_t i : {1u, 2u}) {
        EXPECT_TRUE(dialogs[i].message.Contains(ChangedText)) << dialogs[i].message;
        EXPECT_TRUE(dialogs[i].message.Contains(L"несохранённые изменения")) << dialogs[i].message;
    }
    EXPECT_TRUE(mine_.transaction->IsActive());
    EXPECT_TRUE(mine_.transaction->changed);
    EXPECT_EQ(mine_.Names(), (Texts{L"Дорога", L"Другая"})) << "the window's own view, its change kept";

    mine_.Save();
    EXPECT_EQ(mine_.Names(), (Texts{L"Их название", L"Другая"}));
    mine_.ChangeName(0, L"Моё название");
    mine_.Save();
    EXPECT_EQ(Committed(), (Texts{L"17|Моё название", L"18|Другая"}));
}

// After the box about road 17 another clerk saved, which began the
// window's transaction anew, ">>>" stores the typed name over theirs as
// "Закрыть" would and moves on; ">>>", "<<<" and "Закрыть" past rows not
// typed on write nothing and show no box.
TEST_F(RowSavedElsewhere, PassingRowsNotTypedOnAfterTheBoxWritesNothing) {
    theirs_.ChangeName(0, L"Их название");
    theirs_.ChangeName(1, L"Их соседняя");
    theirs_.Save();
    ui_testing::ModalAnswers().TakeSeen();
    mine_.grid->SetGridCursor(0, 0);
    AnswerRowEditor([&](Editor& editor) {
        Type(editor, 1, L"Моё название");
        PressCloseRefused(editor, L"Моё название");
        Press(editor, ID_ROW_EDITOR_NEXT);
        EXPECT_EQ(mine_.grid->GetCurrentRow(), 1);
        EXPECT_EQ(editor.GetEditorGrid()->GetCellValue(1, 0), L"Соседняя") << "as the window read it";
        Press(editor, ID_ROW_EDITOR_NEXT);
        Press(editor, ID_ROW_EDITOR_PREVIOUS);
        EXPECT_EQ(mine_.grid->GetCurrentRow(), 0);
        Press(editor, wxID_OK);
        EXPECT_FALSE(editor.IsShown());
        return editor.GetReturnCode();
    });
    Key(*mine_.grid, WXK_F2);
    std::vector<ui_testing::ModalSeen> boxes;
    for (const auto& seen : ui_testing::ModalAnswers().TakeSeen())
        if (seen.caption == L"Ошибка") boxes.push_back(seen);
    ASSERT_EQ(boxes.size(), 1u) << "the box of the first «Закрыть» alone";
    EXPECT_TRUE(boxes[0].message.Contains(ChangedText)) << boxes[0].message;
    mine_.Save();
    EXPECT_EQ(Committed(), (Texts{L"17|Моё название", L"18|Их соседняя"}));
}

// Both roads deleted at once after another clerk saved a change of road 18
// (or of both): the deletion of road 18 is refused with its box and begins
// the transaction anew; road 17, still as read, is deleted in it, and a road
// the other clerk changed is left, named in one more box, without the false
// cause of rows read before a save or a cancel.
TEST_F(RowSavedElsewhere, ADeletionOfSeveralRowsGoesOnAfterItsOwnConflict) {
    const struct {
        const char* name;
        bool both;
        Texts after;
    } cases[] = {
        {"road 18 changed", false, {L"18|Их соседняя"}},
        {"both changed", true, {L"17|Их название", L"18|Их соседняя"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartAgainAfter([&] {
            if (c.both) theirs_.ChangeName(0, L"Их название");
            theirs_.ChangeName(1, L"Их соседняя");
            theirs_.Save();
        });
        mine_.grid->SelectAll();
        ui_testing::ModalAnswers().Answer(wxID_YES);
        ui_testing::ModalAnswers().Answer(wxID_OK);
        if (c.both) ui_testing::ModalAnswers().Answer(wxID_OK);
        Key(*mine_.grid, WXK_DELETE);
        const auto dialogs = ui_testing::ModalAnswers().TakeSeen();
        ASSERT_EQ(dialogs.size(), c.both ? 3u : 2u);
        EXPECT_TRUE(dialogs[1].message.StartsWith(L"Запись не удалена. ")) << dialogs[1].message;
        EXPECT_TRUE(dialogs[1].message.Contains(ChangedText)) << dialogs[1].message;
        if (c.both) {
            EXPECT_EQ(dialogs[2].message,
                      L"Не удалены записи, которые другой пользователь изменил и сохранил после того, как они были "
                      L"прочитаны (Код: 17). Таблица покажет записи такими, какие они сейчас.");
        }
        for (const auto& seen : dialogs) EXPECT_FALSE(seen.message.Contains(ReadBeforeText)) << seen.message;
        mine_.Save();
        EXPECT_EQ(Committed(), c.after);
        EXPECT_EQ(mine_.Names().size(), c.after.size());
    }
}

// A deletion of a row the other clerk saved is told the same way; the grid
// then shows the row as it now is, and a second deletion goes through.
TEST_F(RowSavedElsewhere, ADeletionIsToldAndCanBeRepeated) {
    theirs_.ChangeName(0, L"Их название");
    theirs_.Save();
    ui_testing::ModalAnswers().TakeSeen();
    auto deleteFirstRow = [&](int boxes) {
        mine_.grid->SetGridCursor(0, 0);
        ui_testing::ModalAnswers().Answer(wxID_YES);
        for (int i = 0; i < boxes; ++i) ui_testing::ModalAnswers().Answer(wxID_OK);
        mine_.grid->DeleteRecords();
        return ui_testing::ModalAnswers().TakeSeen();
    };
    const auto dialogs = deleteFirstRow(1);
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_TRUE(dialogs[1].message.StartsWith(L"Запись не удалена. ")) << dialogs[1].message;
    EXPECT_TRUE(dialogs[1].message.Contains(ChangedText)) << dialogs[1].message;
    EXPECT_EQ(mine_.Names(), (Texts{L"Их название", L"Соседняя"}));
    EXPECT_EQ(deleteFirstRow(0).size(), 1u) << "the question alone";
    EXPECT_EQ(mine_.Names(), Texts{L"Соседняя"});
    mine_.Save();
    EXPECT_EQ(Committed(), Texts{L"18|Соседняя"});
}

// Road 17 is no longer found by the code this window read: another clerk
// changed its code or deleted it, saved before this clerk's "Закрыть", while
// holding the row, or after a first box about a change of its name. Every
// "Закрыть" then says so in Russian, without SQL and without sending the
// clerk to "Закрыть"; the typed text stays, and "Отмена" shows the roads as
// they now are, where the road can be changed under its new code.
TEST_F(RowSavedElsewhere, ARowWhoseKeyChangedOrThatWasDeletedIsToldAsNoLongerThere) {
    const auto nameChanged = [&] {
        theirs_.ChangeName(0, L"Их название");
        theirs_.Save();
    };
    // What the other clerk does before this clerk's first "Закрыть"; what
    // after it, with the first box's words, where that box is another one.
    const struct {
        const char* name;
        std::function<void()> change, between;
        const wchar_t* firstBox;
        Texts after;
    } cases[] = {
        {"code changed and saved", [&] { ChangeCodeAndSave(); }, {}, nullptr, {L"18|Соседняя", L"19|Дорога"}},
        {"deleted and saved", [&] { DeleteRoad17(); }, {}, nullptr, {L"18|Соседняя"}},
        {"code changed while held", [&] { theirs_.ChangeCell(0, 0, L"19"); }, [&] { theirs_.Save(); }, HeldText,
         {L"18|Соседняя", L"19|Дорога"}},
        {"name changed, then the code", nameChanged, [&] { ChangeCodeAndSave(); }, L"Нажмите «Закрыть»",
         {L"18|Соседняя", L"19|Их название"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartAgainAfter(c.change);
        AnswerRowEditor([&](Editor& editor) {
            Type(editor, 1, L"Моё название");
            if (c.between) {
                PressCloseRefused(editor, L"Моё название");
                c.between();
            }
            PressCloseRefused(editor, L"Моё название");
            PressCloseRefused(editor, L"Моё название");
            Press(editor, wxID_CANCEL);
            return int(wxID_CANCEL);
        });
        Key(*mine_.grid, WXK_F2);
        // The boxes, without the editors.
        std::vector<ui_testing::ModalSeen> boxes;
        for (const auto& seen : ui_testing::ModalAnswers().TakeSeen())
            if (seen.caption == L"Ошибка") boxes.push_back(seen);
        ASSERT_EQ(boxes.size(), c.firstBox ? 3u : 2u) << "a box for each «Закрыть»";
        if (c.firstBox) {
            EXPECT_TRUE(boxes[0].message.Contains(c.firstBox)) << boxes[0].message;
            boxes.erase(boxes.begin());
        }
        for (const auto& box : boxes) EXPECT_EQ(box.message, GoneStoreText);
        EXPECT_EQ(Committed(), c.after) << "nothing stored";
        EXPECT_EQ(mine_.Names().size(), c.after.size()) << "the roads as they now are";

        // The road under its new code is changed as any other.
        if (c.after.size() == 2) {
            mine_.ChangeName(1, L"Моё название");
            EXPECT_EQ(ui_testing::ModalAnswers().TakeSeen().size(), 1u) << "no box";
            mine_.Save();
            EXPECT_EQ(Committed(), (Texts{L"18|Соседняя", L"19|Моё название"}));
        }
    }
}

// The deletion of road 17 after another clerk changed its code or deleted
// it is told as no longer there; the grid then shows the roads as they now
// are.
TEST_F(RowSavedElsewhere, ADeletionOfARowNoLongerThereIsToldSo) {
    for (const auto& c : GoneChanges()) {
        SCOPED_TRACE(c.name);
        StartAgainAfter(c.change);
        const auto dialogs = DeleteRoad17Here();
        ASSERT_EQ(dialogs.size(), 2u);
        EXPECT_EQ(dialogs[1].message, GoneDeleteText);
        EXPECT_EQ(mine_.Names(), c.after);
        EXPECT_FALSE(mine_.transaction->changed);
    }
}

// The window's transaction began anew after the grid read its roads, the
// grid not reading them again: a command committed or rolled it back, a
// statement ended it, another transaction was moved in, or the connection
// came back. Another clerk changed road 17's name or code, or deleted it,
// before that. The window's change of road 17 (of its code alone, which
// would have kept the name the window shows) and its deletion are refused
// with one box, in Russian and without SQL; nothing is stored over the
// other clerk's change, the typed text stays, and the grid then shows the
// roads as they now are.
TEST_F(RowSavedElsewhere, ARowReadBeforeTheTransactionBeganAnewIsNotChangedOverAnotherClerksChange) {
    const struct {
        const char* name;
        std::function<void()> renew;
    } renewals[] = {
        {"committed", [&] { mine_.db->Commit(*mine_.transaction); }},
        {"rolled back", [&] { mine_.db->Rollback(*mine_.transaction); }},
        {"a COMMIT statement", [&] { mine_.db->ExecuteImmediate(*mine_.transaction, L"commit"); }},
        {"another transaction moved in", [&] { *mine_.transaction = mine_.db->StartTransaction(); }},
        {"the connection came back",
         [&] {
             mine_.db->Disconnect();
             mine_.db->Connect(true);
         }},
    };
    // The error boxes among the dialogs, each of them the text.
    const auto expectBoxes = [](const std::vector<ui_testing::ModalSeen>& dialogs, size_t count,
                                const std::wstring& text) {
        size_t boxes = 0;
        for (const auto& seen : dialogs) {
            if (seen.caption != L"Ошибка") continue;
            ++boxes;
            EXPECT_TRUE(seen.message == text) << seen.message;
        }
        EXPECT_EQ(boxes, count);
    };
    auto changes = GoneChanges();
    changes.push_back({"name changed",
                       [this] {
                           theirs_.ChangeName(0, L"Их название");
                           theirs_.Save();
                       },
                       {L"Их название", L"Соседняя"}});
    for (const auto& renewal : renewals) {
        for (const auto& change : changes) {
            SCOPED_TRACE(std::string(renewal.name) + ", " + change.name);
            StartAgainAfter([&] {
                change.change();
                renewal.renew();
            });
            const Texts stored = Committed();
            AnswerRowEditor([&](Editor& editor) {
                Type(editor, 0, L"15");
                PressCloseRefused(editor, L"Дорога");
                EXPECT_EQ(editor.GetEditorGrid()->GetCellValue(0, 0), L"15");
                PressCloseRefused(editor, L"Дорога");
                Press(editor, wxID_CANCEL);
                return int(wxID_CANCEL);
            });
            Key(*mine_.grid, WXK_F2);
            expectBoxes(ui_testing::ModalAnswers().TakeSeen(), 2, ReadBeforeStoreText);
            EXPECT_EQ(Committed(), stored) << "nothing stored";
            EXPECT_EQ(mine_.Names(), change.after);

            StartAgainAfter([&] {
                change.change();
                renewal.renew();
            });
            expectBoxes(DeleteRoad17Here(), 1, ReadBeforeDeleteText);
            EXPECT_EQ(Committed(), stored) << "nothing deleted";
            EXPECT_EQ(mine_.Names(), change.after);
            EXPECT_FALSE(mine_.transaction->changed);
        }
    }
}

// Under the toolkit's Russian catalogue, as the program runs, every button a
// box of a refused change names is one the row editor shows under that name:
// the box of a row another clerk changed, the one of a row no longer there,
// and the one of a window holding unsaved changes, which names the main
// window's two commands besides.
TEST_F(RowSavedElsewhere, TheBoxesNameTheButtonsTheRowEditorShows) {
    const VRussianToolkitTexts russian;
    ASSERT_TRUE(russian.Found()) << "the toolkit's catalogue wxstd-3.2 (package wx3.2-i18n) is missing";
    ASSERT_EQ(wxGetStockLabel(wxID_CANCEL), wxString(L"&Отмена")) << "the toolkit's own name of the cancel button";
    const Texts commands{L"Сохранить изменения", L"Отменить изменения"};

    Texts shown;
    const auto noteButtons = [&](Editor& editor) {
        shown.clear();
        for (wxWindow* child : editor.GetChildren())
            if (auto* button = dynamic_cast<wxButton*>(child)) shown.push_back(ShownLabel(button->GetHandle()).ToStdWstring());
    };
    const auto expectShown = [&](const wxString& box, size_t named) {
        const Texts names = QuotedNames(box);
        EXPECT_EQ(names.size(), named) << box;
        for (const std::wstring& name : names) {
            const bool command = std::find(commands.begin(), commands.end(), name) != commands.end();
            const bool button = std::find(shown.begin(), shown.end(), name) != shown.end();
            std::wstring buttons;
            for (const std::wstring& label : shown) buttons += L" «" + label + L"»";
            EXPECT_TRUE(command || button) << "«" << wxString(name) << "» is not shown; the buttons:" << wxString(buttons);
        }
    };

    // This clerk types a name for road 17 and presses "Закрыть", refused;
    // where `then` is given, it runs and "Закрыть" is refused again; then
    // "Отмена". The dialogs seen.
    const auto tryName = [&](const std::function<void()>& then) {
        AnswerRowEditor([&](Editor& editor) {
            noteButtons(editor);
            Type(editor, 1, L"Моё название");
            PressCloseRefused(editor, L"Моё название");
            if (then) {
                then();
                PressCloseRefused(editor, L"Моё название");
            }
            Press(editor, wxID_CANCEL);
            return int(wxID_CANCEL);
        });
        Key(*mine_.grid, WXK_F2);
        return ui_testing::ModalAnswers().TakeSeen();
    };
    const auto nameChanged = [&] {
        theirs_.ChangeName(0, L"Их название");
        theirs_.Save();
    };

    // Their change of the name, then of the code: the box of a changed row,
    // then the one of a row no longer there.
    StartAgainAfter(nameChanged);
    auto dialogs = tryName([&] { ChangeCodeAndSave(); });
    ASSERT_EQ(dialogs.size(), 4u) << "my editor, a box, their editor, a box";
    EXPECT_TRUE(dialogs[1].message.Contains(L"Нажмите «Закрыть»")) << dialogs[1].message;
    expectShown(dialogs[1].message, 2);
    EXPECT_EQ(dialogs[3].message, GoneStoreText);
    expectShown(dialogs[3].message, 1);

    // Unsaved changes of this window.
    StartAgainAfter([&] {
        mine_.ChangeName(1, L"Другая");
        nameChanged();
    });
    dialogs = tryName({});
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_TRUE(dialogs[1].message.Contains(L"несохранённые изменения")) << dialogs[1].message;
    expectShown(dialogs[1].message, 3);
}

// Looking whether the row is still there leaves it free: the other clerk
// changes and saves it again between this clerk's tries, and the last one
// stores the typed text.
TEST_F(RowSavedElsewhere, TheLookForTheRowLeavesItFreeForOthers) {
    theirs_.ChangeName(0, L"Их название");
    theirs_.Save();
    ui_testing::ModalAnswers().TakeSeen();
    mine_.grid->SetGridCursor(0, 0);
    AnswerRowEditor([&](Editor& editor) {
        Type(editor, 1, L"Моё название");
        PressCloseRefused(editor, L"Моё название");
        theirs_.ChangeName(0, L"Их второе название");
        theirs_.Save();
        EXPECT_EQ(Committed(), (Texts{L"17|Их второе название", L"18|Соседняя"}));
        PressCloseRefused(editor, L"Моё название");
        Press(editor, wxID_OK);
        EXPECT_FALSE(editor.IsShown()) << "stored";
        return editor.GetReturnCode();
    });
    Key(*mine_.grid, WXK_F2);
    const auto dialogs = ui_testing::ModalAnswers().TakeSeen();
    ASSERT_EQ(dialogs.size(), 4u) << "my editor, a box, their editor, a box";
    for (size_t i : {1u, 3u}) EXPECT_TRUE(dialogs[i].message.Contains(L"Нажмите «Закрыть»")) << dialogs[i].message;
    mine_.Save();
    EXPECT_EQ(Committed(), (Texts{L"17|Моё название", L"18|Соседняя"}));
}

}  // namespace
