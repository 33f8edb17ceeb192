#pragma once
// The collection half of the passport CSV import without a database: a run
// with two PCH sections of the test's own (direction 12345, ПЧ-7, ways 1 and
// 2 with the way ids 5 and 6, kilometres 100 to 130), files handed to it as
// rows, and what it collected in a readable form: every period subquery
// written as P[table,way] or P[table,way,train type], every condition of the
// sections' ranges as R[km,m] (kilometre and metre columns) or K[km].
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "implib/passportcsv/passportcsvimport.h"

namespace implibtest {

// The run's date.
constexpr const char* kPassportCsvToday = "2024-05-10";

class PassportCsvRun : public testing::Test {
protected:
    PassportCsvRun();

    // A file of the kind: its title, "ПЧ-7", the direction line of 12345
    // with "Путь <way>" (no way cell when `way` is empty) and the lines,
    // each split at ";".
    VCsvTable Table(int kind, const std::vector<std::wstring>& lines, const std::wstring& way = L"1") const;
    void Process(int kind, const std::vector<std::wstring>& lines, const std::wstring& way = L"1");

    std::vector<std::wstring> Inserts() const;
    std::vector<std::wstring> Deletions() const;
    // "table/train type/way id".
    std::vector<std::string> Periods() const;

    VPassportCsvImport run_;
};

}  // namespace implibtest
