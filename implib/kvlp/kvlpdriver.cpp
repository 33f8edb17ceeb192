#include "implib/kvlp/kvlpdriver.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <iterator>
#include <locale>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "baselib/progress.h"
#include "baselib/text.h"
#include "dblib/dblib.h"
#include "implib/common/heldretry.h"
#include "implib/common/importprompt.h"
#include "implib/common/importvalues.h"
#include "implib/kvlp/kvlppackagereader.h"
#include "implib/kvlp/kvlpsrvreporter.h"
#include "implib/kvlp/kvlpstatements.h"
#include "implib/common/packagefile.h"
#include "implib/common/progresstexts.h"
#include "implib/common/directionlock.h"
#include "implib/common/wayqueries.h"

namespace {

// Joins the worker's thread on every way out of the driver's side.
class VJoinedThread {
public:
    explicit VJoinedThread(std::thread thread) : thread_(std::move(thread)) {}
    ~VJoinedThread() {
        if (thread_.joinable()) thread_.join();
    }
    VJoinedThread(const VJoinedThread&) = delete;
    VJoinedThread& operator=(const VJoinedThread&) = delete;

private:
    std::thread thread_;
};

class VKVLPDriver {
public:
    VKVLPDriver(VKVLPImportContext& context, VImportPrompt& prompt, const VKVLPKindTable& kinds)
        : c_(context), prompt_(prompt), kinds_(kinds), db_(*context.m_database) {}

    // What is still open when the run leaves early or by an exception: the
    // reporter, the driver's transaction (committed, else rolled back) and
    // the progress window.
    ~VKVLPDriver() {
        reporter_.reset();
        if (own_.IsActive()) {
            try {
                db_.TryCommit(own_);
            } catch (...) {
            }
        }
        progress_.reset();
    }

    void Run() {
        start_ = std::chrono::steady_clock::now();
        own_ = db_.StartTransaction();
        c_.m_importNumber = NextKVLPImportNumber(c_.m_database, own_);
        NewReporter("import_kvlp");
        const std::wstring mode = ImportModeText(c_);
        VLogStream(3) << mode;
        reporter_->ReportInfo(mode);
        // The directions of the tables the chosen kinds read, read now that
        // they are chosen, not when the package was.
        c_.ReadDirectionCodes();
        if (!LockDirections()) return;
        StoreDefaultKmLength();

        progress_ = MakeProgressWindow(2, L"Импорт данных из БПД КВЛП", false);
        progress_->SetRange(1, kKVLPDataKindCount);
        progress_->SetMessage(1, L"Всего:");
        for (size_t kind = 0; kind < kinds_.size(); ++kind) {
            if (c_.m_dataKinds[kind] && !RunKind(kind)) {
                // No later kind runs; the results tell which one did not start.
                Finish();
                return;
            }
            if (kind == kKVLPWayKind) {
                progress_->Step(1);
                FillMaps();
                ResetKmStarts();
            } else if (kind == kKVLPKmKind) {
                RestartTransactions();
                progress_->Step(1);
            } else if (kind == kKVLPAdmKind) {
                progress_->Step(1);
                UpdateKmStarts();
            } else {
                progress_->Step(1);
            }
        }
        Finish();
    }

private:
    // What the package writes, held to the end of the import: its
    // directions, the road's rows its kinds write besides (WrittenKeys);
    // false after the results box tells why another import keeps one or that
    // the clerk stopped the wait. The rows of another direction are not
    // loaded.
    bool LockDirections() {
        VDirectionWaiting waiting = [this](const std::wstring& text) {
            if (!waiting_) waiting_ = MakeProgressWindow(1, L"Импорт данных из БПД КВЛП", true);
            return WaitingIn(waiting_)(text);
        };
        directionLock_ = std::make_unique<VPackageDirectionLock>(
            c_.m_database, VDirectionHolder{L"импорт пакета КВЛП " + PackageFolderName(c_.m_packageFolder)},
            c_.m_heldPatience, std::move(waiting));
        std::optional<VDirectionRefusal> refusal;
        std::vector<VLockKey> held;
        std::wstring failure;
        try {
            const std::wstring adm = AdmRoad();
            const std::vector<VLockKey> road = RoadKeys(adm);
            // Over every way the structure replaces the road's units.
            const std::wstring units = c_.m_wayMode == ALL_WAYS ? adm : L"";
            refusal = directionLock_->TakeWritten([&] { return WrittenKeys(road, units); }, held);
        } catch (const VException& e) {
            GetLog().Write(VLogRecord(e.GetFullText(), 1));
            failure = L"Пакет не загружен, ничего из него не записано: список направлений базы данных не прочитан: " +
                      e.GetDescription();
        }
        waiting_.reset();
        if (refusal || !failure.empty()) {
            const std::wstring sentence = refusal ? refusal->PackageSentence() : failure;
            VLogStream(1) << sentence;
            reporter_->Report('E', kDbError, sentence, L"", L"", "", L"");
            {
                std::lock_guard<std::mutex> lock(c_.m_summaryMutex);
                c_.m_importSummary += L" • " + sentence + L"\n";
            }
            // The holder may be this window's unsaved import: its work is not
            // saved here.
            directionsRefused_ = true;
            Finish();
            return false;
        }
        c_.m_heldDirections.emplace();
        for (const VLockKey& key : held)
            if (key.kind == VLockKey::Kind::Direction) c_.m_heldDirections->insert(key.code);
        c_.m_unusableDirections = directionLock_->Unusable();
        // A snapshot that sees what the directions' last import committed.
        RenewTransaction(db_, own_);
        return true;
    }

