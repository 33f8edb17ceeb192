#pragma once
// The context of one KVL-P package import: what the user chose in the
// import dialog, what its constructor read from the database and the
// package, and the fields that the import driver and its workers share. The
// dialog fills the choices; the driver and the workers run on it without a
// display.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dblib/dblib.h"
#include "implib/common/importcontext.h"
#include "implib/common/srvreporter.h"

// The data kinds of a package, in the order of the import.
constexpr size_t kKVLPDataKindCount = 17;
extern const wchar_t* const kKVLPDataKinds[kKVLPDataKindCount];

// Whether the folder holds the first part of a KVL-P package table
// (UP.00.xml, WAY.00.xml, …, in any letter case).
bool IsKVLPPackageFolder(const std::wstring& folder);

class VKVLPImportContext : public VImportContext {
public:
    // Reads the default kilometre length in a transaction of its own ("1000"
    // when SRV_OPTIONS has no row or the query fails) and the distinct
    // direction-way pairs of the package's WAY table, all its parts
    // (ordered by direction code, then way code, as UTF-16 texts; a row
    // without one of the two codes is left out). A database error goes to
    // `onError`.
    VKVLPImportContext(std::shared_ptr<VIBDatabase> database, std::shared_ptr<VIBTransaction> uiTransaction,
                       const std::wstring& packageFolder, const ErrorSink& onError = LogError);

    bool m_clearDirectionsAndWays = false;
    bool m_clearData = false;
    // The direction codes the rows of the tables of the chosen kinds name
    // (up_nom), every part, sorted, each once: the directions the import
    // holds, whose ways it writes. Read by ReadDirectionCodes, which the
    // driver calls before it takes them, once the kinds are chosen.
    std::vector<std::wstring> m_directionCodes;
    // Fills m_directionCodes: a read of up_nom alone of those tables.
    void ReadDirectionCodes();
};
