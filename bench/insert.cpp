// Prepared inserts through VIBStatement against a plain loop over the client
// library's C calls, with the same rows in the same run, and the resident
// memory that the layer's run adds while the program's log is open on a file
// at level 3.
//
//   bench_insert [rows] [rounds] [--embedded]
//
// The rows (10^6 unless given) go in rounds (200 unless given); each round
// inserts its share first through the plain loop, then through the layer, each
// block in a transaction of its own, so that both see the same engine and the
// same load of the machine. The speed goal is the median of the rounds' ratios:
// on a shared machine a burst of other work slows one block of a round, and
// the median of the pairs is not moved by a few such rounds, where the ratio of
// the total times is; that one is printed beside it. The memory goal is the
// resident growth during the layer's blocks, scaled to 10^6 rows: a run of
// fewer rows overstates it, since the log's lists stop growing at their budget.
//
// The database is a fresh one on the local server, as the program's own
// databases are: every execution is a round trip to the server, for the plain
// loop as for the layer, and the ratio shows what the layer adds to an import.
// With --embedded the engine runs inside this process; the rows then cost a
// fraction of that, and the ratio shows the layer's own cost against the
// cheapest execution there is, one write of the log line to its file included.
#include <ibase.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <boost/filesystem.hpp>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "baselib/platform.h"
#include "baselib/text.h"
#include "dblib/dblib.h"
#include "dblib/services.h"

namespace {

const double kSpeedGoal = 0.9;
// The two log lists hold at most twice VLog::kListBudget bytes; the rest of
// the margin is the allocator's slack around them.
const double kMemoryGoalMB = 2.0 * double(VLog::kListBudget) / (1024 * 1024) + 16;

const char* const kColumns =
    "(id integer not null, code integer, amount numeric(9,2), ratio double precision, made date, "
    "name varchar(40), note varchar(20))";

// One row; texts are indexes into the pools of database texts.
struct Row {
    std::int32_t id;
    std::int32_t code;
    bool codeNull;
    double amount;
    double ratio;
    ISC_DATE day;
    std::uint16_t name;
    std::uint16_t note;
    bool noteNull;
};

struct Rows {
    std::vector<Row> rows;
    std::vector<std::string> names;
    std::vector<std::string> notes;
};

Rows MakeRows(size_t count) {
    Rows r;
    for (int i = 0; i < 1000; ++i)
        r.names.push_back(WStringToDbText(L"Станция №" + std::to_wstring(i) + L" — путь " + std::to_wstring(i % 7)));
    for (int i = 0; i < 100; ++i) r.notes.push_back(WStringToDbText(L"прим. " + std::to_wstring(i * 37)));
    std::tm base{};
    base.tm_year = 120;
    base.tm_mday = 1;
    ISC_DATE first;
    isc_encode_sql_date(&base, &first);
    r.rows.reserve(count);
    for (size_t k = 0; k < count; ++k) {
        const auto i = std::int32_t(k);
        r.rows.push_back(Row{i, i * 3 - 500, i % 7 == 3, (i % 100000) * 1.25 - 3000.005, i * 0.001 + 0.5,
                             ISC_DATE(first + i % 3650), std::uint16_t(i % 1000), std::uint16_t(i % 100),
                             i % 3 == 0});
    }
    return r;
}

// CPU time of this process: the client side of every execution, and with
// the embedded engine the engine's work too.
double ProcessSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double ResidentMB() {
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024 * 1024);
}

void Check(const ISC_STATUS* status, const char* what) {
    if (status[0] == 1 && status[1] != 0) {
        char text[512];
        const ISC_STATUS* p = status;
        std::string message = what;
        while (fb_interpret(text, sizeof(text), &p) > 0) message += std::string("\n") + text;
        throw std::runtime_error(message);
    }
}

