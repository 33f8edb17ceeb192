// Two clerks on the local server at once: an identifier import left open
// until the clerk saves holds nothing but what it writes, and two identifier
// imports of any kind (the CSV, a package's WAY.xml, the import tool) never
// leave one identifier on two ways; the one that cannot go on says why.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "baselib/text.h"
#include "common/dbfixture.h"
#include "common/dbsupport.h"
#include "common/waits.h"
#include "dblib/dblib.h"
#include "implib/ekasui/ekasuicodescsv.h"
#include "implib/ekasui/ekasuiwaycodeworker.h"
#include "implib/importfixture.h"
#include "implib/passportsuite.h"

namespace {

using implibtest::PackageRow;
using Table = std::vector<std::vector<std::wstring>>;

const std::string kIdentifierFileHeader = "Код дороги;Идентификатор главного пути в ЕКАСУИ;Код направления;Номер пути";
const std::wstring kHeldNow = L"их сейчас загружает другой пользователь";
const std::wstring kSavedSince = L"другой пользователь загрузил и сохранил их после того, как началась эта работа";

class WayIdentifierImports : public implibtest::ImportTest {
protected:
    // The fixture's connection and a second clerk's, both through the server.
    void SetUp() override {
        folder_ = std::make_unique<dbtest::ServerFolder>();
        path_ = folder_->File("passport.fdb");
        db_ = dbtest::NewPassportDatabase("localhost", path_);
        ui_ = std::make_shared<VIBTransaction>(db_->StartTransaction());
        other_ = dbtest::AttachDatabase("localhost", path_);
        Exec(L"insert into ADM_ROAD(code, name) values('17', 'Московская')");
        Exec(L"insert into ADM_ROAD(code, name) values('18', 'Горьковская')");
        AddWay(L"1001", L"1");
        AddWay(L"1001", L"2");
    }
    void TearDown() override {
        other_.reset();
        ImportTest::TearDown();
    }

    // The CSV file of these lines (after the header).
    std::wstring Csv(const std::string& name, const std::string& lines) {
        return UTF8ToWString(package_.Write(name, kIdentifierFileHeader + "\n" + lines));
    }
    // The way codes and identifiers saved.
    Table Saved() {
        return Rows(L"select w.code, c.ekasui_id from ADM_EKASUI_CODE c join ADM_WAY w on w.id = c.adm_way_id "
                    L"order by 1, 2");
    }
    // WAY.xml giving the identifier to way 2.
    void WriteWayFile(const std::string& identifier) {
        WriteFile("WAY", {{{"SITEID", "17"}, {"WAYID", "7"}, {"UP_NOM", "1001"}, {"NOM", "2"},
                           {"ASSETNUM", identifier}, {"ROWSTAMP", "7"}}});
    }

