// The EKASUI import against plain prepared inserts. A generated package of
// RFID marks and way categories, spread over some tens of ways, is imported
// by the import driver into a fresh passport database; in the same run the
// same rows go into another fresh database through one prepared insert per
// table in one transaction. Both rates are in rows per second of the rows'
// own work: the workers' time for the import (the driver's one-off steps
// apart), the insert loop and its commit for the baseline. Run on the
// embedded engine and on the local server, in rounds that take turns at
// going first; the goal line holds the median of the rounds' ratios, so that
// a busy machine in one round does not decide.
//
//   bench_ekasui_import [ROWS] [--rounds N] [--no-log-file]
//
// ROWS (at least 2, default 200000) are split evenly between the two kinds;
// 3 rounds unless said. The program's log is kept on a file, as the program
// keeps it, unless --no-log-file is given.
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <boost/filesystem.hpp>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "baselib/log.h"
#include "baselib/text.h"
#include "common/dbsupport.h"
#include "common/test_support.h"
#include "enginerounds.h"
#include "dblib/database.h"
#include "dblib/helperqueries.h"
#include "dblib/service.h"
#include "dblib/statement.h"
#include "implib/ekasuidriver.h"
#include "implib/ekasuiimportcontext.h"
#include "implib/importprompt.h"
#include "implib/pointimport.h"
#include "implib/sectiontypeimport.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kDirections = 4;
constexpr int kWaysPerDirection = 10;
constexpr int kWays = kDirections * kWaysPerDirection;
constexpr double kGoal = 0.7;
constexpr size_t kRfidKind = 19;
constexpr size_t kWayCatKind = 13;

std::string Direction(int way) { return std::to_string(1001 + way / kWaysPerDirection); }
std::string WayCode(int way) { return std::to_string(1 + way % kWaysPerDirection); }

// The rows of both kinds as the package gives them and as the baseline
// inserts them.
struct Mark {
    int way, km;
    double m;
    std::string name;
    long long rowstamp;
    int id;
};
struct Category {
    int way, km, category;
    long long rowstamp;
    int id;
};

struct Rows {
    std::vector<Mark> marks;
    std::vector<Category> categories;
};

Rows MakeRows(size_t count) {
    Rows rows;
    const size_t marks = count / 2;
    for (size_t i = 0; i < marks; ++i) {
        const int j = int(i / kWays);
        rows.marks.push_back(
            {int(i % kWays), 1 + j / 50, (j % 50) * 20 + 0.5, "m" + std::to_string(i), (long long)i, int(i + 1)});
    }
    for (size_t i = 0; i < count - marks; ++i) {
        const int j = int(i / kWays);
        rows.categories.push_back({int(i % kWays), j, 1 + j % 4, (long long)i, int(i + 1)});
    }
    return rows;
}

void WritePackage(const std::string& folder, const Rows& rows) {
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    std::string up = head + "<UP_result VersionDate=\"2024-03-01 10:00\">\n";
    for (int d = 0; d < kDirections; ++d)
        up += "<up UP_NOM=\"" + Direction(d * kWaysPerDirection) + "\" NAME=\"Направление " + std::to_string(d) +
              "\" TYPE=\"Направление\" SITEID=\"17\"/>\n";
    testing_support::WriteBytes(folder + "/UP.xml", up + "</UP_result>\n");

    std::string way = head + "<WAY_result VersionDate=\"2024-03-01 10:00\">\n";
    for (int w = 0; w < kWays; ++w) way += "<way UP_NOM=\"" + Direction(w) + "\" NOM=\"" + WayCode(w) + "\"/>\n";
    testing_support::WriteBytes(folder + "/WAY.xml", way + "</WAY_result>\n");

    std::string rfid = head + "<RFID_result VersionDate=\"2024-03-01 10:00\">\n";
    for (const Mark& r : rows.marks) {
        char m[32];
        std::snprintf(m, sizeof(m), "%.1f", r.m);
        std::string metre = m;
        metre[metre.find('.')] = ',';
        rfid += "<rfid SITEID=\"17\" RFIDID=\"" + std::to_string(r.id) + "\" UP_NOM=\"" + Direction(r.way) +
                "\" PUT_NOM=\"" + WayCode(r.way) + "\" KM=\"" + std::to_string(r.km) + "\" M=\"" + metre +
                "\" ID=\"" + r.name + "\" ROWSTAMP=\"" + std::to_string(r.rowstamp) + "\"/>\n";
    }
    testing_support::WriteBytes(folder + "/RFID.xml", rfid + "</RFID_result>\n");

    std::string cat = head + "<CAT_result VersionDate=\"2024-03-01 10:00\">\n";
    for (const Category& r : rows.categories)
        cat += "<cat SITEID=\"17\" CATID=\"" + std::to_string(r.id) + "\" UP_NOM=\"" + Direction(r.way) +
               "\" PUT_NOM=\"" + WayCode(r.way) + "\" BEGIN_KM=\"" + std::to_string(r.km) +
               "\" BEGIN_M=\"0\" END_KM=\"" + std::to_string(r.km) + "\" END_M=\"500\" CAT=\"" +
               std::to_string(r.category) + "\" ROWSTAMP=\"" + std::to_string(r.rowstamp) + "\"/>\n";
    testing_support::WriteBytes(folder + "/CAT.xml", cat + "</CAT_result>\n");
}

