// The EKASUI import against plain prepared inserts. A generated package of
// RFID marks and way categories, spread over some tens of ways, is imported
// by the import driver, with the program's own waits, into a fresh passport
// database; in the same run the same rows go into another fresh database
// through one prepared insert per table in one transaction. Both rates are
// in rows per second: of the whole driver call for the import (its checks,
// the steps between the kinds and the hand-over to each worker included), of
// the insert loop and its commit for the baseline. Run on the embedded
// engine and on the local server, in rounds that take turns at going first;
// the goal line holds the median of the rounds' ratios, so that a busy
// machine in one round does not decide.
//
//   bench_ekasui_import [ROWS] [--rounds N] [--no-log-file]
//
// ROWS are split evenly between the two kinds (the options are those of
// importbench.h).
#include <algorithm>
#include <atomic>
#include <boost/filesystem.hpp>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "baselib/text.h"
#include "common/test_support.h"
#include "dblib/dblib.h"
#include "implib/ekasui/ekasuidriver.h"
#include "implib/ekasui/ekasuiimportcontext.h"
#include "implib/ekasui/ekasuipointworkers.h"
#include "implib/ekasui/ekasuisectiontypeworkers.h"
#include "ekasuipackage.h"
#include "importbench.h"

namespace {

double ImportRate(std::shared_ptr<VIBDatabase> database, const std::string& package, size_t rows) {
    auto ui = std::make_shared<VIBTransaction>(database->StartTransaction());
    VEKASUIImportContext context(database, ui, StringToWString(package), L"bpd_17_bench");
    std::fill(context.m_dataKinds.begin(), context.m_dataKinds.end(), false);
    context.m_dataKinds[kRfidKind] = true;
    context.m_dataKinds[kWayCatKind] = true;
    VEKASUIKindTable kinds = EKASUIKinds();
    kinds[kRfidKind].steps[0].worker = Timed<ImportRFID, VEKASUIImportContext*>;
    kinds[kWayCatKind].steps[0].worker = Timed<ImportWayCat, VEKASUIImportContext*>;

    VDefaultAnswers prompt;
    WorkerMicroseconds() = 0;
    const auto start = std::chrono::steady_clock::now();
    ImportEKASUIPackage(context, prompt, kinds);
    const double total = Seconds(std::chrono::steady_clock::now() - start);
    database->Commit(*ui);
    return ImportedRate(rows, CountRows(*database, "APR_RFID") + CountRows(*database, "APR_WAYCAT"), total);
}

double BaselineRate(std::shared_ptr<VIBDatabase> database, const Rows& rows) {
    AddBenchWays(*database);
    const std::vector<std::vector<int>> periods =
        AddBenchPeriods(*database, {"APR_RFID_PERIOD", "APR_WAYCAT_PERIOD"});
    return InsertedRate(*database, rows.marks.size() + rows.categories.size(), [&](VIBTransaction& t) {
        VIBStatement marks(database, &t, "APR_RFID");
        marks.AddLongParam("apr_rfid_period_id", VIBStatement::Input);
        marks.AddLongParam("km", VIBStatement::Input);
        marks.AddNumericParam("m", VIBStatement::Input, 2);
        marks.AddVarcharParam("name", VIBStatement::Input, 255);
        marks.AddInt64Param("rowstamp", VIBStatement::NullableInput);
        marks.AddLongParam("bpd_id", VIBStatement::Input);
        marks.Init();
        for (const Mark& r : rows.marks) {
            marks.SetLong("apr_rfid_period_id", periods[size_t(r.way)][0]);
            marks.SetLong("km", r.km);
            marks.SetNumeric("m", r.m);
            marks.SetVarchar("name", r.name);
            marks.SetInt64("rowstamp", r.rowstamp);
            marks.SetLong("bpd_id", r.id);
            marks.Exec();
        }
        VIBStatement categories(database, &t, "APR_WAYCAT");
        categories.AddLongParam("apr_waycat_period_id", VIBStatement::Input);
        for (const char* column : {"start_km", "start_m", "end_km", "end_m", "enu_waycat_id"})
            categories.AddLongParam(column, VIBStatement::Input);
        categories.AddInt64Param("rowstamp", VIBStatement::NullableInput);
        categories.AddLongParam("bpd_id", VIBStatement::Input);
        categories.Init();
        for (const Category& r : rows.categories) {
            categories.SetLong("apr_waycat_period_id", periods[size_t(r.way)][1]);
            categories.SetLong("start_km", r.km);
            categories.SetLong("start_m", 0);
            categories.SetLong("end_km", r.km);
            categories.SetLong("end_m", 500);
            categories.SetLong("enu_waycat_id", r.category);
            categories.SetInt64("rowstamp", r.rowstamp);
            categories.SetLong("bpd_id", r.id);
            categories.Exec();
        }
    });
}

}  // namespace

int main(int argc, char** argv) {
    VImportBench bench(argc, argv);
    const Rows rows = MakeRows(bench.Rows());
    const std::string package = bench.WorkFile("bpd_17_bench");
    boost::filesystem::create_directory(package);
    WritePackage(package, rows);
    bench.Compare(
        "ekasui_import",
        [&](std::shared_ptr<VIBDatabase> database) { return ImportRate(database, package, bench.Rows()); },
        [&](std::shared_ptr<VIBDatabase> database) { return BaselineRate(database, rows); });
    return 0;
}