    // What the package writes: the directions its tables name; where the
    // clearing runs (either kind chosen), every one of the database (it
    // deletes the directions and ways it holds); where the administrative
    // structure replaces its road's units (`units`, every way), those whose
    // ways have sections of the road's units; and the road's own rows
    // (`road`, RoadKeys).
    std::vector<VLockKey> WrittenKeys(const std::vector<VLockKey>& road, const std::wstring& units) {
        std::vector<VLockKey> keys = road;
        for (const std::wstring& direction : c_.m_directionCodes)
            keys.push_back(DirectionKey(direction, L"Направление " + direction + L" названо в таблицах пакета"));
        const bool clearing =
            c_.m_clearDirectionsAndWays && (c_.m_dataKinds[kKVLPDirectionKind] || c_.m_dataKinds[kKVLPWayKind]);
        if (clearing || !units.empty())
            RunInOwnTransaction(db_, [&](VIBTransaction& transaction) {
                std::vector<std::wstring> directions;
                if (clearing) {
                    QueryColumn(c_.m_database, transaction, std::wstring(kDirectionCodesSql), directions);
                    for (const std::wstring& direction : directions)
                        keys.push_back(DirectionKey(direction, L"Пакет удаляет направления и пути базы данных, "
                                                               L"направление " +
                                                                   direction + L" среди них"));
                }
                if (!units.empty()) {
                    directions.clear();
                    VIBSqlStatement statement(c_.m_database, transaction, kRoadSectionDirectionCodesSql);
                    QueryBoundColumn(statement, directions, units);
                    for (const std::wstring& direction : directions)
                        keys.push_back(DirectionKey(direction, L"Административная структура пакета заменяет "
                                                               L"подразделения дороги " +
                                                                   units + L", а на путях направления " + direction +
                                                                   L" есть их участки"));
                }
            });
        return keys;
    }

    // The road (PODR's "dor") whose administrative structure the kind writes:
    // with the kind chosen and both of its tables there; empty otherwise, and
    // for a code no road may have (UnusableRoadCode: the kind finds no road
    // and tells it).
    std::wstring AdmRoad() const {
        if (!c_.m_dataKinds[kKVLPAdmKind] || !PackageFileExists(c_.m_packageFolder, L"PODRGR.00.xml")) return L"";
        const VKVLPPackageReader units(c_.m_packageFolder, L"podr");
        if (!units.IsLoaded() || UnusableRoadCode(units.GetRoadCode())) return L"";
        return units.GetRoadCode();
    }

