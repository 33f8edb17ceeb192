// Binding operator marks to station objects: the texts and queued statements
// without a window, the object list and the stored bindings on a passport
// database with a small station, and both dialogs under the display.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/listctrl.h>

#include <algorithm>
#include <boost/lexical_cast.hpp>
#include <memory>
#include <string>
#include <vector>

#include "baselib/exceptions.h"
#include "baselib/text.h"
#include "common/dbfixture.h"
#include "common/test_support.h"
#include "dblib/dblib.h"
#include "uilib/dialogs/ids.h"
#include "uilib/rides/objectlistdialog.h"
#include "uilib/rides/opmarkbinding.h"
#include "uilib/rides/opmarkbindingdialog.h"
#include "uilib/importdialog_support.h"
#include "uilib/ui_test_support.h"

namespace {

using import_dialog_testing::Click;
using ui_testing::ModalAnswers;
using Texts = std::vector<std::wstring>;

// The id stays text, as the binding turns it into a number only when it builds a statement.
// Objects, way text and heights are not set here, so the record stands for a mark with no binding
// and its row shows "-" in those four columns.
VOpMarkRecord Mark(const std::wstring& id, const std::wstring& name, double coord) {
    VOpMarkRecord mark;
    mark.id = id;
    mark.name = name;
    mark.coord = coord;
    return mark;
}

// A height of 0 means the object list gave none: Bind then keeps the height the mark already has.
// The defaults therefore bind an object without touching either height.
VChosenObject ChosenObject(const std::wstring& object, float height = 0, float heightApr = 0) {
    return VChosenObject{object, height, heightApr};
}

// The text of what the step threw, "" when nothing.
template <class Step>
std::wstring Thrown(const Step& step) {
    // VException gives wide text that is taken as it is, while what() of other exceptions is read
    // as UTF-8. An exception with an empty text would look the same as none, so callers compare
    // with the text they expect or check that it is not empty.
    try {
        step();
    } catch (const VException& e) {
        return e.GetText();
    } catch (const std::exception& e) {
        return UTF8ToWString(e.what());
    }
    return L"";
}

// The four parameters are, in order, park id, object text, way code and mark id, for example 1,
// "Стрелочный перевод 12", "1", 10. The object is found by its type and name joined with a space,
// so the text chosen in the list has to equal that join exactly. When no point matches, the inner
// select yields null for the point.
const wchar_t* const kInsert =
    L"insert into STW_OPMARK_TO_POINT(STW_POINT_TO_OBJECT_ID,STW_OPMARK_ID) values((select pto.id from "
    L"STW_POINT_TO_OBJECT pto inner join STW_OBJECT so on so.id=pto.STW_OBJECT_ID inner join ENU_OBJECT_TYPE ot "
    L"on ot.id=so.ENU_OBJECT_TYPE_ID inner join STW_WAY sw on sw.id=pto.STW_WAY_ID where sw.STW_PARK_ID=? and "
    L"(ot.stype || ' ' || so.name)=? and sw.code=?),?)";

}  // namespace

TEST(OpMarkTexts, HeightsAndMarkRows) {
    EXPECT_EQ(FormatHeightText(0), L"-");
    EXPECT_EQ(FormatHeightText(12.5), L"12.50");
    const struct {
        const wchar_t* text;
        float value;
    } heights[] = {{L"-", 0}, {L"12.50", 12.5f}, {L"12,5", 12.5f}, {L"-3,25", -3.25f}};
    // The values are exact in binary, so the floats can be compared with ==. Both the point and
    // the comma are read as the decimal separator, and a lone "-" reads back as the 0 it was
    // formatted from.
    for (const auto& h : heights) EXPECT_EQ(ReadHeightText(h.text), h.value) << h.text;
    // An empty text is an error and not 0; only the single dash stands for a height that is
    // absent. More than one comma fails as well.
    for (const wchar_t* bad : {L"", L"abc", L"1,2,3", L"--"})
        EXPECT_THROW(ReadHeightText(bad), boost::bad_lexical_cast) << bad;

    VOpMarkRecord mark = Mark(L"7", L"М1", 100);
    EXPECT_EQ(MarkRowTexts(mark), (Texts{L"М1", L"100.00", L"-", L"-", L"-", L"-"}));
    // The objects are a list that the row joins with ";", while the way text is already one string
    // and is shown as it stands.
    mark.objects = {L"Стрелочный перевод 12", L"Изолирующий стык 3Ч"};
    mark.wayText = L"1;2";
    mark.height = 7;
    mark.heightApr = 1.5;
    EXPECT_EQ(MarkRowTexts(mark), (Texts{L"М1", L"100.00", L"Стрелочный перевод 12;Изолирующий стык 3Ч", L"1;2",
                                         L"7.00", L"1.50"}));
}

