/*
 * Holds the data of one ride and hands out the member that serves a parameter code. The
 * constructor creates the members, still without data, and then two tables of plain pointers into
 * them for quick access. Open opens the file, takes the direction of movement from the speed and
 * reads the stored path data that GetWaySection can fall back on. The typed getters only look a
 * code up and throw VSimpleException when it has no member of that type; loading is a separate
 * step. Where several sources can supply a value, the detection options choose the code.
 */
#include "calclib/dataset.h"

#include <boost/format.hpp>
#include <cmath>

#include "baselib/exceptions.h"
#include "baselib/options.h"
#include "calclib/wear.h"
#include "calclib/jaggyprofile.h"
#include "calclib/profile.h"
#include "calclib/course.h"
#include "calclib/curvesections.h"
#include "calclib/jaggyplan.h"
#include "z7flib/parameterregistry.h"
#include "z7flib/speeds.h"

namespace {

constexpr int kLeftSide = -1;
constexpr std::int32_t kAbsCoord = 4;
constexpr std::int32_t kSpeed = 7;
constexpr std::int32_t kHeaderAddon = 191;
constexpr std::int32_t kAprinfo = 1;
constexpr std::int32_t kAprinfoKeyed = 2;
// This is a block type, not a parameter code, and the two number ranges overlap: 10 is also the
// code kDpp, and 229 is also an entry of kFloatCodes.
constexpr std::uint32_t kAprinfoBlock = 10;
constexpr std::uint32_t kAprinfoKeyedBlock = 229;
constexpr std::int32_t kAnpReal = 99;
constexpr std::int32_t kPsiReal = 147;
constexpr std::int32_t kTimestamp = 179;
constexpr std::int32_t kLevelZeroLine = 104, kDiffLevel = 124, kDiffLevelModel = 125;
constexpr std::int32_t kDpp = 10, kPprFileCode = 168, kPprKadrCode = 169;
constexpr std::int32_t kLatitude = 58, kLongitude = 59, kAltitude = 60;

// The option is looked up at each call and nothing is kept here, so the codes derived from it
// follow the current options.
const VOptionRecord& DetectOption(const wchar_t* key) { return RequireInitialized(GetDetectOptions()).GetOption(key); }

// Being noreturn, it lets a getter end with this call and no return statement. asWhat is the type
// name that closes the message.
[[noreturn]] void ThrowNotServed(std::int32_t code, const wchar_t* asWhat) {
    throw VSimpleException(std::wstring(L"Параметр ") + GetParameterName(code) + L" не может быть возвращен как " +
                               asWhat,
                           L"");
}

// The ends of a ride that the way section may use.
bool IsUsableCoordinate(double x) { return !std::isnan(x) && x >= -500000 && x <= 30000000; }

}  // namespace

// The written size must equal the number of entries. With a larger one the rest would be filled
// with zeros, and the constructor would create a member for code 0. The same holds for the tables
// below.
const std::int32_t VDataSet::kFloatCodes[84] = {
    26,  27,  28,  29,  186, 187, 31,  32,  33,  34,  35,  30,  36,  37,  38,  39,  40,  41,  46,  47,  48,
    49,  50,  51,  52,  53,  65,  66,  67,  68,  69,  70,  71,  74,  75,  72,  73,  76,  77,  254, 255, 259,
    260, 160, 161, 162, 163, 164, 165, 192, 193, 194, 195, 196, 197, 210, 211, 212, 213, 214, 215, 216, 217,
    218, 219, 229, 230, 231, 232, 233, 234, 235, 236, 244, 247, 248, 249, 250, 251, 252, 253, 61,  62,  63,
};

// Codes 99 and 147 are listed here, but the constructor skips them because they have one member
// per speed category.
const std::int32_t VDataSet::kFixedFloatCodes[58] = {
    7,   80,  81,  82,  78,  79,  84,  85,  86,  87,  88,  89,  90,  83,  95,  113, 103, 97,  110, 146,
    99,  112, 147, 101, 102, 147, 104, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 131,
    132, 133, 179, 180, 181, 183, 184, 198, 199, 134, 135, 136, 137, 138, 139, 140, 141, 240,
};

