/*
 * Generates deterministic rows in memory and then writes them out as XML, so an import of the
 * files and a direct insert of the same rows can be compared. MakeRows deals rows to the ways in
 * turn and WritePackage turns that result into four files. Directions and way codes come from
 * BenchDirection and BenchWayCode, so the files name the same ways as a database filled by
 * AddBenchWays.
 */
#include "ekasuipackage.h"

#include <cstdio>

#include "common/test_support.h"
#include "importbench.h"

Rows MakeRows(size_t count) {
    Rows rows;
    // An odd count gives the extra row to the categories: 5 rows become 2 marks and 3 categories.
    const size_t marks = count / 2;
    for (size_t i = 0; i < marks; ++i) {
        // The mark's ordinal on its own way. Marks stand 20 m apart, 50 to a kilometre: j = 49 is
        // km 1 at 980.5 m, j = 50 is km 2 at 0.5 m, so no two marks of a way share a place.
        const int j = int(i / kBenchWays);
        rows.marks.push_back({int(i % kBenchWays), 1 + j / 50, (j % 50) * 20 + 0.5, "m" + std::to_string(i),
                              (long long)i, int(i + 1)});
    }
    for (size_t i = 0; i < count - marks; ++i) {
        const int j = int(i / kBenchWays);
        // Here j is the kilometre itself, so a way has at most one category in each kilometre and
        // its stretches never overlap.
        rows.categories.push_back({int(i % kBenchWays), j, 1 + j % 4, (long long)i, int(i + 1)});
    }
    return rows;
}

void WritePackage(const std::string& folder, const Rows& rows) {
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    std::string up = head + "<UP_result VersionDate=\"2024-03-01 10:00\">\n";
    // One direction serves ten ways, so kBenchWays has to be a multiple of ten for every way's
    // direction to be listed.
    for (int d = 0; d < kBenchWays / 10; ++d)
        up += "<up UP_NOM=\"" + BenchDirection(d * 10) + "\" NAME=\"Направление " + std::to_string(d) +
              "\" TYPE=\"Направление\" SITEID=\"17\"/>\n";
    testing_support::WriteBytes(folder + "/UP.xml", up + "</UP_result>\n");

    std::string way = head + "<WAY_result VersionDate=\"2024-03-01 10:00\">\n";
    for (int w = 0; w < kBenchWays; ++w)
        way += "<way UP_NOM=\"" + BenchDirection(w) + "\" NOM=\"" + BenchWayCode(w) + "\"/>\n";
    testing_support::WriteBytes(folder + "/WAY.xml", way + "</WAY_result>\n");

    std::string rfid = head + "<RFID_result VersionDate=\"2024-03-01 10:00\">\n";
    for (const Mark& r : rows.marks) {
        char m[32];
        std::snprintf(m, sizeof(m), "%.1f", r.m);
        std::string metre = m;
        // The package carries metres with a decimal comma, so 60.5 is written as "60,5". This
        // relies on snprintf having produced a point, as it does in the "C" numeric locale.
        metre[metre.find('.')] = ',';
        rfid += "<rfid SITEID=\"17\" RFIDID=\"" + std::to_string(r.id) + "\" UP_NOM=\"" + BenchDirection(r.way) +
                "\" PUT_NOM=\"" + BenchWayCode(r.way) + "\" KM=\"" + std::to_string(r.km) + "\" M=\"" + metre +
                "\" ID=\"" + r.name + "\" ROWSTAMP=\"" + std::to_string(r.rowstamp) + "\"/>\n";
    }
    testing_support::WriteBytes(folder + "/RFID.xml", rfid + "</RFID_result>\n");

    std::string cat = head + "<CAT_result VersionDate=\"2024-03-01 10:00\">\n";
    for (const Category& r : rows.categories)
        cat += "<cat SITEID=\"17\" CATID=\"" + std::to_string(r.id) + "\" UP_NOM=\"" + BenchDirection(r.way) +
               "\" PUT_NOM=\"" + BenchWayCode(r.way) + "\" BEGIN_KM=\"" + std::to_string(r.km) +
               "\" BEGIN_M=\"0\" END_KM=\"" + std::to_string(r.km) + "\" END_M=\"500\" CAT=\"" +
               std::to_string(r.category) + "\" ROWSTAMP=\"" + std::to_string(r.rowstamp) + "\"/>\n";
    testing_support::WriteBytes(folder + "/CAT.xml", cat + "</CAT_result>\n");
}
