// The KVL-P table conversion as a whole: ways in order under the progress
// window, every kind on a folder, keeping ids, and the user-interface
// transaction it leaves pending.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>

#include "baselib/text.h"
#include "common/dbsupport.h"
#include "common/test_support.h"
#include "implib/common/directionlock.h"
#include "implib/kvlpconvert/kvlpconvertdriver.h"
#include "implib/kvlpconvertfixture.h"
#include "implib/progresslog.h"

using namespace implibtest;

namespace {

class KvlpConvertDriver : public KvlpConvertTest {
protected:
    // Every row id of every converted table, as the transaction sees them.
    std::map<std::wstring, std::vector<std::wstring>> Ids(VIBTransaction& transaction) {
        std::map<std::wstring, std::vector<std::wstring>> ids;
        for (const wchar_t* table : kConvertedTables) {
            ids[table];
            for (const auto& row : TextRows(*db_, transaction, L"select ID from " + std::wstring(table) + L" order by ID"))
                ids[table].push_back(row.at(0));
        }
        return ids;
    }
    std::map<std::wstring, std::vector<std::wstring>> Ids() { return Ids(t_); }
};

}  // namespace

TEST_F(KvlpConvertDriver, AllWaysInCodeUnitOrderWithEveryKindStepped) {
    WriteMainWays({{"1", "2", "1", "Два"}, {"2", "10", "1", "Десять"}, {"3", "2", "2", "Два"}});
    ProgressWindows windows;
    Convert({0, 2});

    std::vector<std::string> expected = {"window 2 Загрузка данных КВЛ-П в ЗЕМТ-7", "range 0 3", "range 1 13"};
    const std::pair<const char*, const char*> ways[] = {{"10 - 1", "3"}, {"2 - 1", "2"}, {"2 - 2", "1"}};
    for (const auto& [way, left] : ways) {
        expected.push_back(std::string("message 0 Направление ") + way + " (Осталось " + left + ")");
        expected.push_back("step 0");
        expected.push_back("position 1 1");
        for (size_t kind = 0; kind < 13; ++kind) {
            if (kind == 0) expected.push_back("message 1 Километры");
            if (kind == 2) expected.push_back("message 1 Кривые");
            expected.push_back("step 1");
        }
    }
    expected.push_back("closed");
    EXPECT_EQ(windows.Calls(), expected);
    // The curve kind has its period before it looks for its files.
    EXPECT_EQ(Column(L"select d.code || ' - ' || w.code from APR_ZLINE_PERIOD p join ADM_WAY w on w.id = p.adm_way_id "
                     L"join ADM_DIRECTION d on d.id = w.adm_direction_id order by p.id"),
              (std::vector<std::wstring>{L"10 - 1", L"2 - 1", L"2 - 2"}));
}

