#pragma once
// A generated EKASUI package of the import benchmarks: RFID marks and way
// categories spread over the benchmark ways (importbench.h), with the files
// UP.xml, WAY.xml, RFID.xml and CAT.xml.
#include <cstddef>
#include <string>
#include <vector>

// The two kinds' places in the import's list of data kinds.
constexpr size_t kRfidKind = 19;
constexpr size_t kWayCatKind = 13;

// The rows of both kinds as the package gives them and as the baseline
// inserts them.
struct Mark {
    int way, km;
    double m;
    std::string name;
    long long rowstamp;
    int id;
};
struct Category {
    int way, km, category;
    long long rowstamp;
    int id;
};

struct Rows {
    std::vector<Mark> marks;
    std::vector<Category> categories;
};

// The rows of a package of `count` rows, split evenly between the two kinds.
Rows MakeRows(size_t count);
// Writes the package's files into the folder.
void WritePackage(const std::string& folder, const Rows& rows);