    // The road's rows that the chosen kinds write besides those of the
    // package's directions: the administrative structure (of `adm`,
    // AdmRoad), the stations (STANKM's "dor", with both of the kind's tables
    // there).
    std::vector<VLockKey> RoadKeys(const std::wstring& adm) const {
        std::vector<VLockKey> keys;
        if (!adm.empty())
            keys.push_back({VLockKey::Kind::RoadUnits, adm,
                            L"Пакет загружает административную структуру дороги " + adm});
        if (c_.m_dataKinds[kKVLPStationKind] && PackageFileExists(c_.m_packageFolder, L"STR.00.xml")) {
            const VKVLPPackageReader stations(c_.m_packageFolder, L"stankm");
            if (stations.IsLoaded())
                keys.push_back({VLockKey::Kind::RoadStations, stations.GetRoadCode(),
                                L"Пакет загружает станции дороги " + stations.GetRoadCode()});
        }
        // A code that names no road holds nothing: the kind finds no road.
        keys.erase(std::remove_if(keys.begin(), keys.end(),
                                  [](const VLockKey& key) {
                                      return IsBlankText(key.code) || UnusableRoadCode(key.code);
                                  }),
                   keys.end());
        return keys;
    }

    // The package's directions the import holds: those of its tables but a
    // code that cannot be a direction's.
    std::vector<std::wstring> OwnDirections() const {
        std::vector<std::wstring> own;
        for (const std::wstring& direction : c_.m_directionCodes)
            if (c_.HoldsDirection(direction)) own.push_back(direction);
        return own;
    }

    // Only a whole number goes into the statement.
    void StoreDefaultKmLength() {
        // What the driver wrote so far, for the workers to see.
        db_.CommitRetaining(own_);
        const std::optional<std::int32_t> length = ReadInteger<std::int32_t>(c_.m_defaultKmLength);
        if (!length) {
            const std::wstring text = L"Длина километра по умолчанию не является целым числом: \"" +
                                      c_.m_defaultKmLength + L"\". Значение в БД не изменено.";
            VLogStream(1) << text;
            reporter_->Report('W', -7, text, L"", L"", "", L"");
            return;
        }
        ShortStep(L"Длина километра по умолчанию не записана в настройки БД", [&](VIBTransaction& transaction) {
            ExecuteBound(c_.m_database, transaction, kSetDefaultKmLengthSql, *length);
        });
    }

    // A step between the kinds in a transaction of its own: another import
    // that holds what it changes is waited for; a step that still fails is
    // logged, reported and named in the results, and the import goes on.
    void ShortStep(const std::wstring& what, const std::function<void(VIBTransaction&)>& step) {
        try {
            RunWhileHeldInOwnTransaction(db_, step, c_.m_heldPatience);
        } catch (const VException& e) {
            StepFailed(e.GetFullText(), what + L": " + e.GetDescription());
        }
    }

    void StepFailed(const std::wstring& text, const std::wstring& description) {
        GetLog().Write(VLogRecord(text, 1));
        if (reporter_ && own_.IsActive()) reporter_->Report('E', -32766, description, L"", L"", "", L"");
        std::lock_guard<std::mutex> lock(c_.m_summaryMutex);
        c_.m_importSummary += L" • " + description + L"\n";
    }

    // The way map (the ways of the directions the import holds) and the
    // direction maps from the database, the first entry of a key kept; a
    // database error is shown and the maps keep what they hold.
    void FillMaps() {
        try {
            RunInOwnTransaction(db_, [this](VIBTransaction& transaction) { ReadMaps(transaction); });
        } catch (const VException& e) {
            GetLog().Write(VLogRecord(e.GetFullText(), 1));
            prompt_.ShowError(e.GetText());
        }
    }

    void ReadMaps(VIBTransaction& transaction) {
        const std::locale classic = std::locale::classic();
        VIBDataHandlerParameter ways;
        db_.Query(transaction, kKvlpWayMapSql, ways);
        for (size_t row = 0; row < ways.GetRowCount(); ++row) {
            const std::wstring direction = ways.GetValue(row, 0).AsString(classic);
            if (c_.HoldsDirection(direction))
                c_.m_directionWays.emplace(direction + L" - " + ways.GetValue(row, 1).AsString(classic),
                                           std::int32_t(ways.GetValue(row, 2).AsInt64()));
        }
        VIBDataHandlerParameter directions;
        db_.Query(transaction, kKvlpDirectionMapsSql, directions);
        for (size_t row = 0; row < directions.GetRowCount(); ++row) {
            const std::wstring code = directions.GetValue(row, 0).AsString(classic);
            c_.m_directionKinds.emplace(code, std::int32_t(directions.GetValue(row, 1).AsInt64()));
            c_.m_directionNames.emplace(code, directions.GetValue(row, 2).AsString(classic));
        }
    }

