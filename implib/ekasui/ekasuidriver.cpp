#include "implib/ekasui/ekasuidriver.h"

#include <algorithm>
#include <cwchar>
#include <functional>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "baselib/progress.h"
#include "baselib/text.h"
#include "baselib/vtime.h"
#include "dblib/dblib.h"
#include "implib/ekasui/ekasuiadmworker.h"
#include "implib/ekasui/ekasuistatements.h"
#include "implib/ekasui/ekasuixmlreader.h"
#include "implib/common/heldretry.h"
#include "implib/common/identityclash.h"
#include "implib/common/keyclash.h"
#include "implib/common/importprompt.h"
#include "implib/common/importvalues.h"
#include "implib/common/logcapture.h"
#include "implib/common/packagefile.h"
#include "implib/common/progresstexts.h"
#include "implib/common/directionlock.h"
#include "implib/ekasui/ekasuipackageversion.h"
#include "implib/common/srvreporter.h"
#include "implib/common/wayqueries.h"

namespace {

// The lead of the results' line of a package that loads nothing.
const wchar_t* const kPackageRefused = L"Пакет не загружен, ничего из него не записано: ";

const wchar_t* const kStoreDefaultKmLengthSql = L"update SRV_OPTIONS set DEFAULT_KM_LENGTH = ?";
const char* const kRoadIdsSql = "select ID from ADM_ROAD";
const char* const kDirectionCountSql = "select count(id) from adm_direction";
const char* const kWayCountSql = "select count(id) from adm_way";

const wchar_t* const kKmLengthNotStored = L"Длина километра по умолчанию не записана в настройки БД: ";

const wchar_t* const kNoRoadPrefix = L"Перед импортом этой БПД ЕКАСУИ необходимо создать дорогу с номером ";

// The whole number a count query gives; -1 without a row or for another value.
long CountOf(const std::shared_ptr<VIBDatabase>& database, VIBTransaction& transaction, const char* sql) {
    std::vector<std::wstring> column;
    QueryColumn(database, transaction, sql, column);
    if (column.empty()) return -1;
    return long(ReadInt64(column.front()).value_or(-1));
}

// The results' lines of the package files the workers could not read:
// " • Файл STR.xml не прочитан (reason); не загружены: Стрелки, Станции".
std::wstring UnreadFilesText(const std::map<std::wstring, VEKASUIImportContext::VUnreadFile>& files) {
    std::wstring text;
    for (const auto& [file, unread] : files) {
        text += L" • Файл " + file + L" не прочитан (" + unread.reason + L")";
        for (size_t i = 0; i < unread.kinds.size(); ++i)
            text += (i == 0 ? L"; не загружены данные: " : L", ") + unread.kinds[i];
        text += L"\n";
    }
    return text;
}

// The SITEID of the first row of a package file, empty where the file is
// missing or not read.
std::wstring FirstRowSiteId(const std::wstring& folder, const std::wstring& file) {
    const std::wstring path = FindPackageFile(folder, file);
    if (path.empty()) return L"";
    const std::wstring stem = file.substr(0, file.find(L'.'));
    const VEKASUIXmlReader reader(path, stem + L"_result", Lower(stem), VEKASUIXmlReader::Attributes);
    if (reader.HasNoRows() || !reader.IsLoaded()) return L"";
    return reader.GetValue(L"SITEID", L"");
}

// Why a package whose administrative structure replaces the road's units
// writes a direction whose ways have sections of them.
std::wstring UnitSectionsWhy(const std::wstring& road, const std::wstring& direction) {
    return L"Административная структура пакета заменяет подразделения дороги " + road + L", а на путях направления " +
           direction + L" есть их участки";
}

class VDriver {
public:
    VDriver(VEKASUIImportContext& context, VImportPrompt& prompt, const VEKASUIKindTable& kinds)
        : c_(context), prompt_(prompt), kinds_(kinds), db_(*context.m_database) {}

    // What is still open when the run leaves early or by an exception: the
    // reporter, the driver's transaction (committed, else rolled back) and
    // the progress window.
    ~VDriver() {
        reporter_.reset();
        if (own_.IsActive()) {
            try {
                db_.Commit(own_);
            } catch (...) {
                try {
                    db_.Rollback(own_);
                } catch (...) {
                }
            }
        }
        progress_.reset();
    }