const std::int32_t VDataSet::kDoubleCodes[4] = {57, 58, 59, 60};

const std::int32_t VDataSet::kUnsignedCodes[10] = {168, 169, 170, 220, 221, 222, 223, 241, 245, 246};

const std::int32_t VDataSet::kZeroLineCodes[4] = {224, 225, 226, 227};

std::int32_t GetZazorParameterCode(int side) {
    const VOptionRecord& source = DetectOption(L"ZAZOR_SOURCE");
    const std::int32_t right = side == kLeftSide ? 0 : 1;
    if (source.ValueIs(L"стандарт")) return 42 + right;
    if (source.ValueIs(L"ППР")) return 242 + right;
    if (source.ValueIs(L"Радиоавионика")) return 257 + right;
    // No rail-gap list has code 0, so GetZazorList throws when the option holds an unknown source.
    return 0;
}

std::int32_t GetPictureParameterCode() {
    const VOptionRecord& source = DetectOption(L"PICTURE_SOURCE");
    if (source.ValueIs(L"стандарт")) return 166;
    if (source.ValueIs(L"Радиоавионика")) return 261;
    // GetPictureList has no entry for 0 and throws if it is passed on.
    return 0;
}

// Looks at the first character only: "7a" gives 7, while an empty text and "-1" both give -1.
int ParseDigit(std::string_view text) {
    return !text.empty() && text[0] >= '0' && text[0] <= '9' ? text[0] - '0' : -1;
}

// Works in a fixed order: plain members for the listed codes, then special classes for some of
// them, then the pointer tables. A new special class belongs before the tables are filled.
VDataSet::VDataSet() : aprinfo_(kAprinfo), storedAprinfo_(kAprinfo), errorText_(kNotLoadedText) {
    for (std::int32_t code : kFloatCodes) floats_[code].reset(new VParameter);
    for (std::int32_t code : kFixedFloatCodes)
        if (code != kAnpReal && code != kPsiReal) fixedFloats_[code].reset(new VParameter);
    // From here on, reset replaces the plain VParameter made above with a class of its own for the
    // code. The plain object is destroyed, so no pointer to it may have been taken yet.
    fixedFloats_[kLevelZeroLine].reset(new VZLine);
    for (std::int32_t code : {kDiffLevel, kDiffLevelModel}) fixedFloats_[code].reset(new VDiffLevel);
    for (std::int32_t code : kZeroLineCodes) zeroLines_.emplace(code, VZeroLine());
    for (std::int32_t code : {84, 85, 86, 87}) fixedFloats_[code].reset(new VWear);
    fixedFloats_[88].reset(new VWidthCorrectionWear);
    for (std::int32_t code : {89, 90}) fixedFloats_[code].reset(new VReducedWear);
    fixedFloats_[240].reset(new VWidth);
    fixedFloats_[138].reset(new VBallastDepthPercent);
    fixedFloats_[83].reset(new VProfile);
    fixedFloats_[95].reset(new VDiffProfile);
    fixedFloats_[113].reset(new VAproxProfile);
    fixedFloats_[103].reset(new VJaggyProfile);
    fixedFloats_[102].reset(new VAccelerationVertical);
    // Naming the key is enough to create an empty list. The getters use find and never add an
    // entry, so a code left out here is refused later.
    for (std::int32_t code = 105; code <= 109; ++code) slopeLists_[code];
    for (std::int32_t code : kDoubleCodes) doubles_[code].reset(new VTemplateParameter<double>);
    ulongs_[kDpp].reset(new VTemplateParameter<std::uint32_t>);
    for (std::int32_t code : kUnsignedCodes) ulongs_[code].reset(new VTemplateParameter<std::uint32_t>);
    for (std::int32_t code : {42, 43, 242, 243, 44, 45, 257, 258, 172, 173}) zazorLists_[code];
    for (std::int32_t code : {16, 17, 237, 238, 239}) ugonLists_[code];
    for (std::int32_t code : {166, 261, 167, 209}) pictures_[code];
    fixedFloats_[180].reset(new VTilt);
    fixedFloats_[181].reset(new VSummaryAcceleration);
    fixedFloats_[183].reset(new VIntegralAcceleration);
    fixedFloats_[184].reset(new VComfortIndicatorDiscrete);
    fixedFloats_[114].reset(new VCourse);
    for (std::int32_t code : {115, 116}) fixedFloats_[code].reset(new VCourseRich);
    fixedFloats_[117].reset(new VIdealCourse(1));
    fixedFloats_[118].reset(new VCurvFromKurs);
    fixedFloats_[97].reset(new VPlanOffsetReal);
    fixedFloats_[110].reset(new VPlanOffsetModel);
    fixedFloats_[112].reset(new VJaggyPlan);
    fixedFloats_[101].reset(new VAccelerationHorizontal);
    fixedFloats_[146].reset(new VClimbingSpeed);
    fixedFloats_[139].reset(new VCurveSections);
    fixedFloats_[140].reset(new VLevelWeight);
    fixedFloats_[141].reset(new VWeightedLevel);
    for (std::int32_t code : {134, 135}) fixedFloats_[code].reset(new VKrivSDMI);
    for (std::int32_t code : {136, 137}) fixedFloats_[code].reset(new VKrivFSDMI);
    // Must follow the last reset of a member, or the table would keep a pointer to a destroyed
    // object. The two maps share no code, so their order does not matter.
    for (const auto* members : {&fixedFloats_, &floats_})
        for (const auto& [code, member] : *members)
            if (code >= 0 && code < kAllCodes) parameterByCode_[static_cast<std::size_t>(code)] = member.get();
    // The channels that GetPoint reads for each sample, resolved once to spare it seven map
    // lookups per point. The at calls throw if one of these codes was not created above.
    pointChannels_ = {ulongs_.at(kDpp).get(),           ulongs_.at(kPprKadrCode).get(),
                      ulongs_.at(kPprFileCode).get(),   doubles_.at(kLatitude).get(),
                      doubles_.at(kLongitude).get(),    doubles_.at(kAltitude).get(),
                      fixedFloats_.at(kTimestamp).get()};
}

