/*
 * Turns the way text "direction code - way code" into database ids, creating the direction and the
 * way when they do not exist yet. The text is built from a row of the way file, and the same text
 * is later matched in SQL, split into its codes and used as the key for the direction's name. The
 * period lookup calls the way lookup through a callback, and both work in the context's
 * transaction. A way that cannot be found or made is reported by a false result, usually with a
 * log line.
 */
#include "implib/kvlpconvert/kvlpconvertway.h"

#include <boost/lexical_cast.hpp>

#include "baselib/log.h"
#include "dblib/dblib.h"
#include "implib/common/currentperiod.h"
#include "implib/common/dberrortext.h"
#include "implib/common/identityclash.h"
#include "implib/common/importvalues.h"
#include "implib/common/requiredvalues.h"
#include "implib/common/rowsetxmlreader.h"
#include "implib/kvlpconvert/kvlpconvertcontext.h"
#include "implib/kvlpconvert/kvlpconvertmerge.h"
#include "implib/kvlpconvert/kvlpconvertstatements.h"

namespace {

// Has to stay equal to the separator written in KVLP_MainWayText and in the way id query, or
// stored ways would no longer be found.
const wchar_t* const kWayCodeSeparator = L" - ";

// A missing NAME reads "NULL": no name either.
std::wstring DirectionName(const VKVLPConvertContext& context, const std::wstring& wayText) {
    // A direction without a usable name comes back as an empty text, which later keeps
    // KVLP_FindOrCreateWay from creating it.
    const auto found = context.m_wayNames.find(wayText);
    if (found == context.m_wayNames.end() || found->second == L"NULL") return L"";
    return found->second;
}

}  // namespace

std::optional<std::wstring> KVLP_MainWayText(const VRowsetXmlReader& row) {
    bool kept = true;
    // The loop does not stop at the first refusal, so when both codes are refused both are logged
    // before the way is dropped.
    for (const wchar_t* attribute : {L"NHAPR", L"NPUT"})
        if (const std::optional<std::wstring> refusal =
                AlteredKeyText(FieldInFile(attribute, L"kv_putgl.xml"), row.GetValue(attribute))) {
            VLogStream(1) << *refusal << L"; путь не загружен.";
            kept = false;
        }
    if (!kept) return std::nullopt;
    // An NHAPR of 24602 and an NPUT of 1 give "24602 - 1".
    return row.GetValue(L"NHAPR") + L" - " + row.GetValue(L"NPUT");
}

std::wstring KVLP_DirectionOfWay(const std::wstring& wayText) {
    // Cuts at the first separator. Without one, find returns npos and substr gives back the whole
    // text.
    return wayText.substr(0, wayText.find(kWayCodeSeparator));
}

// The database joins the two codes in the same form as the way text, so one bound value finds the
// way.
const wchar_t* const kKVLPWayIdQuery =
    L"SELECT w.ID FROM ADM_WAY w inner join ADM_DIRECTION d on d.ID = w.ADM_DIRECTION_ID where (d.CODE || ' - ' "
    L"|| w.CODE) = ?";
const wchar_t* const kKVLPDirectionIdQuery = L"select ID from ADM_DIRECTION where CODE = ?";
const wchar_t* const kKVLPDirectionInsert = L"insert into ADM_DIRECTION(code, name) values(?, ?)";
const wchar_t* const kKVLPWayInsert = L"insert into ADM_WAY(code, adm_direction_id) values(?, ?)";

VSqlTexts KvlpWayStatementTexts() {
    return {{"way id", kKVLPWayIdQuery},
            {"direction id", kKVLPDirectionIdQuery},
            {"direction insert", kKVLPDirectionInsert},
            {"way insert", kKVLPWayInsert}};
}