    void Run() {
        if (!Prepare()) return;
        bool ran = false;
        try {
            ran = RunKinds();
        } catch (const VException& e) {
            // A step between the kinds failed: what the kinds before it
            // loaded is told with the failure, and the box is shown.
            StopWithSummary(e.GetFullText(), e.GetDescription());
            return;
        }
        if (ran) Finish();
    }

private:
    // Steps up to the default kilometre length; false when the import ends.
    bool Prepare() {
        start_ = std::chrono::steady_clock::now();
        own_ = db_.StartTransaction();
        c_.m_importNumber = NextEKASUIImportNumber(c_.m_database, own_);
        NewReporter();
        const std::wstring mode = ImportModeText(c_);
        VLogStream(3) << mode;
        reporter_->ReportInfo(mode);

        c_.m_roadCode = RoadCodeFromPackageName(c_.m_packageName);
        if (c_.m_roadCode.empty()) {
            const std::wstring text =
                L"Ошибка определения номера дороги по имени ZIP. Импорт может быть завершен с ошибками.";
            VLogStream(2) << text;
            reporter_->Report('W', -26, text, L"", L"", "", L"");
        }

        // WAY.xml is read first, its refusals told in their place below: its
        // directions are the ones the import holds.
        const std::wstring wayPath = FindPackageFile(c_.m_packageFolder, L"WAY.xml");
        bool wayLoaded = false;
        std::wstring wayCapture;
        std::set<std::wstring> wayDirections;
        if (!wayPath.empty()) {
            const VLogCapture capture;
            VEKASUIXmlReader way(wayPath, L"WAY_result", L"way", VEKASUIXmlReader::Attributes);
            wayLoaded = way.IsLoaded();
            if (wayLoaded) {
                do {
                    ++wayRows_;
                    const std::wstring direction = way.GetValue(L"UP_NOM", L"");
                    if (!IsBlankText(direction)) wayDirections.insert(direction);
                } while (way.Next());
            }
            wayCapture = StringToWString(capture.GetText());
        }

        const std::wstring upPath = FindPackageFile(c_.m_packageFolder, L"UP.xml");
        if (upPath.empty()) return EndWithError(-2, L"Файл UP.xml не существует.");
        bool packageUpdate = true;
        {
            const VLogCapture capture;
            VEKASUIXmlReader up(upPath, L"UP_result", L"up", VEKASUIXmlReader::Attributes);
            c_.m_packageVersion = up.GetVersionDate();
            if (!up.IsLoaded()) {
                if (!c_.m_updateMode) return KeyFileNotLoaded(L"UP.xml", StringToWString(capture.GetText()));
                // An update goes on without the directions' names and types.
                c_.m_unreadFiles[L"UP.xml"] = {up.FailureText(), {L"названия и типы направлений"}};
            } else {
                // Without WAY.xml's rows the directions UP.xml names are held.
                if (!wayLoaded) {
                    directionsFile_ = L"UP.xml";
                    do {
                        const std::wstring direction = up.GetValue(L"UP_NOM", L"");
                        if (!IsBlankText(direction)) wayDirections.insert(direction);
                    } while (up.Next());
                    up.First();
                }
                held_.assign(wayDirections.begin(), wayDirections.end());
                if (!CheckRoad(up)) return false;
                packageUpdate = up.MarksUpdate();
                if (packageUpdate && c_.m_updateMode && !c_.m_ignoreHronoDate && !IsNewerThanStored())
                    return false;
                ReadDirections(up);
            }
        }
        if (packageUpdate != bool(c_.m_updateMode)) {
            const std::wstring text = packageUpdate
                                          ? L"Выбранные файлы являются файлами обновления БПД (UPDATE)!"
                                          : L"Выбранные файлы являются файлами полного среза БПД (FULL)!";
            VLogStream(1) << text;
            reporter_->Report('E', -24, text, L"", L"", "", L"");
            ShowError(text);
            db_.Commit(own_);
            return false;
        }

        // An update read without UP.xml holds the directions of WAY.xml.
        if (!directionLock_) {
            held_.assign(wayDirections.begin(), wayDirections.end());
            if (!LockDirections()) return false;
        }

        if (wayPath.empty()) return EndWithError(-2, L"Файл WAY.xml не существует.");
        if (!wayLoaded && !c_.m_updateMode) return KeyFileNotLoaded(L"WAY.xml", wayCapture);

        // The road made and the report so far, for the workers to see, in
        // the user-interface transaction too (begun anew where it holds no
        // edit), where they look the road up.
        db_.CommitRetaining(own_);
        if (VIBTransaction* ui = c_.m_uiTransaction.get(); ui && ui->IsActive() && !ui->changed)
            RenewTransaction(db_, *ui);
        // Only a whole number goes into the statement.
        if (const std::optional<std::int32_t> length = ReadInteger<std::int32_t>(c_.m_defaultKmLength)) {
            // Another import writing it at the same moment is waited for.
            try {
                RunWhileHeldInOwnTransaction(
                    db_,
                    [&](VIBTransaction& transaction) {
                        ExecuteBound(c_.m_database, transaction, kStoreDefaultKmLengthSql, *length);
                    },
                    c_.m_heldPatience);
            } catch (const VException& e) {
                // The server's words and the program's place go to the log only.
                GetLog().Write(VLogRecord(e.GetFullText(), 4));
                const std::wstring conflict = RowConflictText(FindRowConflict(db_, e));
                return EndWithError(-32766, kKmLengthNotStored +
                                                (conflict.empty() ? std::wstring(L"запрос к БД не выполнен.") : conflict) +
                                                L" Импорт не выполнен.");
            }
        } else {
            const std::wstring text = L"Длина километра по умолчанию не является целым числом: \"" +
                                      c_.m_defaultKmLength + L"\". Значение в БД не изменено.";
            VLogStream(1) << text;
            reporter_->Report('W', -7, text, L"", L"", "", L"");
        }
        ShortStep(L"Абсолютные начала километров не сброшены",
                  [&](VIBTransaction& transaction) { ResetKmAbsStart(c_.m_database, transaction, held_); });
        return true;
    }