// The baseline: the client's own calls, one XSQLDA bound once, one
// isc_dsql_execute per row.
class PlainInsert {
public:
    PlainInsert(const std::string& path, const std::string& table) {
        std::string dpb(1, char(isc_dpb_version1));
        auto item = [&dpb](char tag, const std::string& value) {
            dpb += tag;
            dpb += char(value.size());
            dpb += value;
        };
        item(isc_dpb_user_name, DefaultAdminUser);
        item(isc_dpb_password, DefaultAdminPassword);
        item(isc_dpb_sql_role_name, VIBDatabase::Role);
        item(isc_dpb_lc_ctype, VIBDatabase::Charset);
        isc_attach_database(status_, 0, path.c_str(), &db_, short(dpb.size()), dpb.data());
        Check(status_, "attach");
        sql_ = "INSERT INTO " + table + "(id, code, amount, ratio, made, name, note) values(?, ?, ?, ?, ?, ?, ?)";
        area_.assign(XSQLDA_LENGTH(7), 0);
        Area()->version = SQLDA_VERSION1;
        Area()->sqln = 7;
    }
    ~PlainInsert() {
        if (statement_) isc_dsql_free_statement(status_, &statement_, DSQL_drop);
        if (db_) isc_detach_database(status_, &db_);
    }

    void Run(const Rows& r, size_t from, size_t to) {
        isc_tr_handle tr = 0;
        isc_start_transaction(status_, &tr, 1, &db_, 0, nullptr);
        Check(status_, "start transaction");
        if (!statement_) Prepare(tr);
        XSQLVAR* v = Area()->sqlvar;
        for (size_t i = from; i < to; ++i) {
            const Row& row = r.rows[i];
            id_ = row.id;
            code_ = row.code;
            codeInd_ = row.codeNull ? -1 : 0;
            amount_ = std::int32_t(std::round(row.amount * 100));
            ratio_ = row.ratio;
            day_ = row.day;
            SetVarying(name_, v[5].sqllen, r.names[row.name]);
            noteInd_ = row.noteNull ? -1 : 0;
            if (!row.noteNull) SetVarying(note_, v[6].sqllen, r.notes[row.note]);
            isc_dsql_execute(status_, &tr, &statement_, SQLDA_VERSION1, Area());
            Check(status_, "execute");
        }
        isc_commit_transaction(status_, &tr);
        Check(status_, "commit");
    }

private:
    XSQLDA* Area() { return reinterpret_cast<XSQLDA*>(area_.data()); }

    static void SetVarying(std::vector<char>& buffer, ISC_SHORT length, const std::string& text) {
        const auto count = std::uint16_t(std::min<size_t>(text.size(), size_t(length)));
        std::memcpy(buffer.data(), &count, 2);
        std::memcpy(buffer.data() + 2, text.data(), count);
    }

    void Prepare(isc_tr_handle& tr) {
        isc_dsql_allocate_statement(status_, &db_, &statement_);
        Check(status_, "allocate");
        isc_dsql_prepare(status_, &tr, &statement_, 0, sql_.c_str(), 3, Area());
        Check(status_, "prepare");
        isc_dsql_describe_bind(status_, &statement_, SQLDA_VERSION1, Area());
        Check(status_, "describe bind");
        XSQLVAR* v = Area()->sqlvar;
        auto bind = [](XSQLVAR& var, short type, void* data, short len, short* indicator) {
            var.sqltype = short(type + (indicator ? 1 : 0));
            var.sqldata = static_cast<ISC_SCHAR*>(data);
            if (len) var.sqllen = len;
            var.sqlind = indicator;
        };
        name_.assign(size_t(v[5].sqllen) + 2, 0);
        note_.assign(size_t(v[6].sqllen) + 2, 0);
        bind(v[0], SQL_LONG, &id_, 4, nullptr);
        bind(v[1], SQL_LONG, &code_, 4, &codeInd_);
        bind(v[2], SQL_LONG, &amount_, 4, nullptr);
        bind(v[3], SQL_DOUBLE, &ratio_, 8, nullptr);
        bind(v[4], SQL_TYPE_DATE, &day_, 4, nullptr);
        bind(v[5], SQL_VARYING, name_.data(), 0, nullptr);
        bind(v[6], SQL_VARYING, note_.data(), 0, &noteInd_);
    }

