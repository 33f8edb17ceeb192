// The EKASUI way identifiers from CSV: what the file's shape does to the
// table, the rows counted in the summary, texts kept as typed, and the table
// left alone when the database cannot be asked.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "baselib/text.h"
#include "common/dbfixture.h"
#include "common/dbsupport.h"
#include "common/test_support.h"
#include "common/waits.h"
#include "dblib/services.h"
#include "implib/ekasui/ekasuicodescsv.h"
#include "implib/importfixture.h"
#include "implib/passportsuite.h"

namespace {

using Table = std::vector<std::vector<std::wstring>>;

const std::string kCodesHeader = "Код дороги;Идентификатор главного пути в ЕКАСУИ;Код направления;Номер пути";

// Runs the import tool; its exit status, its output in `out`.
int RunTool(const std::vector<std::string>& args, const std::string& out) {
    const std::string tool = TRELVIK_EKASUI_IMPORT;
    std::vector<char*> argv{const_cast<char*>(tool.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int started = posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return -1;
    int status = 0;
    if (!testing_support::WaitForChild(pid, status)) {
        ADD_FAILURE() << tool << " had not ended at the wait's bound: killed";
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

using testing_support::Contains;

std::wstring Summary(int rows, int roads, int ways, int failed, int added) {
    return L"Из " + std::to_wstring(rows) + L" записей пропущено (отсутствующая дорога) " + std::to_wstring(roads) +
           L", пропущено (отсутствующий путь) " + std::to_wstring(ways) + L", ошибка при занесении " +
           std::to_wstring(failed) + L", добавлено " + std::to_wstring(added);
}

class EkasuiCodesCsv : public implibtest::ImportTest {
protected:
    void SetUp() override {
        ImportTest::SetUp();
        Exec(L"insert into ADM_ROAD(code, name) values('17', 'Московская')");
        way_ = AddWay(L"1001", L"1");
        // A committed identifier with an EKASUI curve on it.
        Exec(L"insert into ADM_EKASUI_CODE(adm_way_id, adm_road_id, ekasui_id) values(" + way_ +
             L", (select id from ADM_ROAD where code = '17'), 'OLD')");
        Exec(L"insert into APR_EKASUI_CURVE(adm_ekasui_code_id, curve_id, start_km, start_m, end_km, end_m) "
             L"values((select id from ADM_EKASUI_CODE), 'C1', 1, 0, 2, 0)");
        Renew();
    }

    // The UI transaction anew, seeing what the test committed.
    void Renew() {
        db_->Rollback(*ui_);
        *ui_ = db_->StartTransaction();
    }

    // Writes the file (the folder's name has Cyrillic letters) and runs the import.
    void Import(const std::string& bytes) {
        const std::string path = files_.File("коды.csv");
        testing_support::WriteBytes(path, bytes);
        ImportEKASUICodesCSV(db_, ui_, UTF8ToWString(path));
    }

    // The table as the import's transaction sees it, and as committed.
    Table Codes() {
        return implibtest::TextRows(*db_, *ui_,
                                    L"select w.code, r.code, c.ekasui_id from ADM_EKASUI_CODE c join ADM_WAY w on "
                                    L"w.id = c.adm_way_id join ADM_ROAD r on r.id = c.adm_road_id order by c.id");
    }
    Table CommittedCodes() { return Rows(L"select ekasui_id from ADM_EKASUI_CODE order by id"); }

    std::wstring way_;
    testing_support::TempFolder files_{"trelvik-коды"};
};

TEST_F(EkasuiCodesCsv, FileShapesThatStopBeforeTheDatabase) {
    const struct {
        const char* name;
        std::string bytes;
        std::wstring log;
    } cases[] = {
        {"header only, no final line feed", kCodesHeader, L"Таблица кодов путей ЕКАСУИ пуста: файл коды.csv"},
        {"empty file", "", L"Таблица кодов путей ЕКАСУИ пуста: файл коды.csv"},
        {"trailing semicolon in the header", kCodesHeader + ";\n17;X;1001;1\n",
         L"Неверный формат кодов путей ЕКАСУИ: строка 1 файла коды.csv"},
        {"three header cells", "Код дороги;Код направления;Номер пути\n17;1001;1\n",
         L"Неверный формат кодов путей ЕКАСУИ: строка 1 файла коды.csv"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dbtest::LogCapture log;
        Import(c.bytes);
        EXPECT_EQ(log.Lines(1), std::vector<std::wstring>{c.log});
        EXPECT_TRUE(log.Lines(3).empty());
        EXPECT_EQ(Codes(), (Table{{L"1", L"17", L"OLD"}}));
        EXPECT_FALSE(ui_->changed);
    }
}

TEST_F(EkasuiCodesCsv, UnreadableFileIsLoggedAndChangesNothing) {
    dbtest::LogCapture log;
    const std::wstring missing = UTF8ToWString(files_.File("нет.csv"));
    ImportEKASUICodesCSV(db_, ui_, missing);
    EXPECT_EQ(log.Lines(1), std::vector<std::wstring>{L"Не удалось прочитать файл: " + missing});
    EXPECT_EQ(Codes(), (Table{{L"1", L"17", L"OLD"}}));
}

// With a final line feed the header is followed by one empty row: the delete
// runs, takes the EKASUI curves with it, and nothing is committed.
TEST_F(EkasuiCodesCsv, HeaderWithLineFeedEmptiesTheTableAndItsCurvesUncommitted) {
    dbtest::LogCapture log;
    Import(kCodesHeader + "\r\n");
    EXPECT_TRUE(log.Lines(1).empty());
    EXPECT_EQ(log.Lines(3), std::vector<std::wstring>{Summary(1, 0, 0, 0, 0)});
    EXPECT_TRUE(Contains(log.Lines(2), L"Вместе с кодами путей ЕКАСУИ удалены кривые ЕКАСУИ: 1 (до сохранения изменений)"));
    EXPECT_TRUE(Codes().empty());
    EXPECT_EQ(implibtest::TextRows(*db_, *ui_, L"select count(*) from APR_EKASUI_CURVE"), (Table{{L"0"}}));
    EXPECT_TRUE(ui_->changed);
    EXPECT_EQ(CommittedCodes(), (Table{{L"OLD"}}));
    EXPECT_EQ(Value(L"select count(*) from APR_EKASUI_CURVE"), L"1");
}

// A way written "1" + U+0301 would be found as way 1: the row is refused,
// named by its column, and way 1 keeps its one identifier.
TEST_F(EkasuiCodesCsv, ACodeTheDatabaseWouldAlterRefusesItsRow) {
    dbtest::LogCapture log;
    Import(kCodesHeader + "\n17;A1;1001;1\n17;A2;1001;1\xCC\x81\n");
    EXPECT_EQ(log.Lines(1), std::vector<std::wstring>{L"коды.csv, путь 1\u0301 направления 1001, строка 3: Поле «Номер "
                                                      L"пути»: значение «1\u0301» не записано: в базе данных оно "
                                                      L"стало бы «1», в кодировке базы данных нет знаков U+0301"});
    EXPECT_EQ(log.Lines(3), std::vector<std::wstring>{Summary(3, 0, 0, 1, 1)}) << "the final line feed makes a row";
    EXPECT_EQ(Codes(), (Table{{L"1", L"17", L"A1"}}));
}

// A line without an identifier (empty, or blanks only) is refused in Russian
// by its line and counted; no way is given an empty identifier, and the lines
// around it are stored.
TEST_F(EkasuiCodesCsv, ALineWithoutAnIdentifierIsRefusedByItsLine) {
    AddWay(L"1001", L"2");
    Renew();
    dbtest::LogCapture log;
    // A no-break space (UTF-8 C2 A0) is as blank as a space and a tab.
    Import(kCodesHeader + "\n17;A1;1001;1\n17;;1001;2\n17; \t ;1001;2\n17;\xC2\xA0;1001;2\n17;A2;1001;2\n");
    const std::wstring told = L": не указан идентификатор главного пути в ЕКАСУИ, строка не загружена";
    EXPECT_EQ(log.Lines(1), (std::vector<std::wstring>{L"коды.csv, путь 2 направления 1001, строка 3" + told,
                                                        L"коды.csv, путь 2 направления 1001, строка 4" + told,
                                                        L"коды.csv, путь 2 направления 1001, строка 5" + told}));
    EXPECT_EQ(log.Lines(3), std::vector<std::wstring>{Summary(6, 0, 0, 3, 2)});
    EXPECT_EQ(Codes(), (Table{{L"1", L"17", L"A1"}, {L"2", L"17", L"A2"}}));
}

TEST_F(EkasuiCodesCsv, RowsAreCountedAndTextsKeptAsTyped) {
    Exec(L"insert into ADM_ROAD(code, name) values('7''1', 'Апостроф')");
    AddWay(L"20'0", L"2'");
    Renew();
    dbtest::LogCapture log;
    Import(kCodesHeader + "\n" +
           " 17\xC2\xA0; ЕК-1\xE2\x80\x83;\t1001 ; 1 \r\n"  // trimmed of any white space, Cyrillic identifier
           "\n"                            // blank: skipped, yet counted
           "17;X;1001;1;\n"                // five cells: row 3
           "99;Y;1001;1\n"                 // no such road
           "17;Z;1001;9\n"                 // no such way
           "7'1;A'B;20'0;2'\n"             // apostrophes stay in the texts
           "17;\xFF;1001;1\n"              // not UTF-8: U+FFFD
           "17;W\n");                      // two cells: row 8
    // U+FFFD has no place in the database's code page: the identifier would
    // be stored as "?", so its row is refused.
    // Lines are numbered as an editor numbers them: the header is line 1.
    EXPECT_EQ(log.Lines(1), (std::vector<std::wstring>{L"Неверный формат кодов путей ЕКАСУИ: строка 4 файла коды.csv",
                                                        L"коды.csv, путь 1 направления 1001, строка 8: Поле "
                                                        L"«Идентификатор главного пути в ЕКАСУИ»: значение «\uFFFD» "
                                                        L"не записано: в базе данных оно стало бы «?», в кодировке "
                                                        L"базы данных нет знаков U+FFFD",
                                                        L"Неверный формат кодов путей ЕКАСУИ: строка 9 файла коды.csv"}));
    EXPECT_EQ(log.Lines(3), std::vector<std::wstring>{Summary(9, 1, 1, 1, 2)});
    EXPECT_EQ(Codes(), (Table{{L"1", L"17", L"ЕК-1"}, {L"2'", L"7'1", L"A'B"}}));
}

// Files as editors save them: a byte order mark, CR LF, or CR alone at the
// line ends. Each is read, and its lines naming a road or a way the database
// lacks are told by the line an editor shows.
TEST_F(EkasuiCodesCsv, EditorsLineEndsAndByteOrderMarkAreReadAndLinesNamed) {
    const auto file = [](const std::string& start, const std::string& end) {
        return start + kCodesHeader + end + "17;N-1;1001;1" + end + end + "99;N-2;1001;1" + end + "17;N-3;1001;9" + end;
    };
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"a byte order mark and CR LF", file("\xEF\xBB\xBF", "\r\n")},
        {"CR alone", file("", "\r")},
        {"a byte order mark and LF", file("\xEF\xBB\xBF", "\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Renew();
        dbtest::LogCapture log;
        Import(c.bytes);
        EXPECT_TRUE(log.Lines(1).empty()) << testing::PrintToString(log.Lines(1));
        EXPECT_EQ(log.Lines(2),
                  (std::vector<std::wstring>{
                      L"коды.csv, путь 1 направления 1001, строка 4: дороги с кодом «99» нет в базе, строка не "
                      L"загружена",
                      L"коды.csv, путь 9 направления 1001, строка 5: такого пути нет в базе, строка не загружена",
                      L"Вместе с кодами путей ЕКАСУИ удалены кривые ЕКАСУИ: 1 (до сохранения изменений)"}));
        EXPECT_EQ(log.Lines(3), std::vector<std::wstring>{Summary(5, 1, 1, 0, 1)});
        EXPECT_EQ(Codes(), (Table{{L"1", L"17", L"N-1"}}));
    }
}

// A line the file repeats is stored once and told as the file's own repeat,
// never as already there; another identifier of the same way is stored.
TEST_F(EkasuiCodesCsv, ALineTheFileRepeatsIsStoredOnceAndTold) {
    dbtest::LogCapture log;
    Import(kCodesHeader + "\n17;NEW;1001;1\n17;NEW;1001;1\n17;SECOND;1001;1\n");
    EXPECT_EQ(Codes(), (Table{{L"1", L"17", L"NEW"}, {L"1", L"17", L"SECOND"}}));
    EXPECT_TRUE(Contains(log.Lines(2), L"коды.csv, путь 1 направления 1001, строка 3, Идентификатор главного пути в "
                                       L"ЕКАСУИ NEW: строка повторяет уже занесённую строку файла и ещё раз не "
                                       L"занесена"));
    EXPECT_TRUE(log.Lines(1).empty());
    // The line feed at the end makes a fourth, empty line.
    EXPECT_EQ(log.Lines(3), std::vector<std::wstring>{Summary(4, 0, 0, 0, 2) + L", повторяются в файле: 1"});
}

// One identifier belongs to one way: a line giving way 2 the identifier of
// way 1, earlier in the file or left in the table by a refused delete, is
// refused and counted as failed, named by the file, its line and both ways.
TEST_F(EkasuiCodesCsv, AnIdentifierAnotherWayHoldsIsRefusedAndCounted) {
    AddWay(L"1001", L"2");
    Exec(L"create exception E_KEEP_CODES 'keep'");
    Renew();
    const std::wstring place = L"коды.csv, путь 2 направления 1001, строка ";
    const struct {
        const char* name;
        bool keepTable;
        std::string lines;
        std::wstring refusal;
        std::wstring summary;
        Table codes;
    } cases[] = {
        {"earlier in the file", false, "17;NEW;1001;1\n17;NEW;1001;2\n17;NEW;1001;1\n",
         place + L"3, Идентификатор главного пути в ЕКАСУИ NEW: строка не занесена: этот идентификатор уже "
                 L"принадлежит пути 1 направления 1001 (строка 2 файла)",
         Summary(4, 0, 0, 1, 1) + L", повторяются в файле: 1", Table{{L"1", L"17", L"NEW"}}},
        {"in the table", true, "17;OLD;1001;2\n17;SECOND;1001;2\n",
         place + L"2, Идентификатор главного пути в ЕКАСУИ OLD: строка не занесена: этот идентификатор уже "
                 L"принадлежит пути 1 направления 1001 в базе данных",
         Summary(3, 0, 0, 2, 1), Table{{L"1", L"17", L"OLD"}, {L"2", L"17", L"SECOND"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.keepTable) {
            Exec(L"create trigger T_KEEP_CODES for ADM_EKASUI_CODE before delete as begin exception E_KEEP_CODES; "
                 L"end");
            Renew();
        }
        dbtest::LogCapture log;
        Import(kCodesHeader + "\n" + c.lines);
        EXPECT_TRUE(Contains(log.Lines(1), c.refusal)) << WStringToUTF8(c.refusal);
        EXPECT_EQ(log.Lines(3), std::vector<std::wstring>{c.summary});
        EXPECT_EQ(Codes(), c.codes);
        Renew();
    }
}

// Two imports at once, the second's transaction begun before the first
// ended: while the first is open the second waits and, past its patience,
// changes nothing and says who holds the direction; once the first saved, the
// second, holding no change of its clerk's, begins anew and loads after it,
// and with an unsaved edit changes nothing and tells the clerk to save or
// cancel first. One identifier never reaches two ways.
TEST_F(EkasuiCodesCsv, ASecondImportAtTheSameTimeLoadsAfterTheFirstOrChangesNothing) {
    AddWay(L"1001", L"2");
    Renew();
    const struct {
        const char* name;
        bool firstSaved;
        bool edited;
        std::wstring told;
        Table stored;
    } cases[] = {
        {"the first still open", false, false,
         L"направление 1001 дольше 2 с загружает импорт идентификаторов путей ЕКАСУИ (CSV) пользователя ",
         {{L"1", L"NEW"}}},
        {"the first saved", true, false, L"", {{L"2", L"NEW"}}},
        {"the first saved, the second with an edit", true, true,
         L"другой импорт загрузил и сохранил направление 1001 после того, как началась эта работа с базой; сохраните или "
         L"отмените изменения и повторите импорт; таблица кодов путей не изменена",
         {{L"1", L"NEW"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.edited)
            db_->ExecuteImmediate(*ui_, L"insert into ADM_DIRECTION(code, name, enu_dir_type_id) values('9999', "
                                        L"'Правка', 0)");
        auto first = std::make_shared<VIBTransaction>(db_->StartTransaction());
        const std::string firstFile = files_.File("first.csv");
        testing_support::WriteBytes(firstFile, kCodesHeader + "\n17;NEW;1001;1\n");
        ImportEKASUICodesCSV(db_, first, UTF8ToWString(firstFile));
        if (c.firstSaved) db_->Commit(*first);

        dbtest::LogCapture log;
        const std::string path = files_.File("коды.csv");
        testing_support::WriteBytes(path, kCodesHeader + "\n17;NEW;1001;2\n");
        ImportEKASUICodesCSV(db_, ui_, UTF8ToWString(path), VDirectionsHeld::UntilSaved, std::chrono::seconds(2));
        const auto errors = log.Lines(1);
        if (c.told.empty()) {
            EXPECT_TRUE(errors.empty()) << testing::PrintToString(errors);
            EXPECT_EQ(log.Lines(3), std::vector<std::wstring>{Summary(2, 0, 0, 0, 1)}) << "the final line feed makes a row";
        } else {
            ASSERT_FALSE(errors.empty());
            EXPECT_EQ(errors.back().rfind(L"коды.csv: идентификаторы путей ЕКАСУИ не загружены: " + c.told, 0), 0u)
                << WStringToUTF8(errors.back());
            EXPECT_TRUE(log.Lines(3).empty());
            EXPECT_EQ(ui_->changed, c.edited);
        }
        db_->Commit(*ui_);
        if (!c.firstSaved) db_->Commit(*first);
        EXPECT_EQ(Rows(L"select w.code, c.ekasui_id from ADM_EKASUI_CODE c join ADM_WAY w on w.id = c.adm_way_id"),
                  c.stored);
        // The tables as the test began.
        Exec(L"delete from ADM_DIRECTION where code = '9999'");
        Exec(L"delete from ADM_EKASUI_CODE");
        Exec(L"insert into ADM_EKASUI_CODE(adm_way_id, adm_road_id, ekasui_id) values(" + way_ +
             L", (select id from ADM_ROAD where code = '17'), 'OLD')");
        *ui_ = db_->StartTransaction();
    }
}

// A cell longer than its column refuses its row, named by the file's
// column, the file and the line; the other rows are stored. A way number
// too long for any way counts as a missing way and stops nothing.
TEST_F(EkasuiCodesCsv, AnOverLongCellIsNamedByItsColumnAndFile) {
    const std::string identifier(43, 'E'), wayNumber(40, '1');
    dbtest::LogCapture log;
    Import(kCodesHeader + "\n17;" + identifier + ";1001;1\n17;X;1001;" + wayNumber + "\n17;NEW;1001;1\n");
    EXPECT_EQ(log.Lines(1),
              (std::vector<std::wstring>{
                  L"Строка 3 не загружена: Поле «Номер пути (коды.csv)»: значение «" + std::wstring(40, L'1') +
                      L"» длиннее допустимого: 40 знаков при допустимых 20",
                  L"Строка 2 не загружена: Поле «Идентификатор главного пути в ЕКАСУИ (коды.csv)»: значение «" +
                      std::wstring(40, L'E') + L"…» длиннее допустимого: 43 знаков при допустимых 42"}));
    EXPECT_EQ(log.Lines(3), std::vector<std::wstring>{Summary(4, 0, 1, 1, 1)});
    EXPECT_EQ(Codes(), (Table{{L"1", L"17", L"NEW"}}));
}

// A direction code longer than any direction's refuses its row alike,
// through the local server (which refuses it as the way's look-up fetches)
// as embedded: named by its column, the file and the line, in Russian.
TEST_F(EkasuiCodesCsv, AnOverLongDirectionCodeIsNamedThroughTheServerAsEmbedded) {
    for (const std::string server : {"", "localhost"}) {
        SCOPED_TRACE(server.empty() ? "embedded" : server);
        UseFreshDatabase(server, "коды" + server + ".fdb");
        Exec(L"insert into ADM_ROAD(code, name) values('17', 'Московская')");
        AddWay(L"1001", L"1");
        Renew();
        dbtest::LogCapture log;
        Import(kCodesHeader + "\n17;X;" + std::string(21, '7') + ";1\n17;NEW;1001;1\n");
        EXPECT_EQ(log.Lines(1), std::vector<std::wstring>{L"Строка 2 не загружена: Поле «Код направления (коды.csv)»: "
                                                          L"значение «" +
                                                          std::wstring(21, L'7') +
                                                          L"» длиннее допустимого: 21 знаков при допустимых 20"});
        EXPECT_EQ(log.Lines(3), std::vector<std::wstring>{Summary(3, 0, 1, 0, 1)});
        EXPECT_EQ(Codes(), (Table{{L"1", L"17", L"NEW"}}));
    }
}

// Each statement runs on its own: a refused delete is counted and the
// inserts still run.
TEST_F(EkasuiCodesCsv, RefusedDeleteIsCountedAndTheInsertsRun) {
    Exec(L"create exception E_KEEP_CODES 'keep'");
    Exec(L"create trigger T_KEEP_CODES for ADM_EKASUI_CODE before delete as begin exception E_KEEP_CODES; end");
    Renew();
    dbtest::LogCapture log;
    Import(kCodesHeader + "\n17;NEW;1001;1\n");
    // The statement, then the server's text (the log keeps a line a record).
    const auto errors = log.Lines(1);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], L"delete from adm_ekasui_code;");
    EXPECT_NE(errors[1].find(L"E_KEEP_CODES"), std::wstring::npos) << WStringToUTF8(errors[1]);
    EXPECT_EQ(log.Lines(3), std::vector<std::wstring>{Summary(2, 0, 0, 1, 1)});
    EXPECT_EQ(Codes(), (Table{{L"1", L"17", L"OLD"}, {L"1", L"17", L"NEW"}}));
}

// An insert the database refuses is named by the file, the way and the
// line before the statement and the server's text; the next line is stored.
TEST_F(EkasuiCodesCsv, ARefusedInsertIsNamedByItsFileAndLine) {
    Exec(L"create exception E_REFUSE_CODE 'refused'");
    Exec(L"create trigger T_REFUSE_CODE for ADM_EKASUI_CODE before insert as begin if (new.ekasui_id = 'BAD') "
         L"then exception E_REFUSE_CODE; end");
    Renew();
    dbtest::LogCapture log;
    Import(kCodesHeader + "\n17;BAD;1001;1\n17;GOOD;1001;1\n");
    const auto errors = log.Lines(1);
    ASSERT_GE(errors.size(), 2u) << testing::PrintToString(errors);
    EXPECT_EQ(errors[0], L"коды.csv, путь 1 направления 1001, строка 2: строка не занесена, ошибка БД:");
    EXPECT_EQ(errors[1].rfind(L"insert into adm_ekasui_code", 0), 0u) << WStringToUTF8(errors[1]);
    EXPECT_EQ(log.Lines(3), std::vector<std::wstring>{Summary(3, 0, 0, 1, 1)});
    EXPECT_EQ(Codes(), (Table{{L"1", L"17", L"GOOD"}}));
}

// The development tool takes such a file and commits what the import did.
// It ends with 1 where the file was not loaded: the identifiers stay.
TEST_F(EkasuiCodesCsv, ImportToolLoadsTheFile) {
    const std::string csv = files_.File("коды.csv"), out = files_.File("out.txt");
    const std::string database = db_->GetDatabasePath();
    // The embedded engine lets one process at a time have the file.
    db_->Rollback(*ui_);
    db_->Disconnect();
    testing_support::WriteBytes(csv, "Дорога;Путь\n17;1\n");
    EXPECT_EQ(RunTool({database, csv}, out), 1) << testing_support::ReadBytes(out);
    EXPECT_NE(testing_support::ReadBytes(out).find("Неверный формат кодов путей ЕКАСУИ: строка 1 файла коды.csv"),
              std::string::npos)
        << testing_support::ReadBytes(out);
    testing_support::WriteBytes(csv, kCodesHeader + "\n17;NEW;1001;1\n99;X;1001;1\n");
    EXPECT_EQ(RunTool({database, csv}, out), 0);
    db_->Attach(true);
    EXPECT_NE(testing_support::ReadBytes(out).find(WStringToUTF8(Summary(3, 1, 0, 0, 1))), std::string::npos)
        << testing_support::ReadBytes(out);
    EXPECT_EQ(CommittedCodes(), (Table{{L"NEW"}}));
    EXPECT_EQ(Value(L"select count(*) from APR_EKASUI_CURVE"), L"0");
}

// A row of an unknown road asks nothing of the ways: a database without a
// way table imports it as a missing road.
TEST(EkasuiCodesCsvLookups, UnknownRoadAsksNoWay) {
    dbtest::ServerFolder folder;
    const std::string path = folder.File("codes.fdb");
    dbtest::CreateEmptyDatabase(path);
    std::shared_ptr<VIBDatabase> db = dbtest::AttachDatabase("", path);
    for (const char* sql : {"create table adm_road(id integer, code varchar(20))",
                            "create table adm_direction(id integer, code varchar(20))",
                            "create table adm_ekasui_code(adm_way_id integer, adm_road_id integer, ekasui_id varchar(42))",
                            "create table srv_complete_fill(table_name varchar(63) unique, filled integer)",
                            "insert into adm_road values(1, '17')", "insert into adm_ekasui_code values(1, 1, 'OLD')"}) {
        VIBTransaction t = db->StartTransaction();
        db->ExecuteImmediate(t, sql);
        db->Commit(t);
    }
    testing_support::WriteBytes(folder.File("codes.csv"), kCodesHeader + "\n99;NEW;1001;1");
    auto ui = std::make_shared<VIBTransaction>(db->StartTransaction());
    dbtest::LogCapture log;
    ImportEKASUICodesCSV(db, ui, UTF8ToWString(folder.File("codes.csv")));
    EXPECT_TRUE(log.Lines(1).empty());
    EXPECT_EQ(log.Lines(3), std::vector<std::wstring>{Summary(1, 1, 0, 0, 0)});
    EXPECT_TRUE(implibtest::TextRows(*db, *ui, L"select ekasui_id from adm_ekasui_code").empty());
    db->Rollback(*ui);
}

// A database without the tables a look-up reads: the look-up fails, its error
// is logged, and the identifiers already there stay.
TEST(EkasuiCodesCsvLookups, FailedLookUpKeepsTheTable) {
    const struct {
        const char* name;
        std::vector<const char*> schema;
        std::wstring query;
    } cases[] = {
        {"no road table", {}, L"select code from adm_road;"},
        {"no direction table",
         {"create table adm_road(id integer, code varchar(20))",
          "create table srv_complete_fill(table_name varchar(63) unique, filled integer)"},
         L"select code from adm_direction;"},
        {"no way table",
         {"create table adm_road(id integer, code varchar(20))", "create table adm_direction(id integer, code varchar(20))",
          "create table srv_complete_fill(table_name varchar(63) unique, filled integer)"},
         L"select id from adm_way where code = ? and adm_direction_id = (select id from adm_direction where code = ?);"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dbtest::ServerFolder folder;
        const std::string path = folder.File("codes.fdb");
        dbtest::CreateEmptyDatabase(path);
        std::shared_ptr<VIBDatabase> db = dbtest::AttachDatabase("", path);
        auto run = [&](const std::string& sql) {
            VIBTransaction t = db->StartTransaction();
            db->ExecuteImmediate(t, sql.c_str());
            db->Commit(t);
        };
        run("create table adm_ekasui_code(adm_way_id integer, adm_road_id integer, ekasui_id varchar(42))");
        if (!c.schema.empty()) {
            for (const char* sql : c.schema) run(sql);
            run("insert into adm_road(id, code) values(1, '17')");
        }
        run("insert into adm_ekasui_code values(1, 1, 'OLD')");
        testing_support::WriteBytes(folder.File("codes.csv"), kCodesHeader + "\n17;NEW;1001;1\n");
        auto ui = std::make_shared<VIBTransaction>(db->StartTransaction());

        dbtest::LogCapture log;
        ImportEKASUICodesCSV(db, ui, UTF8ToWString(folder.File("codes.csv")));
        const auto errors = log.Lines(1);
        ASSERT_GE(errors.size(), 3u);
        EXPECT_EQ(errors.front(), L"Ошибка БД: " + c.query);
        EXPECT_EQ(errors.back(), L"codes.csv: идентификаторы путей ЕКАСУИ не загружены: запрос к БД не выполнен, "
                                 L"таблица кодов путей не изменена");
        EXPECT_TRUE(log.Lines(3).empty());
        EXPECT_EQ(implibtest::TextRows(*db, *ui, L"select ekasui_id from adm_ekasui_code"), (Table{{L"OLD"}}));
        EXPECT_FALSE(ui->changed);
        db->Rollback(*ui);
    }
}

}  // namespace
