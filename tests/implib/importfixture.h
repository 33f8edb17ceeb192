#pragma once
// What the import worker and driver tests stand on: a fresh passport
// database per test (a copy of one the creation scripts made once per
// process), package files written by the test, an import context on both,
// and the import report as text rows.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/dbsupport.h"
#include "dblib/dblib.h"
#include "implib/ekasui/ekasuiimportcontext.h"
#include "implib/ekasui/ekasuiworkerprotocol.h"
#include "xmlfixture.h"

namespace implibtest {

// The attributes of one package row, UTF-8, in document order.
using PackageRow = std::vector<std::pair<std::string, std::string>>;

// The row with the given attributes in place of its own, new ones at its end.
PackageRow Merged(PackageRow row, const PackageRow& given);
// The row without the attribute.
PackageRow Without(PackageRow row, const std::string& name);

// STEM.xml: root STEM_result with the version (no attribute when empty),
// one element per row named as the stem in lower case.
std::string PackageFileXml(const std::string& stem, const std::vector<PackageRow>& rows,
                           const std::string& version = "2024-03-01 10:00");

// The body of the kilometre trigger TRG_AFTERINS_NON_STD_KM an older build's
// creation script gave, which knows no full-load mark.
extern const wchar_t* const kOldKmTriggerBody;

// The lines of an import's summary (UTF-8) whose counts do not add up: a
// count "A из B" must be followed by ", уже были в базе: C" with A + C = B
// unless A = B. A second import of a package finds every row there.
std::vector<std::string> UncountedLines(const std::string& summary);

class ImportTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A statement of its own transaction, committed.
    void Exec(const std::wstring& sql);
    // The rows of a query in a transaction of its own, values as text
    // ("NULL" for NULL).
    std::vector<std::vector<std::wstring>> Rows(const std::wstring& sql);
    std::wstring Value(const std::wstring& sql);
    // A second connection to the test's database, as another clerk's
    // program has, attached as the program's user.
    std::shared_ptr<VIBDatabase> OtherConnection();
    // A new database named `file` in the test's folder in place of the one
    // the test had (its transaction rolled back), through the local server
    // ("localhost") or embedded (""), and a new user-interface transaction.
    void UseFreshDatabase(const std::string& server, const std::string& file);
    // A direction (type 0 unless given) and a way, committed; the way's id.
    std::wstring AddWay(const std::wstring& direction, const std::wstring& way, int type = 0);
    // A distance 99 of the road (which must exist) with a section of km 1–9
    // on the way (made with AddWay), its period from 1970, committed.
    void AddRoadSection(const std::wstring& road, const std::wstring& direction, const std::wstring& way);

    // The import report, one text a row: type|code|description|way|km|m|rowstamp
    // (way "direction - way" or empty; NULL values empty).
    std::vector<std::string> Report();
    // The same, only the rows of one entity.
    std::vector<std::string> Report(const std::string& entity);

    // Writes STEM.xml into the package folder.
    void WriteFile(const std::string& stem, const std::vector<PackageRow>& rows,
                   const std::string& version = "2024-03-01 10:00");
    // A new context on the database and the package folder (named `name`),
    // with the protocol's waits cut short and its start gate open, so that a
    // worker runs at once on the calling thread. The user-interface
    // transaction is committed and started again first.
    std::unique_ptr<VEKASUIImportContext> MakeContext(const std::wstring& name = L"bpd_17_test");
    // Runs a worker on the calling thread and checks what every way out of a
    // worker leaves: its running flag cleared, its transaction ended.
    void RunWorker(VEKASUIWorkerFunction worker, VEKASUIImportContext& context);
    std::unique_ptr<VEKASUIImportContext> RunWorker(VEKASUIWorkerFunction worker);

    std::unique_ptr<dbtest::ServerFolder> folder_;
    std::shared_ptr<VIBDatabase> db_;
    std::shared_ptr<VIBTransaction> ui_;
    PackageFolder package_;
};

}  // namespace implibtest