VDataSet::~VDataSet() {
    if (file_.IsOpen()) file_.Close();
}

bool VDataSet::Open(const VFilePath& path, int mode) {
    // An open file ends the call whatever path is given, so another ride needs Close first.
    if (file_.IsOpen()) return true;
    const std::wstring fullPath = path.GetFullPath();
    file_.Open(fullPath, mode);
    path_ = path;
    if (!file_.IsOpen()) {
        errorText_ = L"Не удалось открыть файл для чтения (" + fullPath + L")";
        return false;
    }
    header_.CopyFrom(file_);
    mode_ = mode;
    // The direction of movement from the sign of the speed, which is not
    // kept.
    direction_ = 0;
    if (Load(kSpeed)) {
        // If the speed cannot be loaded, the direction stays 0 and GetWidthParameterCode falls
        // back on 31.
        direction_ = fixedFloats_.at(kSpeed)->GetSign();
        Unload(kSpeed);
    }
    // The result is not used: a ride without this addon can still be opened.
    Load(kHeaderAddon);
    // The keyed block is preferred. If it is absent or cannot be read, block 10 is tried, so the
    // error text below carries the message of that last attempt. A newly opened ride counts as
    // opened only when one of the two was read.
    if (HasBlock(kAprinfoKeyed) && storedAprinfo_.LoadFromFile(file_, header_, kAprinfoKeyedBlock)) {
        errorText_.clear();
        return true;
    }
    if (storedAprinfo_.LoadFromFile(file_, header_, kAprinfoBlock)) {
        errorText_.clear();
        return true;
    }
    errorText_ = FormatLoadError(kAprinfo, storedAprinfo_.message);
    return false;
}

