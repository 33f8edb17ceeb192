#pragma once
// The context of one KVL-P package import: what the user chose in the
// import dialog, what its constructor read from the database and the
// package, and the fields that the import driver and its workers share. The
// dialog fills the choices; the driver and the workers run on it without a
// display.
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "baselib/exceptions.h"
#include "dblib/database.h"
#include "implib/srvreporter.h"

// The data kinds of a package, in the order of the import.
constexpr size_t kKVLPDataKindCount = 17;
extern const wchar_t* const kKVLPDataKinds[kKVLPDataKindCount];

// Import modes (the direction-way choice).
enum VKVLPImportMode : std::int32_t {
    KVLP_ALL_WAYS = 0,
    KVLP_MAIN_WAYS = 1,
    KVLP_STATION_WAYS = 2,
    KVLP_ONE_WAY = 3,
};

class VKVLPImportContext {
public:
    // Receives each database error of the constructor; the default writes its
    // full text to the log at error level.
    using ErrorSink = std::function<void(const VException&)>;
    static void LogError(const VException& error);

    // Reads the default kilometre length in a transaction of its own ("1000"
    // when SRV_OPTIONS has no row or the query fails) and the distinct
    // direction-way pairs of the package's WAY table, all its parts
    // (ordered by direction code, then way code, as UTF-16 texts; a row
    // without one of the two codes is left out). A database error goes to
    // `onError`.
    VKVLPImportContext(std::shared_ptr<VIBDatabase> database, std::shared_ptr<VIBTransaction> uiTransaction,
                       const std::wstring& packageFolder, const ErrorSink& onError = LogError);
    VKVLPImportContext(const VKVLPImportContext&) = delete;
    VKVLPImportContext& operator=(const VKVLPImportContext&) = delete;

    // The import mode of an item of the direction-way choice: items 0, 1 and
    // 2 are the modes 0, 1 and 2; item n from 3 on is mode 3 with the package
    // way n - 3 as the chosen direction and way. False, and nothing changed,
    // for an item outside the choice.
    bool SelectWayItem(int item);
    bool HasChosenDataKind() const;

    // The driver's longest waits: between two polls of a running worker, and
    // between two checks whether a started worker runs. The worker's start
    // and its end cut them short.
    std::chrono::milliseconds m_pollInterval{100};
    std::chrono::milliseconds m_startWaitInterval{500};
    // A worker commits retaining after more inserts than this since its last commit.
    std::uint16_t m_commitInterval = 10000;
    bool m_clearDirectionsAndWays = false;
    bool m_clearData = false;
    std::wstring m_packageFolder;
    // The chosen data kinds (all at first) and the default kilometre length
    // (the text of the dialog's choice).
    std::array<bool, kKVLPDataKindCount> m_dataKinds;
    std::wstring m_defaultKmLength;
    std::shared_ptr<VIBDatabase> m_database;
    std::shared_ptr<VIBTransaction> m_uiTransaction;
    // The package's direction-way pairs.
    std::vector<std::pair<std::wstring, std::wstring>> m_packageWays;
    // Filled by the driver after the ways: direction code to ADM_DIRECTION
    // name and to its type (0 main direction, 1 station, 2 park, -1 any
    // other), and direction code + " - " + way code to ADM_WAY.ID.
    std::map<std::wstring, std::wstring> m_directionNames;
    std::map<std::wstring, std::int32_t> m_directionTypes;
    VDirectionWayList m_wayMap;
    std::int32_t m_importNumber = 0;
    std::int32_t m_importMode = KVLP_ALL_WAYS;
    std::wstring m_chosenDirection;
    std::wstring m_chosenWay;
    // The workers' summary lines; the driver reads them once the last worker ended.
    std::mutex m_summaryMutex;
    std::wstring m_summary;
};
