#include "overstepsupport.h"

#include <gtest/gtest.h>

#include "baselib/detectoptions.h"

namespace calctest {

namespace {
std::wstring Number(double x) { return std::to_wstring(static_cast<long long>(x)); }
}  // namespace

DetectOption::DetectOption(const std::wstring& key, const std::wstring& value)
    : key_(key), before_(GetDetectOptions().GetOption(key).GetValue()) {
    SetInitialized<VDetectOptions>();
    GetDetectOptions().GetOption(key).SetValue(value);
    EXPECT_EQ(GetDetectOptions().GetOption(key).GetValue(), value) << "not a choice of the option";
}

DetectOption::~DetectOption() { GetDetectOptions().GetOption(key_).SetValue(before_); }

const std::wstring& FilledSituation::GetName() const {
    asked.push_back(L"GetName");
    return name;
}

std::wstring FilledSituation::GetRoadName(double x) const {
    asked.push_back(L"GetRoadName " + Number(x));
    return roadName;
}

std::wstring FilledSituation::GetRoadCode(double x) const {
    asked.push_back(L"GetRoadCode " + Number(x));
    return roadCode;
}

std::wstring FilledSituation::GetDirCode() const {
    asked.push_back(L"GetDirCode");
    return dirCode;
}

std::wstring FilledSituation::GetWayName() const {
    asked.push_back(L"GetWayName");
    return wayName;
}

std::wstring FilledSituation::GetPchNum(double x) const {
    asked.push_back(L"GetPchNum " + Number(x));
    return pchNum;
}

double FilledSituation::GetBPDRadius(double x) const {
    asked.push_back(L"GetBPDRadius " + Number(x));
    return radius;
}

double FilledSituation::GetBPDLevel(double x) const {
    asked.push_back(L"GetBPDLevel " + Number(x));
    return level;
}

bool FilledSituation::IsOnSwitch(const VInterval& range) const {
    asked.push_back(L"IsOnSwitch " + std::wstring(range.fromInclusive ? L"[" : L"(") + Number(range.from) + L" " +
                    Number(range.to) + (range.toInclusive ? L"]" : L")"));
    return onSwitch;
}

std::int32_t FilledSituation::GetLocationIndex(double x) const {
    asked.push_back(L"GetLocationIndex " + Number(x));
    return locationIndex;
}

bool FilledSituation::IsSubgradeDeformation(double x) const {
    asked.push_back(L"IsSubgradeDeformation " + Number(x));
    return subgrade;
}

std::uint64_t FilledSituation::GetDivisionIndex(double x) const {
    asked.push_back(L"GetDivisionIndex " + Number(x));
    return divisionIndex;
}

}  // namespace calctest
