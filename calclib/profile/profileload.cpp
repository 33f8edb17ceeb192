#include "calclib/profile/profileload.h"

#include "calclib/dataset/dataset.h"
#include "calclib/profile/jaggyprofile.h"
#include "calclib/profile/profile.h"
#include "calclib/profile/profileslopes.h"

namespace {

constexpr std::int32_t kGradient = 28, kLevel = 29, kGpsAltitude = 60, kProfile = 83, kAproxProfile = 113,
                       kSlopesByMarks = 105, kPitch = 187;

template <class T>
T& Member(VDataSet& data, std::int32_t code) {
    return dynamic_cast<T&>(data.GetParameter(code));
}

}  // namespace

bool LoadProfile(VDataSet& data, std::int32_t code, std::uint16_t) {
    return Member<VProfile>(data, code).Load(data.GetParameter(kGradient), data.GetAbsCoord(), data.GetAprinfo(),
                                             data.GetDoubleParameter(kGpsAltitude), data.GetParameter(kPitch),
                                             data.GetParameter(kLevel), data.GetProfileFactor());
}

bool LoadSlopeList(VDataSet& data, std::int32_t code, std::uint16_t) {
    return data.GetSlopeList(code).Load(data.GetParameter(kProfile), data.GetProfileMarks(), data.GetAbsCoord(),
                                        data.GetAprinfo(), code);
}

std::optional<std::wstring> SlopeListStatus(VDataSet& data, std::int32_t code) {
    return VDataSet::FormatLoadError(code, data.GetSlopeList(code).GetStatus());
}

bool LoadAproxProfile(VDataSet& data, std::int32_t code, std::uint16_t) {
    return Member<VAproxProfile>(data, code).Load(data.GetParameter(kProfile), data.GetAbsCoord(),
                                                  data.GetSlopeList(kSlopesByMarks));
}

bool LoadDiffProfile(VDataSet& data, std::int32_t code, std::uint16_t) {
    return Member<VDiffProfile>(data, code).Load(data.GetParameter(kProfile), data.GetParameter(kAproxProfile));
}

bool LoadJaggyProfile(VDataSet& data, std::int32_t code, std::uint16_t) {
    return Member<VJaggyProfile>(data, code).Load(data);
}

bool LoadAccelerationVertical(VDataSet& data, std::int32_t code, std::uint16_t) {
    return Member<VAccelerationVertical>(data, code).Load(data);
}

bool LoadJaggyProfileOverstepList(VDataSet& data, std::int32_t, std::uint16_t) {
    return LoadJaggyProfileOversteps(data.GetJaggyProfileOversteps(), data);
}

bool LoadAccelerationVerticalOverstepList(VDataSet& data, std::int32_t, std::uint16_t) {
    return LoadAccelerationVerticalOversteps(data.GetAccelerationVerticalOversteps(), data);
}