TEST(OpMarkTexts, BindingTwiceOnTwoWaysPairsEveryObjectWithBothWays) {
    // A null database is enough here because Bind, Unbind and Drop work on the marks and the queue
    // alone; the database is needed by Store. The third argument is the park id, which comes back
    // as the first parameter of the queued inserts.
    VOpMarkBinding binding(nullptr, L"trail.s4f", L"1", L"1", {Mark(L"10", L"М1", 5), Mark(L"11", L"М2", 9)});
    EXPECT_EQ(binding.GetExclusion(), Texts{});
    // This sets height 12.5 and passes 0 for the other one; the next call does the reverse with
    // 3.25. The mark ends with both values, since neither 0 overwrites anything.
    binding.Bind(0, ChosenObject(L"Стрелочный перевод 12", 12.5f, 0), L"1");
    binding.Bind(0, ChosenObject(L"Мост 'Старый'", 0, 3.25f), L"2");

    const VOpMarkRecord& mark = binding.GetMarks()[0];
    EXPECT_EQ(mark.wayText, L"1;2");
    EXPECT_EQ(mark.objects, (Texts{L"Стрелочный перевод 12", L"Мост 'Старый'"}));
    // A height of 0 leaves what the mark had.
    EXPECT_EQ(mark.height, 12.5);
    EXPECT_EQ(mark.heightApr, 3.25);
    // The current way code follows the last Bind, whichever mark it was for.
    EXPECT_EQ(binding.GetWayCode(), L"2");
    EXPECT_EQ(binding.GetExclusion(), (Texts{L"Стрелочный перевод 12 1;2", L"Мост 'Старый' 1;2"}));
    ASSERT_EQ(binding.GetPending().size(), 2u);
    // Ids are queued as numbers (park 1, mark 10), whereas the object text and the way code stay
    // text. The expected values have to be of the same kinds for the comparison to hold.
    EXPECT_EQ(binding.GetPending()[0], (VBoundSql{kInsert, {1, L"Стрелочный перевод 12", L"1", 10}}));
    EXPECT_EQ(binding.GetPending()[1], (VBoundSql{kInsert, {1, L"Мост 'Старый'", L"2", 10}}));

    binding.Bind(1, ChosenObject(L"Изолирующий стык 3Ч"), L"1");
    // The exclusion is built from the marks as they are now, in the order of the marks and then of
    // each mark's objects. The object of the second mark therefore comes last.
    EXPECT_EQ(binding.GetExclusion(),
              (Texts{L"Стрелочный перевод 12 1;2", L"Мост 'Старый' 1;2", L"Изолирующий стык 3Ч 1"}));
    EXPECT_EQ(binding.GetMarks()[1].height, 0);

    // The delete goes to the end of the queue. It has to come after the inserts queued for the
    // same mark, or storing the queue would leave their links behind.
    binding.Unbind(0);
    EXPECT_EQ(binding.GetPending().back(),
              (VBoundSql{L"delete from STW_OPMARK_TO_POINT where STW_OPMARK_ID=?", {10}}));
    // Unbinding clears objects, ways and both heights but keeps the name and the coordinate, which
    // belong to the mark itself.
    EXPECT_EQ(MarkRowTexts(binding.GetMarks()[0]), (Texts{L"М1", L"5.00", L"-", L"-", L"-", L"-"}));
    EXPECT_EQ(binding.GetExclusion(), Texts{L"Изолирующий стык 3Ч 1"});

    binding.Drop();
    EXPECT_TRUE(binding.GetPending().empty());
}

TEST(OpMarkTexts, UnbindingTheTrailBindsItsFileName) {
    // The file name holds an apostrophe to show that it reaches the statement as a parameter,
    // unchanged and without doubled quotes.
    VOpMarkBinding binding(nullptr, L"O'Brien.s4f", L"1", L"1", {Mark(L"1", L"М1", 0), Mark(L"2", L"М2", 0)});
    binding.Bind(0, ChosenObject(L"A", 1, 1), L"1");
    binding.Bind(1, ChosenObject(L"B"), L"2");
    binding.UnbindAll();
    // One delete covers the whole trail by its file name, so it also removes links of marks of
    // that trail that this binding does not hold.
    EXPECT_EQ(binding.GetPending().back(),
              (VBoundSql{L"delete from STW_OPMARK_TO_POINT where STW_OPMARK_ID in (select sm.id from STW_OPMARK "
                                L"sm inner join STW_TRAIL st on st.id=sm.STW_TRAIL_ID where st.filename=?)",
                                {L"O'Brien.s4f"}}));
    // A coordinate of 0 is printed as "0.00"; only heights turn 0 into a dash.
    for (const VOpMarkRecord& mark : binding.GetMarks())
        EXPECT_EQ(MarkRowTexts(mark), (Texts{mark.name, L"0.00", L"-", L"-", L"-", L"-"}));
    EXPECT_EQ(binding.GetExclusion(), Texts{});
}

