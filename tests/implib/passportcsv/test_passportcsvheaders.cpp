// Titles, header lines and the order of the files of the passport CSV import.
#include <gtest/gtest.h>

#include "baselib/text.h"
#include "common/test_support.h"
#include "implib/common/csvlines.h"
#include "implib/passportcsvfixture.h"

namespace {

using implibtest::PassportCsvRun;
using Texts = std::vector<std::wstring>;

class PassportCsvHeaders : public PassportCsvRun {
protected:
    // A table of kind 9 made of these lines alone.
    void Lines(std::initializer_list<const wchar_t*> lines) {
        VCsvTable table;
        table.kind = 9;
        table.fileName = L"t.csv";
        for (const wchar_t* line : lines) table.rows.push_back(SplitCsvLine(line));
        run_.ProcessTable(table);
    }
    testing_support::TempFolder folder_;
    testing_support::LogCapture log_;
};

}  // namespace

TEST_F(PassportCsvHeaders, TitlesAreRecognisedExactlyAfterTrimming) {
    struct Case {
        std::string bytes;
        int kind;
    } cases[] = {
        {"Кривые участки пути;;;\n", 4},
        {"  Кривые участки пути \t\r\nx", 4},
        {"кривые участки пути\n", 0},
        {"\xEF\xBB\xBFКривые участки пути\n", 0},
        {WStringToCP1251(L"Кривые участки пути\n"), 0},
        {"Прямые участки пути с \"возвышенной\" нитью;\n", 11},
        {"Прямые участки пути с «возвышенной» нитью;\n", 0},
        {"Установленные по приказу начальника дороги скорости движения", 6},
        // Й written as И and a combining breve.
        {"Прямые участки пути с левои\xCC\x86 рихтовочнои\xCC\x86 нитью;\n", 12},
        {"", 0},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string path = folder_.File("файл " + std::to_string(n++) + ".csv");
        testing_support::WriteBytes(path, c.bytes);
        const size_t before = run_.m_tables.size();
        const size_t logged = log_.Lines(1).size();
        run_.ReadFile(UTF8ToWString(path));
        if (c.kind == 0) {
            EXPECT_EQ(run_.m_tables.size(), before) << c.bytes;
            // Named with its title, which the log shows as read.
            std::vector<VCsvRow> rows;
            ASSERT_TRUE(ReadCsvRows(UTF8ToWString(path), rows));
            const auto lines = log_.Lines(1);
            ASSERT_EQ(lines.size(), logged + 1) << c.bytes;
            EXPECT_EQ(lines.back(), UTF8ToWString(path) + L": неизвестная таблица CSV «" + TextStart(rows.front().front()) +
                                        L"», файл не загружен");
        } else {
            ASSERT_EQ(run_.m_tables.size(), before + 1) << c.bytes;
            EXPECT_EQ(run_.m_tables.back().kind, c.kind) << c.bytes;
            EXPECT_EQ(run_.m_tables.back().fileName, UTF8ToWString(path));
        }
    }
    EXPECT_TRUE(log_.Lines(2).empty());
    for (int kind = 1; kind <= kPassportCsvKindCount; ++kind) EXPECT_EQ(PassportCsvKind(PassportCsvTitle(kind)), kind);
    EXPECT_EQ(PassportCsvTitle(0), nullptr);
    EXPECT_EQ(PassportCsvTitle(18), nullptr);

    run_.ReadFile(UTF8ToWString(folder_.File("нет.csv")));
    EXPECT_EQ(log_.Lines(1).back(), L"Не удалось прочитать файл: " + UTF8ToWString(folder_.File("нет.csv")));
}

TEST_F(PassportCsvHeaders, DirectionStationAndPchLines) {
    struct Case {
        std::vector<const wchar_t*> lines;
        const wchar_t* direction;
        const wchar_t* way;
        const wchar_t* pch;
    } cases[] = {
        {{L"Направление: Москва - Петушки (12345);Путь 1"}, L"12345", L"1", L""},
        {{L"Направление: Москва - Петушки (12345);Путь 1", L"Направление: Москва - Петушки (5);Путь 2"}, L"12345",
         L"2", L""},  // a one-character code keeps the previous one
        {{L"Напр.:(12345)"}, L"12345", L"", L""},
        {{L"Напр.:(123"}, L"", L"", L""},
        {{L"Направление: Москва - Петушки 12345)"}, L"Направление: Москва - Петушки 12345", L"", L""},
        {{L"Направление: Москва - Петушки (12345);Путь 1", L"Направление: Москва ) Петушки (54321);Путь 2"},
         L"12345", L"2", L""},  // ")" before "(" gives no code
        {{L"Направление: Москва (Петушки);Путь1"}, L"Петушки", L"", L""},
        {{L"Направление: короткое (1)"}, L"", L"", L""},
        {{L"Направление:(12345)"}, L"", L"", L""},  // under 20 characters
        {{L"ПЧ-7", L"Направление: Москва - Петушки (12345);Путь 1", L"Станция: Петушки"}, L"", L"", L"7"},
        {{L"ПЧ-", L"ПЧ-12"}, L"", L"", L"12"},
        {{L"ПЧ"}, L"", L"", L""},
        // White space around a code is no part of it, a tab or a no-break space as a plain space.
        {{L"Направление: Москва - Петушки ( 12345 );Путь  1 ", L"ПЧ- 12 "}, L"12345", L"1", L"12"},
        {{L"Направление: Москва - Петушки (\t12345\u00A0);Путь \u00A01\t", L"ПЧ-\u00A012\t"}, L"12345", L"1",
         L"12"},
        {{L"Направление: Москва - Петушки (\u300012345\u2003);Путь\u30001"}, L"12345", L"1", L""},
    };
    for (const auto& c : cases) {
        VCsvTable table;
        table.kind = 9;
        for (const wchar_t* line : c.lines) table.rows.push_back(SplitCsvLine(line));
        run_.ProcessTable(table);
        EXPECT_EQ(run_.m_directionCode, c.direction) << c.lines.back();
        EXPECT_EQ(run_.m_wayNumber, c.way) << c.lines.back();
        EXPECT_EQ(run_.m_pchNumber, c.pch) << c.lines.back();
    }
}