    // A step between the workers in a transaction of its own: another
    // import that holds what it changes is waited for; a step that still
    // fails is reported and named in the results, and the import goes on.
    void ShortStep(const std::wstring& what, const std::function<void(VIBTransaction&)>& step) {
        try {
            RunWhileHeldInOwnTransaction(db_, step, c_.m_heldPatience);
        } catch (const VException& e) {
            StepFailed(what, e.GetFullText(), e.GetDescription());
        }
    }

    void StepFailed(const std::wstring& what, const std::wstring& fullText, const std::wstring& description) {
        GetLog().Write(VLogRecord(fullText, 1));
        const std::wstring text = what + L": " + description;
        if (reporter_ && own_.IsActive()) reporter_->Report('E', -32766, text, L"", L"", "", L"");
        c_.m_importSummary += L" • " + text + L"\n";
    }

    // The database's roads against the package's (steps 9 to 11): the
    // questions, and the road created from the built-in table.
    bool CheckRoad(const VEKASUIXmlReader& up) {
        std::vector<std::wstring> roads;
        QueryColumn(c_.m_database, own_, kRoadIdsSql, roads);
        if (roads.size() > 1 &&
            !prompt_.Ask(L"В БД ЗЕМТ-7 более одной дороги.\nВы действительно хотите импортировать БПД ЕКАСУИ?",
                         L"Продолжить импорт?", false)) {
            db_.Commit(own_);
            return false;
        }
        if (c_.m_roadCode.empty()) c_.m_roadCode = up.GetValue(L"SITEID", L"");
        const std::wstring& code = c_.m_roadCode;
        // An absent SITEID and a blank one name no road.
        if (IsBlankText(code)) {
            db_.Commit(own_);
            const std::wstring text = L"Файл UP.xml: дорога не указана (нет SITEID). Импорт БПД невозможен.";
            ShowError(text);
            VLogStream(1) << text;
            return false;
        }
        // Nor does a code no road may have; no statement meets it.
        if (const std::optional<std::wstring> why = UnusableRoadCode(code)) {
            db_.Commit(own_);
            const std::wstring text = L"Код дороги пакета непригоден: " + *why + L". Импорт БПД невозможен.";
            ShowError(text);
            VLogStream(1) << text;
            return false;
        }
        // Another import of the package's directions is waited for: it may
        // make the road meanwhile.
        if (!LockDirections()) return false;
        if (!QueryBoundValue(c_.m_database, own_, kRoadIdSql, code).empty()) return true;

        const std::optional<std::wstring> name = BuiltInRoadName(code);
        if (!name) {
            db_.Commit(own_);
            ShowError(kNoRoadPrefix + code);
            VLogStream(1) << L"В БД ЗЕМТ-7 отсутствуют дорога с номером " << code;
            return false;
        }
        if (!roads.empty()) {
            if (!prompt_.Ask(FormatText(L"В БД ЗЕМТ-7 уже есть другая дорога.\nВы действительно хотите добавить "
                                        L"дорогу %s (%s) и импортировать БПД ЕКАСУИ?",
                                        {code, *name}),
                             L"Создать дорогу?", false)) {
                db_.Commit(own_);
                return false;
            }
        } else if (!prompt_.Ask(FormatText(L"Дорога с номером %s (%s) отсутствует в БД ЗЕМТ-7.\nСоздать её и "
                                           L"продолжить импорт?",
                                           {code, *name}),
                                L"Создать дорогу?", true)) {
            db_.Commit(own_);
            VLogStream(2) << kNoRoadPrefix << code;
            return false;
        }
        return MakeRoad(code, *name);
    }

