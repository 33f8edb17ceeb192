#pragma once
// What the EKASUI and the KVL-P package imports share in their contexts: the
// database, the package folder, the data kinds and the way the user chose,
// the default kilometre length, and the fields their drivers and workers
// fill alike. Each import's context adds its own on top.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "baselib/exceptions.h"
#include "dblib/dblib.h"
#include "implib/common/heldretry.h"
#include "implib/common/srvreporter.h"

// Import modes (the way choice).
enum VWayMode : std::int32_t {
    ALL_WAYS = 0,
    MAIN_WAYS = 1,
    STATION_WAYS = 2,
    ONE_WAY = 3,
};

// Direction code to the type of the direction (ENU_DIR_TYPE_ID: 0 main
// direction, 1 station, 2 park, -1 any other), the first entry kept.
using VDirectionKinds = std::map<std::wstring, std::int32_t>;

// The default kilometre length of the database's options.
extern const char* const kDefaultKmLengthSql;

class VImportContext {
public:
    // Receives each database error of the constructor; the default writes its
    // full text to the log at error level.
    using ErrorSink = std::function<void(const VException&)>;
    static void LogError(const VException& error);

    VImportContext(const VImportContext&) = delete;
    VImportContext& operator=(const VImportContext&) = delete;

    // The import mode of an item of the way choice: items 0, 1 and 2 are the
    // modes 0, 1 and 2; item n from 3 on is mode 3 with the pair n - 3 of
    // m_wayChoices as the chosen direction and way. False, and nothing
    // changed, for an item outside the choice.
    bool SelectWayItem(int item);
    bool HasChosenDataKind() const;

    std::shared_ptr<VIBDatabase> m_database;
    std::shared_ptr<VIBTransaction> m_uiTransaction;
    std::wstring m_packageFolder;
    // The chosen data kinds, one per kind of the import (all at first), and
    // the default kilometre length (the text of the dialog's choice).
    std::vector<bool> m_dataKinds;
    std::wstring m_defaultKmLength;
    // The direction-way pairs that the way choice offers after its three modes.
    std::vector<std::pair<std::wstring, std::wstring>> m_wayChoices;
    std::int32_t m_wayMode = ALL_WAYS;
    std::wstring m_chosenDirection;
    std::wstring m_chosenWay;
    // A worker commits retaining after more inserts than this since its last commit.
    std::uint16_t m_commitInterval = 10000;
    std::int32_t m_importNumber = 0;
    // Filled by the driver: direction code to the direction's name and to its
    // type, and direction code + " - " + way code to ADM_WAY.ID.
    std::map<std::wstring, std::wstring> m_directionNames;
    VDirectionKinds m_directionKinds;
    VDirectionWayList m_directionWays;
    // The directions the driver holds (their codes), set once it took them
    // and before any kind runs: the rows of another direction are not
    // loaded. Unset where workers run without a driver: every direction.
    std::optional<std::set<std::wstring>> m_heldDirections;
    bool HoldsDirection(const std::wstring& directionCode) const;
    // The direction codes the package names that cannot be a direction's
    // (UnusableDirectionCode, implib/common/directionlock.h), with why, set
    // with the held ones: their rows are refused, the other directions load.
    std::map<std::wstring, std::wstring> m_unusableDirections;
    // "строки направления … не загружены: " and why: the direction's code
    // cannot be a direction's (the reason), or `otherwise`.
    std::wstring RowsNotLoadedText(const std::wstring& directionCode, const std::wstring& otherwise) const;
    // The driver's longest waits: between two polls of a running worker, and
    // between two checks whether a started worker runs. The worker's start
    // and its end cut them short.
    std::chrono::milliseconds m_pollInterval;
    std::chrono::milliseconds m_startWaitInterval{500};
    // How long a short step (a trigger switched, the kilometre starts, the
    // settings) waits for another import that holds what it changes.
    std::chrono::milliseconds m_heldPatience = kHeldPatience;
    // The workers' summary lines, under their mutex; the driver reads them
    // once the last worker ended.
    std::mutex m_summaryMutex;
    std::wstring m_importSummary;
    // Set by the driver once every chosen kind ran, whatever rows they
    // refused: the package is loaded. A package refused whole (a key file
    // or its road refused, a direction another import keeps, a question
    // answered no) or an import stopped before its last kind leaves it unset.
    bool m_loaded = false;

protected:
    // Reads the default kilometre length in a transaction of its own ("1000"
    // when SRV_OPTIONS has no row or the reading fails); a database error
    // goes to `onError`. `pollInterval` is the import's own.
    VImportContext(std::shared_ptr<VIBDatabase> database, std::shared_ptr<VIBTransaction> uiTransaction,
                   const std::wstring& packageFolder, std::size_t dataKindCount,
                   std::chrono::milliseconds pollInterval, const ErrorSink& onError);
    ~VImportContext() = default;
};

// The first report line: what the way choice imports.
std::wstring ImportModeText(const VImportContext& context);

// "строки дороги … не загружены: " and why the code cannot be a road's
// (UnusableRoadCode, implib/common/directionlock.h); none for a code that
// can. No statement looks such a road up.
std::optional<std::wstring> RoadRowsNotLoadedText(const std::wstring& roadCode);