// The title, the lines above the first direction line (column captions of
// every form, even a line that looks like data), header lines, blank lines
// and lines of column titles (ПЧ first) are no data, and the lines of a
// station's block are not read: none of them is told or counted. A line
// under a direction line whose code does not read is told by its line and
// counted.
TEST_F(PassportCsvHeaders, DataLinesAreReadOnlyUnderADirection) {
    Lines({L"Участки пути с железобетонными шпалами;;;", L"№ п/п;Путь;Начало;Конец;Тип шпал;Примечание",
           L"Начало, км;Начало, м;Конец, км;Конец, м", L";Путь;Начало;Конец;;", L"x;1;101.100;101.900;до 1996;x",
           L"ПЧ-7", L"x;1;102.100;102.900;до 1996;x", L"Направление: Москва - Петушки (12345);Путь 1",
           L"ПЧ;Путь;Начало;Конец;Тип шпал;Примечание", L";;;;;", L"", L"x;1;103.100;103.900;до 1996;x",
           L"Станция: Петушки", L"x;1;104.100;104.900;до 1996;x", L"Направление: Москва - Петушки (12345);Путь 1",
           L"x;1;105.100;105.900;до 1996;x", L"Станция: Петушки", L"Направление: Москва - Петушки (12345;Путь 1",
           L"x;1;106.100;106.900;до 1996;x"});
    std::vector<std::wstring> descriptions;
    for (const VInsertRow& row : run_.m_inserts) descriptions.push_back(row.GetDescription());
    EXPECT_EQ(descriptions, (std::vector<std::wstring>{L"12345-1 ПЧ-7 (100:0-130:0) жбш 103:100-103:900 до 1996",
                                                      L"12345-1 ПЧ-7 (100:0-130:0) жбш 105:100-105:900 до 1996"}))
        << "nothing before the first direction line, nothing after a station line until the next direction";
    EXPECT_EQ(log_.Lines(1), (std::vector<std::wstring>{
                                 L"t.csv, строка 19: не указано направление: в строке «Направление: … (код)» выше "
                                 L"код не прочитан (x; 1; 106.100; 106.900; до 1996; x; )",
                             }));
    EXPECT_TRUE(log_.Lines(2).empty());
    EXPECT_EQ(run_.m_refusedRows, 1u);
}

// A file whose first direction line has no code that reads tells its data
// lines, and its captions above stay silent.
TEST_F(PassportCsvHeaders, AFirstDirectionWithoutACodeTellsItsLines) {
    Lines({L"Участки пути с железобетонными шпалами", L"№ п/п;Путь;Начало;Конец;Тип шпал;Примечание", L"ПЧ-7",
           L"Направление: Москва - Петушки;Путь 1", L"x;1;101.100;101.900;до 1996;x", L"x;1;102.100;102.900;до 1996;x"});
    EXPECT_TRUE(run_.m_inserts.empty());
    const Texts told = log_.Lines(1);
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0].rfind(L"t.csv, строка 5: не указано направление", 0), 0u) << WStringToUTF8(told[0]);
    EXPECT_EQ(told[1].rfind(L"t.csv, строка 6: не указано направление", 0), 0u) << WStringToUTF8(told[1]);
    EXPECT_EQ(run_.m_refusedRows, 2u);
}

TEST_F(PassportCsvHeaders, FilesAreProcessedInKindOrder) {
    const std::string header = "ПЧ-7\nНаправление: Москва - Петушки (12345);Путь 1\n";
    const std::pair<const char*, std::string> files[] = {
        {"speeds.csv", "Установленные по приказу начальника дороги скорости движения\n" + header +
                           "x;1;101;200;102;300;60;60;120;90;80;x\n"},
        {"km.csv", "Нестандартные километры;;\n" + header + "x;1;105;1100;x\n"},
        {"other.csv", "Прочее\n" + header + "x;1;105;1100;x\n"},
        {"km2.csv", "Нестандартные километры\n" + header + "x;1;107;900;x\n"},
    };
    for (const auto& [name, bytes] : files) {
        testing_support::WriteBytes(folder_.File(name), bytes);
        run_.ReadFile(UTF8ToWString(folder_.File(name)));
    }
    run_.ProcessTables();
    std::vector<std::string> tables;
    for (const VInsertRow& row : run_.m_inserts) tables.push_back(row.GetTable());
    EXPECT_EQ(tables, (std::vector<std::string>{"tpl_nst_km", "tpl_nst_km", "apr_speed"}));
}
