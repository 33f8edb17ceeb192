/*
 * Fills four derived per-sample parameters from channels of the ride data set: two choose between
 * a right and a left wear channel by the side of the passport curve, one combines two wear
 * channels of a single rail, and one copies the active gauge channel. Each Load returns at once
 * when already filled, requests its mandatory inputs or ends through Missing(), sizes its arrays
 * with Create, makes one pass over the samples and ends through Done(). Create has to precede the
 * pass, which writes values_ and corrupt_ by sample index. A sample its source does not reach
 * keeps the initial 0 and is flagged corrupt.
 */
#include "calclib/track/wear.h"

#include "baselib/calcoptions.h"
#include "baselib/debugoptions.h"
#include "baselib/detectoptions.h"
#include "baselib/log.h"
#include "calclib/dataset/dataset.h"
#include "z7flib/parameterregistry.h"
#include "z7flib/parametercodes.h"

namespace {

void Log(const std::wstring& text, int level) { GetLog().Write(VLogRecord(text, level)); }

// The side of the curve at the sample: -1, 0 (straight) or +1. The ride's
// curve marking is not read by this program, so the passport curves give it.
int CurveSide(VDataSet& data, std::size_t i) {
    return data.GetAprinfo().GetPassportCurveOrientation(data.GetAbsCoord().At(i));
}

// Has to run before the first CurveSide call, which reads the a-priori data requested here. Curve
// marks that do not load are only logged, because the side is taken from the passport curves.
void LoadCurveMarks(VDataSet& data) {
    // The passport curves come with the a-priori data.
    data.LoadInput(pcode::APRINFO);
    if (!data.LoadInput(pcode::CURVE_MARKS)) Log(L"Объединенный износ: кривые на загружены", 2);
}

bool UseP50Correction() { return RequireInitialized(GetDetectOptions()).GetOption(L"USE_P50_CORRECTION").ValueIs(L"Да"); }

// The measured wear with the rail-type correction and the floor at 0 that
// the options ask for.
float Corrected(VDataSet& data, std::size_t i, float value, bool p50) {
    // The correction is subtracted before the floor, so the floor also catches a correction larger
    // than the wear: 0.5 less 0.8 gives -0.3, which becomes 0 when the option is on.
    if (p50) value -= static_cast<float>(data.GetAprinfo().GetRailWearCorrection(data.GetAbsCoord().At(i)));
    // Written as a negated comparison so that a NaN becomes 0 too; value <= 0 would let it
    // through.
    if (GetDebugOption<WEAR_FORCE_OVER_ZERO>().GetValue() && !(value > 0)) value = 0;
    return value;
}

struct Sources {
    std::int32_t minus;  // side -1
    std::int32_t plus;   // side +1
    const wchar_t* line;
};

// Both threads of a mode use the same two channels in swapped order, so a change to one pair has
// to be mirrored in the other. A null line, as for the loaded thread of the outer edge, makes
// VWear::Load skip the log record.
Sources WearSources(int thread, int mode) {
    const bool loaded = thread == 0;
    switch (mode) {
        case kWearStandard:
            return loaded ? Sources{pcode::WEAR_RIGHT, pcode::WEAR_LEFT,
                                    L"Износ по нагруженной нити: используются данные стандартных датчиков"}
                          : Sources{pcode::WEAR_LEFT, pcode::WEAR_RIGHT,
                                    L"Износ по ненагруженной нити: используются данные стандартных датчиков"};
        case kWearOuterEdge:
            return loaded ? Sources{pcode::PPR_IZN_EXT_RIGHT, pcode::PPR_IZN_EXT_LEFT, nullptr}
                          : Sources{pcode::PPR_IZN_EXT_LEFT, pcode::PPR_IZN_EXT_RIGHT,
                                    L"Износ по ненагруженной нити: используются данные ППР износа внешней грани"};
        case kWearSummary:
            return loaded ? Sources{pcode::PPR_IZN_RIGHT, pcode::PPR_IZN_LEFT,
                                    L"Износ по нагруженной нити: используются данные ППР суммарного износа"}
                          : Sources{pcode::PPR_IZN_LEFT, pcode::PPR_IZN_RIGHT,
                                    L"Износ по ненагруженной нити: используются данные ППР суммарного износа"};
        default:
            return loaded ? Sources{pcode::PPR_IZN_INT_RIGHT, pcode::PPR_IZN_INT_LEFT,
                                    L"Износ по нагруженной нити: используются данные ППР износа внутренней грани"}
                          : Sources{pcode::PPR_IZN_INT_LEFT, pcode::PPR_IZN_INT_RIGHT,
                                    L"Износ по ненагруженной нити: используются данные ППР износа внутренней грани"};
    }
}

bool LoadCoordinates(VDataSet& data) { return data.LoadInput(pcode::ABS_COORD) && data.LoadInput(pcode::CORRUPT); }

}  // namespace

