/*
 * Sets up options, track situations and stored data for overstep tests, and reads the results in a
 * data set back as plain text. ScopedOption passes a value through the option set's file and puts
 * the old one back the same way on destruction. FilledSituation answers lookups from its public
 * fields and appends a line to the shared asked list, which Asked filters by prefix. FixedRecord
 * patches bytes at given offsets through chained calls and then parses them with Read, while
 * KeyedStore and SavePlain put records into tag form and write that to a file.
 */
#include "overstepsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <locale>
#include <span>
#include <sstream>

#include "baselib/detectoptions.h"
#include "baselib/filepath.h"
#include "baselib/folders.h"
#include "baselib/text.h"
#include "calclib/dataset/dataset.h"
#include "calclib/oversteps/overstepresults.h"
#include "calclib/track/bodyacceleration.h"
#include "z7flib/bytes.h"
#include "z7flib/datablock.h"
#include "z7flib/tagstore.h"

namespace calctest {

namespace {
// The cast drops the fraction toward zero, so 812.4 and 812.9 are both noted as "812".
std::wstring Number(double x) { return std::to_wstring(static_cast<long long>(x)); }

// Six significant digits, as a stream writes a double.
std::wstring Exact(double x) {
    std::wostringstream text;
    // The classic locale keeps "." as the decimal sign and adds no digit grouping, whatever global
    // locale a test has set.
    text.imbue(std::locale::classic());
    text << x;
    return text.str();
}
}  // namespace

std::optional<OverstepTexts> OverstepDescriptions(VDataSet& data, std::int32_t code) {
    // The getters return lists of different types, so the lambda is generic; it copies the flag
    // and the texts, and the result holds no reference into the data set.
    const auto texts = [](const auto& list) {
        OverstepTexts result{list.loaded, {}};
        for (const auto& o : list.oversteps) result.descriptions.push_back(o->GetDescription());
        return result;
    };
    switch (code) {
        case 126: return texts(data.GetJaggyProfileOversteps());
        case 127: return texts(data.GetJaggyPlanOversteps());
        case 128: return texts(data.GetAccelerationHorizontalOversteps());
        case 129: return texts(data.GetAccelerationVerticalOversteps());
        case 130: return texts(data.GetDiffWidthOversteps());
        case 142:
        case 143: return texts(data.GetCantingOversteps(code));
        case 144: return texts(data.GetConicityOversteps());
        case 150:
        case 151:
        case 152:
        case 153: return texts(data.GetSideOversteps(code));
        case 154: return texts(data.GetBallastDepthOversteps());
        case 155: return texts(data.GetControlSectionOversteps());
        case 182: return texts(data.GetSummaryAccelerationOversteps());
        case 185: return texts(data.GetComfortOversteps());
        default:
            // Both ends belong to the range: 207 is looked up, 208 gives nullopt. That differs
            // from a known code whose list is not loaded, which gives a result with loaded false.
            if (code >= 200 && code <= 207) return texts(data.GetImpulseOversteps(code));
            return std::nullopt;
    }
}

bool ShowsNotANumber(std::wstring text) {
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towlower(c); });
    return text.find(L"nan") != std::wstring::npos || text.find(L"inf") != std::wstring::npos;
}

// The old value is read in the initializer list, before Apply overwrites it. key_ must stay
// declared ahead of before_, because members are initialized in declaration order.
template <class T>
ScopedOption<T>::ScopedOption(const std::wstring& key, const std::wstring& value)
    : key_(key), before_(GetOptionsInstance<T>().options.GetOption(key).GetValue()) {
    Apply(value);
    SetInitialized<T>();
    // Reads the value back after the trip through the file, so a value the option did not take
    // fails the test here instead of leaving it to run under another setting.
    EXPECT_EQ(GetOptionsInstance<T>().options.GetOption(key).GetValue(), value) << "not a choice of the option";
}

template <class T>
ScopedOption<T>::~ScopedOption() {
    Apply(before_);
}

template <class T>
void ScopedOption<T>::Apply(const std::wstring& value) const {
    T& processWide = GetOptionsInstance<T>().options;
    // The value is set on a separate VOptions object holding the whole set, so the file carries
    // the other options too; the process-wide set receives the value through Load.
    VOptions file = processWide;
    file.GetOption(key_).SetValue(value);
    const std::wstring path = VFilePath(VFolders::Instance().GetConfigFolder(), T::FILE_NAME).GetFullPath();
    file.WriteFile(path);
    processWide.Load(path);
}

// The member templates are defined in this source file, so other test files can link only against
// the types instantiated here. A further option set needs its own line.
template class ScopedOption<VDetectOptions>;
template class ScopedOption<VCalcOptions>;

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

// The brackets show which ends belong to the interval: from 812.4 inclusive to 815 exclusive is
// noted as "IsOnSwitch [812 815)".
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

// Noted returns a reference to the member, and the by-value return type copies it, so the caller's
// result does not change when a test later refills the field.
VWayCoord FilledSituation::GetWayCoord(double x) const { return Noted(L"GetWayCoord " + Exact(x), wayCoord); }
VSpeeds FilledSituation::GetSpeeds(double x) const { return Noted(L"GetSpeeds " + Exact(x), speeds); }
double FilledSituation::GetNormLevel(double x) const { return Noted(L"GetNormLevel " + Exact(x), normLevel); }