    // The road is shared by every import of it, whatever directions each
    // holds: made in a short transaction of its own, committed at once,
    // waiting for another import that makes it at this moment and finding
    // the road that one stored. False after the box tells why it was not made.
    bool MakeRoad(const std::wstring& code, const std::wstring& name) {
        for (int attempt = 0;; ++attempt) {
            try {
                RunWhileHeldInOwnTransaction(
                    db_,
                    [&](VIBTransaction& transaction) {
                        if (!QueryBoundValue(c_.m_database, transaction, kRoadIdSql, code).empty()) return;
                        InsertWithFreshId(c_.m_database, transaction, "ADM_ROAD", [&] {
                            ExecuteBound(c_.m_database, transaction, kInsertRoadSql, code, name);
                        });
                    },
                    c_.m_heldPatience);
                break;
            } catch (const VException& e) {
                // Stored by another import meanwhile: the next try finds it.
                if (IsKeyClash(e, "ADM_ROAD") && attempt < 2) continue;
                GetLog().Write(VLogRecord(e.GetFullText(), 1));
                const std::wstring conflict = RowConflictText(FindRowConflict(db_, e));
                const std::wstring text = L"Дорога " + code + L" не создана: " +
                                          (conflict.empty() ? e.GetDescription() : conflict) + L" Импорт не выполнен.";
                VLogStream(1) << text;
                reporter_->Report('E', -32766, text, L"", L"", "", L"");
                ShowError(text);
                db_.Commit(own_);
                return false;
            }
        }
        // A snapshot that sees the road.
        RenewTransaction(db_, own_);
        return true;
    }