// Answers every question with its default button.
class DefaultAnswers : public VImportPrompt {
public:
    void ShowError(const std::wstring& text) override { std::cerr << "error: " << WStringToUTF8(text) << "\n"; }
    void ShowInformation(const std::wstring&, const std::wstring&) override {}
    bool Ask(const std::wstring&, const std::wstring&, bool yesIsDefault) override { return yesIsDefault; }
};

// The workers' own time, from their start to their end.
std::atomic<long long> g_workerMicroseconds{0};

template <VEKASUIWorkerFunction worker>
void Timed(VEKASUIImportContext* context) {
    const auto start = Clock::now();
    worker(context);
    g_workerMicroseconds += std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
}

double Seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

double ImportRate(std::shared_ptr<VIBDatabase> database, const std::string& package, size_t rows) {
    auto ui = std::make_shared<VIBTransaction>(database->StartTransaction());
    VEKASUIImportContext context(database, ui, StringToWString(package), L"bpd_17_bench");
    context.m_dataKinds.fill(false);
    context.m_dataKinds[kRfidKind] = true;
    context.m_dataKinds[kWayCatKind] = true;
    context.m_threadPollMs = std::chrono::milliseconds(1);
    context.m_pollMs = std::chrono::milliseconds(1);
    VEKASUIKindTable kinds = EKASUIKinds();
    kinds[kRfidKind].steps[0].worker = Timed<ImportRFID>;
    kinds[kWayCatKind].steps[0].worker = Timed<ImportWayCat>;

    DefaultAnswers prompt;
    g_workerMicroseconds = 0;
    const auto start = Clock::now();
    ImportEKASUIPackage(context, prompt, kinds);
    const double total = Seconds(Clock::now() - start);
    database->Commit(*ui);
    const double workers = double(g_workerMicroseconds.load()) / 1e6;
    const long long stored = CountRows(*database, "APR_RFID") + CountRows(*database, "APR_WAYCAT");
    std::cout << "  import:   " << stored << " of " << rows << " rows stored; workers " << workers
              << " s (driver in all " << total << " s)\n";
    if (stored != (long long)rows) std::cout << "  the import did not store every row\n";
    return double(rows) / workers;
}

