/*
 * Writes rowset files into a folder and runs the table conversion over them inside the test's own
 * transaction. SetUp wraps that transaction in ui_, and Context hands it to a conversion context
 * together with the database and the folder. Context reads the main ways at once, so the files
 * have to be written before it is called. Convert makes such a context, leaves only the chosen
 * kinds switched on and runs the conversion, and Column reads the results back for comparison.
 */
#include "kvlpconvertfixture.h"

#include "implib/kvlpconvert/kvlpconvertdriver.h"

namespace implibtest {

// The size is repeated in the header's declaration, so adding a table means changing both.
const wchar_t* const kConvertedTables[16] = {
    L"TPL_NST_KM",         L"TPL_SWITCH",          L"APR_ZLINE_PLAN",     L"APR_ZLINE_LEVEL",
    L"APR_SPEED",          L"APR_CROSSTIE",        L"APR_CHECK_SECTIONS", L"APR_CHAM_JOINT",
    L"TPL_STATION_SECTION", L"APR_TESTRUN",        L"BLD_BRIDGE_SECTION", L"BLD_TUNNEL_SECTION",
    L"APR_CROSSINGS",      L"APR_NORMA_WIDTH",     L"APR_NORMA_LEVEL",    L"APR_STRAIGHT_SIDE"};

std::string RowsetXml(const std::vector<PackageRow>& rows) {
    // The root declares the s, rs and z prefixes used below; without them the file would not be
    // valid namespaced XML.
    std::string xml =
        "<xml xmlns:s=\"uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882\" xmlns:rs=\"urn:schemas-microsoft-com:rowset\" "
        "xmlns:z=\"#RowsetSchema\">\n<s:Schema id=\"RowsetSchema\"><s:ElementType name=\"row\"/></s:Schema>\n"
        "<rs:data>\n";
    for (const PackageRow& row : rows) {
        xml += "<z:row";
        // Values are escaped, so they may hold quotes or "&". Names go in as given and must be
        // valid attribute names.
        for (const auto& [name, value] : row) xml += " " + name + "=\"" + EscapeXml(value) + "\"";
        xml += "/>\n";
    }
    return Utf8Xml(xml + "</rs:data>\n</xml>\n");
}

void KvlpConvertTest::SetUp() {
    PassportSuite::SetUp();
    // Not owned: the context works in the test's transaction.
    ui_ = std::shared_ptr<VIBTransaction>(std::shared_ptr<VIBTransaction>(), &t_);
}

void KvlpConvertTest::WriteRowset(const std::string& name, const std::vector<PackageRow>& rows) {
    files_.Write(name, RowsetXml(rows));
}

void KvlpConvertTest::WriteMainWays(const std::vector<std::vector<std::string>>& ways) {
    std::vector<PackageRow> rows;
    // Each inner list needs four values in the order of the header's comment. A shorter one throws
    // std::out_of_range from at().
    for (const auto& way : ways)
        rows.push_back({{"PUTGL_ID", way.at(0)},
                        {"NHAPR", way.at(1)},
                        {"NPUT", way.at(2)},
                        {"H_PUT_TYPE", "Главный"},
                        {"NAME", way.at(3)}});
    WriteRowset("kv_putgl.xml", rows);
}

void KvlpConvertTest::WriteEveryKind() {
    const PackageRow way = {{"PUTGL_ID", "100"}};
    // The list is taken by value, so the way's PUTGL_ID can be put in front of each row before the
    // list is returned. The ID 100 ties the rows to the main way written below.
    const auto rows = [&](std::vector<PackageRow> list) {
        for (PackageRow& row : list) row.insert(row.begin(), way.begin(), way.end());
        return list;
    };
    const PackageRow stretch = {{"KMN", "1"}, {"MN", "0"}, {"KMK", "5"}, {"MK", "0"}};
    // Puts the values after a common stretch from km 1 m 0 to km 5 m 0, for files whose rows need
    // no place of their own.
    const auto withStretch = [&](PackageRow values) {
        PackageRow row = stretch;
        row.insert(row.end(), values.begin(), values.end());
        return row;
    };
    WriteMainWays({{"100", "30320", "1", "Москва - Тверь"}});
    WriteRowset("kv_kmnest.xml", rows({{{"KM", "125"}, {"L", "1080"}}}));
    WriteRowset("kv_nesykm.xml", rows({{{"KM", "7"}}}));
    WriteRowset("kv_str.xml",
                rows({{{"H_ID_OTB", "2"}, {"H_ID_POSH", "2"}, {"KM", "12"}, {"M", "300"}, {"NOM", "1"},
                       {"TYPE", "1/11"}, {"STAN_ID", "S1"}},
                      {{"H_ID_OTB", "3"}, {"H_ID_POSH", "1"}, {"KM", "13"}, {"M", "40"}, {"NOM", "2"},
                       {"TYPE", "Гр.пути"}, {"STAN_ID", "S1"}}}));
    WriteRowset("kv_p_kriv.xml", rows({{{"BOOL_KRIV", "1"}, {"KMN", "20"}, {"MN", "0"}, {"KMK", "21"}, {"MK", "0"},
                                         {"L1", "50"}, {"L2", "60"}, {"R", "600.5"}, {"IZNOS", "0"}, {"SHIR", "1520"}}}));
    // The stretch is the same as in kv_p_kriv.xml above, km 20 to km 21, and so are the lengths 50
    // and 60, so the two rows describe one place.
    WriteRowset("kv_u_kriv.xml", rows({{{"KMN", "20"}, {"MN", "0"}, {"KMK", "21"}, {"MK", "0"}, {"LU1", "50"},
                                         {"LU2", "60"}, {"VOZV", "120"}}}));
    WriteRowset("kv_vus.xml", rows({withStretch({{"VPASS", "80"}, {"VGR", "70"}, {"VPOR", "60"}})}));
    WriteRowset("kv_gb.xml", rows({withStretch({{"GOD", "1"}})}));
    WriteRowset("kv_ku.xml",
                rows({withStretch({{"MO_S", "1520.5"}, {"MO_U", "2.25"}, {"SKO_S", "1.5"}, {"SKO_U", "0.75"}})}));
    WriteRowset("kv_ups.xml", rows({{{"KMN", "3"}, {"MN", "100"}, {"KMK", "3"}, {"MK", "125"}}}));
    WriteRowset("kv_stankm.xml", rows({{{"ST_KOD", "1"}, {"STAN_ID", "S1"}, {"KM", "12"}, {"M", "800"}}}));
    // This file is written without the rows helper, so its row has no PUTGL_ID. ST_KOD 1 and
    // STAN_ID S1 link it to kv_stankm.xml, and S1 also links it to the rows of kv_str.xml.
    WriteRowset("kv_stan.xml", {{{"ST_KOD", "1"}, {"STAN_ID", "S1"}, {"NAME", "Ромашково"}}});
    WriteRowset("kv_pko.xml", rows({withStretch({{"H_ID_VPRED", "5"}, {"DATE_ND", "2023-05-01T00:00:00"},
                                                 {"DATE_KD", "2023-06-01T00:00:00"}, {"V", "40"}})}));
    // KOD_PREDUPR 5 answers the H_ID_VPRED of the kv_pko.xml row. The name has spaces at both
    // ends.
    WriteRowset("kv_predupr_spr.xml", {{{"KOD_PREDUPR", "5"}, {"Small_Naim", " Обкатка 2 "}}});
    // One file feeds several tables by its TYPE. The first and third stretches cross a kilometre
    // boundary, the third from km 7 m 999 to km 8 m 1.
    WriteRowset("kv_most.xml", rows({{{"TYPE", "б"}, {"KMN", "10"}, {"MN", "900"}, {"KMK", "11"}, {"MK", "100"}},
                                      {{"TYPE", "тоннель"}, {"KMN", "30"}, {"MN", "0"}, {"KMK", "31"}, {"MK", "0"}},
                                      {{"TYPE", "переезд"}, {"KMN", "7"}, {"MN", "999"}, {"KMK", "8"}, {"MK", "1"}}}));
    WriteRowset("kv_nsk.xml", rows({withStretch({{"NORMA", "1520"}})}));
    WriteRowset("kv_uvn.xml", rows({withStretch({{"ID_NIT", "-1"}})}));
    WriteRowset("kv_ril.xml", rows({{{"KMN", "40"}, {"MN", "0"}, {"KMK", "41"}, {"MK", "0"}}}));
    // The road is inserted only if it is not there yet. The station below has no such check, so a
    // second call in one test would insert it again.
    if (Value(L"select count(*) from ADM_ROAD where code = '17'") == L"0")
        Exec(L"insert into ADM_ROAD(code, name) values('17', 'Октябрьская')");
    // Taking the road's ID by a select avoids reading it back first; the station's code 1 equals
    // the ST_KOD of the files.
    Exec(L"insert into ADM_STATION(adm_road_id, code, name) select id, '1', 'Ромашково' from ADM_ROAD where code = "
         L"'17'");
}

std::unique_ptr<VKVLPConvertContext> KvlpConvertTest::Context() {
    auto context = std::make_unique<VKVLPConvertContext>(db_, ui_, files_.WFolder());
    context->ReadMainWays();
    return context;
}

void KvlpConvertTest::Convert(const std::vector<size_t>& kinds) {
    auto context = Context();
    // A context starts with every kind chosen, so the flags are cleared before the wanted ones are
    // set. An index out of range throws from at().
    context->m_kinds.fill(false);
    for (size_t kind : kinds) context->m_kinds.at(kind) = true;
    KVLP_ConvertTables(*context);
}

std::vector<std::wstring> KvlpConvertTest::Column(const std::wstring& sql) {
    std::vector<std::wstring> column;
    // Rows keep the order of the query, so a test that compares whole lists needs an "order by".
    for (const auto& row : Rows(sql)) column.push_back(row.at(0));
    return column;
}

}  // namespace implibtest