    // What the package writes, held to the end of the import: its directions
    // (held_), the road's rows its kinds write besides (the administrative
    // structure, the stations and their parks), and, where its administrative
    // structure replaces the road's units (a full one over every way), the
    // directions whose ways have sections of those units. False after the
    // results box tells why another import keeps one or that the clerk
    // stopped the wait. The rows of another direction are not loaded.
    bool LockDirections() {
        VDirectionWaiting waiting = [this](const std::wstring& text) {
            if (!waiting_) waiting_ = MakeProgressWindow(1, L"Импорт данных из ЕКАСУИ", true);
            return WaitingIn(waiting_)(text);
        };
        directionLock_ =
            std::make_unique<VPackageDirectionLock>(c_.m_database,
                                                    VDirectionHolder{L"импорт пакета ЕКАСУИ " + c_.m_packageName},
                                                    c_.m_heldPatience, std::move(waiting));
        std::optional<VDirectionRefusal> refusal;
        std::wstring failure;
        std::vector<VLockKey> held;
        try {
            const std::wstring road = UnitsRoad();
            std::vector<VLockKey> package = RoadKeys();
            for (const std::wstring& direction : held_)
                package.push_back(DirectionKey(direction,
                                               directionsFile_ == L"WAY.xml"
                                                   ? L"Пути направления " + direction + L" есть в файле WAY.xml пакета"
                                                   : L"Направление " + direction + L" есть в файле " + directionsFile_ +
                                                         L" пакета"));
            refusal = directionLock_->TakeWritten(
                [&] {
                    std::vector<VLockKey> keys = package;
                    if (!road.empty()) {
                        std::vector<std::wstring> directions;
                        RunInOwnTransaction(db_, [&](VIBTransaction& transaction) {
                            VIBSqlStatement statement(c_.m_database, transaction, kRoadSectionDirectionCodesSql);
                            QueryBoundColumn(statement, directions, road);
                        });
                        for (const std::wstring& direction : directions)
                            keys.push_back(DirectionKey(direction, UnitSectionsWhy(road, direction)));
                    }
                    return keys;
                },
                held);
        } catch (const VException& e) {
            GetLog().Write(VLogRecord(e.GetFullText(), 1));
            failure = kPackageRefused + std::wstring(L"направления с участками подразделений дороги не прочитаны: ") +
                      e.GetDescription();
        }
        waiting_.reset();
        if (refusal || !failure.empty()) {
            const std::wstring sentence = refusal ? refusal->PackageSentence() : failure;
            VLogStream(1) << sentence;
            reporter_->Report('E', -32766, sentence, L"", L"", "", L"");
            c_.m_importSummary += L" • " + sentence + L"\n";
            ShowSummary();
            db_.Commit(own_);
            return false;
        }
        held_.clear();
        for (const VLockKey& key : held)
            if (key.kind == VLockKey::Kind::Direction) held_.push_back(key.code);
        c_.m_heldDirections.emplace(held_.begin(), held_.end());
        c_.m_unusableDirections = directionLock_->Unusable();
        // A snapshot that sees what the directions' last import committed.
        RenewTransaction(db_, own_);
        return true;
    }

    // The road whose units the administrative structure deletes before it
    // writes the package's (FullAdmRoadCode): with the kind chosen over every
    // way; empty otherwise, and for a code no road may have (UnusableRoadCode:
    // the kind finds no road and tells it).
    std::wstring UnitsRoad() const {
        for (size_t index = 0; index < kinds_.size(); ++index)
            if (kinds_[index].role == VEKASUIKindRole::Adm && c_.m_dataKinds[index] && c_.m_wayMode == ALL_WAYS) {
                const std::wstring road = FullAdmRoadCode(c_.m_packageFolder);
                return UnusableRoadCode(road) ? L"" : road;
            }
        return L"";
    }

    // The road's rows that the chosen kinds write besides those of the
    // package's directions, by the road their file's first row names: the
    // administrative structure (AdmRoadCode), the stations and their parks.
    std::vector<VLockKey> RoadKeys() const {
        std::vector<VLockKey> keys;
        for (size_t index = 0; index < kinds_.size(); ++index) {
            const VEKASUIKind& kind = kinds_[index];
            if (!c_.m_dataKinds[index] || (kind.role == VEKASUIKindRole::Park && c_.m_wayMode == MAIN_WAYS)) continue;
            if (kind.role == VEKASUIKindRole::Adm) {
                const std::wstring road = AdmRoadCode(c_.m_packageFolder);
                keys.push_back({VLockKey::Kind::RoadUnits, road,
                                L"Пакет загружает административную структуру дороги " + road});
            }
            if (kind.stationsFile) {
                const std::wstring road = FirstRowSiteId(c_.m_packageFolder, kind.stationsFile);
                keys.push_back({VLockKey::Kind::RoadStations, road,
                                kind.role == VEKASUIKindRole::Park ? L"Пакет загружает парки станций дороги " + road +
                                                                         L", фиктивный парк каждой её станции тоже"
                                                                   : L"Пакет загружает станции дороги " + road});
            }
        }
        // A code that names no road holds nothing: the kind finds no road.
        keys.erase(std::remove_if(keys.begin(), keys.end(),
                                  [](const VLockKey& key) {
                                      return IsBlankText(key.code) || UnusableRoadCode(key.code);
                                  }),
                   keys.end());
        return keys;
    }