// The ways and their periods of both tables, made before the clock starts.
std::vector<std::pair<int, int>> PreparePeriods(VIBDatabase& database) {
    VIBTransaction t = database.StartTransaction();
    auto shared = std::shared_ptr<VIBDatabase>(&database, [](VIBDatabase*) {});
    database.ExecuteImmediate(t, "insert into ADM_ROAD(code, name) values('17', 'Московская')");
    std::vector<std::pair<int, int>> periods;
    for (int w = 0; w < kWays; ++w) {
        if (w % kWaysPerDirection == 0)
            database.ExecuteImmediate(t, ("insert into ADM_DIRECTION(code, name, enu_dir_type_id) values('" +
                                          Direction(w) + "', 'Направление', 0)")
                                             .c_str());
        database.ExecuteImmediate(t, ("insert into ADM_WAY(code, adm_direction_id) values('" + WayCode(w) +
                                      "', (select id from ADM_DIRECTION where code = '" + Direction(w) + "'))")
                                         .c_str());
        const std::string way =
            "(select w.id from ADM_WAY w join ADM_DIRECTION d on d.id = w.adm_direction_id "
            "where d.code = '" +
            Direction(w) + "' and w.code = '" + WayCode(w) + "')";
        std::pair<int, int> ids;
        for (const char* table : {"APR_RFID_PERIOD", "APR_WAYCAT_PERIOD"}) {
            database.ExecuteImmediate(
                t, (std::string("insert into ") + table + "(adm_way_id, start_date, end_date) values(" + way +
                    ", '1970-01-01', '9999-12-31')")
                       .c_str());
            const int id = std::stoi(QueryValue(shared, t, std::string("select max(id) from ") + table));
            (table[4] == 'R' ? ids.first : ids.second) = id;
        }
        periods.push_back(ids);
    }
    database.Commit(t);
    return periods;
}

double BaselineRate(std::shared_ptr<VIBDatabase> database, const Rows& rows) {
    const std::vector<std::pair<int, int>> periods = PreparePeriods(*database);
    const auto start = Clock::now();
    VIBTransaction t = database->StartTransaction();
    {
        VIBStatement marks(database, &t, "APR_RFID");
        marks.AddLongParam("apr_rfid_period_id", VIBStatement::Input);
        marks.AddLongParam("km", VIBStatement::Input);
        marks.AddNumericParam("m", VIBStatement::Input, 2);
        marks.AddVarcharParam("name", VIBStatement::Input, 255);
        marks.AddInt64Param("rowstamp", VIBStatement::NullableInput);
        marks.AddLongParam("bpd_id", VIBStatement::Input);
        marks.Init();
        for (const Mark& r : rows.marks) {
            marks.SetLong("apr_rfid_period_id", periods[size_t(r.way)].first);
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
            categories.SetLong("apr_waycat_period_id", periods[size_t(r.way)].second);
            categories.SetLong("start_km", r.km);
            categories.SetLong("start_m", 0);
            categories.SetLong("end_km", r.km);
            categories.SetLong("end_m", 500);
            categories.SetLong("enu_waycat_id", r.category);
            categories.SetInt64("rowstamp", r.rowstamp);
            categories.SetLong("bpd_id", r.id);
            categories.Exec();
        }
    }
    database->Commit(t);
    const double seconds = Seconds(Clock::now() - start);
    const size_t count = rows.marks.size() + rows.categories.size();
    std::cout << "  baseline: " << count << " rows in " << seconds << " s\n";
    return double(count) / seconds;
}

}  // namespace

int main(int argc, char** argv) {
    const VBenchOptions options = ReadBenchOptions(argc, argv, 200000, 2);
    const size_t count = options.rows;
    const int rounds = options.rounds;
    testing_support::PrepareTestProcess();
    const testing_support::TempFolder work("trelvik-bench");
    if (options.logFile) GetLog().Open(StringToWString(work.File("bench.log")), 4);

    const Rows rows = MakeRows(count);
    const std::string package = work.File("bpd_17_bench");
    boost::filesystem::create_directory(package);
    WritePackage(package, rows);

    const dbtest::ServerFolder folder;
    const std::string source = folder.File("template.fdb");
    std::cout << "creating the passport database...\n";
    dbtest::CreatePassportDatabase("", source)->Disconnect();

    CompareOnEngines(
        "ekasui_import", std::to_string(count) + " rows, " + std::to_string(kWays) + " ways", rounds, source, folder,
        [&](std::shared_ptr<VIBDatabase> database) { return ImportRate(database, package, count); },
        [&](std::shared_ptr<VIBDatabase> database) { return BaselineRate(database, rows); }, kGoal);
    return 0;
}
