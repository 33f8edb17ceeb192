// The passport CSV import against a plain prepared insert loop. A generated
// table of speeds by order (at least 100,000 data lines over several PCH
// sections) is imported by the import into a fresh passport database; in the
// same run the same rows go into another fresh database through one
// prepared insert per section in one transaction, each insert carrying the
// same period subquery as the import's. Both rates are rows per second of the
// whole work, the commit included: reading the file, collecting and running
// every statement for the import; the insert loop for the baseline. Run on
// the embedded engine and on the local server, in rounds that take turns at
// going first; the goal line holds the median of the rounds' ratios.
//
//   bench_passport_csv [ROWS] [--rounds N] [--no-log-file]
//
// ROWS (at least 2, default 100000) data lines; 3 rounds unless said. The
// program's log is kept on a file, as the program keeps it, unless
// --no-log-file is given.
#include <sys/stat.h>

#include <algorithm>
#include <boost/filesystem.hpp>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "baselib/log.h"
#include "baselib/text.h"
#include "baselib/vtime.h"
#include "common/dbsupport.h"
#include "common/test_support.h"
#include "dblib/dblib.h"
#include "dblib/services.h"
#include "importbench.h"
#include "implib/passportcsv/passportcsvimport.h"
#include "implib/passportcsv/passportcsvperiods.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWays = 8;

std::string WayCode(int way) { return std::to_string(1 + way); }

// One line of the table: way, start (km, m), end (km, m), three speeds.
struct Speed {
    int way, startKm, startM, endKm, endM, speed1, speed2, speed3;
};

std::vector<Speed> MakeRows(size_t count) {
    std::vector<Speed> rows;
    for (size_t i = 0; i < count; ++i) {
        const int way = int(i % kWays);
        const int n = int(i / kWays);
        const int km = 1 + n / 10, m = (n % 10) * 100;
        rows.push_back({way, km, m, km, m + 50, 60 + n % 100, 50 + n % 40, 40 + n % 50});
    }
    return rows;
}

// The file as KVL-P writes it: the title, then per way a PCH line, a
// direction line and the way's lines in the first shape.
std::string MakeFile(const std::vector<Speed>& rows) {
    std::string text = "Установленные по приказу начальника дороги скорости движения;;;;;;;;;;;\n";
    for (int way = 0; way < kWays; ++way) {
        text +=
            "ПЧ-" + std::to_string(10 + way) + ";\nНаправление: Москва - Петушки (12345);Путь " + WayCode(way) + "\n";
        for (const Speed& r : rows) {
            if (r.way != way) continue;
            text += "x;" + WayCode(way) + ";" + std::to_string(r.startKm) + ";" + std::to_string(r.startM) + ";" +
                    std::to_string(r.endKm) + ";" + std::to_string(r.endM) + ";0;0;" + std::to_string(r.speed1) + ";" +
                    std::to_string(r.speed2) + ";" + std::to_string(r.speed3) + ";\n";
        }
    }
    return text;
}


// The passport database with its fixture: one direction, its ways, each
// maintained over kilometres 1 to 20000 by a distance of its own.
void AddFixture(VIBDatabase& database) {
    auto shared = BorrowedDatabase(database);
    VIBTransaction t = database.StartTransaction();
    {
        VIBSqlStatement road(shared, t, "insert into ADM_ROAD(code, name) values(?, ?)");
        road.SetAll(L"17", L"Московская");
        road.Execute();
        VIBSqlStatement direction(shared, t, "insert into ADM_DIRECTION(code, name, enu_dir_type_id) values(?, ?, 0)");
        direction.SetAll(L"12345", L"Москва - Петушки");
        direction.Execute();
        VIBSqlStatement way(shared, t,
                            "insert into ADM_WAY(code, adm_direction_id) values(?, (select id from ADM_DIRECTION "
                            "where code = ?)) returning id");
        VIBSqlStatement distance(shared, t,
                                 "insert into ADM_DISTANTION(adm_road_id, code, name) values((select id from ADM_ROAD "
                                 "where code = ?), ?, ?) returning id");
        VIBSqlStatement period(shared, t,
                               "insert into TPL_DIST_SECTION_PERIOD(adm_way_id, start_date, end_date) "
                               "values(?, '1970-01-01', '9999-12-31') returning id");
        VIBSqlStatement section(shared, t,
                                "insert into TPL_DIST_SECTION(tpl_dist_section_period_id, adm_distantion_id, start_km, "
                                "start_m, end_km, end_m) values(?, ?, 1, 0, 20000, 0)");
        // The single row of an insert that returns its id.
        auto insertedId = [](VIBSqlStatement& insert) {
            insert.Execute();
            insert.Fetch();
            return insert.GetInt64(0);
        };
        for (int w = 0; w < kWays; ++w) {
            const std::string pch = std::to_string(10 + w);
            way.SetAll(WayCode(w), L"12345");
            const std::int64_t wayId = insertedId(way);
            distance.SetAll(L"17", pch, UTF8ToWString("ПЧ-" + pch));
            const std::int64_t distanceId = insertedId(distance);
            period.SetAll(wayId);
            section.SetAll(insertedId(period), distanceId);
            section.Execute();
        }
    }
    database.Commit(t);
}