TEST(OpMarkTexts, IdsThatAreNotNumbersNeverReachTheStatements) {
    // The list holds an empty text, text after a valid number, and fractions with either
    // separator, so only a text that is a whole number from start to end may pass.
    for (const wchar_t* bad : {L"", L"1 or 1=1", L"1);delete from STW_OPMARK", L"abc", L"1,5", L"1.5", L"?"}) {
        SCOPED_TRACE(WStringToUTF8(bad));
        // The constructor accepts the bad id. The check comes when a statement is built, so both
        // Bind and Unbind have to make it.
        VOpMarkBinding badMark(nullptr, L"t", L"1", L"1", {Mark(bad, L"М1", 0)});
        // The height of 5 is there so that a Bind that changed the mark before checking its id
        // would be seen below.
        EXPECT_EQ(Thrown([&] { badMark.Bind(0, ChosenObject(L"A", 5), L"1"); }),
                  std::wstring(L"Идентификатор метки не является числом: ") + bad);
        EXPECT_EQ(Thrown([&] { badMark.Unbind(0); }), std::wstring(L"Идентификатор метки не является числом: ") + bad);
        // Nothing changed and nothing was queued.
        EXPECT_TRUE(badMark.GetMarks()[0].objects.empty());
        EXPECT_EQ(badMark.GetMarks()[0].height, 0);
        EXPECT_TRUE(badMark.GetPending().empty());

        // Here the mark id is good and the park id is bad, so the park check is reached on its
        // own. A queue that is still empty shows that no statement was added before it.
        VOpMarkBinding badPark(nullptr, L"t", bad, L"1", {Mark(L"1", L"М1", 0)});
        EXPECT_EQ(Thrown([&] { badPark.Bind(0, ChosenObject(L"A"), L"1"); }),
                  std::wstring(L"Идентификатор парка не является числом: ") + bad);
        EXPECT_TRUE(badPark.GetPending().empty());
        // The way code comes first and the park id second, the reverse of the order the
        // VOpMarkBinding constructor takes them in.
        EXPECT_EQ(Thrown([&] { ObjectListSql(L"1", bad, {}); }),
                  std::wstring(L"Идентификатор парка не является числом: ") + bad);
    }
}

TEST(OpMarkTexts, ObjectListQueryBindsTheWayAndTheExclusion) {
    const std::wstring head =
        L"select ot.stype || ' ' || so.name, cast(pto.km as varchar(8)) || ' км ' || cast(pto.m as varchar(8)) || "
        L"' м', pto.height, pto.height_apr from STW_POINT_TO_OBJECT pto inner join STW_OBJECT so on "
        L"so.id=pto.STW_OBJECT_ID inner join ENU_OBJECT_TYPE ot on ot.id=so.ENU_OBJECT_TYPE_ID inner join STW_WAY sw "
        L"on sw.id=pto.STW_WAY_ID where sw.code=? and sw.STW_PARK_ID=? ";
    // The way code "1'а" is an ordinary text parameter, while the park id "12" becomes the number
    // 12. With no exclusion the "not in" clause is left out, as SQL does not allow an empty list
    // there.
    EXPECT_EQ(ObjectListSql(L"1'а", L"12", {}), (VBoundSql{head, {L"1'а", 12}}));
    // One "?" is written for each excluded text, and the texts follow way and park in the
    // parameters. The clause compares object and way code together, so the same object stays on
    // offer on another way.
    EXPECT_EQ(ObjectListSql(L"2", L"3", {L"A 2", L"B' 2"}),
              (VBoundSql{head + L"and (ot.stype || ' ' || so.name || ' ' || sw.code) not in (?,?)",
                                {L"2", 3, L"A 2", L"B' 2"}}));
}