// Closes the file alone; the members and the loaded and changed sets stay as they are.
void VDataSet::Close() {
    if (file_.IsOpen()) file_.Close();
}

// A changed code also enters the loaded set, even if its data never came from the file.
void VDataSet::SetChanged(std::int32_t code) {
    changed_.insert(code);
    loaded_.insert(code);
}

bool VDataSet::HasBlock(std::int32_t code) const {
    const std::int32_t blockType = GetParameterBlockType(code);
    // Block type 0 means that the code has no block of its own. The file is tested first, so a
    // closed one gives false without a search.
    return file_.IsOpen() && blockType != 0 && file_.FindBlock(static_cast<std::uint32_t>(blockType), 0) >= 0;
}

std::wstring VDataSet::FormatLoadError(std::int32_t code, const std::wstring& status) {
    std::wstring text = std::wstring(L"Не загружен параметр: ") + GetParameterDescription(code);
    if (!status.empty()) text += L" (" + status + L")";
    return text;
}

// The category matters only for codes 99 and 147. Their members are not created here: one that
// ProvideCategoryParameter has not made yet is an error. Other codes go through the pointer table,
// where a code outside its range or without a member throws.
VParameter& VDataSet::GetParameter(std::int32_t code, std::uint16_t category) {
    if (code == kAnpReal || code == kPsiReal) {
        auto& byCategory = code == kAnpReal ? anpReal_ : psiReal_;
        const auto it = byCategory.find(category);
        if (it == byCategory.end()) {
            const wchar_t* format = code == kAnpReal ? L"Фактическое Анп для скорости %s"
                                                     : L"Скорость нарастания Анп для скорости %s";
            throw VSimpleException(L"Некорректный код параметра",
                                   (boost::wformat(format) % SpeedCategoryName(category)).str());
        }
        return *it->second;
    }
    if (code >= 0 && code < kAllCodes)
        if (VParameter* member = parameterByCode_[static_cast<std::size_t>(code)]) return *member;
    ThrowNotServed(code, L"VParameter");
}

VTemplateParameter<double>& VDataSet::GetDoubleParameter(std::int32_t code) {
    if (const auto it = doubles_.find(code); it != doubles_.end()) return *it->second;
    ThrowNotServed(code, L"VDoubleParameter");
}

VTemplateParameter<std::uint32_t>& VDataSet::GetUlongParameter(std::int32_t code) {
    if (const auto it = ulongs_.find(code); it != ulongs_.end()) return *it->second;
    ThrowNotServed(code, L"VUlongParameter");
}

VZazorList& VDataSet::GetZazorList(std::int32_t code) {
    // 262 and 263 stand for the configured source: with "ППР" they become 242 and 243. An error
    // text then names the code chosen, not 262 or 263.
    if (code == 262) code = GetZazorParameterCode(kLeftSide);
    else if (code == 263) code = GetZazorParameterCode(1);
    if (const auto it = zazorLists_.find(code); it != zazorLists_.end()) return it->second;
    ThrowNotServed(code, L"VZazorList");
}

VZazorList& VDataSet::GetChosenZazorList(int side) { return GetZazorList(GetZazorParameterCode(side)); }

VPictureList& VDataSet::GetPictureList(std::int32_t code) {
    if (const auto it = pictures_.find(code); it != pictures_.end()) return it->second;
    ThrowNotServed(code, L"VPictureList");
}

VUgonList& VDataSet::GetUgonList(std::int32_t code) {
    if (const auto it = ugonLists_.find(code); it != ugonLists_.end()) return it->second;
    ThrowNotServed(code, L"VUgonList");
}

VCurveList& VDataSet::GetCurveList(std::int32_t code) {
    if (code == 22) return curveMarks_;
    if (code == 23) return modelCurves_;
    throw VSimpleException(L"Некорректный код параметра", (boost::wformat(L"(%d)") % code).str(), "VDataSet", 1062);
}