    void ResetKmStarts() {
        ShortStep(L"Абсолютные начала километров не сброшены", [this](VIBTransaction& transaction) {
            ResetKmAbsStart(c_.m_database, transaction, OwnDirections());
        });
    }

    // After the kilometres: every transaction ends before the statistics
    // reconnect the database, then both start again, the user-interface
    // transaction in the same object.
    void RestartTransactions() {
        std::vector<std::pair<std::wstring, std::wstring>> failures;
        auto end = [&](VIBTransaction& transaction) {
            if (!transaction.IsActive()) return;
            try {
                db_.Commit(transaction);
            } catch (const VException& e) {
                failures.emplace_back(e.GetFullText(), e.GetDescription());
                try {
                    db_.Rollback(transaction);
                } catch (...) {
                    transaction = VIBTransaction();
                }
            }
        };
        VIBTransaction* ui = c_.m_uiTransaction.get();
        if (ui) end(*ui);
        end(own_);
        reporter_.reset();
        try {
            WaitWhileHeld([this] { RecomputeIndexStatistics(c_.m_database); }, c_.m_heldPatience);
        } catch (const VException& e) {
            failures.emplace_back(e.GetFullText(), L"Статистика индексов не пересчитана: " + e.GetDescription());
        } catch (const std::exception& e) {
            failures.emplace_back(StringToWString(e.what()), StringToWString(e.what()));
        }
        if (ui) *ui = db_.StartTransaction();
        own_ = db_.StartTransaction();
        NewReporter("import");
        for (const auto& [text, description] : failures) StepFailed(text, description);
    }

    void UpdateKmStarts() {
        ShortStep(L"Абсолютные начала километров не пересчитаны", [this](VIBTransaction& transaction) {
            UpdateKmAbsStart(c_.m_database, transaction, OwnDirections());
        });
    }

    // One kind; false when its worker did not start, which ends the import,
    // the reason kept for its results.
    bool RunKind(size_t kind) {
        const VKVLPKind& k = kinds_[kind];
        progress_->SetMessage(0, k.preparing);
        if (!k.worker) {
            VLogStream(1) << L"Импорт вида данных \"" << kKVLPDataKinds[kind]
                          << L"\" отсутствует в программе: данные этого вида не загружены.";
            return true;
        }
        // The cells live as long as either side uses them.
        const auto cells = std::make_shared<VKVLPWorkerCells>();
        std::thread started;
        try {
            // Done once the worker function has returned, whatever it marked.
            started = std::thread([&context = c_, worker = k.worker, cells] {
                worker(context, *cells);
                cells->MarkDone();
            });
        } catch (const std::system_error& e) {
            VLogStream(1) << L"Не удалось запустить поточную функцию импорта: " << e.what();
            notStarted_ = WorkerNotStartedText(kKVLPDataKinds[kind], false);
            return false;
        }
        const VJoinedThread thread(std::move(started));

        if (!WaitForStart(*cells)) {
            VLogStream(1) << L"Не удалось запустить поточную функцию импорта";
            notStarted_ = WorkerNotStartedText(kKVLPDataKinds[kind], true);
            return false;
        }
        ShowProgress(k.progress, *cells);
        return true;
    }

    // Until the worker has started or ended: a worker still reading and
    // counting its table is never given up, however long that takes. A
    // debug line for every start-wait interval that passes without either;
    // the worker's start or end cuts the interval short.
    bool WaitForStart(VKVLPWorkerCells& cells) {
        for (std::uint64_t wait = 0; !cells.WaitForStart(c_.m_startWaitInterval); ++wait)
            VLogStream(4) << L"WAITING FOR THE THREAD... : " << wait << L" (" << __FILE__ << L":" << __LINE__ << L")";
        if (cells.Started()) return true;
        VLogStream(1) << L"Поточная функция импорта остановлена при попытке запуска";
        return false;
    }

