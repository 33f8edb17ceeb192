/*
 * Builds the EKASUI import context from a package folder and a database and checks what its
 * constructor leaves in the fields. Direction and way pairs from both sources are merged into one
 * sorted list, the kilometre length falls back to a default, and database failures go to an error
 * sink. The databases are shared by the whole suite, while the package folder and the transaction
 * are new for each test. A test therefore writes its Way.xml before it makes the context.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "baselib/exceptions.h"
#include "baselib/text.h"
#include "common/dbsupport.h"
#include "implib/ekasui/ekasuiimportcontext.h"
#include "implib/ekasui/ekasuikinds.h"
#include "implib/passportsuite.h"
#include "implib/waychoicecases.h"
#include "implib/xmlfixture.h"

using implibtest::PackageFolder;
using implibtest::Utf8Xml;

namespace {

using Pairs = std::vector<std::pair<std::wstring, std::wstring>>;

// Two committed databases, read by every test and changed by none: `db_` with
// ways and directions, `bare_` as the creation scripts leave it but without
// its SRV_OPTIONS row.
class ImportContext : public implibtest::PassportSuite {
protected:
    static void SetUpTestSuite() {
        PassportSuite::SetUpTestSuite();
        VIBTransaction t = db_->StartTransaction();
        // Directions go in before ways, because each way finds its direction's id by code and
        // would insert no row if that direction were absent. Codes 1, 10 and 2 differ in order as
        // texts and as numbers, so the tests can tell the two sorts apart.
        for (const char* sql : {
                 "insert into ADM_DIRECTION(code, name, enu_dir_type_id) values('10', 'Главное', 0)",
                 "insert into ADM_DIRECTION(code, name, enu_dir_type_id) values('2', 'Станция', 1)",
                 "insert into ADM_DIRECTION(code, name, enu_dir_type_id) values('1', 'Парк', 2)",
                 "insert into ADM_WAY(code, adm_direction_id) select '1', id from ADM_DIRECTION where code = '10'",
                 "insert into ADM_WAY(code, adm_direction_id) select '10', id from ADM_DIRECTION where code = '2'",
                 "insert into ADM_WAY(code, adm_direction_id) select '5', id from ADM_DIRECTION where code = '1'",
                 "update SRV_OPTIONS set DEFAULT_KM_LENGTH = 0",
             })
            db_->ExecuteImmediate(t, sql);
        db_->Commit(t);
        // The file lies in the base suite's folder, so the base set-up has to run first.
        bare_ = dbtest::NewPassportDatabase("", folder_->File("bare.fdb"));
        t = bare_->StartTransaction();
        bare_->ExecuteImmediate(t, "delete from SRV_OPTIONS");
        bare_->Commit(t);
    }
    static void TearDownTestSuite() {
        // Released before the base tear-down, since its file lies in the folder the base suite
        // holds.
        bare_.reset();
        PassportSuite::TearDownTestSuite();
    }

    std::unique_ptr<VEKASUIImportContext> Make(
        std::shared_ptr<VIBDatabase> database,
        const VEKASUIImportContext::ErrorSink& onError = VEKASUIImportContext::LogError) {
        return std::make_unique<VEKASUIImportContext>(database, ui_, package_.WFolder(), L"bpd_17_x", onError);
    }

    static std::shared_ptr<VIBDatabase> bare_;
    std::shared_ptr<VIBTransaction> ui_ = std::make_shared<VIBTransaction>();
    PackageFolder package_;
};

std::shared_ptr<VIBDatabase> ImportContext::bare_;

// Only the pairs 2/1 and 10/1 are usable. The second 10/1 is a repeat, and the last three rows
// lack a way code, have a tab for the direction or a no-break space for the way.
const char* const kWayFile =
    "<WAY_result VersionDate=\"2023-05-17 10:21:33\">\n"
    "  <way UP_NOM=\"2\" NOM=\"1\"/>\n"
    "  <way UP_NOM=\"10\" NOM=\"1\"/>\n"
    "  <way UP_NOM=\"10\" NOM=\"1\"/>\n"
    "  <way UP_NOM=\"3\"/>\n"
    "  <way UP_NOM=\"&#9;\" NOM=\"2\"/>\n"
    "  <way UP_NOM=\"4\" NOM=\"&#160;\"/>\n"
    "</WAY_result>\n";

}  // namespace

// Pair 10/1 comes from both sources, 2/1 from the file alone, 1/5 and 2/10 from the database
// alone, which makes four pairs.
TEST_F(ImportContext, DirectionWayPairsOfThePackageAndTheDatabase) {
    // Written in capitals here and as Way.xml in the sink test; both spellings have to be found.
    package_.Write("WAY.XML", Utf8Xml(kWayFile));
    const auto context = Make(db_);
    // Listed once each, by direction code and then way code as texts; a row
    // without either code, or with a blank one, names no way.
    EXPECT_EQ(context->m_wayChoices, (Pairs{{L"1", L"5"}, {L"10", L"1"}, {L"2", L"1"}, {L"2", L"10"}}));
    EXPECT_EQ(context->m_directionKinds, (VDirectionKinds{{L"1", 2}, {L"10", 0}, {L"2", 1}}));
    // A stored zero is kept and not replaced by the default of 1000.
    EXPECT_EQ(context->m_defaultKmLength, L"0");
    EXPECT_EQ(context->m_packageFolder, package_.WFolder());
    EXPECT_EQ(context->m_packageName, L"bpd_17_x");
    EXPECT_EQ(context->m_database, db_);
    EXPECT_EQ(context->m_uiTransaction, ui_);

    // Without Way.xml only the database's pairs.
    PackageFolder empty;
    const VEKASUIImportContext databaseOnly(db_, ui_, empty.WFolder(), L"x");
    EXPECT_EQ(databaseOnly.m_wayChoices, (Pairs{{L"1", L"5"}, {L"10", L"1"}, {L"2", L"10"}}));
}

TEST_F(ImportContext, AnEmptyDatabaseWithoutOptions) {
    // Capturing starts before the context is made, because the message is logged during
    // construction.
    dbtest::LogCapture log;
    const auto context = Make(bare_);
    EXPECT_TRUE(context->m_wayChoices.empty());
    EXPECT_TRUE(context->m_directionKinds.empty());
    EXPECT_EQ(context->m_defaultKmLength, L"1000");
    EXPECT_EQ(log.Lines(1), std::vector<std::wstring>{L"В настройках БД отсутствует длина километра по-умолчанию. "
                                                      L"Установлено значение 1000 м."});
}

TEST_F(ImportContext, DatabaseErrorsGoToTheSinkAndThePackageStays) {
    package_.Write("Way.xml", Utf8Xml(kWayFile));
    std::vector<std::wstring> errors;
    // The database object was never connected. Two messages show that construction goes on after
    // the first failure. The list is declared before the context, so it outlives the sink that
    // refers to it.
    const auto context =
        Make(std::make_shared<VIBDatabase>(), [&](const VException& e) { errors.push_back(e.GetMessage()); });
    EXPECT_EQ(errors,
              (std::vector<std::wstring>{L"Нет соединения с базой данных.", L"Нет соединения с базой данных."}));
    EXPECT_EQ(context->m_defaultKmLength, L"1000");
    // With no database pairs to merge, the repeated 10/1 is still listed once.
    EXPECT_EQ(context->m_wayChoices, (Pairs{{L"10", L"1"}, {L"2", L"1"}}));
}

TEST_F(ImportContext, StartValuesAndTheWayChoice) {
    const auto context = Make(db_);
    EXPECT_EQ(context->m_roads.size(), 16u);
    EXPECT_EQ(context->m_roads.at(1), L"Октябрьская");
    EXPECT_EQ(context->m_roads.at(58), L"Юго-Восточная");
    EXPECT_EQ(context->m_roads.at(96), L"Дальневосточная");
    EXPECT_EQ(context->m_commitInterval, 10000);
    // Only the number is compared, so a change of the duration's unit would pass unnoticed here.
    EXPECT_EQ(context->m_pollInterval.count(), 50);
    EXPECT_EQ(context->m_startWaitInterval.count(), 500);
    EXPECT_FALSE(context->m_updateMode || context->m_ignoreHronoDate || context->m_workerRunning ||
                 context->m_startGate);
    EXPECT_EQ(context->m_importNumber, 0);
    EXPECT_TRUE(context->HasChosenDataKind());
    EXPECT_EQ(context->m_dataKinds.size(), EKASUIKinds().size());

    // The package is empty, so the list holds the three database pairs and item n from 3 up stands
    // for pair n - 3: item 5 gives the third, 2/10. Item 6 is one past the end. The rows run on
    // one context and their order matters: the refused 6 and -1 expect the values left by the row
    // before, and item 0 keeps the codes 2/10.
    implibtest::ExpectWayItems(*context, {
        {1, true, 1, L"", L""},
        {2, true, 2, L"", L""},
        {3, true, 3, L"1", L"5"},
        {5, true, 3, L"2", L"10"},
        {6, false, 3, L"2", L"10"},
        {0, true, 0, L"2", L"10"},
        {-1, false, 0, L"2", L"10"},
    });
    // One flag per kind; with all of them cleared nothing is chosen.
    std::fill(context->m_dataKinds.begin(), context->m_dataKinds.end(), false);
    EXPECT_FALSE(context->HasChosenDataKind());
}