namespace {

// A passport database with one station: park 1 "Парк А" with ways "1" and
// "2", park 2 "П'арк" with way "1". Objects of park 1: switch "12", joint
// "3Ч", structure "Мост 'Старый'"; of park 2: switch "12". Trail
// "trail'1.s4f" with marks 1 and 2, trail "other.s4f" with mark 3, which is
// bound to the switch on way 1 of park 1.
dbtest::PassportDatabaseWithRows station("station.fdb", {
    L"insert into ADM_ROAD (ID, CODE, NAME) values (1, '10', 'Октябрьская')",
    L"insert into ADM_STATION (ID, ADM_ROAD_ID, CODE, NAME) values (1, 1, 'S1', 'Бологое')",
    L"insert into STW_PARK (ID, ADM_STATION_ID, NAME, ENU_PARK_TYPE_ID) values (1, 1, 'Парк А', 3)",
    L"insert into STW_PARK (ID, ADM_STATION_ID, NAME, ENU_PARK_TYPE_ID) values (2, 1, 'П''арк', 3)",
    L"insert into STW_WAY (ID, STW_PARK_ID, CODE, ENU_WAY_TYPE_ID) values (1, 1, '1', 2)",
    L"insert into STW_WAY (ID, STW_PARK_ID, CODE, ENU_WAY_TYPE_ID) values (2, 1, '2', 2)",
    L"insert into STW_WAY (ID, STW_PARK_ID, CODE, ENU_WAY_TYPE_ID) values (3, 2, '1', 2)",
    L"insert into STW_OBJECT (ID, STW_PARK_ID, NAME, ENU_OBJECT_TYPE_ID) values (1, 1, '12', 1)",
    L"insert into STW_OBJECT (ID, STW_PARK_ID, NAME, ENU_OBJECT_TYPE_ID) values (2, 1, '3Ч', 3)",
    L"insert into STW_OBJECT (ID, STW_PARK_ID, NAME, ENU_OBJECT_TYPE_ID) values (3, 1, 'Мост ''Старый''', 9)",
    L"insert into STW_OBJECT (ID, STW_PARK_ID, NAME, ENU_OBJECT_TYPE_ID) values (4, 2, '12', 1)",
    L"insert into STW_POINT_TO_OBJECT (ID, STW_WAY_ID, STW_OBJECT_ID, ENU_POINT_OBJECT_TYPE_ID, ENU_SIDE_ID, "
    L"KM, M, HEIGHT, HEIGHT_APR) values (1, 1, 1, 9, 0, 5, 120, 12.5, null)",
    L"insert into STW_POINT_TO_OBJECT (ID, STW_WAY_ID, STW_OBJECT_ID, ENU_POINT_OBJECT_TYPE_ID, ENU_SIDE_ID, "
    L"KM, M, HEIGHT, HEIGHT_APR) values (2, 1, 2, 26, 0, null, null, null, null)",
    L"insert into STW_POINT_TO_OBJECT (ID, STW_WAY_ID, STW_OBJECT_ID, ENU_POINT_OBJECT_TYPE_ID, ENU_SIDE_ID, "
    L"KM, M, HEIGHT, HEIGHT_APR) values (3, 1, 3, 100, 0, 5, 300, 0, 3.25)",
    L"insert into STW_POINT_TO_OBJECT (ID, STW_WAY_ID, STW_OBJECT_ID, ENU_POINT_OBJECT_TYPE_ID, ENU_SIDE_ID, "
    L"KM, M, HEIGHT, HEIGHT_APR) values (4, 2, 1, 9, 0, 5, 130, 7, 1.5)",
    L"insert into STW_POINT_TO_OBJECT (ID, STW_WAY_ID, STW_OBJECT_ID, ENU_POINT_OBJECT_TYPE_ID, ENU_SIDE_ID, "
    L"KM, M, HEIGHT, HEIGHT_APR) values (5, 3, 4, 9, 0, 1, 10, 4, null)",
    L"insert into STW_TRAIL (ID, FILENAME) values (1, 'trail''1.s4f')",
    L"insert into STW_TRAIL (ID, FILENAME) values (2, 'other.s4f')",
    L"insert into STW_OPMARK (ID, STW_TRAIL_ID, NAME, ABS_COORD) values (1, 1, 'М1', 100)",
    L"insert into STW_OPMARK (ID, STW_TRAIL_ID, NAME, ABS_COORD) values (2, 1, 'М2', 250.5)",
    L"insert into STW_OPMARK (ID, STW_TRAIL_ID, NAME, ABS_COORD) values (3, 2, 'М3', 10)",
});

}  // namespace

