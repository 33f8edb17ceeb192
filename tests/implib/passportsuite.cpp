/*
 * Gives a suite of tests one shared passport database and reads its contents back as text. The
 * database is created once in SetUpTestSuite, while SetUp opens a transaction that Exec, Rows,
 * Value and AddWay work in and that TearDown rolls back. TextRows and TableContents take the
 * database and transaction as arguments, so they also serve outside the fixture.
 */
#include "passportsuite.h"

#include <algorithm>

#include "dblib/dblib.h"
#include "implib/common/importvalues.h"

namespace implibtest {

std::unique_ptr<dbtest::ServerFolder> PassportSuite::folder_;
std::shared_ptr<VIBDatabase> PassportSuite::db_;

void PassportSuite::SetUpTestSuite() {
    folder_ = std::make_unique<dbtest::ServerFolder>();
    db_ = dbtest::NewPassportDatabase("", folder_->File("passport.fdb"));
}

void PassportSuite::TearDownTestSuite() {
    // The database goes before the folder that holds its file.
    db_.reset();
    folder_.reset();
}

void PassportSuite::SetUp() { t_ = db_->StartTransaction(); }

void PassportSuite::TearDown() {
    // A test may have ended the transaction itself, and then there is nothing to roll back. What
    // it committed stays in the database for the later tests of the suite.
    if (t_.IsActive()) db_->Rollback(t_);
}

void PassportSuite::Exec(const std::wstring& sql) { db_->ExecuteImmediate(t_, sql); }

std::vector<std::vector<std::wstring>> TextRows(VIBDatabase& database, VIBTransaction& transaction,
                                                const std::wstring& sql) {
    VIBDataHandlerParameter result;
    database.Query(transaction, sql, result);
    std::vector<std::vector<std::wstring>> rows(result.GetRowCount());
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < result.GetColumnCount(); ++c) {
            const VIBValue& value = result.GetValue(r, c);
            rows[r].push_back(value.IsNull() ? L"NULL" : value.AsString());
        }
    return rows;
}

// Takes the column list from the system tables, where names are padded with blanks, hence the
// trim, and stored in upper case, hence the upper().
std::vector<std::vector<std::wstring>> TableContents(VIBDatabase& database, VIBTransaction& transaction,
                                                     const std::wstring& table) {
    // Blobs (type 261) cannot be ordered by and are left out too.
    const auto fields = TextRows(database, transaction,
                                 L"select trim(r.rdb$field_name) from rdb$relation_fields r join rdb$fields f on "
                                 L"f.rdb$field_name = r.rdb$field_source where r.rdb$relation_name = upper(" +
                                     SqlTextLiteral(table) + L") and f.rdb$field_type <> 261 order by r.rdb$field_position");
    std::wstring columns;
    for (const auto& field : fields) {
        const std::wstring& name = field.front();
        // The suffix is ten characters long, so TPL_SWITCH_PERIOD_ID is dropped while TPL_SWITCH
        // is kept.
        if (name == L"ID" || (name.size() > 10 && name.compare(name.size() - 10, 10, L"_PERIOD_ID") == 0)) continue;
        columns += (columns.empty() ? L"" : L", ") + name;
    }
    // An unknown table, or one with no column left, gives no rows instead of a select without
    // columns.
    if (columns.empty()) return {};
    std::wstring order;
    // Orders by column position, counting commas plus one: "KM, M" gives "1, 2". The fixed order
    // makes the contents of two databases comparable row by row.
    for (size_t i = 1, n = size_t(std::count(columns.begin(), columns.end(), L',')) + 1; i <= n; ++i)
        order += (i > 1 ? L", " : L"") + std::to_wstring(i);
    return TextRows(database, transaction, L"select " + columns + L" from " + table + L" order by " + order);
}

std::vector<std::vector<std::wstring>> PassportSuite::Rows(const std::wstring& sql) {
    return TextRows(*db_, t_, sql);
}

std::wstring PassportSuite::Value(const std::wstring& sql) {
    const auto rows = Rows(sql);
    return rows.empty() ? L"" : rows.front().front();
}

std::wstring PassportSuite::AddWay(const std::wstring& directionCode, const std::wstring& wayCode) {
    // The direction is inserted when it is missing, so a second way can be added to the same one.
    if (Value(L"select id from ADM_DIRECTION where code = " + SqlTextLiteral(directionCode)).empty())
        Exec(L"insert into ADM_DIRECTION(code, name, enu_dir_type_id) values(" + SqlTextLiteral(directionCode) +
             L", 'Направление " + DoubleApostrophes(directionCode) + L"', 0)");
    Exec(L"insert into ADM_WAY(code, adm_direction_id) values(" + SqlTextLiteral(wayCode) +
         L", (select id from ADM_DIRECTION where code = " + SqlTextLiteral(directionCode) + L"))");
    // The way is looked up together with its direction, because the same way code can occur under
    // several directions.
    return Value(L"select w.id from ADM_WAY w join ADM_DIRECTION d on d.id = w.adm_direction_id where d.code = " +
                 SqlTextLiteral(directionCode) + L" and w.code = " + SqlTextLiteral(wayCode));
}

}  // namespace implibtest
