#pragma once
// Helpers of the overstep tests: detection options set for one test, a
// situation filled by hand, fixed records written field by field, and the
// stored list's keyed block written without compression.
#include <cstdint>
#include <string>
#include <vector>

#include "calclib/overstepanalysis.h"
#include "calclib/situationlookups.h"
#include "z7flib/speeds.h"

class VBaseDataFile;
class VTagStore;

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