// The bindings on the station database.
class StationBinding : public testing::Test {
protected:
    // The tests of the suite share one database, so SetUp has to put the table they change back to
    // a known state.
    static void SetUpTestSuite() { database_ = station.Get(); }
    static void TearDownTestSuite() { database_.reset(); }

    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // database without checking it.
        ASSERT_TRUE(database_) << "no passport database";
        ModalAnswers().Clear();
        // Every test starts from the one stored binding.
        Run(L"delete from STW_OPMARK_TO_POINT");
        Run(L"insert into STW_OPMARK_TO_POINT (STW_POINT_TO_OBJECT_ID, STW_OPMARK_ID) values (1, 3)");
    }
    // A leftover answer means that a dialog or message box the test expected never appeared. The
    // final Clear keeps it from answering a box of the next test.
    void TearDown() override {
        EXPECT_EQ(database_->GetOpenTransactionCount(), 0u) << "a transaction was left open";
        EXPECT_EQ(ModalAnswers().PendingAnswers(), 0u) << "unused answers";
        ModalAnswers().Clear();
    }

    // The commit makes the change visible to the separate transactions in which Store, the dialogs
    // and Links work.
    static void Run(const std::wstring& sql) {
        VIBTransaction t = database_->StartTransaction();
        database_->ExecuteSQL(t, sql);
        database_->Commit(t);
    }
    // "mark:point" of every stored binding, in order.
    static Texts Links() {
        // Reading in a new transaction shows what was really committed. "3:1", for example, is
        // mark 3 bound to point 1, the link that SetUp inserts.
        Texts links;
        VIBTransaction t = database_->StartTransaction();
        QueryColumn(database_, t,
                    std::wstring(L"select STW_OPMARK_ID || ':' || STW_POINT_TO_OBJECT_ID from STW_OPMARK_TO_POINT "
                                 L"order by STW_OPMARK_ID, STW_POINT_TO_OBJECT_ID"),
                    links);
        database_->Commit(t);
        return links;
    }
    // Ids, names and coordinates repeat the rows of "trail'1.s4f" in the station database. The ids
    // have to match, since the inserts refer to them.
    static std::vector<VOpMarkRecord> TrailMarks() { return {Mark(L"1", L"М1", 100), Mark(L"2", L"М2", 250.5)}; }
    static Texts Row(wxListCtrl* list, long row) {
        Texts texts;
        for (int column = 0; column < list->GetColumnCount(); ++column)
            texts.push_back(list->GetItemText(row, column).ToStdWstring());
        return texts;
    }
    static std::vector<Texts> Rows(wxListCtrl* list) {
        std::vector<Texts> rows;
        for (long row = 0; row < list->GetItemCount(); ++row) rows.push_back(Row(list, row));
        return rows;
    }
    // The search starts before the first row and compares the first column. It gives -1 when the
    // object is not listed, which one test relies on.
    static long FindRow(wxListCtrl* list, const std::wstring& object) {
        return list->FindItem(-1, wxString(object));
    }
    // The command is sent straight to the dialog, so no context menu has to be opened.
    static void Menu(wxWindow* dialog, int id) { import_dialog_testing::Send(dialog, wxEVT_MENU, id); }
    // "caption|message" of the message boxes shown since the last call.
    static Texts Boxes() {
        Texts seen;
        // Entries without a message are skipped, so what is left can be compared as the exact list
        // of boxes with text.
        for (const auto& s : ModalAnswers().TakeSeen())
            if (!s.message.empty()) seen.push_back((s.caption + L"|" + s.message).ToStdWstring());
        return seen;
    }

    static std::shared_ptr<VIBDatabase> database_;
};

std::shared_ptr<VIBDatabase> StationBinding::database_;

namespace {

const Texts kSwitch{L"Стрелочный перевод 12", L"5 км 120 м", L"12.50", L"-"};
// This point has null KM and M. Joining them with the unit texts gives null for the whole
// coordinate, which is shown as "-", the same as the null heights.
const Texts kJoint{L"Изолирующий стык 3Ч", L"-", L"-", L"-"};
// The stored height is 0 here and null for the joint; both are shown as "-".
const Texts kBridge{L"Искусственное сооружение Мост 'Старый'", L"5 км 300 м", L"-", L"3.25"};

}  // namespace

TEST_F(StationBinding, ObjectRowsOfAWayLeaveOutTheExcludedObjects) {
    // The query has no "order by", so the rows are sorted before they are compared. The expected
    // lists are written in that sorted order.
    auto sorted = [](std::vector<Texts> rows) {
        std::sort(rows.begin(), rows.end());
        return rows;
    };
    EXPECT_EQ(sorted(ReadObjectRows(*database_, L"1", L"1", {})), (std::vector<Texts>{kJoint, kBridge, kSwitch}));
    EXPECT_EQ(ReadObjectRows(*database_, L"2", L"1", {}),
              (std::vector<Texts>{{L"Стрелочный перевод 12", L"5 км 130 м", L"7.00", L"1.50"}}));
    // Park 2 also has a way "1" with a switch "12", so the object text and way code alone are not
    // unique. Only the park id picks the point at 1 км 10 м over the one at 5 км 120 м.
    EXPECT_EQ(ReadObjectRows(*database_, L"1", L"2", {}),
              (std::vector<Texts>{{L"Стрелочный перевод 12", L"1 км 10 м", L"4.00", L"-"}}));

    // Objects bound on the way, one of them with apostrophes in its name.
    VOpMarkRecord bound = Mark(L"1", L"М1", 0);
    bound.objects = {L"Стрелочный перевод 12", L"Искусственное сооружение Мост 'Старый'"};
    bound.wayText = L"1";
    // BuildExclusion appends the way text to each object, giving "Стрелочный перевод 12 1". That
    // equals what the query joins for point 1, so the switch and the bridge drop out and the joint
    // remains.
    EXPECT_EQ(ReadObjectRows(*database_, L"1", L"1", BuildExclusion({bound})), (std::vector<Texts>{kJoint}));
    // A way code with an apostrophe is a text like any other.
    EXPECT_TRUE(ReadObjectRows(*database_, L"1'", L"1", {}).empty());
}

