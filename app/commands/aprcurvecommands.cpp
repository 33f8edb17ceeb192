// The main window's a-priori curve commands: the stored procedures that fill
// the a-priori curves of a period from the rides' curve models, update their
// wear, and copy them into the zero line's break points. They run in the UI
// transaction and stay uncommitted.
#include <wx/msgdlg.h>

#include "app/commands/aprcurvecommands.h"
#include "app/mainwindow/mainframe.h"
#include "dblib/dblib.h"
#include "uilib/rides/aprcurveresultsdialog.h"
#include "uilib/grid/dbgrid.h"
#include "uilib/dialogs/ids.h"

namespace {

// This grid is both input and output: TakeAprCurveContext reads the period from its current row,
// and the fill and wear commands reload it after their procedure has run.
const int kCurvePeriodsGrid = 185;
const int kPlanPointsGrid = 230;
const int kLevelPointsGrid = 231;

// Pairs of column name and heading, joined by '=' and separated by ';'. The names are those of the
// columns of APR_CURVE_RIDES_QUERY; its id column has no heading here.
const wchar_t* const kRidesCaptions =
    L"count_mod_crv=Кол-во пасп крив;FILENAME=Имя файла;DATE_TRAIL=Дата поездки;START_KM=Начало(Км);"
    L"START_M=Начало(м);END_KM=Конец(км);END_M=Конец(м)";

// The procedures' way of naming the period of a way: by its start date, the
// way code and the direction code.
const std::wstring kPeriodIdQuery =
    L"(select p.id from apr_curve_period p inner join adm_way w on p.adm_way_id=w.id inner join "
    L"adm_direction d on w.adm_direction_id=d.id where p.start_date=? and w.code=? and d.code=?)";

// Guards the GetCellText calls in TakeAprCurveContext. A null grid, a negative row and a row at or
// past the row count all give false: with 3 rows, 0 to 2 pass and 3 does not.
bool HasCurrentRow(const VDBGrid* grid) {
    return grid && grid->GetCurrentRow() >= 0 && grid->GetCurrentRow() < grid->GetNumberRows();
}

bool Confirmed(const wxString& text) {
    return wxMessageBox(text, wxS("Внимание"), wxYES_NO | wxICON_WARNING) == wxYES;
}

void Warn(const wxString& text) { wxMessageBox(text, wxS("Внимание"), wxOK | wxICON_WARNING); }

}  // namespace

// The models of type 3 are counted twice: once as the count_mod_crv column, once in the filter
// that drops rides without them. The id has to stay the first column, because OnFillAprCurves
// reads it by position 0 to build the ride list.
const std::wstring APR_CURVE_RIDES_QUERY =
    L"SELECT m_t.id, (select count(*) from msr_plan_elem_model mpem where mpem.ENU_ELEM_TYPE_ID = 3 and "
    L"mpem.msr_trail_id=m_t.id) as count_mod_crv, M_T.FILENAME, M_T.DATE_TRAIL, M_T.START_KM, M_T.START_M, "
    L"M_T.END_KM, M_T.END_M FROM MSR_TRAIL M_T INNER JOIN ADM_WAY A_W ON A_W.ID=M_T.ADM_WAY_ID INNER JOIN "
    L"ADM_DIRECTION A_D ON A_D.ID=A_W.ADM_DIRECTION_ID WHERE A_W.CODE=? AND A_D.CODE=? AND (SELECT COUNT(*) FROM "
    L"MSR_PLAN_ELEM_MODEL MPEM WHERE MPEM.ENU_ELEM_TYPE_ID = 3 AND MPEM.MSR_TRAIL_ID = M_T.ID) > 0 ORDER BY "
    L"M_T.DATE_TRAIL";

// Holds six markers: three inside the period subselect, then three of its own. kPeriodIdQuery has
// to be defined above this line, since strings at namespace level are built at start-up in the
// order of their definition.
const std::wstring FILL_APR_CURVES_STATEMENT = L"execute procedure set_apr_crv(" + kPeriodIdQuery + L",?, ?, ?)";

const std::wstring UPDATE_APR_CURVE_WEAR_STATEMENT = L"execute procedure SET_APR_IZNOS(" + kPeriodIdQuery + L",?)";

// The procedure is given a way and no period, so its command can run without a current row in the
// periods grid.
const std::wstring CONVERT_APR_CURVES_STATEMENT =
    L"execute procedure CONVERT_FROM_APR_CRV_TO_POINTS(select w.id from adm_way w inner join adm_direction d "
    L"on d.id=w.adm_direction_id where w.code=? and d.code=?)";

VSqlTexts AprCurveStatementTexts() {
    return {{"apr curve rides", APR_CURVE_RIDES_QUERY},
            {"fill apr curves", FILL_APR_CURVES_STATEMENT},
            {"apr curve wear", UPDATE_APR_CURVE_WEAR_STATEMENT},
            {"convert apr curves", CONVERT_APR_CURVES_STATEMENT}};
}

