#include "implib/common/identityclash.h"

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "baselib/text.h"
#include "implib/common/keyclash.h"

const char* const kIdPrimaryKeySql =
    "select first 1 1 from RDB$RELATION_CONSTRAINTS c join RDB$INDEX_SEGMENTS s on s.RDB$INDEX_NAME = "
    "c.RDB$INDEX_NAME where c.RDB$CONSTRAINT_NAME = ? and c.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' and "
    "s.RDB$FIELD_NAME = 'ID' and (select count(*) from RDB$INDEX_SEGMENTS o where o.RDB$INDEX_NAME = "
    "c.RDB$INDEX_NAME) = 1";

// The names of the table and of its generator come from the catalogue and
// are quoted by the block itself. The identity is set only past the block of
// held IDs that begins at its next value: to the first free ID after it. A
// held ID is one the transaction sees or one committed by now: a row another
// transaction stored after this one began holds its ID as well. The first
// free ID past the range of the column's type leaves the identity where it
// was (`room` 0).
const char* const kIdentityPastHeldIdsSql =
    "execute block (table_name varchar(63) = ?) returns (identity_value bigint, room smallint) as "
    "declare generator varchar(63); "
    "declare field_type smallint; "
    "declare largest bigint; "
    "declare free_id bigint; "
    "declare seen bigint; "
    "declare free_text varchar(1000); "
    "begin "
    "room = 1; "
    "select trim(r.RDB$GENERATOR_NAME), f.RDB$FIELD_TYPE from RDB$RELATION_FIELDS r join RDB$FIELDS f on "
    "f.RDB$FIELD_NAME = r.RDB$FIELD_SOURCE where r.RDB$RELATION_NAME = :table_name and r.RDB$FIELD_NAME = 'ID' "
    "and r.RDB$IDENTITY_TYPE is not null into :generator, :field_type; "
    "if (generator is not null) then "
    "begin "
    "largest = decode(field_type, 7, 32767, 8, 2147483647, 9223372036854775806); "
    "execute statement 'select gen_id(\"' || replace(generator, '\"', '\"\"') || '\", 0) from RDB$DATABASE' "
    "into :identity_value; "
    "free_text = 'select iif(exists(select 1 from \"' || replace(table_name, '\"', '\"\"') || "
    "'\" where ID = ?), (select min(cast(t.ID as bigint)) + 1 from \"' || replace(table_name, '\"', '\"\"') || "
    "'\" t where t.ID >= ? and not exists (select 1 from \"' || replace(table_name, '\"', '\"\"') || "
    "'\" u where u.ID = cast(t.ID as bigint) + 1)), ?) from RDB$DATABASE'; "
    "free_id = identity_value + 1; "
    "while (free_id <= largest and free_id is distinct from seen) do "
    "begin "
    "seen = free_id; "
    "execute statement (free_text) (free_id, free_id, free_id) into :free_id; "
    "if (free_id <= largest) then "
    "execute statement (free_text) (free_id, free_id, free_id) with autonomous transaction into :free_id; "
    "end "
    "if (free_id > largest) then room = 0; "
    "else if (free_id - 1 > identity_value) then "
    "execute statement 'select gen_id(\"' || replace(generator, '\"', '\"\"') || '\", ' || "
    "(free_id - 1 - identity_value) || ') from RDB$DATABASE' into :identity_value; "
    "end "
    "suspend; "
    "end";

namespace {

// Runs of an insert a clash on its ID may take: the identity set past the
// held IDs between them.
constexpr int kFreshIdRuns = 8;

// The server's "arithmetic exception, numeric overflow, or string truncation".
constexpr std::intptr_t kArithmeticException = 335544321;

// What setting the identity past the held IDs gave.
enum class VIdentityMove {
    Done,
    // The IDs are held up to the end of the column's range: the identity
    // stays where it was.
    NoRoom,
    // Not set (a user without the right to the identity's generator).
    Failed
};

VIdentityMove TakeIdentityPastHeldIds(const std::shared_ptr<VIBDatabase>& database, VIBTransaction& transaction,
                                      const std::string& table) {
    try {
        VIBSqlStatement past(database, transaction, kIdentityPastHeldIdsSql);
        past.SetAll(CatalogueName(table));
        past.Execute();
        if (!past.Fetch() || past.IsNull(0)) return VIdentityMove::Failed;
        return past.GetInt32(1) == 0 ? VIdentityMove::NoRoom : VIdentityMove::Done;
    } catch (const VException& e) {
        GetLog().Write(VLogRecord(e.GetFullText(), 4));
        return VIdentityMove::Failed;
    }
}

std::wstring IdClashText(const std::string& table) {
    return L"ID, который таблица " + StringToWString(CatalogueName(table)) +
           L" выдала строке, уже занят строкой, записанной с заданным ID";
}

}  // namespace

bool IsIdClash(const std::shared_ptr<VIBDatabase>& database, VIBTransaction& transaction, const VException& error,
               const std::string& table, VIdKeyAnswers* answers) {
    if (!IsKeyClash(error, table)) return false;
    const auto* server = dynamic_cast<const VServerError*>(&error);
    if (!server || server->GetArguments().empty()) return false;
    const std::string& constraint = server->GetArguments().front();
    if (answers) {
        const auto known = answers->find(constraint);
        if (known != answers->end()) return known->second;
    }
    try {
        VIBSqlStatement key(database, transaction, kIdPrimaryKeySql);
        key.SetAll(constraint);
        key.Execute();
        const bool idKey = key.Fetch();
        if (answers) answers->emplace(constraint, idKey);
        return idKey;
    } catch (const VException& e) {
        GetLog().Write(VLogRecord(e.GetFullText(), 4));
        return false;
    }
}

VFreshIdRuns::VFreshIdRuns(std::shared_ptr<VIBDatabase> database, VIBTransaction& transaction, std::string table,
                           VIdKeyAnswers* answers)
    : database_(std::move(database)), transaction_(transaction), table_(std::move(table)), answers_(answers) {}

bool VFreshIdRuns::Again(const VException& error) {
    // An identity past the top of the column's range: the server's words
    // say only "numeric value is out of range".
    const auto* server = dynamic_cast<const VServerError*>(&error);
    if (server && server->GetEngineCode() == kArithmeticException &&
        TakeIdentityPastHeldIds(database_, transaction_, table_) == VIdentityMove::NoRoom) {
        GetLog().Write(VLogRecord(error.GetFullText(), 4));
        throw V_SIMPLE_EXCEPTION(L"Ошибка!", L"Таблица " + StringToWString(CatalogueName(table_)) +
                                                 L" выдала все ID, какие вмещает её столбец ID: новой строке ID не "
                                                 L"досталось");
    }
    if (!IsIdClash(database_, transaction_, error, table_, answers_)) return false;
    GetLog().Write(VLogRecord(error.GetFullText(), 4));
    if (runs_ == kFreshIdRuns) throw V_SIMPLE_EXCEPTION(L"Ошибка!", IdClashText(table_));
    ++runs_;
    // Without it the next run still takes the next ID.
    if (TakeIdentityPastHeldIds(database_, transaction_, table_) == VIdentityMove::NoRoom)
        throw V_SIMPLE_EXCEPTION(L"Ошибка!", IdClashText(table_) + L"; свободных ID после него в таблице нет");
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
