/*
 * Gives the profile calculations one common call form, in which each loader fetches the inputs
 * from the data set, hands them to the object that does the work and returns its result. The order
 * of dependence shows in the inputs: slope lists need the profile, the approximated profile needs
 * both, and the difference needs the profile and its approximation.
 */
#include "calclib/profile/profileload.h"

#include "calclib/dataset/dataset.h"
#include "calclib/profile/jaggyprofile.h"
#include "calclib/profile/profile.h"
#include "calclib/profile/profileslopes.h"
#include "z7flib/parametercodes.h"

bool LoadProfile(VDataSet& data, std::int32_t code, std::uint16_t) {
    return GetParameterAs<VProfile>(data, code)
        .Load(data.GetParameter(pcode::GRADIENT), data.GetAbsCoord(), data.GetAprinfo(),
              data.GetDoubleParameter(pcode::GPS_ALTITUDE), data.GetParameter(pcode::TANGAGE),
              data.GetParameter(pcode::LEVEL), data.GetProfileFactor());
}

// Serves more than one slope list: the code picks the list and is also passed on to its Load.
bool LoadSlopeList(VDataSet& data, std::int32_t code, std::uint16_t) {
    return data.GetSlopeList(code).Load(data.GetParameter(pcode::PROFILE), data.GetProfileMarks(), data.GetAbsCoord(),
                                        data.GetAprinfo(), code);
}

std::optional<std::wstring> SlopeListStatus(VDataSet& data, std::int32_t code) {
    return VDataSet::FormatLoadError(code, data.GetSlopeList(code).GetStatus());
}

// Uses the element slopes whatever code is asked for.
bool LoadAproxProfile(VDataSet& data, std::int32_t code, std::uint16_t) {
    return GetParameterAs<VAproxProfile>(data, code)
        .Load(data.GetParameter(pcode::PROFILE), data.GetAbsCoord(), data.GetSlopeList(pcode::PROFILE_SLOPE_ELEMENT));
}

bool LoadDiffProfile(VDataSet& data, std::int32_t code, std::uint16_t) {
    return GetParameterAs<VDiffProfile>(data, code)
        .Load(data.GetParameter(pcode::PROFILE), data.GetParameter(pcode::APROX_PROFILE));
}

bool LoadJaggyProfile(VDataSet& data, std::int32_t code, std::uint16_t) {
    return GetParameterAs<VJaggyProfile>(data, code).Load(data);
}

bool LoadAccelerationVertical(VDataSet& data, std::int32_t code, std::uint16_t) {
    return GetParameterAs<VAccelerationVertical>(data, code).Load(data);
}

// The code stays unnamed because the accessor already fixes which list is filled.
bool LoadJaggyProfileOverstepList(VDataSet& data, std::int32_t, std::uint16_t) {
    return LoadJaggyProfileOversteps(data.GetJaggyProfileOversteps(), data);
}

bool LoadAccelerationVerticalOverstepList(VDataSet& data, std::int32_t, std::uint16_t) {
    return LoadAccelerationVerticalOversteps(data.GetAccelerationVerticalOversteps(), data);
}
