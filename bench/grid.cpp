// Loading a table editor grid against the database client's own tool: a
// ten-column table of 50,000 rows (texts with Cyrillic letters, numbers,
// dates, NULLs) is fetched by isql-fb to /dev/null and loaded into a grid
// under the same embedded engine; the grid's loading (query and cell texts)
// and its fit of columns and rows are each compared with isql's fetch.
//
//   bench_grid [rows]
#include <wx/app.h>
#include <wx/frame.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <boost/filesystem.hpp>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "baselib/exceptions.h"
#include "baselib/platform.h"
#include "baselib/text.h"
#include "dblib/dblib.h"
#include "timing.h"
#include "toolkit.h"
#include "uilib/grid/dbgrid.h"

namespace {

const char* const User = "SYSDBA";
const char* const Password = "pondwhirl";

const wchar_t* const Select =
    L"select ID as \"Код\", NAME as \"Название\", CODE as \"Шифр\", KM as \"Км\", M as \"М\", RADIUS as "
    L"\"Радиус\", START_DATE as \"Дата начала\", STAMP as \"Изменено\", NOTE as \"Примечание\", FLAG as "
    L"\"Признак\" from BENCH order by ID";

void Fill(const std::string& path, int rows) {
    VIBDatabase db("", path.c_str(), User, Password);
    db.Create("", path.c_str(), User, Password);
    if (!db.IsConnected()) db.Attach(true);
    VIBTransaction t = db.StartTransaction();
    db.ExecuteImmediate(t, "create table BENCH (ID integer not null primary key, NAME varchar(60), CODE varchar(20), "
                           "KM integer, M numeric(9,2), RADIUS double precision, START_DATE date, STAMP timestamp, "
                           "NOTE varchar(100), FLAG smallint)");
    db.Commit(t);
    t = db.StartTransaction();
    db.ExecuteImmediate(
        t, L"execute block as declare i integer = 0; begin while (i < " + std::to_wstring(rows) +
               L") do begin insert into BENCH values (:i, 'Кривая на перегоне ' || :i, 'ПЧ-' || mod(:i, 977), "
               L"100 + :i / 1000, mod(:i, 1000) + 0.25, 650.5 + mod(:i, 97) / 7.0, dateadd(mod(:i, 3650) day to "
               L"date '2015-01-01'), dateadd(:i second to timestamp '2024-03-05 10:00:00'), case when mod(:i, 3) = 0 "
               L"then null else 'Примечание к записи № ' || :i end, case when mod(:i, 5) = 0 then null else mod(:i, "
               L"2) end); i = i + 1; end end");
    db.Commit(t);
}

// isql-fb running a script on the database, its output thrown away.
double RunIsql(const std::string& path, const std::string& script) {
    return Seconds([&] {
        const pid_t child = fork();
        if (child == 0) {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            execlp("isql-fb", "isql-fb", "-q", "-ch", "WIN1251", "-user", User, "-password", Password, "-i",
                   script.c_str(), path.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("isql-fb failed");
    });
}

int Run(int rows) {
    char pattern[] = "/tmp/trelvik-bench-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
    const std::string folder = pattern;
    const std::string path = folder + "/bench.fdb";
    Fill(path, rows);

    // isql's fetch: the SELECT's run less a run that fetches nothing, so that
    // starting the tool and attaching count on neither side. The script is
    // UTF-8 text of the SELECT; isql reads it in the connection's character
    // set, so it is written in Windows-1251.
    const std::string selectScript = folder + "/select.sql", emptyScript = folder + "/empty.sql";
    std::ofstream(selectScript) << WStringToCP1251(Select) << ";\n";
    std::ofstream(emptyScript) << "select 1 from rdb$database;\n";
    const double isqlSelect = Best([&] { RunIsql(path, selectScript); });
    const double isqlEmpty = Best([&] { RunIsql(path, emptyScript); });
    const double isql = std::max(isqlSelect - isqlEmpty, 1e-3);

    auto database = std::make_shared<VIBDatabase>("", path.c_str(), User, Password);
    database->Attach(true);
    auto transaction = std::make_shared<VIBTransaction>(database->StartTransaction());
    auto* frame = new wxFrame(nullptr, wxID_ANY, L"bench", wxPoint(0, 0), wxSize(1200, 800));
    auto* grid = new VDBGrid(database, transaction, frame, wxID_ANY, wxPoint(0, 0), wxSize(1200, 800));
    frame->Show();
    grid->Hide();
    grid->SetQueries(Select, L"", L"", L"");
    grid->Show();  // the first load, which also warms the caches

    double load = 1e9, fit = 1e9;
    for (int i = 0; i < kBenchRuns; ++i) {
        const double total = Seconds([&] { grid->Reload(); });
        const double fitted = Seconds([&] { grid->FitToContents(); });
        load = std::min(load, total - fitted);
        fit = std::min(fit, fitted);
    }
    // The toolkit's own exact fit, measuring every cell, for comparison.
    std::vector<int> widths, heights;
    for (int col = 0; col < grid->GetNumberCols(); ++col) widths.push_back(grid->GetColSize(col));
    for (int row = 0; row < grid->GetNumberRows(); ++row) heights.push_back(grid->GetRowSize(row));
    const double toolkitFit = Seconds([&] {
        grid->AutoSizeColumns(false);
        grid->AutoSizeRows(false);
    });
    int differ = 0;
    for (int col = 0; col < grid->GetNumberCols(); ++col) differ += widths[size_t(col)] != grid->GetColSize(col);
    for (int row = 0; row < grid->GetNumberRows(); ++row) differ += heights[size_t(row)] != grid->GetRowSize(row);
    const int loaded = grid->GetNumberRows();
    frame->Destroy();
    transaction.reset();
    database.reset();
    boost::filesystem::remove_all(folder);

    std::printf("rows %d (grid %d), columns 10\n", rows, loaded);
    std::printf("isql-fb fetch %.3f s (select %.3f s, empty %.3f s)\n", isql, isqlSelect, isqlEmpty);
    std::printf("grid loading (query and cells) %.3f s, fit %.3f s, the toolkit's own fit %.3f s\n", load, fit,
                toolkitFit);
    std::printf("sizes that differ from the toolkit's own fit: %d\n", differ);
    Ratio("grid_load_vs_isql_fetch", load / isql, "<=", 1.5);
    Ratio("grid_fit_vs_isql_fetch", fit / isql, "<=", 0.5);
    return loaded == rows ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const int rows = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50000;
    return RunWithToolkit("bench_grid", argv, [rows] {
        platform::SetProgramLocale();
        return Run(rows);
    });
}
