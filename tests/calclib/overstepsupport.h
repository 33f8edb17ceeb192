#pragma once
// Helpers of the overstep tests: detection options set for one test and a
// situation filled by hand.
#include <cstdint>
#include <string>
#include <vector>

#include "calclib/situationlookups.h"

namespace calctest {

// Marks the detection options loaded and sets one option for the test's
// scope; the old value comes back afterwards.
class DetectOption {
public:
    DetectOption(const std::wstring& key, const std::wstring& value);
    ~DetectOption();
    DetectOption(const DetectOption&) = delete;
    DetectOption& operator=(const DetectOption&) = delete;

private:
    std::wstring key_;
    std::wstring before_;
};

// Answers what it was given and notes every question, in order, with its
// argument ("GetPchNum 812").
class FilledSituation : public VSituationLookups {
public:
    std::wstring name, roadName, roadCode, dirCode, wayName, pchNum;
    double radius = 0, level = 0;
    bool onSwitch = false, subgrade = false;
    std::int32_t locationIndex = -1;
    std::uint64_t divisionIndex = ~std::uint64_t{0};
    mutable std::vector<std::wstring> asked;

    const std::wstring& GetName() const override;
    std::wstring GetRoadName(double x) const override;
    std::wstring GetRoadCode(double x) const override;
    std::wstring GetDirCode() const override;
    std::wstring GetWayName() const override;
    std::wstring GetPchNum(double x) const override;
    double GetBPDRadius(double x) const override;
    double GetBPDLevel(double x) const override;
    bool IsOnSwitch(const VInterval& range) const override;
    std::int32_t GetLocationIndex(double x) const override;
    bool IsSubgradeDeformation(double x) const override;
    std::uint64_t GetDivisionIndex(double x) const override;
};

}  // namespace calctest
