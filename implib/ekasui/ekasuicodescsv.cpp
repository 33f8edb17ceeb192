#include "implib/ekasui/ekasuicodescsv.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <vector>

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "baselib/progress.h"
#include "baselib/text.h"
#include "dblib/dblib.h"
#include "implib/common/dberrortext.h"
#include "implib/common/importvalues.h"
#include "implib/common/presentrows.h"
#include "implib/ekasui/ekasuiidentifierholder.h"
#include "implib/ekasui/ekasuiidentifierlock.h"
#include "implib/common/directionlock.h"
#include "implib/common/wayqueries.h"

namespace {

using Row = std::vector<std::wstring>;

const wchar_t* const kHeader[] = {L"Код дороги", L"Идентификатор главного пути в ЕКАСУИ", L"Код направления",
                                  L"Номер пути"};
// The columns of the file whose cells the markers of the way look-up and of
// the insert take, by marker; null for a value of the program's own.
const wchar_t* const kLookupCells[] = {kHeader[3], kHeader[2]};
const wchar_t* const kInsertCells[] = {nullptr, kHeader[0], kHeader[1]};
const wchar_t* const kRoadCodesQuery = L"select code from adm_road;";
const wchar_t* const kDeleteCodes = L"delete from adm_ekasui_code;";
const wchar_t* const kCountCurves = L"select count(*) from apr_ekasui_curve;";
const wchar_t* const kWayLookup =
    L"select id from adm_way where code = ? and adm_direction_id = (select id from adm_direction where code = ?);";
const char* const kCodeTable = "adm_ekasui_code";
const char* const kCodeWayColumn = "adm_way_id";
const wchar_t* const kInsertCode =
    L"insert into adm_ekasui_code (adm_way_id, adm_road_id, ekasui_id) values (?, (select id from adm_road where code "
    L"= ?), ?);";
// The identifiers the table holds after the delete (all of them when it
// failed), and the codes of a way that holds one.
const wchar_t* const kHeldCodes = L"select ekasui_id, adm_way_id from adm_ekasui_code;";
const wchar_t* const kWayCodes =
    L"select w.code, d.code from adm_way w join adm_direction d on d.id = w.adm_direction_id where w.id = ?;";

// Every piece between semicolons, empty ones included, trimmed.
Row SplitCells(const std::wstring& line) {
    Row cells;
    size_t start = 0;
    for (;;) {
        const size_t semicolon = line.find(L';', start);
        cells.push_back(TrimWhiteSpace(std::wstring_view(line).substr(start, semicolon - start)));
        if (semicolon == std::wstring::npos) break;
        start = semicolon + 1;
    }
    return cells;
}

bool ReadRows(const std::wstring& path, std::vector<Row>& rows) {
    std::ifstream file(WStringToUTF8(path), std::ios::binary);
    if (!file.is_open()) return false;
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) return false;
    // A UTF-8 byte order mark is no part of the header; a line ends as an
    // editor ends it, at CR LF, LF or CR alone.
    const std::string_view bom = "\xEF\xBB\xBF";
    size_t start = std::string_view(bytes).substr(0, bom.size()) == bom ? bom.size() : 0;
    for (;;) {
        const size_t end = bytes.find_first_of("\r\n", start);
        rows.push_back(SplitCells(PackageText(std::string_view(bytes).substr(start, end - start))));
        if (end == std::string::npos) break;
        start = end + (bytes.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return true;
}

bool IsHeader(const Row& row) {
    return row.size() == std::size(kHeader) && std::equal(row.begin(), row.end(), std::begin(kHeader));
}

std::wstring ServerText(const VException& e) { return e.GetDescription(); }
std::wstring ServerText(const std::exception& e) { return StringToWString(e.what()); }

// Runs the query with its values into the handler, prepared at its first
// use; a failure is logged as "Ошибка БД: ", the query and the server's
// text, and answered false. A value longer than its column is thrown.
template <class... Values>
bool TryQuery(const std::shared_ptr<VIBDatabase>& database, VIBTransaction& transaction, const std::wstring& sql,
              std::unique_ptr<VIBSqlStatement>& query, VIBDataHandlerParameter& rows, const Values&... values) {
    std::wstring error;
    try {
        if (!query) query = std::make_unique<VIBSqlStatement>(database, transaction, sql);
        query->SetAll(values...);
        query->ExecuteInto(rows);
        return true;
    } catch (const VTooLongValue&) {
        throw;
    } catch (const VException& e) {
        error = ServerText(e);
    } catch (const std::exception& e) {
        error = ServerText(e);
    }
    GetLog().Write(VLogRecord(L"Ошибка БД: " + sql + L"\n\n" + error, 1));
    return false;
}

class VEkasuiCodesImport {
public:
    VEkasuiCodesImport(std::shared_ptr<VIBDatabase> database, std::shared_ptr<VIBTransaction> transaction,
                       VDirectionsHeld held, std::chrono::milliseconds patience)
        : database_(std::move(database)),
          transaction_(std::move(transaction)),
          directionsHeld_(held),
          patience_(patience) {}

    // False where it stopped without a change (ImportEKASUICodesCSV).
    bool Run(const std::wstring& path);

private:
    // The codes of the roads and directions of the database.
    bool ReadCodes();
    // Every direction locked in the transaction: the file replaces the whole
    // table. False after the log says why one was not; the codes read again
    // where the transaction began anew.
    bool LockDirections();
    // The values of one four-cell row's insert (line `line` of the file, as
    // an editor numbers it), or a count of a missing road or way.
    void BuildInsert(const Row& row, size_t line);
    // The place of a line of the file as a refusal names it: the file, the
    // way and "строка N" with `more` after it.
    std::wstring Place(const std::wstring& direction, const std::wstring& way, size_t line,
                       const std::wstring& more = L"") const;
    // The line of the file refused for a value longer than its column, named
    // by the file's column of the marker.
    void LogTooLong(size_t line, const VTooLongValue& e, const wchar_t* const* cells, size_t cellCount) const;
    // The number of EKASUI curves that the delete takes with it; -1 when unknown.
    std::int64_t CountCurves();
    // The identifiers' lock taken in the transaction; false after the log
    // says why not.
    bool Lock();
    // The log line of a file that changed nothing, and why.
    void NotLoaded(const std::wstring& reason) const;
    // The identifiers the table holds, by the way that holds each.
    void ReadHeldCodes();
    // The refusal of a row whose identifier another way holds; none when
    // no other way holds it.
    struct CodeRow;
    std::optional<std::wstring> HeldByOtherWay(const CodeRow& row);
    // False when nothing ran: the identifiers could not be locked.
    bool ExecuteStatements();
    void Message(const wchar_t* text) { progress_->SetMessage(0, text); }

    std::shared_ptr<VIBDatabase> database_;
    std::shared_ptr<VIBTransaction> transaction_;
    VDirectionsHeld directionsHeld_;
    std::chrono::milliseconds patience_;
    std::wstring path_;
    VProgressPtr progress_;
    std::vector<std::wstring> roads_;
    std::vector<std::wstring> directions_;
    // The rows to insert after the delete: way id, road code, EKASUI identifier.
    struct CodeRow {
        std::int64_t way;
        std::wstring road;
        std::wstring ekasuiId;
        size_t line;
        // The codes of the way, as the file gives them.
        std::wstring direction;
        std::wstring wayCode;
    };
    // A row of the file that repeats an earlier one is stored once.
    VRowTally fates_;
    std::vector<CodeRow> inserts_;
    // The way of each identifier in the table, and the line of the file
    // that stored it there (0: held before the run).
    struct Holder {
        std::int64_t way;
        size_t line;
    };
    std::map<std::wstring, Holder> held_;
    std::unique_ptr<VIBSqlStatement> wayLookup_;
    bool lookupFailed_ = false;
    std::uint64_t missingRoads_ = 0, missingWays_ = 0, failed_ = 0, added_ = 0;
};

bool VEkasuiCodesImport::Run(const std::wstring& path) {
    path_ = path;
    progress_ = MakeProgressWindow(1, L"Загрузка идентификаторов путей ЕКАСУИ (CSV)", false);
    Message(L"Подготовка данных");
    std::vector<Row> rows;
    if (!ReadRows(path, rows)) {
        GetLog().Write(VLogRecord(L"Не удалось прочитать файл: " + path, 1));
        return false;
    }
    if (rows.size() < 2) {
        GetLog().Write(VLogRecord(L"Таблица кодов путей ЕКАСУИ пуста: файл " + GetFileName(path), 1));
        return false;
    }
    if (!IsHeader(rows[0])) {
        GetLog().Write(VLogRecord(L"Неверный формат кодов путей ЕКАСУИ: строка 1 файла " + GetFileName(path), 1));
        return false;
    }
    Message(L"Подготовка запросов");
    // Without the roads every row would count as missing and the delete
    // would empty the table: nothing runs.
    if (!ReadCodes()) lookupFailed_ = true;
    if (!lookupFailed_ && !LockDirections()) return false;
    for (size_t i = 1; i < rows.size() && !lookupFailed_; ++i) {
        const Row& row = rows[i];
        if (row.empty() || (row.size() == 1 && row[0].empty())) continue;
        // Line i + 1 of the file: the header is line 1.
        if (row.size() == 4)
            BuildInsert(row, i + 1);
        else
            GetLog().Write(VLogRecord(L"Неверный формат кодов путей ЕКАСУИ: строка " + std::to_wstring(i + 1) +
                                          L" файла " + GetFileName(path_),
                                      1));
    }
    if (lookupFailed_) {
        NotLoaded(kWayIdentifiersQueryFailed);
        return false;
    }
    if (!ExecuteStatements()) return false;
    Message(L"Завершение");
    GetLog().Write(VLogRecord(L"Из " + std::to_wstring(rows.size() - 1) + L" записей " +
                                  L"пропущено (отсутствующая дорога) " + std::to_wstring(missingRoads_) + L", " +
                                  L"пропущено (отсутствующий путь) " + std::to_wstring(missingWays_) + L", " +
                                  L"ошибка при занесении " + std::to_wstring(failed_) + L", " +
                                  WithRowTally(L"добавлено " + std::to_wstring(added_), fates_, L"файле"),
                              3));
    return true;
}

bool VEkasuiCodesImport::ReadCodes() {
    roads_.clear();
    directions_.clear();
    for (auto [sql, codes] : {std::pair{kRoadCodesQuery, &roads_}, std::pair{kDirectionCodesSql, &directions_}}) {
        VIBDataHandlerParameter result;
        std::unique_ptr<VIBSqlStatement> query;
        if (!TryQuery(database_, *transaction_, sql, query, result)) return false;
        for (size_t i = 0; i < result.GetRowCount(); ++i) codes->push_back(result.GetValue(i, 0).AsString());
    }
    std::sort(directions_.begin(), directions_.end());
    return true;
}

bool VEkasuiCodesImport::LockDirections() {
    for (int round = 0; round < 3; ++round) {
        bool renewed = false;
        const std::map<std::wstring, VDirectionRefusal> refused =
            LockDirectionsInTransaction(database_, *transaction_, directions_,
                                        {L"импорт идентификаторов путей ЕКАСУИ (CSV)", directionsHeld_}, patience_,
                                        WaitingWindow(L"Загрузка идентификаторов путей ЕКАСУИ (CSV)"), &renewed);
        if (!refused.empty()) {
            NotLoaded(refused.begin()->second.Reason() + L"; таблица кодов путей не изменена");
            return false;
        }
        if (!renewed) return true;
        // Begun anew, the transaction may see directions another import
        // made meanwhile: they are taken too.
        const std::vector<std::wstring> before = directions_;
        if (!ReadCodes()) {
            NotLoaded(kWayIdentifiersQueryFailed);
            return false;
        }
        if (directions_ == before) return true;
    }
    return true;
}

void VEkasuiCodesImport::LogTooLong(size_t line, const VTooLongValue& e, const wchar_t* const* cells,
                                    size_t cellCount) const {
    const size_t marker = e.GetMarker();
    const std::wstring field = marker < cellCount && cells[marker] ? FieldInFile(cells[marker], path_) : L"";
    GetLog().Write(VLogRecord(L"Строка " + std::to_wstring(line) + L" не загружена: " +
                                  (field.empty() ? e.GetDescription() : e.Describe(field)),
                              1));
}

void VEkasuiCodesImport::BuildInsert(const Row& row, size_t line) {
    const std::wstring& road = row[0];
    const std::wstring& ekasuiId = row[1];
    const std::wstring& direction = row[2];
    const std::wstring& way = row[3];
    // Every cell is a key: one the database would alter finds another way
    // or gives the way another identifier.
    for (size_t cell = 0; cell < row.size(); ++cell)
        if (const std::optional<std::wstring> refusal = AlteredKeyText(kHeader[cell], row[cell])) {
            GetLog().Write(VLogRecord(Place(direction, way, line) + L": " + *refusal, 1));
            ++failed_;
            return;
        }
    if (ekasuiId.empty()) {
        // A way without its identifier would hold an empty one.
        GetLog().Write(VLogRecord(Place(direction, way, line) +
                                      L": не указан идентификатор главного пути в ЕКАСУИ, строка не загружена",
                                  1));
        ++failed_;
        return;
    }
    if (std::find(roads_.begin(), roads_.end(), road) == roads_.end()) {
        GetLog().Write(VLogRecord(Place(direction, way, line) + L": дороги с кодом «" + road +
                                      L"» нет в базе, строка не загружена",
                                  2));
        ++missingRoads_;
        return;
    }
    VIBDataHandlerParameter ways;
    try {
        if (!TryQuery(database_, *transaction_, kWayLookup, wayLookup_, ways, way, direction)) {
            ++missingWays_;
            lookupFailed_ = true;
            return;
        }
    } catch (const VTooLongValue& e) {
        // No way has a code that long.
        LogTooLong(line, e, kLookupCells, std::size(kLookupCells));
        ++missingWays_;
        return;
    }
    if (ways.GetRowCount() == 0) {
        GetLog().Write(VLogRecord(Place(direction, way, line) + L": такого пути нет в базе, строка не загружена", 2));
        ++missingWays_;
        return;
    }
    inserts_.push_back({ways.GetValue(0, 0).AsInt64(), road, ekasuiId, line, direction, way});
}

std::int64_t VEkasuiCodesImport::CountCurves() {
    // Only for the notice: a database that cannot count them gets none.
    try {
        VIBDataHandlerParameter count;
        database_->Query(*transaction_, kCountCurves, count);
        if (count.GetRowCount() > 0) return count.GetValue(0, 0).AsInt64();
    } catch (const VException& e) {
        GetLog().Write(VLogRecord(e.GetFullText(), 4));
    } catch (const std::exception& e) {
        VLogStream(4) << e.what();
    }
    return -1;
}

bool VEkasuiCodesImport::Lock() {
    const std::optional<std::wstring> refusal = LockWayIdentifiers(database_, *transaction_);
    if (refusal) NotLoaded(*refusal);
    return !refusal;
}

void VEkasuiCodesImport::NotLoaded(const std::wstring& reason) const {
    GetLog().Write(VLogRecord(GetFileName(path_) + L": идентификаторы путей ЕКАСУИ не загружены: " + reason, 1));
}

std::wstring VEkasuiCodesImport::Place(const std::wstring& direction, const std::wstring& way, size_t line,
                                       const std::wstring& more) const {
    return RowPlaceText(GetFileName(path_), direction, way, L"строка " + std::to_wstring(line) + more);
}

void VEkasuiCodesImport::ReadHeldCodes() {
    VIBDataHandlerParameter rows;
    std::unique_ptr<VIBSqlStatement> query;
    // Unread, the table counts as empty: the delete emptied it.
    if (!TryQuery(database_, *transaction_, kHeldCodes, query, rows)) return;
    for (size_t i = 0; i < rows.GetRowCount(); ++i) {
        // The server compares texts without their trailing blanks.
        std::wstring code = rows.GetValue(i, 0).AsString();
        code.erase(code.find_last_not_of(L' ') + 1);
        held_.emplace(code, Holder{rows.GetValue(i, 1).AsInt64(), 0});
    }
}

std::optional<std::wstring> VEkasuiCodesImport::HeldByOtherWay(const CodeRow& row) {
    const auto holder = held_.find(row.ekasuiId);
    if (holder == held_.end() || holder->second.way == row.way) return std::nullopt;
    std::wstring other;
    if (holder->second.line > 0) {
        const auto earlier = std::find_if(inserts_.begin(), inserts_.end(),
                                          [&](const CodeRow& stored) { return stored.line == holder->second.line; });
        other = IdentifierHeldText(earlier->wayCode, earlier->direction,
                                   L" (строка " + std::to_wstring(holder->second.line) + L" файла)");
    } else {
        VIBDataHandlerParameter codes;
        std::unique_ptr<VIBSqlStatement> query;
        if (TryQuery(database_, *transaction_, kWayCodes, query, codes, holder->second.way) && codes.GetRowCount() > 0)
            other =
                IdentifierHeldText(codes.GetValue(0, 0).AsString(), codes.GetValue(0, 1).AsString(), L" в базе данных");
        else
            other = IdentifierHeldText(L"", L"", L" в базе данных");
    }
    return Place(row.direction, row.wayCode, row.line, L", " + std::wstring(kHeader[1]) + L" " + row.ekasuiId) + L": " +
           other;
}

bool VEkasuiCodesImport::ExecuteStatements() {
    Message(L"Импорт данных");
    progress_->SetPosition(0, 0);
    progress_->SetRange(0, inserts_.size() + 1);
    if (!Lock()) return false;
    const std::int64_t curves = CountCurves();
    // The delete first, then one insert prepared once for every row; after
    // the delete every identifier the table holds is one of the file's.
    std::unique_ptr<VIBSqlStatement> insert;
    VRowFates fates(database_, *transaction_);
    std::unique_ptr<VPresentRows> stored;
    for (size_t i = 0; i <= inserts_.size(); ++i) {
        std::wstring sql = i == 0 ? kDeleteCodes : kInsertCode;
        bool done = false;
        bool named = false;
        std::wstring error;
        try {
            if (i == 0) {
                database_->ExecuteImmediate(*transaction_, sql);
            } else {
                if (!insert) insert = std::make_unique<VIBSqlStatement>(database_, *transaction_, kInsertCode);
                if (!stored) stored = std::make_unique<VPresentRows>(fates, kCodeTable, kCodeWayColumn);
                const CodeRow& row = inserts_[i - 1];
                if (const std::optional<std::wstring> refusal = HeldByOtherWay(row)) {
                    GetLog().Write(VLogRecord(*refusal, 1));
                    ++failed_;
                    progress_->Step(0);
                    continue;
                }
                // The insert's markers, the first of a look-up's.
                const auto bind = [&row](VIBSqlStatement& statement) {
                    statement.Set(0, row.way);
                    statement.Set(1, row.road);
                    statement.Set(2, row.ekasuiId);
                };
                bind(*insert);
                sql = insert->Describe();
                const VRowFate fate = stored->Store(
                    {kCodeTable, [] { return WStringToDbText(kInsertCode); }, bind}, [&] { insert->Execute(); },
                    std::int32_t(row.way));
                if (fate != VRowFate::Stored) {
                    fates_.Add(fate);
                    TellRowFate(fate,
                                Place(row.direction, row.wayCode, row.line,
                                      L", " + std::wstring(kHeader[1]) + L" " + row.ekasuiId),
                                nullptr, L"файла");
                    progress_->Step(0);
                    continue;
                }
                held_.emplace(row.ekasuiId, Holder{row.way, row.line});
            }
            done = true;
        } catch (const VTooLongValue& e) {
            LogTooLong(inserts_[i - 1].line, e, kInsertCells, std::size(kInsertCells));
            named = true;
        } catch (const VException& e) {
            error = ServerText(e);
        } catch (const std::exception& e) {
            error = ServerText(e);
        }
        if (!done) {
            // A refused row leads with its place; the statement and the server's text follow.
            const std::wstring place = i == 0 ? L""
                                              : Place(inserts_[i - 1].direction, inserts_[i - 1].wayCode,
                                                      inserts_[i - 1].line, L": строка не занесена, ошибка БД:\n");
            if (!named) GetLog().Write(VLogRecord(place + sql + L"\n\n" + error, 1));
            ++failed_;
        } else if (i > 0) {
            ++added_;
        } else if (curves > 0) {
            GetLog().Write(VLogRecord(L"Вместе с кодами путей ЕКАСУИ удалены кривые ЕКАСУИ: " +
                                          std::to_wstring(curves) + L" (до сохранения изменений)",
                                      2));
        }
        // What the delete left, whether it ran or not.
        if (i == 0) ReadHeldCodes();
        progress_->Step(0);
    }
    return true;
}

}  // namespace

bool ImportEKASUICodesCSV(std::shared_ptr<VIBDatabase> database, std::shared_ptr<VIBTransaction> transaction,
                          const std::wstring& path, VDirectionsHeld held, std::chrono::milliseconds patience) {
    return VEkasuiCodesImport(std::move(database), std::move(transaction), held, patience).Run(path);
}

VSqlTexts EkasuiCodesStatementTexts() {
    VSqlTexts texts = VPresentRows::StatementTexts(kCodeTable, WStringToDbText(kInsertCode), kCodeWayColumn);
    AppendSqlTexts(texts, WayIdentifierLockStatementTexts());
    AppendSqlTexts(texts, {{"ekasui codes road codes", kRoadCodesQuery},
                           {"ekasui codes delete", kDeleteCodes},
                           {"ekasui codes count curves", kCountCurves},
                           {"ekasui codes way", kWayLookup},
                           {"ekasui codes insert", kInsertCode},
                           {"ekasui codes held", kHeldCodes},
                           {"ekasui codes way codes", kWayCodes}});
    return texts;
}