double ImportRate(std::shared_ptr<VIBDatabase> database, const std::string& file, size_t rows) {
    const auto start = Clock::now();
    auto ui = std::make_shared<VIBTransaction>(database->StartTransaction());
    ImportPassportCSV(database, ui, {UTF8ToWString(file)});
    database->Commit(*ui);
    const double seconds = Seconds(Clock::now() - start);
    const long long stored = CountRows(*database, "APR_SPEED");
    std::cout << "  import:   " << stored << " of " << rows << " rows stored in " << seconds << " s\n";
    if (stored != (long long)rows) std::cout << "  the import did not store every row\n";
    return double(rows) / seconds;
}

double BaselineRate(std::shared_ptr<VIBDatabase> database, const std::vector<Speed>& rows) {
    // The ways' ids and their periods, made before the clock starts.
    std::vector<std::int64_t> wayIds;
    {
        VIBTransaction t = database->StartTransaction();
        for (int way = 0; way < kWays; ++way) {
            VIBSqlStatement wayId(database, t,
                                  "select w.id from ADM_WAY w join ADM_DIRECTION d on d.id = w.adm_direction_id "
                                  "where d.code = '12345' and w.code = ?");
            wayId.SetAll(WayCode(way));
            wayId.Execute();
            wayId.Fetch();
            wayIds.push_back(wayId.GetInt64(0));
            VIBSqlStatement period(database, t,
                                   "insert into APR_SPEED_PERIOD(adm_way_id, start_date, end_date) "
                                   "values(?, '1970-01-01', '9999-12-31')");
            period.SetAll(wayIds.back());
            period.Execute();
        }
        database->Commit(t);
    }
    const std::string today = VTime::Now().DateString();
    const auto start = Clock::now();
    VIBTransaction t = database->StartTransaction();
    {
        // Per way: its period's look-up with its values bound once, then each row's values.
        std::vector<std::unique_ptr<VIBSqlStatement>> inserts;
        std::vector<size_t> rowMarkers;
        for (int way = 0; way < kWays; ++way) {
            const VBoundSql insert =
                VBoundSql("insert into apr_speed (apr_speed_period_id, end_km, end_m, speed1, speed2, speed3, "
                          "start_km, start_m) values ((") +
                BuildPeriodIdQuery("apr_speed_period", wayIds[size_t(way)], today) + "), ?, ?, ?, ?, ?, ?, ?)";
            inserts.push_back(std::make_unique<VIBSqlStatement>(database, t, insert.text));
            rowMarkers.push_back(insert.Bind(*inserts.back()));
        }
        for (const Speed& r : rows) {
            VIBSqlStatement& insert = *inserts[size_t(r.way)];
            size_t marker = rowMarkers[size_t(r.way)];
            for (const int value : {r.endKm, r.endM, r.speed1, r.speed2, r.speed3, r.startKm, r.startM})
                insert.SetInt32(marker++, value);
            insert.Execute();
        }
    }
    database->Commit(t);
    const double seconds = Seconds(Clock::now() - start);
    std::cout << "  baseline: " << rows.size() << " rows in " << seconds << " s\n";
    return double(rows.size()) / seconds;
}

}  // namespace

int main(int argc, char** argv) {
    VImportBench bench(argc, argv, 100000, AddFixture);
    const std::vector<Speed> rows = MakeRows(bench.Rows());
    const std::string file = bench.WorkFile("скорости.csv");
    testing_support::WriteBytes(file, MakeFile(rows));
    bench.Compare(
        "passport_csv_import",
        [&](std::shared_ptr<VIBDatabase> database) { return ImportRate(database, file, bench.Rows()); },
        [&](std::shared_ptr<VIBDatabase> database) { return BaselineRate(database, rows); });
    return 0;
}