    std::string path_;
    std::shared_ptr<VIBDatabase> other_;
};

// The first clerk's CSV import stays open; the second renames both roads and
// saves, at once; then the first saves its identifiers.
TEST_F(WayIdentifierImports, AnOpenIdentifiersImportLeavesEveryRoadToOtherClerks) {
    auto first = std::make_shared<VIBTransaction>(other_->StartTransaction());
    dbtest::LogCapture log;
    ImportEKASUICodesCSV(other_, first, Csv("коды.csv", "17;A-1;1001;1\n"));
    EXPECT_TRUE(log.Lines(1).empty()) << WStringToUTF8(log.Lines(1).empty() ? L"" : log.Lines(1)[0]);

    VIBTransaction second = db_->StartTransaction();
    EXPECT_NO_THROW({
        db_->ExecuteImmediate(second, L"update ADM_ROAD set name = 'Московская ЖД' where code = '17'");
        db_->ExecuteImmediate(second, L"update ADM_ROAD set name = 'Горьковская ЖД' where code = '18'");
        db_->Commit(second);
    });
    other_->Commit(*first);
    EXPECT_EQ(Rows(L"select name from ADM_ROAD order by code"), (Table{{L"Московская ЖД"}, {L"Горьковская ЖД"}}));
    EXPECT_EQ(Saved(), (Table{{L"1", L"A-1"}}));
}

// The first import gives A-1 to way 1 on the second clerk's connection; the
// second, whose transaction began before, meets it. A CSV meets another CSV
// open on the directions both load: it waits and, past its patience, changes
// nothing and names the holder; one saved since it began: its transaction,
// holding no change, begins anew and loads after the first. A package's
// WAY.xml meets an open CSV at the identifiers' lock, and a CSV meets a
// package's identifiers saved since it began there: each changes nothing and
// says why. A database of an earlier build has no lock row: the first import
// makes it.
TEST_F(WayIdentifierImports, ASecondIdentifierImportAtTheSameTimeLoadsAfterTheFirstOrSaysWhyNot) {
    enum class First { CsvOpen, CsvSaved, PackageSaved };
    enum class Second { Csv, Package };
    const std::wstring heldDirection =
        L"направление 1001 дольше 2 с загружает импорт идентификаторов путей ЕКАСУИ (CSV) пользователя ";
    const Table firstOnly = {{L"1", L"A-1"}};
    const Table secondAfter = {{L"2", L"A-1"}, {L"2", L"B-2"}};
    const struct {
        const char* name;
        bool lockRow;
        First first;
        Second second;
        std::wstring told;
        Table saved;
    } cases[] = {
        {"a CSV open, then a CSV", false, First::CsvOpen, Second::Csv, heldDirection, firstOnly},
        {"a CSV open, then a package", false, First::CsvOpen, Second::Package, kHeldNow, firstOnly},
        {"a CSV open, then a package, the lock row there", true, First::CsvOpen, Second::Package, kHeldNow,
         firstOnly},
        {"a CSV saved since the second began, then a CSV", false, First::CsvSaved, Second::Csv, L"", secondAfter},
        {"the same, the lock row there", true, First::CsvSaved, Second::Csv, L"", secondAfter},
        {"a package saved since the second began, then a CSV", false, First::PackageSaved, Second::Csv,
         kSavedSince, firstOnly},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Exec(L"delete from ADM_EKASUI_CODE");
        Exec(L"delete from SRV_COMPLETE_FILL");
        if (c.lockRow) Exec(L"insert into SRV_COMPLETE_FILL(table_name) values('ADM_EKASUI_CODE')");
        // The second clerk's transaction begins before the first import.
        auto second = std::make_shared<VIBTransaction>(db_->StartTransaction());
        auto first = std::make_shared<VIBTransaction>(other_->StartTransaction());
        if (c.first == First::PackageSaved) {
            // A package's worker on the other connection, saving at its end.
            VEKASUIImportContext context(other_, first, package_.WFolder(), L"bpd_17_x");
            context.m_importNumber = 1;
            context.m_startGate = true;
            WriteFile("WAY", {{{"SITEID", "17"}, {"WAYID", "1"}, {"UP_NOM", "1001"}, {"NOM", "1"},
                               {"ASSETNUM", "A-1"}, {"ROWSTAMP", "1"}}});
            ImportEkasuiCode(&context);
            ASSERT_NE(context.m_importSummary.find(L"кодов пути ЕКАСУИ: 1 из 1"), std::wstring::npos)
                << WStringToUTF8(context.m_importSummary);
        } else {
            dbtest::LogCapture firstLog;
            ImportEKASUICodesCSV(other_, first, Csv("первый.csv", "17;A-1;1001;1\n"));
            ASSERT_TRUE(firstLog.Lines(1).empty());
            if (c.first == First::CsvSaved) other_->Commit(*first);
        }

        if (c.second == Second::Csv) {
            dbtest::LogCapture log;
            ImportEKASUICodesCSV(db_, second, Csv("второй.csv", "17;A-1;1001;2\n17;B-2;1001;2\n"),
                                 VDirectionsHeld::UntilSaved, std::chrono::seconds(2));
            const auto errors = log.Lines(1);
            if (c.told.empty()) {
                EXPECT_TRUE(errors.empty()) << testing::PrintToString(errors);
                EXPECT_EQ(log.Lines(3).size(), 1u) << "the summary of rows added";
            } else {
                ASSERT_EQ(errors.size(), 1u) << testing::PrintToString(errors);
                EXPECT_EQ(errors[0].rfind(L"второй.csv: идентификаторы путей ЕКАСУИ не загружены: " + c.told, 0), 0u)
                    << WStringToUTF8(errors[0]);
                EXPECT_TRUE(log.Lines(3).empty()) << "no summary of rows added";
                EXPECT_FALSE(second->changed);
            }
            if (first->IsActive()) other_->Commit(*first);
            db_->Commit(*second);
        } else {
            db_->Commit(*second);
            WriteWayFile("A-1");
            const auto context = MakeContext();
            RunWorker(ImportEkasuiCode, *context);
            const std::string refusal = "WAY.xml: идентификаторы путей ЕКАСУИ не загружены: " + WStringToUTF8(c.told);
            const auto report = Report();
            EXPECT_NE(std::find_if(report.begin(), report.end(),
                                   [&](const std::string& row) { return row.rfind("E|-32766|" + refusal, 0) == 0; }),
                      report.end())
                << testing::PrintToString(report);
            EXPECT_EQ(context->m_importSummary.rfind(L" • " + UTF8ToWString(refusal), 0), 0u)
                << WStringToUTF8(context->m_importSummary);
        }
        if (first->IsActive()) other_->Commit(*first);
        EXPECT_EQ(Saved(), c.saved) << "A-1 on one way only";
    }
}

// The import tool, a program of its own on the server, meets a clerk's
// identifiers import left open in the program: it waits for the direction, then
// loads nothing of its package, the results box names the open import and the
// tool ends with 1; the clerk then saves.
TEST_F(WayIdentifierImports, TheImportToolMeetsAnOpenImportInTheWindow) {
    auto open = std::make_shared<VIBTransaction>(other_->StartTransaction());
    ImportEKASUICodesCSV(other_, open, Csv("коды.csv", "17;A-1;1001;1\n"), VDirectionsHeld::UntilSaved);
    const std::filesystem::path folder = std::filesystem::path(package_.Path()) / "bpd_17_2024";
    std::filesystem::create_directories(folder);
    const auto write = [&](const std::string& stem, const std::vector<PackageRow>& rows) {
        testing_support::WriteBytes((folder / (stem + ".xml")).string(), implibtest::PackageFileXml(stem, rows));
    };
    write("UP", {{{"SITEID", "17"}, {"UP_NOM", "1001"}, {"NAME", "Москва - Тверь"}, {"TYPE", "Направление"}}});
    write("WAY", {{{"SITEID", "17"}, {"WAYID", "7"}, {"UP_NOM", "1001"}, {"NOM", "2"}, {"ASSETNUM", "A-1"}}});
    db_->Commit(*ui_);
    const std::string command = testing_support::Bounded(std::string("'") + TRELVIK_EKASUI_IMPORT +
                                                         "' --yes --wait 2 'localhost:" + path_ + "' '" + folder.string() +
                                                         "' 2>&1");
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::array<char, 4096> buffer;
    while (size_t read = std::fread(buffer.data(), 1, buffer.size(), pipe)) output.append(buffer.data(), read);
    // Refused whole, the package was not loaded.
    const int status = pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status << "\n" << output;
    EXPECT_NE(output.find(" • Пакет не загружен, ничего из него не записано: направление 1001 дольше 2 с держит импорт "
                          "идентификаторов путей ЕКАСУИ (CSV) пользователя "),
              std::string::npos)
        << output;
    EXPECT_NE(output.find(", загруженный в окне программы и не сохранённый; повторите импорт, когда тот сохранят или "
                          "отменят. Пути направления 1001 есть в файле WAY.xml пакета.\n"),
              std::string::npos)
        << output;
    other_->Commit(*open);
    *ui_ = db_->StartTransaction();
    EXPECT_EQ(Saved(), (Table{{L"1", L"A-1"}}));
}

// The lock row's insert meets a row written with its ID given, where the
// identity has not come yet: a clash on the row's ID, not another writer's
// lock row, and told as such; and a clerk who may only read is told the
// right he lacks, the server's words left to the log.
TEST_F(WayIdentifierImports, ALockRowNotWrittenIsToldForWhatItIs) {
    // Dropped from the server on every way out of the test.
    const dbtest::ServerUserName reader("TRELVIK_READER");
    const std::wstring user = reader.WName();
    reader.Add(L"reader");
    for (const wchar_t* table : {L"ADM_ROAD", L"ADM_DIRECTION", L"ADM_WAY", L"ADM_EKASUI_CODE", L"SRV_COMPLETE_FILL"})
        Exec(L"grant select on " + std::wstring(table) + L" to user " + user);
    const struct {
        const char* name;
        bool reader;
        std::wstring told;
    } cases[] = {
        {"an ID taken", false,
         L"строка блокировки таблицы кодов путей в SRV_COMPLETE_FILL не записана: ID, который ей выдал счётчик, уже "
         L"занят другой строкой этой таблицы"},
        {"a reader", true, L"у пользователя нет права изменять и добавлять строки таблицы SRV_COMPLETE_FILL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Exec(L"delete from SRV_COMPLETE_FILL");
        Exec(L"insert into SRV_COMPLETE_FILL(id, table_name, filled) values(1, 'ADM_ROAD', 1)");
        Exec(L"insert into SRV_COMPLETE_FILL(id, table_name, filled) values(2, 'ADM_WAY', 1)");
        // The direction's lock row there, with its ID given.
        Exec(L"insert into SRV_COMPLETE_FILL(id, table_name, filled) values(3, 'ADM_DIRECTION 1001', 0)");
        std::shared_ptr<VIBDatabase> clerk = db_;
        if (c.reader) {
            clerk = std::make_shared<VIBDatabase>("localhost", path_.c_str(), WStringToUTF8(user).c_str(), "reader");
            clerk->Attach(true);
        }
        auto transaction = std::make_shared<VIBTransaction>(clerk->StartTransaction());
        dbtest::LogCapture log;
        ImportEKASUICodesCSV(clerk, transaction, Csv("коды.csv", "17;A-1;1001;1\n"));
        const auto errors = log.Lines(1);
        ASSERT_EQ(errors.size(), 1u) << testing::PrintToString(errors);
        EXPECT_EQ(errors[0].rfind(L"коды.csv: идентификаторы путей ЕКАСУИ не загружены: " + c.told, 0), 0u)
            << WStringToUTF8(errors[0]);
        for (const std::wstring& line : errors) {
            EXPECT_EQ(line.find(L"SRV_COMPLETE_FILL where"), std::wstring::npos) << "no SQL for the clerk";
            EXPECT_EQ(line.find(L"violation"), std::wstring::npos) << "no server English for the clerk";
            EXPECT_EQ(line.find(L"permission"), std::wstring::npos) << "no server English for the clerk";
        }
        const auto debug = log.Lines(4);
        EXPECT_TRUE(std::any_of(debug.begin(), debug.end(),
                                [](const std::wstring& line) { return line.find(L"SRV_COMPLETE_FILL") != std::wstring::npos; }))
            << "the server's words in the log: " << testing::PrintToString(debug);
        clerk->Rollback(*transaction);
        if (c.reader) clerk->Disconnect();
    }
    EXPECT_EQ(Saved(), Table{});
}

// Another clerk saves identifiers after a package's WAY.xml worker began its
// transaction and before it wrote any (here from a trigger on the worker's
// first report line, in a transaction of its own): the worker goes on in a
// transaction begun anew instead of refusing the file.
TEST_F(WayIdentifierImports, APackageMeetingASaveBeforeItsFirstWriteBeginsAnew) {
    Exec(L"insert into SRV_COMPLETE_FILL(table_name) values('ADM_EKASUI_CODE')");
    Exec(L"create sequence h100m_other_clerk");
    // Once only: the worker's later report lines come while it holds the lock.
    Exec(L"create trigger h100m_other_clerk for SRV_REPORT after insert as begin "
         L"if (new.entity = 'ekasui_code' and gen_id(h100m_other_clerk, 1) = 1) then "
         L"in autonomous transaction do begin "
         L"update SRV_COMPLETE_FILL set filled = filled where table_name = 'ADM_EKASUI_CODE'; "
         L"insert into ADM_EKASUI_CODE(adm_way_id, adm_road_id, ekasui_id) values((select w.id from ADM_WAY w join "
         L"ADM_DIRECTION d on d.id = w.adm_direction_id where d.code = '1001' and w.code = '1'), (select id from "
         L"ADM_ROAD where code = '17'), 'B-1'); end end");
    WriteWayFile("A-1");
    const auto context = MakeContext();
    dbtest::LogCapture log;
    RunWorker(ImportEkasuiCode, *context);
    EXPECT_NE(context->m_importSummary.find(L"кодов пути ЕКАСУИ: 1 из 1"), std::wstring::npos)
        << WStringToUTF8(context->m_importSummary);
    EXPECT_TRUE(log.Lines(1).empty()) << testing::PrintToString(log.Lines(1));
    EXPECT_EQ(Saved(), (Table{{L"1", L"B-1"}, {L"2", L"A-1"}}));
}

}  // namespace