// Does not yield kWearOuterEdge; that mode has to be passed to VWear::Load by its caller. An
// option text that matches neither comparison means the standard sensors.
int GetWearSourceMode() {
    const VOptionRecord& source = RequireInitialized(GetDetectOptions()).GetOption(L"WEAR_SOURCE");
    if (source.ValueIs(L"ППР по рабочей грани")) return kWearWorkingEdge;
    if (source.ValueIs(L"ППР")) return kWearSummary;
    return kWearStandard;
}

// The thread and mode count only in the call that fills the object; while it is loaded, a call
// with other arguments keeps the present values.
bool VWear::Load(VDataSet& data, int thread, int mode) {
    if (IsLoaded()) return true;
    if (!LoadCoordinates(data)) return Missing();
    LoadCurveMarks(data);
    const Sources sources = WearSources(thread, mode);
    if (sources.line) Log(sources.line, 4);
    // A channel that does not load is not fatal: only the curve samples of its side become corrupt
    // below, and the other side stays usable.
    for (std::int32_t code : {sources.minus, sources.plus})
        if (!data.LoadInput(code)) Log(std::wstring(L"Не загружен износ: ") + GetParameterDescription(code), 2);
    const std::size_t n = data.GetAbsCoord().GetCount();
    Create(n, 0, 0);
    const bool p50 = UseP50Correction();
    for (std::size_t i = 0; i < n; ++i) {
        const int side = CurveSide(data, i);
        if (side == 0) continue;
        const VParameter& source = data.GetParameter(side < 0 ? sources.minus : sources.plus);
        // The loaded check is needed because a failed load was only logged above; the count check
        // covers a channel shorter than the coordinates.
        if (!source.IsLoaded() || i >= source.GetCount()) {
            corrupt_->Set(i, true);
            continue;
        }
        values_[i] = Corrected(data, i, source.At(i), p50);
        corrupt_->Set(i, source.IsCorrupt(i));
    }
    return Done();
}

