#pragma once
// What the KVL-P conversion tests stand on: the suite's passport database
// with the test's transaction as the user-interface transaction, a folder of
// rowset files written by the test, and a conversion context on both.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "implib/kvlpconvert/kvlpconvertcontext.h"
#include "importfixture.h"
#include "passportsuite.h"
#include "xmlfixture.h"

namespace implibtest {

// The tables the conversion writes, one a kind (three of bridges and curves).
extern const wchar_t* const kConvertedTables[16];

// A rowset file ("z:row" rows under "rs:data") with the rows' attributes.
std::string RowsetXml(const std::vector<PackageRow>& rows);

class KvlpConvertTest : public PassportSuite {
protected:
    void SetUp() override;

    // Writes a rowset file into the folder.
    void WriteRowset(const std::string& name, const std::vector<PackageRow>& rows);
    // Writes "kv_putgl.xml" with main ways: {PUTGL_ID, NHAPR, NPUT, NAME}.
    void WriteMainWays(const std::vector<std::vector<std::string>>& ways);
    // One or two rows of every kind's files for the way PUTGL_ID 100, and
    // the station "Ромашково" they name.
    void WriteEveryKind();
    // A context on the folder with its main ways read, every kind chosen.
    std::unique_ptr<VKVLPConvertContext> Context();
    // Converts the chosen kinds (indexes of kKVLPConvertKinds) of every main way.
    void Convert(const std::vector<size_t>& kinds);

    // The first column of a query's rows.
    std::vector<std::wstring> Column(const std::wstring& sql);

    // The user-interface transaction: the test's own, rolled back after it.
    std::shared_ptr<VIBTransaction> ui_;
    PackageFolder files_;
};

}  // namespace implibtest