VPlanElemList& VDataSet::GetPlanElemList(std::int32_t code) {
    if (code == 94) return planElems_;
    if (code == 98) return modelPlanElems_;
    throw VSimpleException(L"Некорректный код параметра", (boost::wformat(L"(%d)") % code).str(), "VDataSet", 1315);
}

VZeroLine& VDataSet::GetZeroLine(std::int32_t code) {
    if (const auto it = zeroLines_.find(code); it != zeroLines_.end()) return it->second;
    ThrowNotServed(code, L"VZeroLine");
}

VSideOverstepList& VDataSet::GetSideOversteps(std::int32_t code) {
    switch (code) {
        case 150: return extWearLeft_;
        case 151: return extWearRight_;
        case 152: return ballastArmLeft_;
        case 153: return ballastArmRight_;
        default:
            throw VSimpleException(L"Некорректный код параметра", (boost::wformat(L"(%d)") % code).str());
    }
}

VSlopeList& VDataSet::GetSlopeList(std::int32_t code) {
    if (const auto it = slopeLists_.find(code); it != slopeLists_.end()) return it->second;
    throw VSimpleException(L"Некорректный код параметра", (boost::wformat(L"(%d)") % code).str());
}

VSideOverstepList& VDataSet::GetImpulseOversteps(std::int32_t code) {
    // The codes map straight to positions: 200 is element 0 and 207 is element 7.
    if (code >= 200 && code <= 207) return impulses_[code - 200];
    throw VSimpleException(L"Некорректный код параметра", (boost::wformat(L"(%d)") % code).str());
}

VCantingOverstepList& VDataSet::GetCantingOversteps(std::int32_t code) {
    switch (code) {
        case 142: return cantingLeft_;
        case 143: return cantingRight_;
        default:
            throw VSimpleException(L"Некорректный код параметра", (boost::wformat(L"(%d)") % code).str());
    }
}

// Loads the coordinates when needed. A failed load gives 0, the same as a ride without samples.
std::size_t VDataSet::GetKadrCount() {
    if (!IsLoaded(kAbsCoord) && !Load(kAbsCoord)) return 0;
    return absCoord_.GetCount();
}

// Loads nothing itself: the coordinates and the parameter must be loaded before, or it throws. The
// index is not compared with the number of samples here, so the caller has to keep it within the
// ride.
VPoint VDataSet::GetPoint(std::int32_t code, std::size_t index) {
    if (!absCoord_.IsLoaded()) throw VSimpleException(L"Координта не загружена", L"");
    VParameter& parameter = GetParameter(code);
    if (!parameter.IsLoaded())
        throw VSimpleException(std::wstring(L"Параметр ") + GetParameterName(code) + L" не загружен", L"");
    // The side channels are optional: one that is not loaded gives 0 instead of an error, so a 0
    // in the point may mean either.
    auto unsignedAt = [&](const VTemplateParameter<std::uint32_t>& p) {
        return p.IsLoaded() ? static_cast<std::int32_t>(p.At(index)) : 0;
    };
    auto doubleAt = [&](const VTemplateParameter<double>& p) { return p.IsLoaded() ? p.At(index) : 0.0; };
    const VPointChannels& c = pointChannels_;
    const VParameter& time = *c.time;
    const double coord = absCoord_.At(index);
    const double value = parameter.At(index);
    const bool corrupt = parameter.IsCorrupt(index);
    const bool sideway = sideways_.IsLoaded() && sideways_.IsOnSideway(index);
    const std::int32_t dpp = unsignedAt(*c.dpp);
    const std::int32_t kadr = unsignedAt(*c.pprKadr);
    const std::int32_t pprFile = unsignedAt(*c.pprFile);
    const double latitude = doubleAt(*c.latitude), longitude = doubleAt(*c.longitude),
                 altitude = doubleAt(*c.altitude);
    const double seconds = time.IsLoaded() ? time.At(index) : 0.0;
    return VPoint(coord, value, corrupt, sideway, dpp, kadr, pprFile, latitude, longitude, altitude, seconds);
}