TEST_F(StationBinding, AFailedObjectQueryRollsItsTransactionBack) {
    dbtest::ServerFolder folder;
    // The database has no tables, so the select itself fails. The error names the missing table,
    // which shows that the failure came from this query and not from the connection.
    dbtest::CreateEmptyDatabase(folder.File("empty.fdb"));
    std::shared_ptr<VIBDatabase> empty = dbtest::AttachDatabase("", folder.File("empty.fdb"));
    const std::wstring error = Thrown([&] { ReadObjectRows(*empty, L"1", L"1", {}); });
    EXPECT_NE(error.find(L"STW_POINT_TO_OBJECT"), std::wstring::npos) << WStringToUTF8(error);
    EXPECT_EQ(empty->GetOpenTransactionCount(), 0u);
}

TEST_F(StationBinding, QueuedStatementsAreStoredTogether) {
    VOpMarkBinding binding(database_, L"trail'1.s4f", L"1", L"1", TrailMarks());
    // On way 1 this text leads to point 1 and the bridge below to point 3. The same switch on way
    // 2 is point 4, so the way code decides which link is made.
    binding.Bind(0, ChosenObject(L"Стрелочный перевод 12"), L"1");
    binding.Bind(0, ChosenObject(L"Искусственное сооружение Мост 'Старый'"), L"1");
    binding.Bind(1, ChosenObject(L"Стрелочный перевод 12"), L"2");
    binding.Store();
    EXPECT_TRUE(binding.GetPending().empty());
    EXPECT_EQ(Links(), (Texts{L"1:1", L"1:3", L"2:4", L"3:1"}));

    // Unbinding the trail's marks leaves the other trail's binding.
    binding.Unbind(1);
    // The first Store emptied the queue, so this one runs only the delete for mark 2 and does not
    // insert the earlier links again.
    binding.Store();
    EXPECT_EQ(Links(), (Texts{L"1:1", L"1:3", L"3:1"}));
    // Mark 3 belongs to "other.s4f", so a delete by file name leaves its link in place.
    binding.UnbindAll();
    binding.Store();
    EXPECT_EQ(Links(), (Texts{L"3:1"}));
}

TEST_F(StationBinding, AFailingStatementRollsBackTheWholeQueueAndKeepsIt) {
    VOpMarkBinding binding(database_, L"trail'1.s4f", L"1", L"1", TrailMarks());
    // This insert is valid and comes before the failing one, so its absence from the links
    // afterwards proves that the whole transaction was undone.
    binding.Bind(0, ChosenObject(L"Стрелочный перевод 12"), L"1");
    // No such object on the way: the insert gets no point and is refused.
    binding.Bind(1, ChosenObject(L"Стрелочный перевод 99"), L"1");
    // This is a copy, so the comparison after the failed Store is with the queue as it was before.
    // The kept queue lets the user try again or cancel.
    const std::deque<VBoundSql> queued = binding.GetPending();
    EXPECT_NE(Thrown([&] { binding.Store(); }), L"");
    EXPECT_EQ(Links(), (Texts{L"3:1"}));
    EXPECT_EQ(binding.GetPending(), queued);
    EXPECT_EQ(database_->GetOpenTransactionCount(), 0u);
}