    ISC_STATUS status_[20] = {0};
    isc_db_handle db_ = 0;
    isc_stmt_handle statement_ = 0;
    std::string sql_;
    std::vector<char> area_;
    std::int32_t id_ = 0, code_ = 0, amount_ = 0;
    double ratio_ = 0;
    ISC_DATE day_ = 0;
    std::vector<char> name_, note_;
    short codeInd_ = 0, noteInd_ = 0;
};

// The same rows through the layer, as an import worker writes them.
void LayerInsert(const std::shared_ptr<VIBDatabase>& db, const std::string& table, const Rows& r, size_t from,
                 size_t to) {
    VIBTransaction t = db->StartTransaction();
    {
        VIBStatement st(db, &t, table);
        st.AddLongParam("id", VIBStatement::Input);
        st.AddLongParam("code", VIBStatement::NullableInput);
        st.AddNumericParam("amount", VIBStatement::Input, 2);
        st.AddDoubleParam("ratio", VIBStatement::Input);
        st.AddDateParam("made", VIBStatement::Input);
        st.AddVarcharParam("name", VIBStatement::Input, 40);
        st.AddVarcharParam("note", VIBStatement::NullableInput, 20);
        st.Init();
        for (size_t i = from; i < to; ++i) {
            const Row& row = r.rows[i];
            st.SetLong("id", row.id);
            st.SetLong("code", row.code, row.codeNull);
            st.SetNumeric("amount", row.amount);
            st.SetDouble("ratio", row.ratio);
            st.SetDate("made", row.day);
            st.SetVarchar("name", r.names[row.name]);
            st.SetVarchar("note", row.noteNull ? std::string() : r.notes[row.note], row.noteNull);
            st.Exec();
        }
    }
    db->Commit(t);
}

std::int64_t CountRows(VIBDatabase& db, const std::string& table) {
    VIBTransaction t = db.StartTransaction();
    VIBDataHandlerParameter rows;
    db.Query(t, ("select count(*) from " + table).c_str(), rows);
    const std::int64_t count = rows.GetValue(0, 0).AsInt64();
    db.Commit(t);
    return count;
}

size_t CountLines(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    size_t lines = 0;
    std::vector<char> buffer(1 << 20);
    while (file.read(buffer.data(), std::streamsize(buffer.size())) || file.gcount() > 0) {
        for (std::streamsize i = 0; i < file.gcount(); ++i) lines += buffer[size_t(i)] == '\n';
    }
    return lines;
}