    // The built-in road of a whole-number code (its low 16 bits).
    std::optional<std::wstring> BuiltInRoadName(const std::wstring& code) const {
        const std::optional<std::int32_t> number = ReadInteger<std::int32_t>(code);
        if (!number) return std::nullopt;
        const auto road = c_.m_roads.find(std::int16_t(std::uint16_t(std::uint32_t(*number) & 0xFFFF)));
        if (road == c_.m_roads.end()) return std::nullopt;
        return road->second;
    }

    // An update older than the stored "up" version ends the import.
    bool IsNewerThanStored() {
        const std::wstring stored = GetEKASUIVersion(c_, own_, c_.m_roadCode, L"up");
        if (IsHronoDateNewer(c_.m_packageVersion, stored)) return true;
        const std::wstring text =
            L"Версия данного обновления БПД ЕКАСУИ более старая, чем версия уже импортированной БПД.";
        reporter_->Report('E', -25, text, L"", L"", "", L"");
        db_.Commit(own_);
        ShowError(
            L"Версия данного обновления БПД ЕКАСУИ более старая,\nчем версия уже импортированной "
            L"БПД.\nОбновление БПД невозможно.");
        VLogStream(1) << text;
        return false;
    }

    // The package's directions: names, and types where UP.xml says one of
    // the three; what the context holds already stays.
    void ReadDirections(VEKASUIXmlReader& up) {
        static const std::pair<const wchar_t*, std::int16_t> types[] = {
            {L"Направление", 0}, {L"Станция", 1}, {L"Парк", 2}};
        do {
            const std::wstring direction = up.GetValue(L"UP_NOM", L"");
            // An absent name is the empty one a blank attribute gives.
            c_.m_directionNames.emplace(direction, up.GetValue(L"NAME", L""));
            const std::wstring type = up.GetValue(L"TYPE", L"NULL");
            for (const auto& [text, kind] : types)
                if (type == text) c_.m_directionKinds.emplace(direction, kind);
        } while (up.Next());
    }

    bool EndWithError(std::int16_t code, const std::wstring& text) {
        VLogStream(1) << text;
        reporter_->Report('E', code, text, L"", L"", "", L"");
        db_.Commit(own_);
        return false;
    }

    bool KeyFileNotLoaded(const std::wstring& file, const std::wstring& captured) {
        ShowError(L"Не загружен критически важный файл " + file + L"\nИмпорт БПД невозможен.");
        const std::wstring text = L"Не загружен критически важный файл " + file;
        VLogStream(1) << text;
        reporter_->Report('E', -3, text, L"", L"", "", L"");
        VLogStream(4) << L"WXLOG: " << captured;
        reporter_->Report('D', -3, file + L" wxLOG: " + captured, L"", L"", "", L"");
        db_.Commit(own_);
        return false;
    }

    // The kinds in order; false when a worker did not start, which the
    // results then tell, naming its kind.
    bool RunKinds() {
        progress_ = MakeProgressWindow(2, L"Импорт данных из ЕКАСУИ", false);
        progress_->SetRange(1, std::uint64_t(std::count_if(kinds_.begin(), kinds_.end(),
                                                  [](const VEKASUIKind& kind) { return StepsTotal(kind.role); })));
        progress_->SetMessage(1, L"Всего:");
        for (size_t index = 0; index < kinds_.size(); ++index) {
            const VEKASUIKind& kind = kinds_[index];
            const bool chosen =
                c_.m_dataKinds[index] && !(kind.role == VEKASUIKindRole::Park && c_.m_wayMode == MAIN_WAYS);
            if (chosen) c_.m_currentKind = kind.title;
            if (chosen)
                for (const VEKASUIWorkerStep& step : kind.steps) {
                    const VWorkerOutcome outcome = RunStep(kind, step);
                    if (outcome == VWorkerOutcome::Ran) continue;
                    // Every worker has been joined: the summary needs no lock.
                    std::wstring& summary = c_.m_importSummary;
                    summary += (summary.empty() ? L"" : L"\n") +
                               WorkerNotStartedText(kind.title, outcome == VWorkerOutcome::EndedBeforeStart) + L"\n";
                    ShowSummary();
                    db_.Commit(own_);
                    return false;
                }
            if (kind.role == VEKASUIKindRole::Km) {
                RestartTransactions();
                progress_->Step(1);
            } else if (kind.role == VEKASUIKindRole::Adm) {
                progress_->Step(1);
                UpdateKmStarts();
            } else if (StepsTotal(kind.role)) {
                progress_->Step(1);
            }
        }
        return true;
    }

