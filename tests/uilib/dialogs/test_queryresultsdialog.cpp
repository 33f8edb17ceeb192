// The query results dialogs over rows of a real query: the columns the
// caption list names, the counter, the selection flags and the a-priori
// curve variant's options.
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>

#include "common/dbfixture.h"
#include "dblib/dblib.h"
#include "uilib/rides/aprcurveresultsdialog.h"
#include "uilib/dialogs/queryresultsdialog.h"
#include "uilib/ui_test_support.h"

namespace {

// The base fixture supplies Db() and the transaction t_ that the queries run in, so the tests need
// only rows and a dialog.
class QueryResults : public dbtest::SharedDatabaseTransaction {
protected:
    // Ten rows: ids 1 to 10 with their squares and a hidden column.
    VIBDataHandlerParameter TenRows() {
        VIBDataHandlerParameter rows;
        std::string sql = "select 1 as id, 1 as square, 'x' as hidden from rdb$database";
        // The query grows by one union branch per row; i = 4 adds the row 4, 16. The table
        // rdb$database holds a single row, so each branch yields exactly one.
        for (int i = 2; i <= 10; ++i)
            sql += " union all select " + std::to_string(i) + ", " + std::to_string(i * i) + ", 'x' from rdb$database";
        Db().Query(t_, sql.c_str(), rows);
        return rows;
    }

    static std::vector<std::string> Row(wxListCtrl* list, long row) {
        std::vector<std::string> texts;
        for (int column = 0; column < list->GetColumnCount(); ++column) texts.push_back(list->GetItemText(row, column).utf8_string());
        return texts;
    }
};

TEST_F(QueryResults, CaptionedColumnsInAnyCaseAndTheCounter) {
    VIBDataHandlerParameter rows = TenRows();
    // The captions come with stray spaces, in another letter case and in the reverse of the
    // query's order. The names must still match, the captions must lose their outer spaces, and
    // the columns must follow the query: id first, then square. The column hidden has no caption
    // and so is not shown.
    VQueryResultsDialog dialog(nullptr, wxS("Поездки"), rows, L" SQUARE = Квадрат ;Id=Номер");
    wxListCtrl* list = dialog.GetList();
    // Fatal on failure, because the lines below read columns 0 and 1.
    ASSERT_EQ(list->GetColumnCount(), 2);
    wxListItem column;
    // GetColumn fills only the fields named in the mask, so the text has to be asked for.
    column.SetMask(wxLIST_MASK_TEXT);
    list->GetColumn(0, column);
    EXPECT_EQ(column.GetText(), wxS("Номер"));
    list->GetColumn(1, column);
    EXPECT_EQ(column.GetText(), wxS("Квадрат"));
    // Rows count from 0, so index 3 is the row with id 4 and square 16.
    EXPECT_EQ(Row(list, 3), (std::vector<std::string>{"4", "16"}));
    EXPECT_EQ(dialog.GetCounter()->GetLabel(), wxS("Выбрано 10 из 10"));
    EXPECT_EQ(dialog.GetSelection(), std::vector<bool>(10, true));

    // State 0 under the selected mask clears just that flag on the row at index 4, which leaves
    // nine of the ten selected.
    list->SetItemState(4, 0, wxLIST_STATE_SELECTED);
    ui_testing::PumpEvents(3);
    EXPECT_EQ(dialog.GetCounter()->GetLabel(), wxS("Выбрано 9 из 10"));
    std::vector<bool> nine(10, true);
    nine[4] = false;
    EXPECT_EQ(dialog.GetSelection(), nine);
    EXPECT_EQ(dialog.GetTitle(), wxS("Поездки"));
}

TEST_F(QueryResults, EmptyResultsAndUncaptionedColumns) {
    VIBDataHandlerParameter none;
    // The condition is false for the one row there is, so the result has a column but no rows.
    Db().Query(t_, "select 1 as id from rdb$database where 1 = 0", none);
    VQueryResultsDialog empty(nullptr, wxS("Пусто"), none, L"id=Номер");
    EXPECT_EQ(empty.GetList()->GetItemCount(), 0);
    EXPECT_EQ(empty.GetCounter()->GetLabel(), wxS("Выбрано 0 из 0"));

    VIBDataHandlerParameter rows = TenRows();
    // No caption matches a column of the query, so the list has no columns. The counter still
    // speaks of all ten rows, while the selection comes back empty instead of with ten flags; code
    // that indexes the flags by row has to allow for that.
    VQueryResultsDialog hidden(nullptr, wxS("Без столбцов"), rows, L"other=Другое");
    EXPECT_EQ(hidden.GetList()->GetColumnCount(), 0);
    EXPECT_EQ(hidden.GetCounter()->GetLabel(), wxS("Выбрано 10 из 10"));
    EXPECT_TRUE(hidden.GetSelection().empty());

    // A second equals sign in one item cannot be split into a name and a caption, so the
    // constructor throws.
    try {
        VQueryResultsDialog broken(nullptr, wxS("Ошибка"), rows, L"id=Номер=Два");
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test and the message may go on after the quoted item.
        EXPECT_EQ(std::string(e.what()).rfind("Ошибка разбора строки: id=Номер=Два", 0), 0u) << e.what();
    }
}

TEST_F(QueryResults, TheCurveVariantAddsItsTwoOptionsBesideTheButtons) {
    VIBDataHandlerParameter rows = TenRows();
    VAprCurveResultsDialog dialog(nullptr, wxS("Выберите поездки"), rows, L"id=Номер");
    EXPECT_EQ(dialog.GetDeleteExistingBox()->GetLabel(), wxS("Удалить существующие кривые перед переносом данных"));
    EXPECT_EQ(dialog.GetFillNormWidthBox()->GetLabel(), wxS("Заполнять норму ШК = 1520мм"));
    // Both options start switched off, and the getter follows its box at once, with the dialog not
    // yet shown or closed.
    EXPECT_FALSE(dialog.GetDeleteExisting());
    EXPECT_FALSE(dialog.GetFillNormWidth());
    dialog.GetFillNormWidthBox()->SetValue(true);
    EXPECT_TRUE(dialog.GetFillNormWidth());
    // The bottom row reads: the options, then "Ok", then "Отмена".
    const wxPoint boxes = dialog.GetDeleteExistingBox()->GetPosition();
    const wxPoint ok = dialog.FindWindow(wxID_OK)->GetPosition();
    const wxPoint cancel = dialog.FindWindow(wxID_CANCEL)->GetPosition();
    EXPECT_LT(boxes.x, ok.x);
    EXPECT_LT(ok.x, cancel.x);
    // Window coordinates grow downwards, so a larger y means lower on the dialog.
    EXPECT_GT(ok.y, dialog.GetList()->GetPosition().y);

    // The answer has to be queued before ShowModal, which would otherwise wait for a user.
    ui_testing::ModalAnswers().Answer(wxID_CANCEL);
    EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
    ui_testing::ModalAnswers().TakeSeen();
}

}  // namespace