TEST_F(KvlpConvertDriver, ConvertingAFolderTwiceKeepsEveryRowId) {
    WriteEveryKind();
    Convert({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    const auto first = Ids();
    for (const auto& [table, ids] : first) EXPECT_FALSE(ids.empty()) << table;
    dbtest::LogCapture log;
    Convert({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    EXPECT_EQ(Ids(), first);
    EXPECT_EQ(log.Lines(1), std::vector<std::wstring>{});
}

// A folder written with Й and Ё decomposed (a letter and its combining
// mark) converts to exactly what its twin written composed converts to: the
// main way type and the bridge kinds are recognised in both.
TEST_F(KvlpConvertDriver, AnNfdFolderConvertsToWhatItsNfcTwinConvertsTo) {
    WriteEveryKind();
    WriteRowset("kv_most.xml", {{{"PUTGL_ID", "100"}, {"TYPE", "балластный"}, {"KMN", "10"}, {"MN", "900"},
                                 {"KMK", "11"}, {"MK", "100"}},
                                {{"PUTGL_ID", "100"}, {"TYPE", "безбалластный"}, {"KMN", "50"}, {"MN", "0"},
                                 {"KMK", "50"}, {"MK", "20"}},
                                {{"PUTGL_ID", "100"}, {"TYPE", "тоннель"}, {"KMN", "30"}, {"MN", "0"},
                                 {"KMK", "31"}, {"MK", "0"}},
                                {{"PUTGL_ID", "100"}, {"TYPE", "переезд"}, {"KMN", "7"}, {"MN", "999"},
                                 {"KMK", "8"}, {"MK", "1"}}});
    const auto contents = [&] {
        std::map<std::wstring, std::vector<std::vector<std::wstring>>> tables;
        for (const wchar_t* table : kConvertedTables) tables[table] = TableContents(*db_, t_, table);
        return tables;
    };
    // The way both runs find, so that the rows that refer to it agree.
    AddWay(L"30320", L"1");
    Exec(L"savepoint before_conversion");
    Convert({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    const auto composed = contents();
    for (const auto& [table, rows] : composed) EXPECT_FALSE(rows.empty()) << WStringToUTF8(table);
    EXPECT_EQ(composed.at(L"BLD_BRIDGE_SECTION").size(), 2u);
    Exec(L"rollback to savepoint before_conversion");

    for (const auto& file : std::filesystem::directory_iterator(files_.Path())) {
        const std::string path = file.path().string();
        testing_support::WriteBytes(path, Decomposed(testing_support::ReadBytes(path)));
    }
    ASSERT_NE(testing_support::ReadBytes(files_.File("kv_putgl.xml")).find("Главныи\xCC\x86"), std::string::npos);
    dbtest::LogCapture log;
    Convert({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    EXPECT_EQ(contents(), composed);
    EXPECT_EQ(log.Lines(1), std::vector<std::wstring>{});
}

// A value longer than its column leaves its row unmatched and is named at
// the level the results show, by its attribute and file; the way's other
// rows are stored.
TEST_F(KvlpConvertDriver, AnOverLongValueIsNamedByItsAttributeAndFile) {
    WriteMainWays({{"100", "30320", "1", "Москва - Тверь"}});
    const std::string number(33, '7');
    WriteRowset("kv_str.xml", {{{"PUTGL_ID", "100"}, {"H_ID_OTB", "2"}, {"H_ID_POSH", "2"}, {"KM", "12"},
                                {"M", "300"}, {"NOM", number}, {"TYPE", "1/11"}},
                               {{"PUTGL_ID", "100"}, {"H_ID_OTB", "2"}, {"H_ID_POSH", "2"}, {"KM", "13"},
                                {"M", "300"}, {"NOM", "2"}, {"TYPE", "1/11"}}});
    dbtest::LogCapture log;
    Convert({1});
    EXPECT_EQ(Column(L"select num from TPL_SWITCH"), std::vector<std::wstring>{L"2"});
    EXPECT_EQ(log.Lines(1),
              (std::vector<std::wstring>{
                  L"Ошибочное значение в БД КВЛ-П: Поле «NOM (kv_str.xml)»: значение «" + std::wstring(33, L'7') +
                      L"» длиннее допустимого: 33 знаков при допустимых 32; путь 30320 - 1.",
                  L"Строки TPL_SWITCH пути 30320 - 1, которых нет в файле, не удалены: не все строки файла "
                  L"сопоставлены с БД."}));
}

// Keys the database would alter are refused where they are read, named by
// attribute and file: a way "1" + U+0301 converts nothing onto way 1, a
// switch number with a mark leaves its row unmatched. Two rows of one key in
// a file are stored once: the repeat is told, a row with other values is
// refused at its place.
TEST_F(KvlpConvertDriver, KeysTheDatabaseWouldAlterAndKeysTwiceInAFileAreToldAtTheirPlace) {
    WriteMainWays({{"100", "30320", "1", "Москва - Тверь"}, {"101", "30320", "1\xCC\x81", "Москва - Тверь"}});
    const auto switchAt = [](const std::string& way, const std::string& km, const std::string& number) {
        return PackageRow{{"PUTGL_ID", way}, {"H_ID_OTB", "2"}, {"H_ID_POSH", "2"}, {"KM", km},
                          {"M", "300"},      {"NOM", number},   {"TYPE", "1/11"}};
    };
    WriteRowset("kv_str.xml",
                {switchAt("100", "12", "2"), switchAt("100", "13", "3\xCC\x81"), switchAt("101", "14", "4")});
    const auto speed = [](const std::string& passenger) {
        return PackageRow{{"PUTGL_ID", "100"}, {"KMN", "1"}, {"MN", "0"},
                          {"KMK", "2"},        {"MK", "0"},  {"VPASS", passenger}};
    };
    WriteRowset("kv_vus.xml", {speed("80"), speed("80"), speed("60")});
    dbtest::LogCapture log;
    Convert({1, 3});
    EXPECT_EQ(Column(L"select w.code || ':' || s.num from TPL_SWITCH s join TPL_SWITCH_PERIOD p on p.id = "
                     L"s.tpl_switch_period_id join ADM_WAY w on w.id = p.adm_way_id"),
              std::vector<std::wstring>{L"1:2"});
    EXPECT_EQ(Column(L"select speed1 from APR_SPEED"), std::vector<std::wstring>{L"80"});
    const std::wstring lacking = L"», в кодировке базы данных нет знаков U+0301";
    EXPECT_EQ(log.Lines(1),
              (std::vector<std::wstring>{
                  L"Поле «NPUT (kv_putgl.xml)»: значение «1\u0301» не записано: в базе данных оно стало бы «1" +
                      lacking + L"; путь не загружен.",
                  L"Поле «NOM (kv_str.xml)»: значение «3\u0301» не записано: в базе данных оно стало бы «3" + lacking +
                      L"; путь 30320 - 1.",
                  L"Строки TPL_SWITCH пути 30320 - 1, которых нет в файле, не удалены: не все строки файла "
                  L"сопоставлены с БД.",
                  L"kv_vus.xml, путь 30320 - 1, 1 км 0 м – 2 км 0 м: строка не занесена: в базе данных для этого места "
                  L"уже записаны другие значения"}));
    EXPECT_EQ(log.Lines(2), std::vector<std::wstring>{L"kv_vus.xml, путь 30320 - 1, 1 км 0 м – 2 км 0 м: строка "
                                                      L"повторяет уже занесённую строку файла и ещё раз не занесена"});
}

TEST_F(KvlpConvertDriver, OneChosenWayOnly) {
    WriteMainWays({{"1", "2", "1", "Два"}, {"2", "10", "1", "Десять"}});
    // File names are found in any letter case.
    WriteRowset("KV_RIL.XML", {{{"PUTGL_ID", "1"}, {"KMN", "1"}, {"MN", "0"}, {"KMK", "2"}, {"MK", "0"}},
                               {{"PUTGL_ID", "2"}, {"KMN", "1"}, {"MN", "0"}, {"KMK", "2"}, {"MK", "0"}}});
    auto context = Context();
    context->m_chosenWay = L"10 - 1";
    context->m_kinds.fill(false);
    context->m_kinds[12] = true;
    KVLP_ConvertTables(*context);
    EXPECT_EQ(Column(L"select d.code || ' - ' || w.code from APR_STRAIGHT_SIDE s join APR_STRAIGHT_SIDE_PERIOD p on "
                     L"p.id = s.apr_straight_side_period_id join ADM_WAY w on w.id = p.adm_way_id join ADM_DIRECTION "
                     L"d on d.id = w.adm_direction_id"),
              std::vector<std::wstring>{L"10 - 1"});
}

TEST_F(KvlpConvertDriver, MissingDirectionsTakeTheirNameOrSkipTheKind) {
    WriteRowset("kv_putgl.xml", {{{"PUTGL_ID", "1"}, {"NHAPR", "50"}, {"NPUT", "1"}, {"H_PUT_TYPE", "Главный"},
                                  {"NAME", "Новое направление"}},
                                 {{"PUTGL_ID", "2"}, {"NHAPR", "51"}, {"NPUT", "1"}, {"H_PUT_TYPE", "Главный"}}});
    const PackageRow speed = {{"KMN", "1"}, {"MN", "0"}, {"KMK", "2"}, {"MK", "0"}, {"VPASS", "80"}};
    WriteRowset("kv_vus.xml", {Merged({{"PUTGL_ID", "1"}}, speed), Merged({{"PUTGL_ID", "2"}}, speed)});
    dbtest::LogCapture log;
    Convert({3});
    EXPECT_EQ(Rows(L"select d.code, d.name, count(s.id) from APR_SPEED s join APR_SPEED_PERIOD p on p.id = "
                   L"s.apr_speed_period_id join ADM_WAY w on w.id = p.adm_way_id join ADM_DIRECTION d on d.id = "
                   L"w.adm_direction_id group by d.code, d.name"),
              (std::vector<std::vector<std::wstring>>{{L"50", L"Новое направление", L"1"}}));
    EXPECT_EQ(Value(L"select count(*) from ADM_DIRECTION where code = '51'"), L"0");
    EXPECT_EQ(log.Lines(1), std::vector<std::wstring>{
                                L"ADM_DIRECTION.CODE \"51\" не существует. Создать невозможно - нет имени в БД КВЛ-П."});
}

TEST_F(KvlpConvertDriver, StartsTheUserInterfaceTransactionAndRollbackRestores) {
    WriteEveryKind();
    const auto before = Ids();
    const std::wstring ways = Value(L"select count(*) from ADM_WAY");

    auto closed = std::make_shared<VIBTransaction>();
    VKVLPConvertContext context(db_, closed, files_.WFolder());
    context.ReadMainWays();
    KVLP_ConvertTables(context);
    ASSERT_TRUE(closed->IsActive());
    EXPECT_TRUE(closed->changed);
    EXPECT_FALSE(Ids(*closed).at(L"APR_SPEED").empty());
    db_->Rollback(*closed);

    VIBTransaction fresh = db_->StartTransaction();
    EXPECT_EQ(Ids(fresh), before);
    EXPECT_EQ(TextRows(*db_, fresh, L"select count(*) from ADM_WAY"), (std::vector<std::vector<std::wstring>>{{ways}}));
    db_->Rollback(fresh);
}

namespace {

using namespace std::chrono_literals;

// The conversion beside another clerk's import, each on a database of its
// own test with a second connection.
class KvlpConvertDirections : public ImportTest {};

// The conversion holds the directions of its ways in the window's
// transaction, as every import holds the directions it writes: a way of a
// direction another import holds is left out and told, a way of a free
// direction and one of a direction not yet in the database are converted;
// and until the clerk saves, another import of a converted direction, the
// new one too, waits for the window.
TEST_F(KvlpConvertDirections, AWayOfAHeldDirectionIsLeftOutAndAConvertedOneIsHeldUntilSaved) {
    AddWay(L"1001", L"1");
    AddWay(L"1002", L"1");
    std::vector<PackageRow> ways, speeds;
    for (const std::string direction : {"1001", "1002", "1003"}) {
        ways.push_back({{"PUTGL_ID", direction},
                        {"NHAPR", direction},
                        {"NPUT", "1"},
                        {"NAME", "Направление " + direction},
                        {"H_PUT_TYPE", "Главный"}});
        speeds.push_back({{"PUTGL_ID", direction}, {"KMN", "1"}, {"MN", "0"}, {"KMK", "2"}, {"MK", "0"}, {"VPASS", "80"}});
    }
    package_.Write("kv_putgl.xml", RowsetXml(ways));
    package_.Write("kv_vus.xml", RowsetXml(speeds));
    // The window's transaction sees the ways made.
    db_->Commit(*ui_);
    *ui_ = db_->StartTransaction();

    const auto other = OtherConnection();
    VIBTransaction otherUi = other->StartTransaction();
    const auto taken = LockDirectionsInTransaction(
        other, otherUi, {L"1001"}, {L"импорт паспортных данных КВЛП (CSV)", VDirectionsHeld::UntilSaved}, 1s);
    ASSERT_TRUE(taken.empty()) << WStringToUTF8(taken.begin()->second.Sentence());

    VKVLPConvertContext context(db_, ui_, package_.WFolder());
    ASSERT_TRUE(context.ReadMainWays());
    context.m_chosenWay = kKVLPAllWays;
    context.m_kinds.fill(false);
    context.m_kinds[3] = true;
    context.m_heldPatience = 1s;
    dbtest::LogCapture log;
    KVLP_ConvertTables(context);
    const std::wstring converted =
        L"select d.code from APR_SPEED s join APR_SPEED_PERIOD p on p.id = s.apr_speed_period_id join ADM_WAY w on "
        L"w.id = p.adm_way_id join ADM_DIRECTION d on d.id = w.adm_direction_id order by 1";
    EXPECT_EQ(TextRows(*db_, *ui_, converted), (std::vector<std::vector<std::wstring>>{{L"1002"}, {L"1003"}}));
    const std::vector<std::wstring> told = log.Lines(1);
    ASSERT_EQ(told.size(), 1u) << testing::PrintToString(told);
    EXPECT_EQ(told[0].rfind(L"Путь 1001 - 1 не загружен: направление 1001 дольше 1 с держит импорт паспортных данных "
                            L"КВЛП (CSV) пользователя ",
                            0),
              0u)
        << WStringToUTF8(told[0]);
    other->Rollback(otherUi);

    for (const wchar_t* direction : {L"1002", L"1003"}) {
        VPackageDirectionLock next(other, {L"импорт пакета ЕКАСУИ bpd_18_1.zip"}, 1s);
        const std::optional<VDirectionRefusal> held = next.Take({direction});
        ASSERT_TRUE(held.has_value()) << "the unsaved conversion holds direction " << WStringToUTF8(direction);
        EXPECT_NE(held->Sentence().find(L"импорт таблиц КВЛ-П в ЗЕМТ-7"), std::wstring::npos)
            << WStringToUTF8(held->Sentence());
    }
    db_->Commit(*ui_);
    {
        VPackageDirectionLock next(other, {L"импорт пакета ЕКАСУИ bpd_18_1.zip"}, 1s);
        const std::optional<VDirectionRefusal> held = next.Take({L"1002", L"1003"});
        EXPECT_FALSE(held.has_value()) << WStringToUTF8(held->Sentence());
    }
    EXPECT_EQ(Rows(converted), (std::vector<std::vector<std::wstring>>{{L"1002"}, {L"1003"}})) << "saved";
    other->Disconnect();
}

// A window whose transaction began before another import of a way's
// direction ended (it loaded the way's sections and its current period) sees
// that import's work, though its own snapshot shows none of it: without
// changes it is begun anew and the speeds go into that import's period; with
// the clerk's unsaved edit the way is left out and the clerk told to save.
TEST_F(KvlpConvertDirections, AWindowOlderThanAnotherImportOfTheDirectionUsesItsPeriodOrIsToldToSave) {
    Exec(L"insert into ADM_ROAD(code, name) values('17', 'Дорога 17')");
    Exec(L"insert into ADM_DISTANTION(adm_road_id, code, name) values((select id from ADM_ROAD where code = '17'), "
         L"'17', 'ПЧ-17')");
    std::vector<PackageRow> ways, speeds;
    for (const std::string direction : {"1001", "1002"}) {
        AddWay(UTF8ToWString(direction), L"1");
        ways.push_back({{"PUTGL_ID", direction}, {"NHAPR", direction}, {"NPUT", "1"}, {"H_PUT_TYPE", "Главный"}});
        speeds.push_back(
            {{"PUTGL_ID", direction}, {"KMN", "1"}, {"MN", "0"}, {"KMK", "2"}, {"MK", "0"}, {"VPASS", "80"}});
    }
    package_.Write("kv_putgl.xml", RowsetXml(ways));
    package_.Write("kv_vus.xml", RowsetXml(speeds));
    const auto other = OtherConnection();
    for (const bool edited : {false, true}) {
        const std::wstring direction = edited ? L"1002" : L"1001";
        SCOPED_TRACE(edited ? "the window holds an edit" : "the window holds no change");
        if (ui_->IsActive()) db_->Commit(*ui_);
        *ui_ = db_->StartTransaction();
        ASSERT_EQ(TextRows(*db_, *ui_, L"select count(*) from TPL_DIST_SECTION"),
                  (std::vector<std::vector<std::wstring>>{{edited ? L"1" : L"0"}}));
        if (edited) db_->ExecuteImmediate(*ui_, L"insert into ADM_ROAD(code, name) values('99', 'Правка')");

        // The other import of the direction, ended.
        const std::wstring way = L"(select w.id from ADM_WAY w join ADM_DIRECTION d on d.id = w.adm_direction_id "
                                 L"where d.code = '" +
                                 direction + L"')";
        VIBTransaction import = other->StartTransaction();
        const auto taken = LockDirectionsInTransaction(other, import, {direction},
                                                  {L"импорт пакета ЕКАСУИ bpd_17_1.zip", VDirectionsHeld::ToTheEnd}, 1s);
        ASSERT_TRUE(taken.empty()) << WStringToUTF8(taken.begin()->second.Sentence());
        other->ExecuteImmediate(import, L"insert into TPL_DIST_SECTION_PERIOD(adm_way_id, start_date, end_date) "
                                        L"values(" +
                                            way + L", '2020-01-01', '9999-12-31')");
        other->ExecuteImmediate(import, L"insert into TPL_DIST_SECTION(tpl_dist_section_period_id, adm_distantion_id, "
                                        L"start_km, start_m, end_km, end_m) values((select id from "
                                        L"TPL_DIST_SECTION_PERIOD where adm_way_id = " +
                                            way +
                                            L"), (select id from ADM_DISTANTION where code = '17'), 1, 0, 20, 0)");
        other->ExecuteImmediate(import, L"insert into APR_SPEED_PERIOD(adm_way_id, start_date, end_date) values(" +
                                            way + L", '2020-01-01', '9999-12-31')");
        other->Commit(import);

        VKVLPConvertContext context(db_, ui_, package_.WFolder());
        ASSERT_TRUE(context.ReadMainWays());
        context.m_chosenWay = direction + L" - 1";
        context.m_kinds.fill(false);
        context.m_kinds[3] = true;
        context.m_heldPatience = 1s;
        dbtest::LogCapture log;
        KVLP_ConvertTables(context);
        const std::vector<std::wstring> told = log.Lines(1);
        if (edited) {
            ASSERT_EQ(told.size(), 1u) << testing::PrintToString(told);
            EXPECT_EQ(told[0],
                      L"Путь 1002 - 1 не загружен: другой импорт загрузил и сохранил направление 1002 после того, как "
                      L"началась эта работа с базой; сохраните или отмените изменения и повторите импорт.");
        } else {
            EXPECT_TRUE(told.empty()) << testing::PrintToString(told);
        }
        db_->Commit(*ui_);
        EXPECT_EQ(Rows(L"select count(*) from APR_SPEED_PERIOD where adm_way_id = " + way),
                  (std::vector<std::vector<std::wstring>>{{L"1"}}))
            << "one current period";
        EXPECT_EQ(Rows(L"select count(*) from APR_SPEED s join APR_SPEED_PERIOD p on p.id = s.apr_speed_period_id "
                       L"where p.adm_way_id = " +
                       way),
                  (std::vector<std::vector<std::wstring>>{{edited ? L"0" : L"1"}}));
    }
    other->Disconnect();
}

}  // namespace