std::int32_t FilledSituation::GetRaisedRailSide(double x) const {
    return Noted(L"GetRaisedRailSide " + Exact(x), raisedRailSide);
}

float FilledSituation::GetCheckSectionMoWidth(std::int32_t type, double x) const {
    return Noted(L"GetCheckSectionMoWidth " + std::to_wstring(type) + L" " + Exact(x), meanNorm);
}

float FilledSituation::GetCheckSectionSkoWidth(std::int32_t type, double x) const {
    return Noted(L"GetCheckSectionSkoWidth " + std::to_wstring(type) + L" " + Exact(x), deviationNorm);
}

std::vector<std::wstring> FilledSituation::Asked(const std::wstring& name) const {
    std::vector<std::wstring> found;
    // Only the beginning is compared: "GetRoad" finds both GetRoadName and GetRoadCode questions,
    // and an empty name returns them all, in the order asked.
    for (const std::wstring& question : asked)
        if (question.compare(0, name.size(), name) == 0) found.push_back(question);
    return found;
}

VPoint Sample(double coord, double value, std::int32_t n, bool corrupt) {
    return VPoint(coord, value, corrupt, false, n, 100 + n, 200 + n, n + 0.1, n + 0.2, n + 0.3, 1000 + n);
}

VExcess SampleRun(std::initializer_list<std::pair<double, double>> coordsAndValues) {
    std::deque<VPoint> points;
    // The size is taken before the push, so the first sample gets number 1 and the second 2.
    for (const auto& [coord, value] : coordsAndValues)
        points.push_back(Sample(coord, value, static_cast<std::int32_t>(points.size()) + 1));
    return VExcess(std::move(points));
}

// Writes the low byte first: 0x0102 with width 2 becomes 02 01. The width may be at most 8, and at
// + width must stay inside the record, since the index is not checked. Returning the record lets
// writes be chained.
FixedRecord& FixedRecord::Int(std::size_t at, std::int64_t value, int width) {
    // The unsigned cast makes the shift well defined for negative values; -1 fills its whole width
    // with FF.
    for (int i = 0; i < width; ++i) bytes[at + i] = static_cast<char>(static_cast<std::uint64_t>(value) >> (8 * i));
    return *this;
}

FixedRecord& FixedRecord::Real(std::size_t at, double value) {
    StoreF64(reinterpret_cast<std::uint8_t*>(bytes.data()) + at, value);
    return *this;
}

FixedRecord& FixedRecord::Single(std::size_t at, float value) {
    StoreF32(reinterpret_cast<std::uint8_t*>(bytes.data()) + at, value);
    return *this;
}

FixedRecord& FixedRecord::Text(std::size_t at, const std::wstring& text) {
    const std::u16string units = WStringToUTF16(text);
    // The loop runs one step past the text to write the closing zero unit: "ab" at offset 10 fills
    // 10 to 13 and puts the zero at 14 and 15. The field must have room for it.
    for (std::size_t i = 0; i <= units.size(); ++i) Int(at + 2 * i, i < units.size() ? units[i] : 0, 2);
    return *this;
}

FixedRecord& FixedRecord::Packed(std::size_t at, const VSpeeds& speeds) {
    std::uint16_t words[kPackedSpeedsWords];
    speeds.Pack(words);
    // Going through Int stores the words low byte first on a machine of either byte order.
    for (std::size_t i = 0; i < kPackedSpeedsWords; ++i) Int(at + 2 * i, words[i], 2);
    return *this;
}

VOverstepAnalysis FixedRecord::Read() const {
    VOverstepAnalysis record;
    // The span has a fixed extent, so bytes must still hold kOverstepRecordSize bytes. A failed
    // read marks the test failed but the record is returned all the same.
    EXPECT_TRUE(record.ReadBinary(std::span<const std::uint8_t, kOverstepRecordSize>(
        reinterpret_cast<const std::uint8_t*>(bytes.data()), kOverstepRecordSize)));
    return record;
}

VTagStore KeyedStore(const std::vector<VOverstepAnalysis>& records) {
    VTagStore store;
    store.SetRecCount(static_cast<std::int64_t>(records.size()));
    for (std::size_t i = 0; i < records.size(); ++i) records[i].SaveTags(store, i, L"");
    return store;
}

bool SavePlain(VBaseDataFile& file, std::uint32_t blockType, const VTagStore& store) {
    VDataBlock serialized;
    store.Serialize(serialized, blockType, 0);
    // A second block is created with the type, element type, size and record count of the
    // serialized one, and takes over its bytes and extra value.
    VDataBlock plain;
    if (!plain.Create(blockType, serialized.GetElementType(), serialized.GetDataSize(), serialized.GetRecordCount(),
                      0, 0, true, false))
        return false;
    plain.SetExtraValue(serialized.GetExtraValue());
    std::uint64_t position = 0;
    // The save happens only when the bytes went in, so a failed copy writes nothing to the file.
    return plain.PutBytes(serialized.GetData(), serialized.GetDataSize(), position) && plain.Save(file);
}

}  // namespace calctest