    // Polls the worker a poll interval apart until it is done; its end cuts
    // the last interval short. The first pass that finds rows sets the range
    // and shows nothing else; later ones show the counts.
    void ShowProgress(const std::wstring& prefix, VKVLPWorkerCells& cells) {
        bool ranged = false;
        unsigned shift = 0;
        std::uint32_t range = 0;
        do {
            cells.WaitForEnd(c_.m_pollInterval);
            const std::uint32_t total = cells.total.load(std::memory_order_relaxed);
            if (!ranged) {
                if (total == 0) continue;
                range = FitRange(total, shift);
                progress_->SetRange(0, range);
                ranged = true;
                continue;
            }
            const std::uint32_t processed = cells.processed.load(std::memory_order_relaxed);
            progress_->SetMessage(0, (prefix + FormatRowProgress(processed, total)).c_str());
            // A worker whose rows are not all its own counts past its total.
            progress_->SetPosition(0, std::min(processed >> shift, range));
        } while (!cells.Done());
    }

    // The results: every kind's line, the kind that did not start, if one
    // did not, and the time. The user-interface transaction is committed
    // only when every kind ran on directions the import held.
    void Finish() {
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start_);
        std::wstring summary;
        {
            std::lock_guard<std::mutex> lock(c_.m_summaryMutex);
            if (!notStarted_.empty())
                c_.m_importSummary += (c_.m_importSummary.empty() ? L"" : L"\n") + notStarted_ + L"\n";
            c_.m_importSummary += L"\n\n" + ElapsedText(elapsed);
            summary = c_.m_importSummary;
        }
        // All the import wrote committed and its directions let go before the box
        // waits for the clerk: another import of them goes on meanwhile.
        db_.CommitRetaining(own_);
        c_.m_loaded = notStarted_.empty() && !directionsRefused_;
        VIBTransaction* ui = c_.m_uiTransaction.get();
        if (c_.m_loaded && ui && ui->IsActive()) db_.CommitRetaining(*ui);
        if (directionLock_) directionLock_->Release();
        prompt_.ShowInformation(L"Импортировано:\n\n" + summary, L"Результаты импорта");
        VLogStream(3) << L"Импортировано:\n" << summary;
        std::replace(summary.begin(), summary.end(), L'\n', L'\\');
        reporter_->ReportInfo(L"Импортировано:\\" + summary);
        db_.Commit(own_);
        reporter_.reset();
        progress_.reset();
    }

    void NewReporter(const char* entity) {
        reporter_ = std::make_unique<VKVLPSrvReporter>(c_.m_importNumber, entity, c_.m_database, &own_,
                                                       &c_.m_directionWays);
    }

    // Released once the import committed all it wrote, before the results
    // box (Finish), or last of all.
    std::unique_ptr<VPackageDirectionLock> directionLock_;
    VKVLPImportContext& c_;
    VImportPrompt& prompt_;
    const VKVLPKindTable& kinds_;
    VIBDatabase& db_;
    std::chrono::steady_clock::time_point start_;
    VIBTransaction own_;
    std::unique_ptr<VKVLPSrvReporter> reporter_;
    VProgressPtr progress_;
    // Shown while another import holds a direction of the package; its
    // «Отменить» ends the wait.
    VProgressPtr waiting_;
    // Why the import ended before its last kind (WorkerNotStartedText).
    std::wstring notStarted_;
    // Another import held a direction of the package, or the clerk stopped
    // the wait: no kind ran.
    bool directionsRefused_ = false;
};

}  // namespace

void KVLP_ImportPackage(VKVLPImportContext& context, VImportPrompt& prompt) {
    KVLP_ImportPackage(context, prompt, KVLPKinds());
}

void KVLP_ImportPackage(VKVLPImportContext& context, VImportPrompt& prompt, const VKVLPKindTable& kinds) {
    VKVLPDriver(context, prompt, kinds).Run();
}
