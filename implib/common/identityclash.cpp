#include "implib/common/identityclash.h"

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "baselib/text.h"
#include "implib/common/rowfate.h"

const char* const kIdPrimaryKeySql =
    "select first 1 1 from RDB$RELATION_CONSTRAINTS c join RDB$INDEX_SEGMENTS s on s.RDB$INDEX_NAME = "
    "c.RDB$INDEX_NAME where c.RDB$CONSTRAINT_NAME = ? and c.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' and "
    "s.RDB$FIELD_NAME = 'ID' and (select count(*) from RDB$INDEX_SEGMENTS o where o.RDB$INDEX_NAME = "
    "c.RDB$INDEX_NAME) = 1";

// The names of the table and of its generator come from the catalogue and
// are quoted by the block itself. The largest ID is the one the transaction
// sees or the one committed by now, whichever is larger: a row another
// transaction stored after this one began takes its ID as well.
const char* const kIdentityPastHeldIdsSql =
    "execute block (table_name varchar(63) = ?) returns (identity_value bigint) as "
    "declare generator varchar(63); "
    "declare largest bigint; "
    "declare committed bigint; "
    "begin "
    "select trim(RDB$GENERATOR_NAME) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = :table_name and "
    "RDB$FIELD_NAME = 'ID' and RDB$IDENTITY_TYPE is not null into :generator; "
    "if (generator is not null) then "
    "begin "
    "execute statement 'select max(ID) from \"' || replace(table_name, '\"', '\"\"') || '\"' into :largest; "
    "execute statement 'select max(ID) from \"' || replace(table_name, '\"', '\"\"') || '\"' "
    "with autonomous transaction into :committed; "
    "largest = maxvalue(coalesce(largest, 0), coalesce(committed, 0)); "
    "execute statement 'select gen_id(\"' || replace(generator, '\"', '\"\"') || '\", 0) from RDB$DATABASE' "
    "into :identity_value; "
    "if (largest > identity_value) then "
    "execute statement 'select gen_id(\"' || replace(generator, '\"', '\"\"') || '\", ' || "
    "(largest - identity_value) || ') from RDB$DATABASE' into :identity_value; "
    "end "
    "suspend; "
    "end";

namespace {

// Runs of an insert a clash on its ID may take: the identity set past the
// held IDs between them.
constexpr int kFreshIdRuns = 8;

// Sets the identity past the held IDs; false when it could not be set (a
// user without the right to the identity's generator).
bool TakeIdentityPastHeldIds(const std::shared_ptr<VIBDatabase>& database, VIBTransaction& transaction,
                             const std::string& table) {
    try {
        VIBSqlStatement past(database, transaction, kIdentityPastHeldIdsSql);
        past.SetAll(CatalogueName(table));
        past.Execute();
        return past.Fetch() && !past.IsNull(0);
    } catch (const VException& e) {
        GetLog().Write(VLogRecord(e.GetFullText(), 4));
        return false;
    }
}

std::wstring IdClashText(const std::string& table) {
    return L"Строка не занесена: ID, который ей выдала таблица " + StringToWString(CatalogueName(table)) +
           L", уже занят строкой, записанной с заданным ID";
}

}  // namespace

bool IsIdClash(const std::shared_ptr<VIBDatabase>& database, VIBTransaction& transaction, const VException& error,
               const std::string& table) {
    if (!IsKeyClash(error, table)) return false;
    const auto* server = dynamic_cast<const VServerError*>(&error);
    if (!server || server->GetArguments().empty()) return false;
    try {
        VIBSqlStatement key(database, transaction, kIdPrimaryKeySql);
        key.SetAll(server->GetArguments().front());
        key.Execute();
        return key.Fetch();
    } catch (const VException& e) {
        GetLog().Write(VLogRecord(e.GetFullText(), 4));
        return false;
    }
}

VFreshIdRuns::VFreshIdRuns(std::shared_ptr<VIBDatabase> database, VIBTransaction& transaction, std::string table)
    : database_(std::move(database)), transaction_(transaction), table_(std::move(table)) {}

bool VFreshIdRuns::Again(const VException& error) {
    if (!IsIdClash(database_, transaction_, error, table_)) return false;
    GetLog().Write(VLogRecord(error.GetFullText(), 4));
    if (runs_ == kFreshIdRuns) throw V_SIMPLE_EXCEPTION(L"Ошибка!", IdClashText(table_));
    ++runs_;
    // Without it the next run still takes the next ID.
    TakeIdentityPastHeldIds(database_, transaction_, table_);
    return true;
}

void InsertWithFreshId(const std::shared_ptr<VIBDatabase>& database, VIBTransaction& transaction,
                       const std::string& table, const std::function<void()>& insert) {
    VFreshIdRuns runs(database, transaction, table);
    for (;;) {
        try {
            insert();
            return;
        } catch (const VException& e) {
            if (!runs.Again(e)) throw;
        }
    }
}

VSqlTexts IdentityClashStatementTexts() {
    return {{"primary key ID", DbTextToWString(kIdPrimaryKeySql)},
            {"identity past the held IDs", DbTextToWString(kIdentityPastHeldIdsSql)}};
}