// Gives the kilometre range between the first and last sample, or a default range when the
// coordinates are missing or unusable.
VKmRange VDataSet::GetWaySection() {
    const VKmRange none;
    if (!Load(kAbsCoord) || absCoord_.GetCount() == 0) return none;
    const double first = absCoord_.At(0), last = absCoord_.At(absCoord_.GetCount() - 1);
    // Two zero ends count as no coordinates, but a single zero is accepted, as for a ride from 0
    // to 5000. An end that is NaN, below -500000 or above 30000000 rejects the section.
    if ((first == 0 && last == 0) || !IsUsableCoordinate(first) || !IsUsableCoordinate(last)) return none;
    // The path data in aprinfo_ take precedence over those that Open read from the ride file.
    if (aprinfo_.IsLoaded()) return aprinfo_.GetKmRange(VAbsRange(first, last));
    if (storedAprinfo_.IsLoaded()) return storedAprinfo_.GetKmRange(VAbsRange(first, last));
    // Without path data each kilometre counts as 1000 m: 12345.5 becomes km 12, 345.5 m. The cast
    // cuts towards zero, so -1500 becomes km -1, -500 m.
    auto byKilometres = [](double x) {
        const auto km = static_cast<std::int32_t>(x / 1000);
        return VWayCoord(km, static_cast<float>(x - km * 1000.0));
    };
    VKmRange section;
    section.start = byKilometres(first);
    section.end = byKilometres(last);
    return section;
}

std::int32_t VDataSet::GetWidthParameterCode() const {
    const VOptionRecord& source = DetectOption(L"WIDTH_SOURCE");
    if (source.ValueIs(L"ППР")) return 65;
    if (source.ValueIs(L"спереди")) return 32;
    if (source.ValueIs(L"сзади")) return 33;
    if (source.ValueIs(L"стандарт")) return 31;
    // With no named source the direction decides: a positive one gives the code of "сзади", a
    // negative one that of "спереди", and 0 that of "стандарт".
    return direction_ > 0 ? 33 : direction_ < 0 ? 32 : 31;
}

// Goes by what the file holds, not by the options: 65 comes before 32, and 32 before 33. 0 means
// that none of them has a block or that the file is closed.
std::int32_t VDataSet::GetSpareWidthParameterCode() const {
    for (std::int32_t code : {65, 32, 33, 32})
        if (HasBlock(code)) return code;
    return 0;
}

// The key is taken by its position in kKeys, so reordering that array would change what this and
// GetVPSEkasui return.
std::wstring VDataSet::GetVPS() const { return headerAddon_.GetValue(VHeaderAddon::kKeys[0]); }

std::wstring VDataSet::GetVPSEkasui() const { return headerAddon_.GetValue(VHeaderAddon::kKeys[2]); }

std::wstring VDataSet::GetVPSVendor() const {
    const std::wstring& vendor = headerAddon_.GetVpsVendor();
    // The vendor from the ride's own header addon wins; the option is read only when that is
    // empty.
    return !vendor.empty() ? vendor : DetectOption(L"VPS_VENDOR").GetValue();
}

VIdealPlan& VDataSet::GetIdealPlan(std::int32_t code) {
    if (code == 93) return idealPlan_;
    if (code == 96) return modelIdealPlan_;
    throw VSimpleException(L"Некорректный код параметра", (boost::wformat(L"(%d)") % code).str(), "VDataSet", 1183);
}

// Creates the member of a category on first request and returns the same one afterwards. The code
// must be 99 or 147, since any value other than 99 is treated as 147.
VParameter& VDataSet::ProvideCategoryParameter(std::int32_t code, std::uint16_t category) {
    auto& byCategory = code == kAnpReal ? anpReal_ : psiReal_;
    // A new entry starts as a null pointer and is filled at once below. GetParameter depends on
    // this, as it dereferences the entries it finds without a test.
    boost::shared_ptr<VParameter>& member = byCategory[category];
    if (!member) {
        if (code == kAnpReal)
            member.reset(new VAnpReal);
        else
            member.reset(new VPsiReal);
    }
    return *member;
}