int Run(size_t count, size_t rounds, bool embedded) {
    char pattern[] = "/tmp/trelvik-bench-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("cannot make a temporary folder");
    const std::string folder = pattern;
    // The server runs as a user of its own.
    chmod(folder.c_str(), 0777);
    struct Remove {
        std::string folder;
        ~Remove() {
            boost::system::error_code ec;
            boost::filesystem::remove_all(folder, ec);
        }
    } remove{folder};

    const std::string logPath = folder + "/trelvik.log";
    GetLog().Open(StringToWString(logPath), 3);
    GetLog().SetLevel(3);

    const std::string server = embedded ? "" : "localhost";
    const std::string dbPath = folder + "/bench.fdb";
    const std::string connection = embedded ? dbPath : server + ":" + dbPath;
    auto db = std::make_shared<VIBDatabase>();
    db->Create(server.c_str(), dbPath.c_str(), DefaultAdminUser, DefaultAdminPassword);
    if (!db->IsConnected()) db->Attach(true);
    for (const char* table : {"bench_warm", "bench_base", "bench_layer"}) {
        VIBTransaction t = db->StartTransaction();
        db->ExecuteImmediate(t, (std::string("create table ") + table + kColumns).c_str());
        db->Commit(t);
    }

    const Rows rows = MakeRows(count);
    const size_t share = (count + rounds - 1) / rounds;
    PlainInsert plain(connection, "bench_base");
    PlainInsert warm(connection, "bench_warm");
    // Fills the engine's page cache, so that its growth is not counted as the
    // layer's.
    warm.Run(rows, 0, std::min(count, std::max<size_t>(share, 200000)));

    using Clock = std::chrono::steady_clock;
    double plainSeconds = 0, layerSeconds = 0, plainGrowth = 0, layerGrowth = 0, plainCpu = 0, layerCpu = 0;
    std::vector<double> ratios;
    for (size_t from = 0; from < count; from += share) {
        const size_t to = std::min(count, from + share);
        double before = ResidentMB();
        double cpu = ProcessSeconds();
        auto start = Clock::now();
        plain.Run(rows, from, to);
        const double plainRound = std::chrono::duration<double>(Clock::now() - start).count();
        plainCpu += ProcessSeconds() - cpu;
        plainSeconds += plainRound;
        plainGrowth += ResidentMB() - before;

        before = ResidentMB();
        cpu = ProcessSeconds();
        start = Clock::now();
        LayerInsert(db, "bench_layer", rows, from, to);
        const double layerRound = std::chrono::duration<double>(Clock::now() - start).count();
        layerCpu += ProcessSeconds() - cpu;
        layerSeconds += layerRound;
        layerGrowth += ResidentMB() - before;
        ratios.push_back(plainRound / layerRound);
    }

    const std::int64_t plainRows = CountRows(*db, "bench_base");
    const std::int64_t layerRows = CountRows(*db, "bench_layer");
    const size_t logLines = CountLines(logPath);
    std::printf("rows %zu in %zu rounds, %s, log at level %d\n", count, rounds,
                embedded ? "embedded engine" : "local server", GetLog().GetLevel());
    std::printf("plain client loop: %.2f s, %.0f rows/s, resident growth %.1f MB, %lld rows stored\n", plainSeconds,
                double(count) / plainSeconds, plainGrowth, static_cast<long long>(plainRows));
    std::printf("VIBStatement:      %.2f s, %.0f rows/s, resident growth %.1f MB, %lld rows stored\n", layerSeconds,
                double(count) / layerSeconds, layerGrowth, static_cast<long long>(layerRows));
    std::printf("CPU time of this process per row: plain loop %.2f us, VIBStatement %.2f us\n",
                plainCpu * 1e6 / double(count), layerCpu * 1e6 / double(count));
    std::printf("log file: %zu lines; viewer list %zu records\n", logLines, GetLog().GetRecordCount());
    if (plainRows != std::int64_t(count) || layerRows != std::int64_t(count) || logLines < count)
        throw std::runtime_error("rows or log lines are missing");

    std::sort(ratios.begin(), ratios.end());
    const size_t middle = ratios.size() / 2;
    const double median = ratios.size() % 2 ? ratios[middle] : (ratios[middle - 1] + ratios[middle]) / 2;
    std::printf("speed ratio of the total times %.2f; rounds from %.2f to %.2f\n", plainSeconds / layerSeconds,
                ratios.front(), ratios.back());
    std::printf("ratio prepared_insert_speed %.2f goal >= %.1f\n", median, kSpeedGoal);
    std::printf("ratio insert_memory_growth_mb_per_1e6_rows %.1f goal <= %.0f\n",
                std::max(0.0, layerGrowth) * 1e6 / double(count), kMemoryGoalMB);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    platform::SetProgramLocale();
    std::vector<std::string> numbers;
    bool embedded = false;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--embedded")
            embedded = true;
        else
            numbers.push_back(argv[i]);
    }
    const size_t count = numbers.size() > 0 ? std::strtoull(numbers[0].c_str(), nullptr, 10) : 1000000;
    const size_t rounds = numbers.size() > 1 ? std::strtoull(numbers[1].c_str(), nullptr, 10) : 200;
    if (count == 0 || rounds == 0 || count > 100000000 || numbers.size() > 2) {
        std::fprintf(stderr, "usage: bench_insert [rows (1..10^8)] [rounds] [--embedded]\n");
        return 2;
    }
    try {
        return Run(count, rounds, embedded);
    } catch (const VException& e) {
        std::cerr << "bench_insert: " << WStringToString(e.GetFullText()) << "\n";
    } catch (const std::exception& e) {
        std::cerr << "bench_insert: " << e.what() << "\n";
    }
    return 1;
}
