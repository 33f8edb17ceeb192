#include "passportsuite.h"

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
    db_.reset();
    folder_.reset();
}

void PassportSuite::SetUp() { t_ = db_->StartTransaction(); }

void PassportSuite::TearDown() {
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

std::vector<std::vector<std::wstring>> PassportSuite::Rows(const std::wstring& sql) {
    return TextRows(*db_, t_, sql);
}

std::wstring PassportSuite::Value(const std::wstring& sql) {
    const auto rows = Rows(sql);
    return rows.empty() ? L"" : rows.front().front();
}

std::wstring PassportSuite::AddWay(const std::wstring& directionCode, const std::wstring& wayCode) {
    if (Value(L"select id from ADM_DIRECTION where code = " + SqlTextLiteral(directionCode)).empty())
        Exec(L"insert into ADM_DIRECTION(code, name, enu_dir_type_id) values(" + SqlTextLiteral(directionCode) +
             L", 'Направление " + DoubleApostrophes(directionCode) + L"', 0)");
    Exec(L"insert into ADM_WAY(code, adm_direction_id) values(" + SqlTextLiteral(wayCode) +
         L", (select id from ADM_DIRECTION where code = " + SqlTextLiteral(directionCode) + L"))");
    return Value(L"select w.id from ADM_WAY w join ADM_DIRECTION d on d.id = w.adm_direction_id where d.code = " +
                 SqlTextLiteral(directionCode) + L" and w.code = " + SqlTextLiteral(wayCode));
}

}  // namespace implibtest