    VWorkerOutcome RunStep(const VEKASUIKind& kind, const VEKASUIWorkerStep& step) {
        progress_->SetMessage(0, step.preparing);
        if (!step.worker) {
            VLogStream(1) << L"Импорт вида данных \"" << kind.title
                          << L"\" отсутствует в программе: данные этого вида не загружены.";
            return VWorkerOutcome::Ran;
        }
        VWorkerProgress poller(c_, *progress_, step.progress, step.form);
        return RunWorkerThread(c_, step.worker, poller);
    }

    // After the kilometres: every transaction ends before the statistics
    // reconnect the database, then the user-interface transaction starts
    // again in the same object.
    void RestartTransactions() {
        VIBTransaction* ui = c_.m_uiTransaction.get();
        if (ui && ui->IsActive()) db_.Commit(*ui);
        db_.Commit(own_);
        reporter_.reset();
        std::optional<std::pair<std::wstring, std::wstring>> failure;
        try {
            WaitWhileHeld([&] { RecomputeIndexStatistics(c_.m_database); }, c_.m_heldPatience);
        } catch (const VException& e) {
            failure.emplace(e.GetFullText(), e.GetDescription());
        }
        if (ui) *ui = db_.StartTransaction();
        own_ = db_.StartTransaction();
        NewReporter();
        if (failure) StepFailed(L"Статистика индексов не пересчитана", failure->first, failure->second);
    }

    void UpdateKmStarts() {
        ShortStep(L"Абсолютные начала километров не пересчитаны",
                  [&](VIBTransaction& transaction) { UpdateKmAbsStart(c_.m_database, transaction, held_); });
    }

    // The summary and the time the import took: shown, logged and recorded
    // on one line.
    void ShowSummary() {
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start_);
        // Every worker has been joined: the summary needs no lock.
        std::wstring& summary = c_.m_importSummary;
        summary += UnreadFilesText(c_.m_unreadFiles);
        summary += L"\n\n" + ElapsedText(elapsed);
        LetGoOfDirections();
        prompt_.ShowInformation(L"Импортировано:\n\n" + summary, L"Результаты импорта");
        VLogStream(3) << L"Импортировано:\n" << summary;
        std::wstring joined = summary;
        for (wchar_t& c : joined)
            if (c == L'\n') c = L'\\';
        reporter_->ReportInfo(L"Импортировано:\\" + joined);
    }

    // What the driver wrote committed and the directions let go, before a
    // box waits for the clerk: another import of them goes on meanwhile.
    void LetGoOfDirections() {
        if (!directionLock_) return;
        if (own_.IsActive()) db_.CommitRetaining(own_);
        directionLock_->Release();
    }

    // The box of a refusal that ends the import.
    void ShowError(const std::wstring& text) {
        LetGoOfDirections();
        prompt_.ShowError(text);
    }

    void Finish() {
        c_.m_loaded = true;
        // The own transaction's snapshot is older than the workers' commits:
        // the counts come from a transaction that sees them.
        long directions = -1, ways = -1;
        RunInOwnTransaction(db_, [&](VIBTransaction& transaction) {
            directions = CountOf(c_.m_database, transaction, kDirectionCountSql);
            ways = CountOf(c_.m_database, transaction, kWayCountSql);
        });
        // The package's version is stored before the box is shown, which
        // tells a refusal of it.
        VIBTransaction* ui = c_.m_uiTransaction.get();
        if (directions >= 1 && ui) StorePackageVersion();

        ShowSummary();
        db_.CommitRetaining(own_);
        const std::wstring statistics =
            StatisticsText(directions, static_cast<unsigned long>(c_.m_directionNames.size()), ways, wayRows_);
        VLogStream(3) << statistics;
        reporter_->ReportInfo(statistics);

        db_.Commit(own_);
        if (ui && ui->IsActive()) db_.CommitRetaining(*ui);
        reporter_.reset();
        progress_.reset();
    }

