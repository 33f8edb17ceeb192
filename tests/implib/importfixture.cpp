/*
 * Gives an import test its database, its package files and a way to run a worker, then reads back
 * what the run stored. SetUp creates the folder, the database in it and the user-interface
 * transaction ui_. Exec and Rows work on db_ in transactions of their own and commit them, so a
 * transaction started later sees their effect. MakeContext therefore renews ui_ before it ties the
 * database, ui_ and the package folder together for RunWorker. The free functions build package
 * rows and XML and check the sums in an import's summary.
 */
#include "importfixture.h"

#include <algorithm>
#include <regex>
#include <sstream>

#include "baselib/text.h"
#include "dblib/dblib.h"
#include "dblib/services.h"
#include "implib/common/importvalues.h"
#include "passportsuite.h"

namespace implibtest {

// Fired for one new row, this trigger clears ABS_START in the rows of all periods of the same way,
// not just those of the new row's period.
const wchar_t* const kOldKmTriggerBody =
    L"ALTER TRIGGER TRG_AFTERINS_NON_STD_KM AS BEGIN "
    L"UPDATE TPL_NST_KM k SET k.ABS_START = NULL WHERE k.ABS_START IS NOT NULL "
    L"AND k.TPL_NST_KM_PERIOD_ID IN (SELECT p.ID FROM TPL_NST_KM_PERIOD p "
    L"WHERE p.ADM_WAY_ID = (SELECT q.ADM_WAY_ID FROM TPL_NST_KM_PERIOD q WHERE q.ID = NEW.TPL_NST_KM_PERIOD_ID)); "
    L"END";

// The row is a copy, so a test can derive several variants from one base. {a=1, b=2} merged with
// {b=3, c=4} gives {a=1, b=3, c=4}.
PackageRow Merged(PackageRow row, const PackageRow& given) {
    for (const auto& attribute : given) {
        auto present =
            std::find_if(row.begin(), row.end(), [&](const auto& a) { return a.first == attribute.first; });
        // The search is repeated for each attribute because push_back can invalidate iterators. It
        // also finds names appended earlier, so for a name given twice the later value wins.
        if (present != row.end())
            present->second = attribute.second;
        else
            row.push_back(attribute);
    }
    return row;
}

PackageRow Without(PackageRow row, const std::string& name) {
    std::erase_if(row, [&](const auto& attribute) { return attribute.first == name; });
    return row;
}

// Values and the version are escaped, but the stem and attribute names go in as they are and must
// already be valid XML names. Stem "ABC" with a row id=1 gives the root ABC_result holding the
// element abc with id="1".
std::string PackageFileXml(const std::string& stem, const std::vector<PackageRow>& rows,
                           const std::string& version) {
    std::string xml =
        "<" + stem + "_result" + (version.empty() ? "" : " VersionDate=\"" + EscapeXml(version) + "\"") + ">\n";
    for (const PackageRow& row : rows) {
        xml += "  <" + LowerAscii(stem);
        for (const auto& [name, value] : row) xml += " " + name + "=\"" + EscapeXml(value) + "\"";
        xml += "/>\n";
    }
    return Utf8Xml(xml + "</" + stem + "_result>\n");
}

std::vector<std::string> UncountedLines(const std::string& summary) {
    // Group 1 is A, group 2 is B and group 4 is C; group 3 is the whole optional tail. "3 из 10,
    // уже были в базе: 7" passes as 3 + 7 = 10, while "3 из 10" alone is returned.
    static const std::regex count("(\\d+) из (\\d+)(, уже были в базе: (\\d+))?");
    std::vector<std::string> lines;
    std::istringstream text(summary);
    for (std::string line; std::getline(text, line);) {
        for (auto match = std::sregex_iterator(line.begin(), line.end(), count); match != std::sregex_iterator();
             ++match) {
            // std::stol throws on an empty string, so an unmatched group 4 has to be turned into 0
            // first.
            const long present = (*match)[4].matched ? std::stol((*match)[4]) : 0;
            if (std::stol((*match)[1]) + present != std::stol((*match)[2])) {
                lines.push_back(line);
                // A line with several wrong counts is listed once.
                break;
            }
        }
    }
    return lines;
}

void ImportTest::SetUp() {
    // The folder comes first because the database file is created inside it.
    folder_ = std::make_unique<dbtest::ServerFolder>();
    db_ = dbtest::NewPassportDatabase("", folder_->File("passport.fdb"));
    ui_ = std::make_shared<VIBTransaction>(db_->StartTransaction());
}

void ImportTest::TearDown() {
    // Undo runs in reverse: the rollback needs the connection, and the connection uses a file in
    // the folder. ui_ is still null if SetUp threw before making it.
    if (ui_ && ui_->IsActive()) db_->Rollback(*ui_);
    db_.reset();
    folder_.reset();
}

void ImportTest::UseFreshDatabase(const std::string& server, const std::string& file) {
    // The transaction belongs to the old database, so it must end before db_ is replaced.
    // Afterwards the object behind ui_ is assigned in place, and whoever shares that pointer gets
    // the new transaction.
    if (ui_->IsActive()) db_->Rollback(*ui_);
    db_ = dbtest::NewPassportDatabase(server, folder_->File(file));
    *ui_ = db_->StartTransaction();
}

std::shared_ptr<VIBDatabase> ImportTest::OtherConnection() {
    auto other = std::make_shared<VIBDatabase>(db_->GetServer().c_str(), db_->GetDatabasePath().c_str(), ProgramUser,
                                               ProgramPassword);
    other->Attach(true);
    return other;
}

// Each statement is committed by itself, so a later one can rely on it, for instance a trigger on
// an exception created just before.
void ImportTest::Exec(const std::wstring& sql) {
    VIBTransaction t = db_->StartTransaction();
    db_->ExecuteImmediate(t, sql);
    db_->Commit(t);
}

std::vector<std::vector<std::wstring>> ImportTest::Rows(const std::wstring& sql) {
    VIBTransaction t = db_->StartTransaction();
    auto rows = TextRows(*db_, t, sql);
    // Ending the transaction after a mere read also matters to RunWorker, which expects ui_ to be
    // the one transaction left open.
    db_->Commit(t);
    return rows;
}

std::wstring ImportTest::Value(const std::wstring& sql) {
    const auto rows = Rows(sql);
    // An empty result means that no row was found; a NULL comes back as the text "NULL" instead.
    return rows.empty() ? L"" : rows.front().front();
}

std::wstring ImportTest::AddWay(const std::wstring& direction, const std::wstring& way, int type) {
    // A direction already there is reused and keeps its type, so a second call with the same
    // direction adds just another way.
    if (Value(L"select id from ADM_DIRECTION where code = " + SqlTextLiteral(direction)).empty())
        Exec(L"insert into ADM_DIRECTION(code, name, enu_dir_type_id) values(" + SqlTextLiteral(direction) +
             L", 'Направление " + DoubleApostrophes(direction) + L"', " + std::to_wstring(type) + L")");
    Exec(L"insert into ADM_WAY(code, adm_direction_id) values(" + SqlTextLiteral(way) +
         L", (select id from ADM_DIRECTION where code = " + SqlTextLiteral(direction) + L"))");
    return Value(L"select w.id from ADM_WAY w join ADM_DIRECTION d on d.id = w.adm_direction_id where d.code = " +
                 SqlTextLiteral(direction) + L" and w.code = " + SqlTextLiteral(way));
}

void ImportTest::AddRoadSection(const std::wstring& road, const std::wstring& direction, const std::wstring& way) {
    const std::wstring wayId = AddWay(direction, way);
    // With an unknown road this select yields no row and no error, and the section insert below
    // then adds nothing either.
    Exec(L"insert into ADM_DISTANTION(adm_road_id, code, name) select id, '99', 'ПЧ-99' from ADM_ROAD where code = " +
         SqlTextLiteral(road));
    Exec(L"insert into TPL_DIST_SECTION_PERIOD(adm_way_id, start_date, end_date) values(" + wayId +
         L", '1970-01-01', '9999-12-31')");
    // Every period of the way is paired with every distance coded 99, so one section results only
    // while there is one of each.
    Exec(L"insert into TPL_DIST_SECTION(tpl_dist_section_period_id, adm_distantion_id, start_km, start_m, end_km, "
         L"end_m) select p.id, d.id, 1, 0, 9, 0 from TPL_DIST_SECTION_PERIOD p, ADM_DISTANTION d where p.adm_way_id = " +
         wayId + L" and d.code = '99'");
}

std::vector<std::string> ImportTest::Report(const std::string& entity) {
    const std::wstring where = entity.empty() ? L"" : L" where r.entity = " + SqlTextLiteral(StringToWString(entity));
    std::vector<std::string> report;
    // The left joins keep report rows that have no way. Joining text with NULL gives NULL, which
    // coalesce turns into an empty cell, so such a row ends in "||||".
    for (const auto& r : Rows(
             L"select r.type_bug, r.code_bug, r.description, coalesce(d.code || ' - ' || w.code, ''), "
             L"coalesce(cast(r.km as varchar(12)), ''), coalesce(cast(r.m as varchar(12)), ''), "
             L"coalesce(cast(r.rowstamp as varchar(21)), '') from SRV_REPORT r "
             L"left join ADM_WAY w on w.id = r.adm_way_id left join ADM_DIRECTION d on d.id = w.adm_direction_id" +
             where + L" order by r.id")) {
        std::string line;
        for (size_t i = 0; i < r.size(); ++i) line += (i ? "|" : "") + WStringToUTF8(r[i]);
        report.push_back(line);
    }
    return report;
}

std::vector<std::string> ImportTest::Report() { return Report(""); }

void ImportTest::WriteFile(const std::string& stem, const std::vector<PackageRow>& rows,
                           const std::string& version) {
    package_.Write(stem + ".xml", PackageFileXml(stem, rows, version));
}

std::unique_ptr<VEKASUIImportContext> ImportTest::MakeContext(const std::wstring& name) {
    // A snapshot begun before the test wrote its rows would not see them.
    if (ui_->IsActive()) db_->Commit(*ui_);
    *ui_ = db_->StartTransaction();
    auto context = std::make_unique<VEKASUIImportContext>(db_, ui_, package_.WFolder(), name);
    context->m_importNumber = 1;
    context->m_startWaitInterval = std::chrono::milliseconds(1);
    context->m_pollInterval = std::chrono::milliseconds(1);
    context->m_startGate = true;
    return context;
}

void ImportTest::RunWorker(VEKASUIWorkerFunction worker, VEKASUIImportContext& context) {
    worker(&context);
    EXPECT_FALSE(context.m_workerRunning);
    // The one transaction counted is ui_; a worker that left its own open would make it two.
    EXPECT_EQ(db_->GetOpenTransactionCount(), 1u) << "the worker's transaction has ended";
}

// The context is handed back so that the test can examine its counters and summary after the run.
std::unique_ptr<VEKASUIImportContext> ImportTest::RunWorker(VEKASUIWorkerFunction worker) {
    auto context = MakeContext();
    RunWorker(worker, *context);
    return context;
}

}  // namespace implibtest
