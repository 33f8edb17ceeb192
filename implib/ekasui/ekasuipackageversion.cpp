/*
 * Reads and writes the stored package version of a road and data kind, and compares row dates with
 * it. SetEKASUIVersion works inside the caller's transaction and swallows a failure after logging
 * it, while StoreEKASUIVersion commits on its own and lets a failure out. Importers read the
 * version before their rows, filter by IsHronoDateNewer and store the new version at the end.
 */
#include "implib/ekasui/ekasuipackageversion.h"

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "dblib/dblib.h"
#include "implib/ekasui/ekasuiimportcontext.h"
#include "implib/common/heldretry.h"
#include "implib/common/keyclash.h"
#include "implib/common/importvalues.h"

// The road's id in both texts comes from its code.
const wchar_t* const kEkasuiVersionSql =
    L"select ekasui_ver from SRV_EKASUI where adm_road_id = (select id from adm_road where code = ?) and entity = ?";
const wchar_t* const kSetEkasuiVersionSql =
    L"update or insert into srv_ekasui(adm_road_id, entity, ekasui_ver) values((select id from adm_road where code "
    L"= ?), ?, ?) matching(adm_road_id, entity)";

namespace {

// Makes a "T" and a blank between date and time compare as equal; texts of 10 characters or fewer
// have no such position and stay as they are.
std::wstring WithSeparatorBlank(std::wstring text) {
    if (text.size() > 10) text[10] = L' ';
    return text;
}

}  // namespace

std::wstring GetEKASUIVersion(VEKASUIImportContext& context, VIBTransaction& transaction,
                              const std::wstring& roadCode, const std::wstring& entity) {
    return QueryBoundValue(context.m_database, transaction, kEkasuiVersionSql, roadCode, entity);
}

void SetEKASUIVersion(VEKASUIImportContext& context, VIBTransaction& transaction, const std::wstring& roadCode,
                      const std::wstring& entity, const std::wstring& version) {
    // The caller's transaction goes on after a failure, so the caller does not learn that the
    // version was not stored.
    try {
        ExecuteBound(context.m_database, transaction, kSetEkasuiVersionSql, roadCode, entity, version);
    } catch (const VException& e) {
        GetLog().Write(VLogRecord(e.GetFullText(), 1));
    }
}

void StoreEKASUIVersion(VEKASUIImportContext& context, const std::wstring& roadCode, const std::wstring& entity,
                        const std::wstring& version) {
    // A function, because it may have to run twice, each time with a fresh transaction.
    auto store = [&] {
        RunWhileHeldInOwnTransaction(
            *context.m_database,
            [&](VIBTransaction& transaction) {
                ExecuteBound(context.m_database, transaction, kSetEkasuiVersionSql, roadCode, entity, version);
            },
            context.m_heldPatience);
    };
    try {
        store();
    } catch (const VException& e) {
        // Another import inserted the row between this one's look and its
        // insert: a transaction begun now sees that row and updates it.
        if (!IsKeyClash(e, "srv_ekasui")) throw;
        // Logged at level 4, not 1, since the second attempt is expected to succeed; if that one
        // fails too, its exception leaves the function.
        GetLog().Write(VLogRecord(e.GetFullText(), 4));
        store();
    }
}

bool IsHronoDateNewer(const std::wstring& date, const std::wstring& stored) {
    // With no usable stored version no row is held back.
    if (stored.size() < 10) return true;
    // An equal text counts as newer, so rows of the very minute stored last are taken again.
    return WithSeparatorBlank(date.substr(0, 16)).compare(WithSeparatorBlank(stored)) >= 0;
}
