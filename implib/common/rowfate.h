#pragma once
// What became of a row an import meant to store, decided in one place for
// every import. The server refuses an insert whose key a stored row holds
// already; the row counts as already there only when a row stored before the
// run holds the same value in every column the insert writes. A row the run
// itself stored so is a repeat in the package, and a stored row with other
// values under the key refuses the row.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "dblib/dblib.h"
#include "implib/common/keyclash.h"

class VException;

enum class VRowFate {
    // Written.
    Stored,
    // A row with the same values was there before the run: not stored again.
    Present,
    // The run stored a row with the same values already: the package (or
    // file) repeats it.
    Repeated,
    // A stored row holds the row's key with other values: the row is refused.
    OtherValues,
};

// The rows a look-up takes: those the table held before the run, or those
// the run stored.
enum class VStoredWhen { BeforeRun, InRun };

// The fate of a row the server refused for a key clash of its table, given
// whether a row holding every value the insert writes was stored before the
// run or in it: Present, Repeated or OtherValues.
VRowFate ClashFate(const std::function<bool(VStoredWhen)>& holds);

// The counts of a kind's rows that were not stored, for its summary line.
struct VRowTally {
    std::int64_t present = 0;
    std::int64_t repeated = 0;
    std::int64_t otherValues = 0;
    // Passed over by the update's date filter: not newer than the stored version.
    std::int64_t older = 0;
    // Refused for a count (ReadCount) that is no number, below zero or past
    // the column's range.
    std::int64_t badNumbers = 0;
    void Add(VRowFate fate);
};

// The summary's counts with a clause for each kind of row not stored, when
// there are any: ", уже были в базе: N", ", повторяются в <where>: N",
// ", в базе другие значения: N", ", не новее версии в базе: N",
// ", с ошибочным числом: N".
std::wstring WithRowTally(const std::wstring& counts, const VRowTally& tally, const wchar_t* where = L"пакете");

// A row's place as a clerk reads it: "GB.00.xml, путь 1 направления 24810,
// 100 км 0 м – 112 км 0 м" (`where`: the kilometres, a number); the empty
// parts left out.
std::wstring RowPlaceText(const std::wstring& file, const std::wstring& direction, const std::wstring& way,
                          const std::wstring& where);
// "100 км 0 м" and "100 км 0 м – 112 км 0 м".
std::wstring PointPlaceText(std::int64_t km, std::int64_t m);
std::wstring StretchPlaceText(std::int64_t startKm, std::int64_t startM, std::int64_t endKm, std::int64_t endM);
// A row not stored for its fate, told at its place: a repeat of the package
// (or "файла": of the file) in the log's warning level ("<place>: строка
// повторяет уже занесённую строку пакета и ещё раз не занесена"), other
// values in its error level ("<place>: строка не занесена: в базе данных для
// этого места уже записаны другие значения"), each then to `report` (when
// given) with its report type, 'W' or 'E'; nothing for a row that is there
// or stored.
using VFateReport = std::function<void(char type, const std::wstring& text)>;
void TellRowFate(VRowFate fate, const std::wstring& place, const VFateReport& report = nullptr,
                 const wchar_t* where = L"пакета");

// The look-up of a stored row that holds every value an INSERT text writes:
// "select first 1 1 from T where c1 is not distinct from v1 and ... and
// <condition>", each value written as the insert writes it, so that the
// insert's values bound to the first markers find the row. Empty for a text
// that is no "INSERT INTO T (columns) VALUES (values)".
std::string RowMatchText(const std::string& insert, const std::string& condition);
// The IDs of every stored row that holds those values: "select ID from T
// where c1 is not distinct from v1 and ...". Empty as RowMatchText.
std::string RowIdsText(const std::string& insert);
// Whether an INSERT text writes the column ID itself.
bool InsertWritesId(const std::string& insert);
// The table's largest ID, before a run writes into it.
std::string RunMarkText(const std::string& table);
// The value of a table's identity ID now (the table's name, in capitals,
// bound); NULL for a table whose ID is no identity.
extern const char* const kIdentityValueSql;
// The IDs of a table above a value (bound).
std::string IdsAboveText(const std::string& table);
// The texts VRowFates prepares for the INSERT texts among `listed`.
VSqlTexts RowFateStatementTexts(const VSqlTexts& listed);

// An insert as the decision sees it: its table, its text (asked for only
// when a look-up is made) and how its values go to the first markers of
// another statement.
struct VRowInsert {
    std::string table;
    std::function<std::string()> text;
    std::function<void(VIBSqlStatement&)> bind;
};

class VIBStatement;
// The insert a declared statement makes, its current input values bound.
VRowInsert RowInsertOf(VIBStatement& insert);

// What a table held when a run's first insert into it came, to tell the rows
// stored before the run from the run's own by their IDs. The run's rows take
// their IDs from the table's identity, above the value it had then; a row
// stored before with an ID above that value (one written with its ID given)
// is noted by its ID, so that it never passes for one of the run's. A table
// whose identity cannot be read is told by its largest ID alone.
class VRunMark {
public:
    // A table that held no row.
    bool WasEmpty() const { return !largest_; }
    // Whether the row of this ID was there before the run.
    bool Before(std::int32_t id) const;

private:
    friend class VRowFates;
    std::optional<std::int32_t> largest_;
    std::optional<std::int64_t> identity_;
    std::set<std::int32_t> above_;
};

// The fates of one worker's inserts in its transaction. The first insert
// into a table notes the table's run mark.
class VRowFates {
public:
    VRowFates(std::shared_ptr<VIBDatabase> database, VIBTransaction& transaction);
    ~VRowFates();
    VRowFates(const VRowFates&) = delete;
    VRowFates& operator=(const VRowFates&) = delete;

    // Runs the insert (`run`), the table's mark noted first: Stored, or the
    // fate of a key clash (logged at the debug level). An ID the identity
    // gave that a stored row holds runs the insert again (VFreshIdRuns). Any
    // other refusal is thrown on as it came.
    VRowFate Store(const VRowInsert& insert, const std::function<void()>& run);
    // The same for a statement of named parameters.
    VRowFate Store(VIBStatement& insert);

    // The table's mark, noted at the first call.
    const VRunMark& Mark(const std::string& table);
    // Whether a row of the table holds every value of the insert, stored
    // before the run or in it.
    bool Holds(const VRowInsert& insert, VStoredWhen when);

    std::shared_ptr<VIBDatabase> Database() const { return database_; }
    VIBTransaction& Transaction() { return transaction_; }

private:
    std::shared_ptr<VIBDatabase> database_;
    VIBTransaction& transaction_;
    std::map<std::string, VRunMark> marks_;
    // The table of the last insert, whose mark is noted.
    std::string noted_;
    std::map<std::string, std::unique_ptr<VIBSqlStatement>> matches_;
    // Which constraints refusing the run's inserts are primary keys on ID.
    std::map<std::string, bool> idKeys_;
};