    // The "up" version, in a transaction of its own that sees what another
    // import stored meanwhile: kept where it is newer than the package's.
    void StorePackageVersion() {
        try {
            std::wstring stored;
            RunInOwnTransaction(db_, [&](VIBTransaction& transaction) {
                stored = GetEKASUIVersion(c_, transaction, c_.m_roadCode, L"up");
            });
            if (IsHronoDateNewer(c_.m_packageVersion, stored))
                StoreEKASUIVersion(c_, c_.m_roadCode, L"up", c_.m_packageVersion);
        } catch (const VException& e) {
            GetLog().Write(VLogRecord(e.GetFullText(), 1));
            c_.m_importSummary += L" • Версия файла UP.xml не записана: " + e.GetDescription() + L"\n";
        }
    }

    void StopWithSummary(const std::wstring& fullText, const std::wstring& description) {
        GetLog().Write(VLogRecord(fullText, 1));
        if (!own_.IsActive()) own_ = db_.StartTransaction();
        if (!reporter_) NewReporter();
        c_.m_importSummary += L" • Импорт прерван, следующие виды данных не загружались: " + description + L"\n";
        ShowSummary();
        db_.Commit(own_);
        VIBTransaction* ui = c_.m_uiTransaction.get();
        if (ui && !ui->IsActive()) *ui = db_.StartTransaction();
    }

    void NewReporter() {
        reporter_ = std::make_unique<VSrvReporter>(c_.m_updateMode, c_.m_importNumber, "import", c_.m_database,
                                                   &own_, &c_.m_directionWays);
    }

    // Released once the import committed all it wrote, before the results
    // box (LetGoOfDirections), or last of all.
    std::unique_ptr<VPackageDirectionLock> directionLock_;
    // The directions the import holds, sorted: those of WAY.xml, or of
    // UP.xml when WAY.xml was not read (directionsFile_), and those of the
    // road's units' sections its administrative structure replaces.
    std::vector<std::wstring> held_;
    std::wstring directionsFile_ = L"WAY.xml";
    VEKASUIImportContext& c_;
    VImportPrompt& prompt_;
    const VEKASUIKindTable& kinds_;
    VIBDatabase& db_;
    std::chrono::steady_clock::time_point start_;
    VIBTransaction own_;
    std::unique_ptr<VSrvReporter> reporter_;
    VProgressPtr progress_;
    // Shown while another import holds a direction of the package; its
    // «Отменить» ends the wait.
    VProgressPtr waiting_;
    long wayRows_ = 0;
};

}  // namespace

void ImportEKASUIPackage(VEKASUIImportContext& context, VImportPrompt& prompt) {
    ImportEKASUIPackage(context, prompt, EKASUIKinds());
}

void ImportEKASUIPackage(VEKASUIImportContext& context, VImportPrompt& prompt, const VEKASUIKindTable& kinds) {
    VDriver(context, prompt, kinds).Run();
}

std::wstring RoadCodeFromPackageName(const std::wstring& name) {
    const std::wstring prefix = L"bpd_";
    if (name.compare(0, prefix.size(), prefix) != 0) return L"";
    const std::wstring rest = name.substr(prefix.size());
    const size_t end = rest.find(L'_');
    if (end == std::wstring::npos || end < 1 || end > 2) return L"";
    return rest.substr(0, end);
}

std::wstring StatisticsText(long directions, unsigned long packageDirections, long ways, long packageWays) {
    wchar_t text[256];
    std::swprintf(text, std::size(text),
                  L"Использовано направлений (включая станции и парки): %ld из %lu; путей: %ld из %ld", directions,
                  packageDirections, ways, packageWays);
    return text;
}

VSqlTexts EkasuiDriverStatementTexts() {
    return {{"ekasui driver default km length", kStoreDefaultKmLengthSql},
            {"ekasui driver roads", StringToWString(kRoadIdsSql)},
            {"ekasui driver direction count", StringToWString(kDirectionCountSql)},
            {"ekasui driver way count", StringToWString(kWayCountSql)}};
}
