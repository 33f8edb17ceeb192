/*
 * Adapters that give loading and message functions uniform signatures, so that parameters and
 * overstep lists can be handled by numeric code. Each one picks the object for the code and
 * forwards to its own loader; arguments it does not need stay unnamed.
 */
#include "calclib/oversteps/detectioncodes.h"

#include "calclib/dataset/dataset.h"
#include "calclib/track/impulses.h"

namespace {

const wchar_t kLoadFailed[] = L"Ошибка при загрузке";

template <class T>
T& Member(VDataSet& data, std::int32_t code) {
    // A reference cast: if the member registered under the code has another type, std::bad_cast is
    // thrown.
    return dynamic_cast<T&>(data.GetParameter(code));
}

}  // namespace

bool LoadBodyParameter(VDataSet& data, std::int32_t code, std::uint16_t) {
    switch (code) {
        case 180: return Member<VTilt>(data, code).Load(data);
        case 181: return Member<VSummaryAcceleration>(data, code).Load(data);
        case 183: return Member<VIntegralAcceleration>(data, code).Load(data);
        default: return Member<VComfortIndicatorDiscrete>(data, code).Load(data);  // 184
    }
}

bool LoadBodyOversteps(VDataSet& data, std::int32_t code, std::uint16_t) {
    // Any code other than 182 goes to the comfort oversteps.
    return code == 182 ? data.GetSummaryAccelerationOversteps().Load(data) : data.GetComfortOversteps().Load(data);
}

std::optional<std::wstring> BodyOverstepsText(VDataSet&, std::int32_t code) {
    return VDataSet::FormatLoadError(code, kLoadFailed);
}

bool LoadImpulseOversteps(VDataSet& data, std::int32_t code, std::uint16_t) {
    // The impulse search reads the source channel, so a failed load of it ends the call before the
    // list is touched.
    if (!data.Load(GetImpulseSourceCode(code))) return false;
    return data.GetImpulseOversteps(code).LoadImpulses(data);
}

std::optional<std::wstring> ImpulseOverstepsText(VDataSet& data, std::int32_t code) {
    // No text of its own when the source channel is not loaded.
    if (!data.IsLoaded(GetImpulseSourceCode(code))) return std::nullopt;
    return VDataSet::FormatLoadError(code, L"");
}

bool LoadRailJaggyKmList(VDataSet& data, std::int32_t, std::uint16_t) { return data.GetRailJaggyKmList().Load(data); }