namespace {

// The codes and the period the commands work on, from the current rows of
// the window's grids.
struct VAprCurveContext {
    // The end date serves only the confirmation texts; the statements name a period by its start.
    // Both dates stay empty when the context is taken without a period.
    std::wstring direction, way, start, end;
};

// False, after the error box, when a grid the command needs has no current row.
bool TakeAprCurveContext(const VTrelvikMainFrame& frame, bool withPeriod, VAprCurveContext& context) {
    const VDBGrid* ways = frame.GetGrid(ID_MAIN_WAYS_GRID);
    const VDBGrid* directions = frame.GetGrid(ID_DIRECTIONS_GRID);
    const VDBGrid* periods = frame.GetGrid(kCurvePeriodsGrid);
    // Every row the command needs is checked before a field is written, so a false return leaves
    // the context untouched.
    if (!HasCurrentRow(ways) || !HasCurrentRow(directions) || (withPeriod && !HasCurrentRow(periods))) {
        wxMessageBox(wxS("Необходимо выделить направление, путь и период действия"), wxS("Ошибка"),
                     wxOK | wxICON_ERROR);
        return false;
    }
    // Cells are read by position: column 0 holds the code in both of these grids, and columns 0
    // and 1 of the periods grid hold start and end. Reordering grid columns would change what the
    // statements receive.
    context.direction = directions->GetCellText(directions->GetCurrentRow(), 0);
    context.way = ways->GetCellText(ways->GetCurrentRow(), 0);
    if (withPeriod) {
        context.start = periods->GetCellText(periods->GetCurrentRow(), 0);
        context.end = periods->GetCellText(periods->GetCurrentRow(), 1);
    }
    return true;
}

}  // namespace

void VTrelvikMainFrame::OnFillAprCurves(wxCommandEvent&) {
    VAprCurveContext c;
    if (!TakeAprCurveContext(*this, true, c)) return;
    OpenUiTransaction();
    VIBDataHandlerParameter rides;
    {
        // The statement is destroyed at the end of this block, before a dialog opens; the steps
        // below work from the rows in rides alone.
        VIBSqlStatement query(database_, *transaction_, APR_CURVE_RIDES_QUERY);
        // The way comes before the direction, as the markers stand, although the messages name the
        // direction first. Both are strings, so a swap would compile and simply find the wrong
        // rides.
        query.SetAll(c.way, c.direction);
        query.ExecuteInto(rides);
    }
    if (rides.GetRowCount() == 0) {
        Warn(wxString::Format(wxS("В базе данных не обнаружены паспортные кривые на пути %s направления %s"),
                              wxString(c.way), wxString(c.direction)));
        return;
    }
    VAprCurveResultsDialog dialog(this, wxS("Выберите поездки"), rides, kRidesCaptions);
    if (dialog.ShowModal() != wxID_OK) return;
    // Starts with a comma and adds one after each id, so every id stands between two commas. If
    // the rows hold ids 12, 15 and 40 and the first and third are selected, the result is
    // ",12,40,".
    std::wstring list = L",";
    const std::vector<bool> selection = dialog.GetSelection();
    for (size_t row = 0; row < selection.size(); ++row) {
        if (selection[row]) list += std::to_wstring(rides.GetValue(row, 0).AsInt64()) + L",";
    }
    // Only the opening comma is left, so no ride was selected; the procedure is not run with an
    // empty list.
    if (list == L",") {
        Warn(wxS("Необходимо выбрать хотя бы одну поездку"));
        return;
    }
    if (!Confirmed(wxString::Format(wxS("Сейчас будет произведен перенос данных из таблиц паспортных кривых в таблицы "
                                        "априорных кривых.\nНаправление %s путь %s. Период действия c %s по %s.\n"
                                        "Продолжить?"),
                                    wxString(c.direction), wxString(c.way), wxString(c.start), wxString(c.end))))
        return;
    // Called again after the dialogs, so the write does not rely on the transaction opened for the
    // ride query still being open.
    OpenUiTransaction();
    VIBSqlStatement fill(database_, *transaction_, FILL_APR_CURVES_STATEMENT);
    fill.SetAll(c.start, c.way, c.direction, std::int32_t(dialog.GetDeleteExisting() ? 1 : 0), list,
                std::int32_t(dialog.GetFillNormWidth() ? 1 : 0));
    fill.Execute();
    // Reached only when the procedure succeeded: an exception from Execute leaves the grid as it
    // was.
    GetGrid(kCurvePeriodsGrid)->Reload();
}

void VTrelvikMainFrame::OnUpdateAprCurveWear(wxCommandEvent&) {
    VAprCurveContext c;
    if (!TakeAprCurveContext(*this, true, c)) return;
    if (!Confirmed(wxString::Format(wxS("Сейчас будет произведено обновление износа априорных кривых.\n"
                                        "Направление %s путь %s. Период действия c %s по %s.\nПродолжить?"),
                                    wxString(c.direction), wxString(c.way), wxString(c.start), wxString(c.end))))
        return;
    OpenUiTransaction();
    VIBSqlStatement update(database_, *transaction_, UPDATE_APR_CURVE_WEAR_STATEMENT);
    update.SetAll(c.start, c.way, c.direction, std::int32_t(50));
    update.Execute();
    GetGrid(kCurvePeriodsGrid)->Reload();
}

void VTrelvikMainFrame::OnConvertAprCurvesToPoints(wxCommandEvent&) {
    VAprCurveContext c;
    // No period is asked for here, so c.start and c.end stay empty and must not be used below.
    if (!TakeAprCurveContext(*this, false, c)) return;
    if (!Confirmed(wxString::Format(wxS("Сейчас будет произведен перенос данных из таблиц априорных кривых\n"
                                        "в формате ЗЕМТ-7 в таблицы точек перелома нулевых лини ЕК АСУИ.\n"
                                        "Существующие данные будут удалены.\nНаправление %s путь %s.\nПродолжить?"),
                                    wxString(c.direction), wxString(c.way))))
        return;
    OpenUiTransaction();
    VIBSqlStatement convert(database_, *transaction_, CONVERT_APR_CURVES_STATEMENT);
    convert.SetAll(c.way, c.direction);
    convert.Execute();
    // The procedure fills break points, not curves, so these two grids are read again instead of
    // the periods grid.
    GetGrid(kPlanPointsGrid)->Reload();
    GetGrid(kLevelPointsGrid)->Reload();
}