bool VWidthCorrectionWear::Load(VDataSet& data) {
    if (IsLoaded()) return true;
    if (!LoadCoordinates(data)) return Missing();
    LoadCurveMarks(data);
    const VOptionRecord& source = RequireInitialized(GetCalcOptions()).GetOption(L"WIDTH_CORRECTION_WEAR_SOURCE");
    if (source.GetValue() != RequireInitialized(GetDetectOptions()).GetOption(L"WEAR_SOURCE").GetValue())
        Log(L"Настройка источника износа для вычисления поправки к ШК отличается от основной настройки.", 2);
    // Stops at the first channel that fails, so a source qualifies only when its whole set loads.
    auto loads = [&](std::initializer_list<std::int32_t> codes) {
        for (std::int32_t code : codes)
            if (!data.LoadInput(code)) return false;
        return true;
    };
    std::int32_t minus = pcode::UNKNOWN, plus = pcode::UNKNOWN;
    // The conditions do the loading themselves, and a failed one moves on to the standard sensors
    // in the last branch: with "ППР" chosen and only one of its two channels present, both sides
    // come from the standard sensors. Each branch gives the right rail to side -1 and the left to
    // side +1, which is the loaded thread.
    if (source.ValueIs(L"стандарт") && loads({pcode::WEAR_LEFT, pcode::WEAR_RIGHT}))
        minus = pcode::WEAR_RIGHT, plus = pcode::WEAR_LEFT;
    else if (source.ValueIs(L"ППР") && loads({pcode::PPR_IZN_LEFT, pcode::PPR_IZN_RIGHT}))
        minus = pcode::PPR_IZN_RIGHT, plus = pcode::PPR_IZN_LEFT;
    else if (source.ValueIs(L"ППР по рабочей грани") && loads({pcode::PPR_IZN_EXT_LEFT, pcode::PPR_IZN_EXT_RIGHT,
                                                               pcode::PPR_IZN_INT_LEFT, pcode::PPR_IZN_INT_RIGHT}))
        minus = pcode::PPR_IZN_INT_RIGHT, plus = pcode::PPR_IZN_INT_LEFT;
    else if (loads({pcode::WEAR_LEFT, pcode::WEAR_RIGHT}))
        minus = pcode::WEAR_RIGHT, plus = pcode::WEAR_LEFT;
    else return Missing();
    const std::size_t n = data.GetAbsCoord().GetCount();
    Create(n, 0, 0);
    const bool p50 = UseP50Correction();
    for (std::size_t i = 0; i < n; ++i) {
        const int side = CurveSide(data, i);
        if (side == 0) continue;
        const VParameter& wear = data.GetParameter(side < 0 ? minus : plus);
        // No loaded check is needed here, since both chosen channels passed the loading step; only
        // their length can differ.
        if (i >= wear.GetCount()) {
            corrupt_->Set(i, true);
            continue;
        }
        values_[i] = Corrected(data, i, wear.At(i), p50);
        if (wear.IsCorrupt(i)) corrupt_->Set(i, true);
    }
    return Done();
}

// Side 1 takes the right channels and any other value the left ones. The curve side plays no part,
// so the coordinates are not requested and the summary channel sets the length.
bool VReducedWear::Load(VDataSet& data, int side) {
    if (IsLoaded()) return true;
    const std::int32_t vertical = side == 1 ? pcode::PPR_IZN_VERT_RIGHT : pcode::PPR_IZN_VERT_LEFT;
    const std::int32_t summary = side == 1 ? pcode::PPR_IZN_RIGHT : pcode::PPR_IZN_LEFT;
    if (!data.LoadInput(pcode::CORRUPT) || !data.LoadInput(vertical) || !data.LoadInput(summary)) return Missing();
    const VParameter& v = data.GetParameter(vertical);
    const VParameter& s = data.GetParameter(summary);
    const std::size_t n = s.GetCount();
    Create(n, 0, 0);
    for (std::size_t i = 0; i < n; ++i) {
        if (i >= v.GetCount()) {
            corrupt_->Set(i, true);
            continue;
        }
        // A vertical wear of 3 with a summary wear of 4 gives 3 + 0.5 * 4 = 5. A corrupt flag in
        // either channel marks the result.
        values_[i] = v.At(i) + 0.5f * s.At(i);
        corrupt_->Set(i, v.IsCorrupt(i) || s.IsCorrupt(i));
    }
    return Done();
}

bool VWidth::Load(VDataSet& data) {
    if (IsLoaded()) return true;
    if (!LoadCoordinates(data)) return Missing();
    const std::int32_t channel = data.GetWidthParameterCode();
    Log(std::wstring(L"Активный канал ШК: ") + GetParameterDescription(channel), 4);
    if (!data.LoadInput(channel)) return Missing();
    const VParameter& width = data.GetParameter(channel);
    // The length follows the coordinates, not the channel: surplus channel samples are dropped,
    // and a short channel leaves corrupt zeros at the end.
    const std::size_t n = data.GetAbsCoord().GetCount();
    Create(n, 0, 0);
    for (std::size_t i = 0; i < n; ++i) {
        if (i >= width.GetCount()) {
            corrupt_->Set(i, true);
            continue;
        }
        values_[i] = width.At(i);
        corrupt_->Set(i, width.IsCorrupt(i));
    }
    return Done();
}