TEST_F(StationBinding, ObjectListDialog) {
    VObjectListDialog dialog(nullptr, L"trail'1.s4f", database_, {}, L"1", L"1");
    EXPECT_EQ(dialog.GetTitle(), wxString(L"Объекты"));
    EXPECT_TRUE(dialog.HasFlag(wxRESIZE_BORDER));
    EXPECT_GE(dialog.GetSize().x, 500);
    EXPECT_GE(dialog.GetSize().y, 400);
    wxWindow* ok = dialog.FindWindow(wxID_OK);
    ASSERT_NE(ok, nullptr);
    // The label is two Cyrillic letters, written as escapes because they look the same as the
    // Latin "OK".
    EXPECT_EQ(ok->GetLabel().ToStdWstring(), L"\u041E\u041A");
    EXPECT_EQ(dialog.FindWindow(wxID_CANCEL)->GetLabel(), wxString(L"Отмена"));
    EXPECT_FALSE(ok->IsEnabled());

    wxListView* list = dialog.GetList();
    const struct {
        const wchar_t* caption;
        int width;
    } columns[] = {{L"Объект", 250}, {L"Координата", 150}, {L"Высота (см)", 150}, {L"Высота апр. (см)", 150}};
    ASSERT_EQ(list->GetColumnCount(), 4);
    for (int c = 0; c < 4; ++c) {
        wxListItem column;
        // The mask tells GetColumn which fields to fill in; the text and alignment are read from
        // it below.
        column.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_WIDTH | wxLIST_MASK_FORMAT);
        list->GetColumn(c, column);
        EXPECT_EQ(column.GetText(), wxString(columns[c].caption));
        EXPECT_EQ(list->GetColumnWidth(c), columns[c].width);
        EXPECT_EQ(column.GetAlign(), wxLIST_FORMAT_LEFT);
    }
    std::vector<Texts> rows = Rows(list);
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<Texts>{kJoint, kBridge, kSwitch}));

    dialog.Show();
    ui_testing::PumpEvents(20);
    const std::string shot = testing_support::ArtifactFolder() + "/stationbind-objectlist.png";
    EXPECT_GT(ui_testing::SaveScreenshotOnceDrawn(&dialog, shot, 10), 10) << shot;
    // The dialog was shown without a modal loop for the picture, and is hidden again before it is
    // run as a modal dialog.
    dialog.Hide();

    // The steps run while the modal loop is active, and the result is the code the dialog ends
    // with. The last step has to close the dialog.
    const int result = ui_testing::RunModal(dialog, [&] {
        // Without a selection: the message, and the dialog stays.
        ModalAnswers().Answer(wxID_OK);
        // The answer is queued first because the message box opens inside this click. The button
        // is still disabled here, but the command reaches the handler, so its own check for a
        // selection is what is tested.
        Click(&dialog, wxID_OK);
        EXPECT_EQ(Boxes(), (Texts{L"Ошибка|Необходимо выбрать объект для привязки"}));
        EXPECT_TRUE(dialog.IsModal());

        // The button changes state as events are handled, so the event loop has to run before the
        // state is read. Taking the selection away must disable it again.
        list->Select(FindRow(list, L"Стрелочный перевод 12"));
        ui_testing::PumpEvents(3);
        EXPECT_TRUE(ok->IsEnabled());
        list->Select(FindRow(list, L"Стрелочный перевод 12"), false);
        ui_testing::PumpEvents(3);
        EXPECT_FALSE(ok->IsEnabled());

        // A height that does not read as a number keeps the dialog open.
        const long bridge = FindRow(list, L"Искусственное сооружение Мост 'Старый'");
        // Column 3 is the second height. The dialog reads the heights back from the text of the
        // row, so changing the cell is enough to change what it returns.
        list->SetItem(bridge, 3, L"3,2,5");
        list->Select(bridge);
        ModalAnswers().Answer(wxID_OK);
        Click(&dialog, wxID_OK);
        EXPECT_EQ(Boxes().size(), 1u);
        EXPECT_TRUE(dialog.IsModal());

        // A comma is the decimal point; "-" is 0.
        list->SetItem(bridge, 3, L"3,5");
        // No answer is queued for this click because no box is expected: "3,5" reads as 3.5 and
        // the "-" in the other height column as 0.
        Click(&dialog, wxID_OK);
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(dialog.GetChosen().object, L"Искусственное сооружение Мост 'Старый'");
    EXPECT_EQ(dialog.GetChosen().height, 0.0f);
    EXPECT_EQ(dialog.GetChosen().heightApr, 3.5f);
}

TEST_F(StationBinding, ObjectListFailuresLeaveAnEmptyList) {
    // The list is filled while the dialog is constructed, so the answer for its error box must be
    // queued before that. The constructor reports the failure in the box and does not throw.
    ModalAnswers().Answer(wxID_OK);
    VObjectListDialog badPark(nullptr, L"t", database_, {}, L"1", L"1 or 1=1");
    EXPECT_EQ(badPark.GetList()->GetItemCount(), 0);
    EXPECT_EQ(Boxes(), (Texts{L"Ошибка|Идентификатор парка не является числом: 1 or 1=1"}));

    dbtest::ServerFolder folder;
    dbtest::CreateEmptyDatabase(folder.File("empty.fdb"));
    std::shared_ptr<VIBDatabase> empty = dbtest::AttachDatabase("", folder.File("empty.fdb"));
    ModalAnswers().Answer(wxID_OK);
    VObjectListDialog noTables(nullptr, L"t", empty, {}, L"1", L"1");
    EXPECT_EQ(noTables.GetList()->GetItemCount(), 0);
    // Only the number of boxes is checked, as the text comes from the database server.
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(empty->GetOpenTransactionCount(), 0u);
}

TEST_F(StationBinding, BindingDialogStoresOnOKAndDropsOnCancel) {
    // The object list answers with the object of that text.
    auto choose = [](const std::wstring& object) {
        // The queued function runs later, when the object list opens, so it holds its own copy of
        // the object text.
        ModalAnswers().Answer([object](wxDialog* shown) {
            auto* objects = dynamic_cast<VObjectListDialog*>(shown);
            EXPECT_NE(objects, nullptr);
            // Without this return a wrong dialog would be used through a null pointer; the cancel
            // code lets the test go on after the reported failure.
            if (!objects) return int(wxID_CANCEL);
            objects->GetList()->Select(FindRow(objects->GetList(), object));
            Click(objects, wxID_OK);
            return objects->GetReturnCode();
        });
    };

    auto dialog = std::make_unique<VOpMarkBindingDialog>(nullptr, database_, L"trail'1.s4f", L"1", L"1", TrailMarks());
    wxListView* list = dialog->GetList();
    ASSERT_EQ(list->GetColumnCount(), 6);
    EXPECT_EQ(Rows(list), (std::vector<Texts>{{L"М1", L"100.00", L"-", L"-", L"-", L"-"},
                                              {L"М2", L"250.50", L"-", L"-", L"-", L"-"}}));
    // Nothing selected: the actions do nothing.
    Menu(dialog.get(), ID_OPMARK_BIND);
    // No answer is queued for either command, so neither may open a dialog when no mark is
    // selected.
    Menu(dialog.get(), ID_OPMARK_UNBIND);
    EXPECT_TRUE(dialog->GetBinding().GetPending().empty());

    list->Select(0);
    choose(L"Стрелочный перевод 12");
    Menu(dialog.get(), ID_OPMARK_BIND);
    // The heights come from the chosen row of the object list and the way from the code the dialog
    // was opened with.
    EXPECT_EQ(Row(list, 0), (Texts{L"М1", L"100.00", L"Стрелочный перевод 12", L"1", L"12.50", L"-"}));
    dialog->Show();
    ui_testing::PumpEvents(20);
    const std::string shot = testing_support::ArtifactFolder() + "/stationbind-opmarks.png";
    EXPECT_GT(ui_testing::SaveScreenshotOnceDrawn(dialog.get(), shot, 10), 10) << shot;

    // Cancel drops the queue: nothing reaches the database.
    Click(dialog.get(), wxID_CANCEL);
    EXPECT_EQ(dialog->GetReturnCode(), wxID_CANCEL);
    EXPECT_TRUE(dialog->GetBinding().GetPending().empty());
    EXPECT_EQ(Links(), (Texts{L"3:1"}));

    dialog = std::make_unique<VOpMarkBindingDialog>(nullptr, database_, L"trail'1.s4f", L"1", L"1", TrailMarks());
    // The first dialog and its list were destroyed by the assignment, so the pointer has to be
    // fetched again.
    list = dialog->GetList();
    list->Select(1);
    choose(L"Искусственное сооружение Мост 'Старый'");
    Menu(dialog.get(), ID_OPMARK_BIND);
    // The object already bound on the way is not offered again.
    ModalAnswers().Answer([](wxDialog* shown) {
        auto* objects = dynamic_cast<VObjectListDialog*>(shown);
        EXPECT_EQ(FindRow(objects->GetList(), L"Искусственное сооружение Мост 'Старый'"), -1);
        // Three objects are on way 1, and the bridge was bound to the other mark just before. The
        // exclusion thus covers all marks of the dialog, even though nothing has been stored yet.
        EXPECT_EQ(objects->GetList()->GetItemCount(), 2);
        return int(wxID_CANCEL);
    });
    list->Select(0);
    Menu(dialog.get(), ID_OPMARK_BIND);
    dialog->Show();
    Click(dialog.get(), wxID_OK);
    EXPECT_EQ(dialog->GetReturnCode(), wxID_OK);
    EXPECT_FALSE(dialog->IsShown());
    // Row 1 is mark 2 and the bridge is point 3. Mark 1 has no link, since its object list was
    // cancelled.
    EXPECT_EQ(Links(), (Texts{L"2:3", L"3:1"}));
}

TEST_F(StationBinding, BindingDialogStaysOpenWhenTheBindingsAreRolledBack) {
    VOpMarkBindingDialog dialog(nullptr, database_, L"trail'1.s4f", L"1", L"1", TrailMarks());
    // The statements are queued directly in the dialog's binding, because the object list could
    // never offer the switch "99" that makes the second one fail.
    dialog.GetBinding().Bind(0, ChosenObject(L"Стрелочный перевод 12"), L"1");
    dialog.GetBinding().Bind(1, ChosenObject(L"Стрелочный перевод 99"), L"1");
    dialog.Show();
    // A known code is set first, so that the check below cannot be met or missed because of an
    // earlier value.
    dialog.SetReturnCode(0);
    ModalAnswers().Answer(wxID_OK);
    Click(&dialog, wxID_OK);
    const Texts boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    // Only the start is compared; the rest of the message is not fixed by the test.
    EXPECT_EQ(boxes[0].rfind(L"Ошибка|Не удалось выполнить запрос.", 0), 0u) << WStringToUTF8(boxes[0]);
    EXPECT_TRUE(dialog.IsShown());
    EXPECT_NE(dialog.GetReturnCode(), wxID_OK);
    // Both statements are still queued, so the dialog that stayed open has lost none of the user's
    // bindings.
    EXPECT_EQ(dialog.GetBinding().GetPending().size(), 2u);
    EXPECT_EQ(Links(), (Texts{L"3:1"}));
    dialog.Hide();
}
