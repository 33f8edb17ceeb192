#pragma once
// What the KVL-P package import tests stand on: the import fixture's fresh
// passport database, package tables written in parts by the test, a KVL-P
// import context on both, and the workers run on the calling thread.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "implib/kvlp/kvlpimportcontext.h"
#include "implib/kvlp/kvlpworker.h"
#include "importfixture.h"

namespace implibtest {

// How a table's parts are written.
struct KvlpParts {
    // Rows of each part; empty: all rows in one part.
    std::vector<size_t> rows = {};
    // File names of the parts; empty: NAME.00.xml, NAME.01.xml, ...
    std::vector<std::string> names = {};
    // package_count of every header; -1: the number of parts.
    int count = -1;
    std::string road = "17";
    std::string version = "2024.1";
    // The whole file in Windows-1251, so declared.
    bool cp1251 = false;
};

// The counters a worker left.
struct KvlpCells {
    std::uint32_t processed = 0;
    std::uint32_t total = 0;
    bool started = false;
};

class KvlpImportTest : public ImportTest {
protected:
    void SetUp() override;

    // TABLE.NN.xml: root "objects" with the package header, one element per
    // row named as the table in lower case.
    void WriteTable(const std::string& table, const std::vector<PackageRow>& rows, const KvlpParts& parts = {});
    // PODR and PODRGR: distance 1 (ИЧ) with its section from km 1 to km 9
    // on way 1 of the direction.
    void WriteUnits(const std::string& direction, const KvlpParts& parts = {});
    // A context on the database and the package folder with the driver's
    // sleeps cut short, import number -1, clear data off, and the road 17.
    std::unique_ptr<VKVLPImportContext> MakeKvlpContext();
    // Registers a direction (type 0 unless given) and a way in the database
    // and in the context's maps; the way's id.
    std::int32_t AddKvlpWay(VKVLPImportContext& context, const std::wstring& direction, const std::wstring& way,
                            int type = 0);
    // A period of the table for the way.
    void AddPeriod(const std::wstring& periodTable, std::int32_t way, const std::wstring& start,
                   const std::wstring& end);
    // Runs the worker on the calling thread, in a user-interface transaction
    // started anew, and checks what every way out of a worker leaves: its
    // done flag set, its transaction ended.
    KvlpCells RunKvlpWorker(VKVLPWorkerFunction worker, VKVLPImportContext& context);
};

}  // namespace implibtest
