#include "implib/kvlpconvert/kvlpconvertway.h"

#include <boost/lexical_cast.hpp>

#include "baselib/log.h"
#include "dblib/helperqueries.h"
#include "dblib/sqltext.h"
#include "implib/common/currentperiod.h"
#include "implib/common/importvalues.h"
#include "implib/kvlpconvert/kvlpconvertcontext.h"

namespace {

const wchar_t* const kWayCodeSeparator = L" - ";

std::wstring WayIdQuery(const std::wstring& wayText) {
    return L"SELECT w.ID FROM ADM_WAY w inner join ADM_DIRECTION d on d.ID = w.ADM_DIRECTION_ID where (d.CODE || ' - ' "
           L"|| w.CODE) = " +
           SqlTextLiteral(wayText);
}

std::wstring DirectionIdsQuery(const std::wstring& directionCode) {
    return L"select ID from ADM_DIRECTION where CODE = " + SqlTextLiteral(directionCode);
}

// A missing NAME reads "NULL": no name either.
std::wstring DirectionName(const VKVLPConvertContext& context, const std::wstring& wayText) {
    const auto found = context.m_wayNames.find(wayText);
    if (found == context.m_wayNames.end() || found->second == L"NULL") return L"";
    return found->second;
}

}  // namespace

bool KVLP_FindOrCreateWay(VKVLPConvertContext& context, std::wstring& wayId, const std::wstring& wayText) {
    wayId.clear();
    VIBTransaction& transaction = *context.m_uiTransaction;
    const std::wstring found = QueryValue(context.m_database, transaction, WayIdQuery(wayText));
    if (!found.empty()) {
        wayId = found;
        return true;
    }
    const size_t separator = wayText.find(kWayCodeSeparator);
    if (separator == std::wstring::npos) {
        VLogStream(1) << L"Путь \"" << wayText << L"\" не содержит кода направления и кода пути.";
        return false;
    }
    const std::wstring directionCode = wayText.substr(0, separator);
    const std::wstring wayCode = wayText.substr(separator + 3);

    std::wstring directionId = QueryValue(context.m_database, transaction, DirectionIdsQuery(directionCode));
    if (directionId.empty()) {
        const std::wstring name = DirectionName(context, wayText);
        if (name.empty()) {
            VLogStream(1) << L"ADM_DIRECTION.CODE \"" << directionCode
                          << L"\" не существует. Создать невозможно - нет имени в БД КВЛ-П.";
            return false;
        }
        context.m_database->ExecuteImmediate(transaction, L"insert into ADM_DIRECTION(code, name) values(" +
                                                              SqlTextLiteral(directionCode) + L", " +
                                                              SqlTextLiteral(name) + L")");
        directionId = QueryValue(context.m_database, transaction, DirectionIdsQuery(directionCode));
        VLogStream(4) << L"Создано новое направление: id = '" << directionId << L"', code = '" << directionCode
                      << L"', name = '" << name << L"'.";
    }
    // The id goes into the statement without quotes.
    if (!IsInteger(directionId)) return false;
    context.m_database->ExecuteImmediate(transaction, L"insert into ADM_WAY(code, adm_direction_id) values(" +
                                                          SqlTextLiteral(wayCode) + L", " + directionId + L")");
    wayId = QueryValue(context.m_database, transaction, WayIdQuery(wayText));
    return !wayId.empty();
}

bool KVLP_FindOrCreatePeriod(VKVLPConvertContext& context, std::wstring& periodId, const std::wstring& wayText,
                             const std::wstring& periodTable) {
    return FindOrCreateCurrentPeriod(
        context.m_database, *context.m_uiTransaction, periodId, periodTable, wayText,
        [&](std::wstring& wayId) { return KVLP_FindOrCreateWay(context, wayId, wayText); });
}

void ParseKmM(VKmM& result, const std::wstring& km, const std::wstring& m) {
    const std::int32_t metre = boost::lexical_cast<std::int32_t>(m);
    const std::int32_t kilometre = boost::lexical_cast<std::int32_t>(km);
    result = {kilometre, metre};
}
