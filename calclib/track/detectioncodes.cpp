/*
 * Connects the codes of the ride-wide detections to the data set objects that compute them. The
 * load functions pick the object for a code, hand it the data set so that it can fetch its inputs,
 * and return its success flag. The text functions serve the same codes after a load and give the
 * error text.
 */
#include "calclib/track/detectioncodes.h"

#include "calclib/dataset/dataset.h"
#include "z7flib/parametercodes.h"
#include "calclib/track/impulses.h"
#include "calclib/track/bodyacceleration.h"
#include "calclib/oversteps/overstepresults.h"
#include "calclib/track/railjaggy.h"

namespace {

const wchar_t kLoadFailed[] = L"Ошибка при загрузке";

}  // namespace

bool LoadBodyParameter(VDataSet& data, std::int32_t code, std::uint16_t) {
    switch (code) {
        case pcode::TILT: return GetParameterAs<VTilt>(data, code).Load(data);
        case pcode::USK_SUMMARY: return GetParameterAs<VSummaryAcceleration>(data, code).Load(data);
        case pcode::USK_INTEGRAL: return GetParameterAs<VIntegralAcceleration>(data, code).Load(data);
        // Every code not named above lands here and is cast to the comfort type, so callers must
        // pass only the four parameter codes.
        default: return GetParameterAs<VComfortIndicatorDiscrete>(data, code).Load(data);  // COMFORT_INDICATOR_DISCRETE
    }
}

bool LoadBodyOversteps(VDataSet& data, std::int32_t code, std::uint16_t) {
    return code == pcode::SUMMARY_ACCELERATION_OVERSTEPS ? data.GetSummaryAccelerationOversteps().Load(data)
                                                         : data.GetComfortOversteps().Load(data);
}

std::optional<std::wstring> BodyOverstepsText(VDataSet&, std::int32_t code) {
    return VDataSet::FormatLoadError(code, kLoadFailed);
}

bool LoadImpulseOversteps(VDataSet& data, std::int32_t code, std::uint16_t) {
    // Without its source channel the list is left untouched and not marked loaded, so a later call
    // can try again.
    if (!data.LoadInput(GetImpulseSourceCode(code))) return false;
    return data.GetImpulseOversteps(code).LoadImpulses(data);
}

std::optional<std::wstring> ImpulseOverstepsText(VDataSet& data, std::int32_t code) {
    if (!data.IsLoaded(GetImpulseSourceCode(code))) return std::nullopt;
    return VDataSet::FormatLoadError(code, L"");
}

bool LoadRailJaggyKmList(VDataSet& data, std::int32_t, std::uint16_t) { return data.GetRailJaggyKmList().Load(data); }
