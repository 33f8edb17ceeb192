#include "implib/kvlpconvert/kvlpconvertdriver.h"

#include <algorithm>
#include <boost/format.hpp>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "baselib/log.h"
#include "baselib/progress.h"
#include "implib/common/directionlock.h"
#include "implib/kvlpconvert/kvlpconvertcontext.h"
#include "implib/kvlpconvert/kvlpconvertloaders.h"
#include "implib/kvlpconvert/kvlpconvertstatements.h"

namespace {

using Loader = void (*)(VKVLPConvertContext&, const std::wstring&, const std::wstring&);

// The loaders in the order of kKVLPConvertKinds.
const Loader kLoaders[kKVLPConvertKindCount] = {
    KVLP_LoadKm,        KVLP_LoadSwitches,       KVLP_LoadCurves,     KVLP_LoadSpeeds,
    KVLP_LoadCrossties, KVLP_LoadCheckSections,  KVLP_LoadChamJoints, KVLP_LoadStationBounds,
    KVLP_LoadTestRuns,  KVLP_LoadBridgesTunnels, KVLP_LoadNormaWidth, KVLP_LoadNormaLevel,
    KVLP_LoadLeftSide,
};

// The roads a way's distance sections lie on.
const wchar_t* const kWayRoadsQuery =
    L"select distinct r.code from ADM_DIRECTION d join ADM_WAY w on w.adm_direction_id = d.id "
    L"join TPL_DIST_SECTION_PERIOD p on p.adm_way_id = w.id "
    L"join TPL_DIST_SECTION s on s.tpl_dist_section_period_id = p.id "
    L"join ADM_DISTANTION t on t.id = s.adm_distantion_id join ADM_ROAD r on r.id = t.adm_road_id "
    L"where d.code || ' - ' || w.code = ?";

// The roads of the ways, locked in the user-interface transaction as every
// import holds the roads it loads; a way on a road held by another import
// past the patience is left out, told in the log.
void LockRoadsOfWays(VKVLPConvertContext& context, std::deque<std::wstring>& ways, VProgressPtr& progress) {
    std::map<std::wstring, std::vector<std::wstring>> roadsOfWay;
    // As the user-interface transaction sees the sections (its unsaved ones
    // too) and as they are now: one begun before another import of a way's
    // road ended sees none of what that import loaded, and the road's lock
    // then has it begun anew or tells the clerk to save first.
    const auto read = [&](VIBTransaction& transaction) {
        VIBSqlStatement query(context.m_database, transaction, kWayRoadsQuery);
        for (const std::wstring& way : ways) QueryBoundColumn(query, roadsOfWay[way], way);
    };
    read(*context.m_uiTransaction);
    RunInOwnTransaction(*context.m_database, read);
    std::set<std::wstring> roads;
    for (const auto& [way, codes] : roadsOfWay) roads.insert(codes.begin(), codes.end());
    const VDirectionWaiting waiting = WaitingIn(progress);
    const std::map<std::wstring, VDirectionRefusal> refused =
        LockDirectionsInTransaction(context.m_database, *context.m_uiTransaction, {roads.begin(), roads.end()},
                               {L"импорт таблиц КВЛ-П в ЗЕМТ-7", context.m_roadsHeld}, context.m_heldPatience, waiting);
    if (refused.empty()) return;
    std::deque<std::wstring> kept;
    for (const std::wstring& way : ways) {
        const std::vector<std::wstring>& codes = roadsOfWay[way];
        const auto held = std::find_if(codes.begin(), codes.end(),
                                       [&refused](const std::wstring& code) { return refused.count(code) > 0; });
        if (held == codes.end())
            kept.push_back(way);
        else
            VLogStream(1) << L"Путь " << way << L" не загружен: " << refused.at(*held).Reason() << L".";
    }
    ways = std::move(kept);
}

}  // namespace

VSqlTexts KvlpConvertDriverStatementTexts() { return {{"way roads", kWayRoadsQuery}}; }

void KVLP_ConvertTables(VKVLPConvertContext& context) {
    std::deque<std::wstring> ways;
    if (context.m_chosenWay == kKVLPAllWays)
        for (const auto& entry : context.m_putglIds) ways.push_back(entry.first);
    else
        ways.push_back(context.m_chosenWay);

    if (!context.m_uiTransaction->IsActive()) *context.m_uiTransaction = context.m_database->StartTransaction();

    VProgressPtr progress = MakeProgressWindow(2, L"Загрузка данных КВЛ-П в ЗЕМТ-7", false);
    LockRoadsOfWays(context, ways, progress);
    ProgressSetRange(progress, 0, ways.size());
    ProgressSetRange(progress, 1, kKVLPConvertKindCount);
    while (!ways.empty()) {
        const std::wstring way = ways.front();
        ProgressSetMessage(progress, 0, (boost::wformat(L"Направление %1% (Осталось %2%)") % way % ways.size()).str());
        if (progress) progress->Step(0);
        ProgressSetPosition(progress, 1, 1);
        ways.pop_front();
        const auto putgl = context.m_putglIds.find(way);
        if (putgl == context.m_putglIds.end()) {
            VLogStream(1) << L"Путь " << way << L" не найден среди главных путей kv_putgl.xml.";
            continue;
        }
        const std::wstring& putglId = putgl->second;
        for (size_t kind = 0; kind < kKVLPConvertKindCount; ++kind) {
            if (context.m_kinds[kind]) {
                ProgressSetMessage(progress, 1, kKVLPConvertKinds[kind].progressText);
                kLoaders[kind](context, putglId, way);
            }
            if (progress) progress->Step(1);
        }
    }
}
