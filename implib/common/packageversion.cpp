/*
 * Reads and writes the version text SRV_EKASUI holds for a road and an entity, and compares two
 * date texts. Each statement resolves the road code to its id in a subquery, so callers pass codes
 * and no separate look-up is made.
 */
#include "implib/common/packageversion.h"

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "dblib/helperqueries.h"
#include "implib/ekasui/ekasuiimportcontext.h"
#include "implib/common/importvalues.h"

namespace {

std::wstring RoadIdQuery(const std::wstring& roadCode) {
    // For an unknown code the subquery gives NULL, so the comparison in GetEKASUIVersion matches
    // no row.
    return L"(select id from adm_road where code = " + SqlTextLiteral(roadCode) + L")";
}

// Index 10 is the character after a ten-character date, so "2024-05-01T10:30" and "2024-05-01
// 10:30" become the same text.
std::wstring WithSeparatorBlank(std::wstring text) {
    if (text.size() > 10) text[10] = L' ';
    return text;
}

}  // namespace

std::wstring GetEKASUIVersion(VEKASUIImportContext& context, VIBTransaction& transaction,
                              const std::wstring& roadCode, const std::wstring& entity) {
    const std::wstring sql = L"select ekasui_ver from SRV_EKASUI where adm_road_id = " + RoadIdQuery(roadCode) +
                             L" and entity = " + SqlTextLiteral(entity);
    return QueryValue(context.m_database, transaction, sql);
}

void SetEKASUIVersion(VEKASUIImportContext& context, VIBTransaction& transaction, const std::wstring& roadCode,
                      const std::wstring& entity, const std::wstring& version) {
    const std::wstring sql = L"update or insert into srv_ekasui(adm_road_id, entity, ekasui_ver) values(" +
                             RoadIdQuery(roadCode) + L", " + SqlTextLiteral(entity) + L", " + SqlTextLiteral(version) +
                             L") matching(adm_road_id, entity)";
    try {
        context.m_database->ExecuteImmediate(transaction, sql);
    } catch (const VException& e) {
        // A database refusal ends here: the caller goes on with its transaction and learns of it
        // only from the log.
        GetLog().Write(VLogRecord(e.GetFullText(), 1));
    }
}

bool IsHronoDateNewer(const std::wstring& date, const std::wstring& stored) {
    // A stored text too short for a full date, the empty one included, gives way to whatever date
    // comes.
    if (stored.size() < 10) return true;
    // Characters are compared, which follows time only for year-first texts of fixed width; equal
    // texts also give true.
    return WithSeparatorBlank(date.substr(0, 16)).compare(WithSeparatorBlank(stored)) >= 0;
}
