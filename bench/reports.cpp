// Writing an HTML report against libxslt's own tool: a report of a
// ten-thousands-row query is built from a template under the embedded
// engine, then the built document is applied to itself in the process (as
// the report writer does) and by xsltproc on the same file, XML and
// stylesheet alike; the outputs must be the same bytes.
//
//   bench_reports [rows]
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <boost/filesystem.hpp>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>

#include "baselib/detectoptions.h"
#include "baselib/exceptions.h"
#include "baselib/platform.h"
#include "baselib/systemoptions.h"
#include "baselib/text.h"
#include "baselib/xmllibrary.h"
#include "dblib/dblib.h"
#include "replib/reportbuilder.h"
#include "replib/xslt.h"
#include "timing.h"

namespace {

const char* const User = "SYSDBA";
const char* const Password = "pondwhirl";

// A stylesheet report: the rows go into a variable of the stylesheet, the
// template writes them as an HTML table with a running total.
const char* const Template =
    "<?xml version='1.0' encoding='UTF-8'?>\n"
    "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>\n"
    "<xsl:output method='html' encoding='UTF-8'/>\n"
    "<xsl:variable name='description'><report name='Кривые' service='' out_file='curves.xml'/></xsl:variable>\n"
    "<xsl:template match='/'><html><head><style>%DEFAULT_CSS%</style></head><body><h1>%REPORT_NAME%</h1>\n"
    "<table><tr><th>Код</th><th>Название</th><th>Км</th><th>М</th><th>Радиус</th><th>Дата</th></tr>\n"
    "<xsl:for-each select='//row'><xsl:sort select='@km' data-type='number'/>"
    "<tr class='{@class}'><td><xsl:value-of select='@id'/></td><td><xsl:value-of select='@name'/></td>"
    "<td><xsl:value-of select='@km'/></td><td><xsl:value-of select='format-number(@m, \"0.00\")'/></td>"
    "<td><xsl:value-of select='@radius'/></td><td><xsl:value-of select='date'/></td></tr>\n"
    "</xsl:for-each></table><p>Всего: <xsl:value-of select='count(//row)'/>, радиусы: "
    "<xsl:value-of select='sum(//row/@radius)'/></p></body></html></xsl:template>\n"
    "<xsl:variable name='rows'><QUERY sql=\"select ID, NAME, KM, M, RADIUS, START_DATE, "
    "case mod(ID, 2) when 0 then 'a' else 'b' end as CLASS from BENCH order by ID\">"
    "<row id='%ID%' name='%NAME%' km='%KM%' m='%M%' radius='%RADIUS%' class='%CLASS%'><date>%START_DATE%</date>"
    "</row></QUERY></xsl:variable>\n"
    "</xsl:stylesheet>\n";

// Binary mode keeps the bytes as xsltproc wrote them, which the comparison in Run needs. A file
// that can't be opened gives an empty string, not an error.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Builds the data in two transactions, the tables first and then their rows.
void Fill(VIBDatabase& db, int rows) {
    VIBTransaction t = db.StartTransaction();
    db.ExecuteImmediate(t, "create table SRV_DB_INFO (DB_ID varchar(32) not null)");
    db.ExecuteImmediate(t, "create table BENCH (ID integer not null primary key, NAME varchar(60), KM integer, "
                           "M numeric(9,2), RADIUS double precision, START_DATE date)");
    // Firebird makes a new table usable by other statements only once its creation is committed,
    // so the inserts below need this commit and a new transaction.
    db.Commit(t);
    t = db.StartTransaction();
    db.ExecuteImmediate(t, "insert into SRV_DB_INFO values ('bench')");
    // The loop runs inside the engine as one statement, so filling costs one call whatever the row
    // count. Row 1234 gets KM 100 + 1 = 101, M 234.25, RADIUS 650.5 + 70 / 7.0 = 660.5 and the
    // date 2018-05-19. The quotes, angle brackets and ampersand in NAME make the report escape its
    // values.
    db.ExecuteImmediate(
        t, L"execute block as declare i integer = 0; begin while (i < " + std::to_wstring(rows) +
               L") do begin insert into BENCH values (:i, 'Кривая на перегоне ' || :i || ' \"<&>\"', 100 + :i / 1000, "
               L"mod(:i, 1000) + 0.25, 650.5 + mod(:i, 97) / 7.0, dateadd(mod(:i, 3650) day to date '2015-01-01')); "
               L"i = i + 1; end end");
    db.Commit(t);
}

// xsltproc applying the file to itself, its result written to a file.
void RunXsltproc(const std::string& xml, const std::string& output) {
    const pid_t child = fork();
    if (child == 0) {
        // The first name is looked up in PATH and the second becomes argv[0]. The file is then
        // given twice, as the stylesheet and as the document.
        execlp("xsltproc", "xsltproc", "-o", output.c_str(), xml.c_str(), xml.c_str(), static_cast<char*>(nullptr));
        // Reached only when the exec fails. _exit leaves the stdio buffers copied from the parent
        // unflushed, so pending output isn't printed twice.
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A missing tool (status 127), a failed transformation and a death by signal all end the run
    // here, so no time is reported for them.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("xsltproc failed");
}

int Run(const std::string& folder, int rows) {
    const std::string path = folder + "/bench.fdb";
    auto database = std::make_shared<VIBDatabase>("", path.c_str(), User, Password);
    database->Create("", path.c_str(), User, Password);
    if (!database->IsConnected()) database->Attach(true);
    Fill(*database, rows);
    auto transaction = std::make_shared<VIBTransaction>(database->StartTransaction());

    const std::string templatePath = folder + "/curves.xsl";
    // The temporary stream closes at the end of the statement, so the template is complete on disk
    // before LoadTemplate reads it.
    std::ofstream(templatePath, std::ios::binary) << Template;
    VXMLReportBuilder builder(true);
    builder.LoadTemplate(UTF8ToWString(templatePath));
    std::string report;
    const double build = Seconds([&] {
        report = builder.BuildReport(UTF8ToWString(folder), L"", database, transaction, nullptr);
    });
    database->Rollback(*transaction);
    const std::string xml = folder + "/curves.xml", html = folder + "/curves.html";
    std::ofstream(xml, std::ios::binary) << report;

    std::string inProcess;
    // The report is both stylesheet and document, already in memory. The tool's time below also
    // includes starting a process, reading the file and writing the result.
    const double own = Best([&] { inProcess = TransformXslt(report, report); });
    const double tool = Best([&] { RunXsltproc(xml, html); });
    const bool same = inProcess == ReadFile(html);

    std::printf("rows %d, built report %zu bytes in %.3f s, HTML %zu bytes%s\n", rows, report.size(), build,
                inProcess.size(), same ? "" : " (differs from xsltproc's)");
    std::printf("in the process %.3f s, xsltproc %.3f s\n", own, tool);
    Ratio("report_xslt_vs_xsltproc", own / tool, "<=", 1.3);
    // The exit status follows the byte comparison, not the ratio: a slow run with equal output
    // still returns 0.
    return same ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Text that isn't a number becomes 0 in atoi and is raised to 1, as are negative counts, so
    // the table has at least one row.
    const int rows = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50000;
    // An array, not a pointer to a literal, because mkdtemp overwrites the X's in place.
    char pattern[] = "/tmp/trelvik-bench-XXXXXX";
    if (!mkdtemp(pattern)) {
        std::fprintf(stderr, "bench_reports: no temporary folder\n");
        return 1;
    }
    const std::string folder = pattern;
    // The per-user folders the build names are made in the run's own folder.
    setenv("HOME", folder.c_str(), 1);
    setenv("USERPROFILE", folder.c_str(), 1);
    platform::SetProgramLocale();
    SetInitialized<VDetectOptions>();
    SetInitialized<VSystemOptions>();
    const VXmlLibrary xml;
    // Stays 1 when Run throws, so a failure reaches the exit status.
    int result = 1;
    try {
        result = Run(folder, rows);
    } catch (const VException& e) {
        std::fprintf(stderr, "bench_reports: %ls\n", e.GetFullText().c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_reports: %s\n", e.what());
    }
    // With an error code, remove_all reports a failed removal without throwing, and the result of
    // the run is kept.
    boost::system::error_code ec;
    boost::filesystem::remove_all(folder, ec);
    return result;
}
