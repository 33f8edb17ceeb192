#pragma once
// Helpers of the overstep tests: calculation and detection options set for
// one test, a situation filled by hand, fixed records written field by field, and the
// stored list's keyed block written without compression.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "baselib/calcoptions.h"
#include "baselib/detectoptions.h"
#include "calclib/oversteps/overstepanalysis.h"
#include "calclib/aprinfo/situationlookups.h"
#include "z7flib/excess.h"
#include "z7flib/speeds.h"

class VBaseDataFile;
class VDataSet;
class VTagStore;

namespace calctest {

// One degree in radians.
constexpr double kDegree = 3.14159265358979323846 / 180;

// Sets one option of a process-wide option set for the test's scope the way
// the program gets it: the set's file in the config folder (of the test's
// temporary home) is written with the value, and the set is loaded from it
// and marked loaded. The old value comes back the same way afterwards.
template <class T>
class ScopedOption {
public:
    ScopedOption(const std::wstring& key, const std::wstring& value);
    ~ScopedOption();
    ScopedOption(const ScopedOption&) = delete;
    ScopedOption& operator=(const ScopedOption&) = delete;

private:
    void Apply(const std::wstring& value) const;

    std::wstring key_;
    std::wstring before_;
};

using DetectOption = ScopedOption<VDetectOptions>;
using CalcOption = ScopedOption<VCalcOptions>;

// Answers what it was given and notes every question, in order, with its
// arguments ("GetPchNum 812"; the lookups the overstep kinds ask show their
// coordinate unrounded: "GetWayCoord 812.4", "GetCheckSectionMoWidth 1 812").
class FilledSituation : public VSituationLookups {
public:
    std::wstring name, roadName, roadCode, dirCode, wayName, pchNum;
    double radius = 0, level = 0;
    bool onSwitch = false, subgrade = false;
    std::int32_t locationIndex = -1;
    std::uint64_t divisionIndex = ~std::uint64_t{0};
    VWayCoord wayCoord;
    VSpeeds speeds;
    double normLevel = 0;
    std::int32_t raisedRailSide = 0;
    // The control-section norms of every type.
    float meanNorm = 0, deviationNorm = 0;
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
    VWayCoord GetWayCoord(double x) const override;
    VSpeeds GetSpeeds(double x) const override;
    double GetNormLevel(double x) const override;
    std::int32_t GetRaisedRailSide(double x) const override;
    float GetCheckSectionMoWidth(std::int32_t type, double x) const override;
    float GetCheckSectionSkoWidth(std::int32_t type, double x) const override;

    // The questions whose text begins with the name.
    std::vector<std::wstring> Asked(const std::wstring& name) const;

private:
    // Notes the question and gives the answer.
    template <class T>
    const T& Noted(std::wstring question, const T& answer) const {
        asked.push_back(std::move(question));
        return answer;
    }
};

// A sample whose every other field tells its number n: DPP n, frame code
// 100 + n, file code 200 + n, position (n + 0.1, n + 0.2, n + 0.3), time
// 1000 + n.
VPoint Sample(double coord, double value, std::int32_t n = 0, bool corrupt = false);
// A run of samples numbered from 1 in order.
VExcess SampleRun(std::initializer_list<std::pair<double, double>> coordsAndValues);

// The result list of a code whose member is one (the irregularities, the
// side, canting, ballast, control-section, acceleration, comfort and
// impulse oversteps): its loaded flag and its oversteps' descriptions;
// none for any other code.
struct OverstepTexts {
    bool loaded = false;
    std::vector<std::wstring> descriptions;
};
std::optional<OverstepTexts> OverstepDescriptions(VDataSet& data, std::int32_t code);
// Whether a text shows a number that is none, as "nan" or "inf" in any case.
bool ShowsNotANumber(std::wstring text);

// One fixed 2048-byte record of older files, all zero until written.
class FixedRecord {
public:
    std::string bytes = std::string(kOverstepRecordSize, '\0');

    FixedRecord& Int(std::size_t at, std::int64_t value, int width);
    FixedRecord& Real(std::size_t at, double value);
    FixedRecord& Single(std::size_t at, float value);
    // UTF-16 units and a NUL unit.
    FixedRecord& Text(std::size_t at, const std::wstring& text);
    // The packed 36-byte form.
    FixedRecord& Packed(std::size_t at, const VSpeeds& speeds);
    // Read into a default record.
    VOverstepAnalysis Read() const;
};

// The records in a keyed store as the stored list keeps them: "recCount"
// and the keys of record N under "N.".
VTagStore KeyedStore(const std::vector<VOverstepAnalysis>& records);
// The store as a block without compression, so that damage to its bytes
// reaches the store's reader; the block's result.
bool SavePlain(VBaseDataFile& file, std::uint32_t blockType, const VTagStore& store);

}  // namespace calctest
