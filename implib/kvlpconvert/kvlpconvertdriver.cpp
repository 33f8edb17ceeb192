/*
 * Builds a queue of way texts, drops those whose direction could not be held, then runs the chosen
 * loaders over one way at a time. The context carries the choices, the transaction and the
 * PUTGL_ID map, which ReadMainWays must have filled beforehand. Each loader gets the PUTGL_ID that
 * selects the way's rows in the files, and the way text that names the way itself.
 */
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
#include "implib/kvlpconvert/kvlpconvertway.h"

namespace {

using Loader = void (*)(VKVLPConvertContext&, const std::wstring&, const std::wstring&);

// The loaders in the order of kKVLPConvertKinds.
const Loader kLoaders[kKVLPConvertKindCount] = {
    KVLP_LoadKm,        KVLP_LoadSwitches,       KVLP_LoadCurves,     KVLP_LoadSpeeds,
    KVLP_LoadCrossties, KVLP_LoadCheckSections,  KVLP_LoadChamJoints, KVLP_LoadStationBounds,
    KVLP_LoadTestRuns,  KVLP_LoadBridgesTunnels, KVLP_LoadNormaWidth, KVLP_LoadNormaLevel,
    KVLP_LoadLeftSide,
};

// The directions of the ways, locked in the user-interface transaction as
// every import holds the directions it writes, those not yet in the database
// too; a way whose direction another import holds past the patience (or the
// clerk cancelled the wait) is left out, told in the log.
void LockDirectionsOfWays(VKVLPConvertContext& context, std::deque<std::wstring>& ways) {
    // Refusals come back keyed by direction, so when several ways lie on one direction, a single
    // refusal leaves all of them out.
    std::vector<std::wstring> directions;
    for (const std::wstring& way : ways) directions.push_back(KVLP_DirectionOfWay(way));
    const std::map<std::wstring, VDirectionRefusal> refused =
        LockDirectionsInTransaction(context.m_database, *context.m_uiTransaction, directions,
                                    {L"импорт таблиц КВЛ-П в ЗЕМТ-7", context.m_held}, context.m_heldPatience,
                                    WaitingWindow(L"Загрузка данных КВЛ-П в ЗЕМТ-7"));
    if (refused.empty()) return;
    std::deque<std::wstring> kept;
    for (const std::wstring& way : ways) {
        const auto held = refused.find(KVLP_DirectionOfWay(way));
        if (held == refused.end())
            kept.push_back(way);
        else
            VLogStream(1) << L"Путь " << way << L" не загружен: " << held->second.Reason() << L".";
    }
    ways = std::move(kept);
}

}  // namespace

void KVLP_ConvertTables(VKVLPConvertContext& context) {
    std::deque<std::wstring> ways;
    // The map's keys are unique, so a way repeated in the file is loaded once, and the ways run in
    // key order, not file order.
    if (context.m_chosenWay == kKVLPAllWays)
        for (const auto& entry : context.m_putglIds) ways.push_back(entry.first);
    else
        ways.push_back(context.m_chosenWay);

    // The directions are locked in this transaction, so it has to be active before the next call.
    if (!context.m_uiTransaction->IsActive()) *context.m_uiTransaction = context.m_database->StartTransaction();

    // Runs before the progress window is made, so that the window's range counts just the ways
    // that were kept.
    LockDirectionsOfWays(context, ways);
    VProgressPtr progress = MakeProgressWindow(2, L"Загрузка данных КВЛ-П в ЗЕМТ-7", false);
    ProgressSetRange(progress, 0, ways.size());
    ProgressSetRange(progress, 1, kKVLPConvertKindCount);
    while (!ways.empty()) {
        // A copy, because pop_front destroys the element. The number in the message still includes
        // this way: three ways show 3, 2, 1.
        const std::wstring way = ways.front();
        ProgressSetMessage(progress, 0, (boost::wformat(L"Направление %1% (Осталось %2%)") % way % ways.size()).str());
        if (progress) progress->Step(0);
        ProgressSetPosition(progress, 1, 1);
        ways.pop_front();
        const auto putgl = context.m_putglIds.find(way);
        // Only a way chosen by its text can be absent here, since the all-ways queue is built from
        // this same map.
        if (putgl == context.m_putglIds.end()) {
            VLogStream(1) << L"Путь " << way << L" не найден среди главных путей kv_putgl.xml.";
            continue;
        }
        // Refers into the map, so a loader must not clear it or erase this entry while it runs.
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
