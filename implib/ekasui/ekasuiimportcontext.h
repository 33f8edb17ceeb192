#pragma once
// The context of one EKASUI package import: what the user chose, what the
// constructor read from the database and the package, and the fields that
// the import driver and its workers share. The import dialog fills the
// choices; the driver and the workers run on it without a display.
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "dblib/dblib.h"
#include "implib/common/importcontext.h"
#include "implib/common/srvreporter.h"

class VEKASUIImportContext : public VImportContext {
public:
    // Reads, each in a transaction of its own, the default kilometre length
    // ("1000" when SRV_OPTIONS has no row or the query fails), the
    // direction-way pairs of the package's Way.xml and of the database
    // (ordered by direction code, then way code, as UTF-16 texts) and the
    // database's direction types. A database error goes to `onError`, and
    // what was read so far is kept.
    VEKASUIImportContext(std::shared_ptr<VIBDatabase> database, std::shared_ptr<VIBTransaction> uiTransaction,
                         const std::wstring& packageFolder, const std::wstring& packageName,
                         const ErrorSink& onError = LogError);

    // Road code to name: the roads the import may create.
    std::map<std::int16_t, std::wstring> m_roads;
    std::wstring m_packageVersion;
    std::wstring m_roadCode;
    bool m_updateMode = false;
    bool m_ignoreHronoDate = false;
    std::wstring m_packageName;
    // Direction code to the reason the database refused to create it; the
    // results tell each once. Under m_summaryMutex.
    std::map<std::wstring, std::wstring> m_refusedDirections;
    // The results lines told of ways and periods whose rows were not loaded
    // (held by another import past the patience, several current periods),
    // each told once. Under m_summaryMutex.
    std::set<std::wstring> m_rowsTold;
    // The title of the kind the driver runs now, set before its workers start.
    std::wstring m_currentKind;
    // The package files a worker could not read, by name: why, and the kinds
    // they carry that were not loaded from them. The results tell each file
    // once. Under m_summaryMutex.
    struct VUnreadFile {
        std::wstring reason;
        std::vector<std::wstring> kinds;
    };
    std::map<std::wstring, VUnreadFile> m_unreadFiles;
    // The package files read whose root holds no row, by name: the line the
    // results hold for it and the kinds with nothing to load from it. The
    // results tell each file once. Under m_summaryMutex.
    struct VEmptyFile {
        std::wstring line;
        std::vector<std::wstring> kinds;
    };
    std::map<std::wstring, VEmptyFile> m_emptyFiles;

    // The worker protocol: each field under its own mutex, never two held.
    // A change of the running flag or of m_workerReturned is signalled on
    // m_runningChanged, one of the start gate or the cancel flag on
    // m_gateChanged.
    std::uint32_t m_processedRows = 0;
    std::uint32_t m_totalRows = 0;
    std::uint8_t m_parkPhase = 0;
    std::uint8_t m_phaseRestart = 0;
    bool m_workerRunning = false;
    // Set once the worker function has returned, under m_runningMutex.
    bool m_workerReturned = false;
    bool m_startGate = false;
    // Set by the driver, under the gate's mutex, when it leaves without
    // opening the gate: a worker then ends at its gate.
    bool m_cancelWorker = false;
    std::mutex m_counterMutex;
    std::mutex m_runningMutex;
    std::mutex m_gateMutex;
    std::condition_variable m_runningChanged;
    std::condition_variable m_gateChanged;
};