bool KVLP_FindOrCreateWay(VKVLPConvertContext& context, std::wstring& wayId, const std::wstring& wayText) {
    // Cleared first, so that a false result leaves no old id with the caller.
    wayId.clear();
    VIBTransaction& transaction = *context.m_uiTransaction;
    VIBSqlStatement wayIds(context.m_database, transaction, kKVLPWayIdQuery);
    wayIds.SetText(0, wayText);
    // An existing way ends here, before the text is split and before a direction name is needed.
    if (const std::optional<std::int64_t> found = KVLPSingleId(wayIds)) {
        wayId = std::to_wstring(*found);
        return true;
    }
    const size_t separator = wayText.find(kWayCodeSeparator);
    const std::wstring directionCode = KVLP_DirectionOfWay(wayText);
    // The 3 is the length of " - ". From "24602 - 1 - 2" the direction is 24602 and the way code
    // is "1 - 2".
    const std::wstring wayCode = separator == std::wstring::npos ? std::wstring() : wayText.substr(separator + 3);
    // Codes the tables would refuse empty are none.
    if (separator == std::wstring::npos || IsMissingValue("ADM_DIRECTION", "CODE", directionCode) ||
        IsMissingValue("ADM_WAY", "CODE", wayCode)) {
        VLogStream(1) << L"Путь \"" << wayText << L"\" не содержит кода направления и кода пути.";
        return false;
    }

    VIBSqlStatement directionIds(context.m_database, transaction, kKVLPDirectionIdQuery);
    directionIds.SetText(0, directionCode);
    std::optional<std::int64_t> directionId = KVLPSingleId(directionIds);
    if (!directionId) {
        const std::wstring name = DirectionName(context, wayText);
        // A name is needed only for a direction that has to be created; an existing one is used
        // without it.
        if (IsMissingValue("ADM_DIRECTION", "NAME", name)) {
            VLogStream(1) << L"ADM_DIRECTION.CODE \"" << directionCode
                          << L"\" не существует. Создать невозможно - нет имени в БД КВЛ-П.";
            return false;
        }
        VIBSqlStatement insert(context.m_database, transaction, kKVLPDirectionInsert);
        insert.SetAll(directionCode, name);
        InsertWithFreshId(context.m_database, transaction, "ADM_DIRECTION", [&insert] { insert.Execute(); });
        // The same query, with its code still bound, is run again to read the id of the new
        // direction.
        directionId = KVLPSingleId(directionIds);
        VLogStream(4) << L"Создано новое направление: id = '"
                      << (directionId ? std::to_wstring(*directionId) : std::wstring()) << L"', code = '"
                      << directionCode << L"', name = '" << name << L"'.";
        // Checked after the log line, which therefore shows an empty id when the direction was not
        // found again.
        if (!directionId) return false;
    }
    VIBSqlStatement insert(context.m_database, transaction, kKVLPWayInsert);
    insert.SetText(0, wayCode);
    insert.SetInt64(1, *directionId);
    InsertWithFreshId(context.m_database, transaction, "ADM_WAY", [&insert] { insert.Execute(); });
    // The way id query from the start is repeated. If it still finds no way, wayId stays empty and
    // the result is false.
    if (const std::optional<std::int64_t> made = KVLPSingleId(wayIds)) wayId = std::to_wstring(*made);
    return !wayId.empty();
}

bool KVLP_FindOrCreatePeriod(VKVLPConvertContext& context, std::wstring& periodId, const std::wstring& wayText,
                             const std::wstring& periodTable) {
    // The way is resolved in a callback, so FindOrCreateCurrentPeriod can have it looked up or
    // created on demand.
    return FindOrCreateCurrentPeriod(context.m_database, *context.m_uiTransaction, periodId, periodTable, wayText,
                                     [&](std::wstring& wayId) {
                                         return KVLP_FindOrCreateWay(context, wayId, wayText);
                                     });
}

void ParseKmM(VKmM& result, const std::wstring& km, const std::wstring& m) {
    // Both texts are converted before result is assigned, so a throw leaves it unchanged.
    // lexical_cast takes the whole text or throws bad_lexical_cast: "12" passes, while "", "12.5"
    // and "12 " do not.
    const std::int32_t metre = boost::lexical_cast<std::int32_t>(m);
    const std::int32_t kilometre = boost::lexical_cast<std::int32_t>(km);
    result = {kilometre, metre};
}
