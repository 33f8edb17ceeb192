/*
 * Owns the members of one ride and hands them out by parameter code. The constructor creates
 * members from the code rows, Open attaches the file and reads the direction and the stored
 * a-priori data, and the getters find a code in the container of its type or throw
 * VSimpleException. Getters return references without loading, so Load has to come first; GetPoint
 * checks this, while GetKadrCount and GetWaySection load the coordinate themselves. Where gaps,
 * pictures or the width have rival sources, the detect options choose the code.
 */
#include "calclib/dataset/dataset.h"

#include <boost/format.hpp>
#include <cmath>

#include "baselib/exceptions.h"
#include "baselib/options.h"
#include "calclib/dataset/coderows.h"
#include "z7flib/parametercodes.h"
#include "z7flib/parameterregistry.h"
#include "z7flib/speeds.h"

namespace {

constexpr int kLeftSide = -1;
constexpr std::uint32_t kAprinfoBlock = 10;
constexpr std::uint32_t kAprinfoKeyedBlock = 229;

const VOptionRecord& DetectOption(const wchar_t* key) { return RequireInitialized(GetDetectOptions()).GetOption(key); }

[[noreturn]] void ThrowNotServed(std::int32_t code, const wchar_t* asWhat) {
    throw VSimpleException(std::wstring(L"Параметр ") + GetParameterName(code) + L" не может быть возвращен как " +
                               asWhat,
                           L"");
}

// The ends of a ride that the way section may use.
bool IsUsableCoordinate(double x) { return !std::isnan(x) && x >= -500000 && x <= 30000000; }

}  // namespace

// The length is written out: a surplus code fails to compile, while a missing one leaves a
// trailing 0 that reads as code 0. The same holds for the tables below.
const std::int32_t VDataSet::kFloatCodes[84] = {
    26,  27,  28,  29,  186, 187, 31,  32,  33,  34,  35,  30,  36,  37,  38,  39,  40,  41,  46,  47,  48,
    49,  50,  51,  52,  53,  65,  66,  67,  68,  69,  70,  71,  74,  75,  72,  73,  76,  77,  254, 255, 259,
    260, 160, 161, 162, 163, 164, 165, 192, 193, 194, 195, 196, 197, 210, 211, 212, 213, 214, 215, 216, 217,
    218, 219, 229, 230, 231, 232, 233, 234, 235, 236, 244, 247, 248, 249, 250, 251, 252, 253, 61,  62,  63,
};

const std::int32_t VDataSet::kFixedFloatCodes[58] = {
    7,   80,  81,  82,  78,  79,  84,  85,  86,  87,  88,  89,  90,  83,  95,  113, 103, 97,  110, 146,
    99,  112, 147, 101, 102, 147, 104, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 131,
    132, 133, 179, 180, 181, 183, 184, 198, 199, 134, 135, 136, 137, 138, 139, 140, 141, 240,
};

const std::int32_t VDataSet::kDoubleCodes[4] = {57, 58, 59, 60};

const std::int32_t VDataSet::kUnsignedCodes[10] = {168, 169, 170, 220, 221, 222, 223, 241, 245, 246};

const std::int32_t VDataSet::kZeroLineCodes[4] = {224, 225, 226, 227};

// Side -1 is left, other values are right. With "ППР" and side 1 the result is PPR_ZAZOR_RIGHT; an
// option value outside the three gives 0, which GetZazorList then looks up like a code.
std::int32_t GetZazorParameterCode(int side) {
    const VOptionRecord& source = DetectOption(L"ZAZOR_SOURCE");
    const bool left = side == kLeftSide;
    if (source.ValueIs(L"стандарт")) return left ? pcode::ZAZOR_LEFT : pcode::ZAZOR_RIGHT;
    if (source.ValueIs(L"ППР")) return left ? pcode::PPR_ZAZOR_LEFT : pcode::PPR_ZAZOR_RIGHT;
    if (source.ValueIs(L"Радиоавионика")) return left ? pcode::RA_ZAZOR_LEFT : pcode::RA_ZAZOR_RIGHT;
    return 0;
}

std::int32_t GetPictureParameterCode() {
    const VOptionRecord& source = DetectOption(L"PICTURE_SOURCE");
    if (source.ValueIs(L"стандарт")) return pcode::PICTURES;
    if (source.ValueIs(L"Радиоавионика")) return pcode::RA_PICTURES;
    return 0;
}

// Reads the first character alone: "7a" gives 7, while "" and "x" give -1.
int ParseDigit(std::string_view text) {
    return !text.empty() && text[0] >= '0' && text[0] <= '9' ? text[0] - '0' : -1;
}

VDataSet::VDataSet() : aprinfo_(pcode::APRINFO), storedAprinfo_(pcode::APRINFO), errorText_(kNotLoadedText) {
    // The rows decide which map gets a member, so the map-based getters refuse a code without a
    // row. A bare expression such as zazorLists_[code] is what creates the empty list.
    for (const VCodeRow* row : GetCodeRows()) {
        const std::int32_t code = row->code;
        switch (row->member) {
            case VCodeMember::kFloat: parameters_[code].reset(row->make ? row->make() : new VParameter); break;
            case VCodeMember::kDouble: doubles_[code].reset(new VTemplateParameter<double>); break;
            case VCodeMember::kUnsigned: ulongs_[code].reset(new VTemplateParameter<std::uint32_t>); break;
            case VCodeMember::kGaps: zazorLists_[code]; break;
            case VCodeMember::kUgon: ugonLists_[code]; break;
            case VCodeMember::kPictures: pictures_[code]; break;
            case VCodeMember::kSlopes: slopeLists_[code]; break;
            case VCodeMember::kZeroLine: zeroLines_.emplace(code, VZeroLine()); break;
            // These get no map entry here; per-category members come into being in
            // ProvideCategoryParameter.
            case VCodeMember::kNamed:
            case VCodeMember::kPerCategory: break;
        }
    }
    // Raw pointers borrowed from parameters_ for the direct index in GetParameter. The shared
    // pointers must not be reset later, or these entries and pointChannels_ could dangle.
    for (const auto& [code, member] : parameters_)
        if (code >= 0 && code < kAllCodes) parameterByCode_[static_cast<std::size_t>(code)] = member.get();
    // Looked up once here so that GetPoint does no map search for them per sample. at() throws
    // when a code row is lacking, so construction fails instead of leaving a null channel.
    pointChannels_ = {ulongs_.at(pcode::DPP).get(),           ulongs_.at(pcode::PPR_KADR_CODE).get(),
                      ulongs_.at(pcode::PPR_FILE_CODE).get(),   doubles_.at(pcode::GPS_LATITUDE).get(),
                      doubles_.at(pcode::GPS_LONGITUDE).get(),    doubles_.at(pcode::GPS_ALTITUDE).get(),
                      parameters_.at(pcode::TIMESTAMP).get()};
}

VDataSet::~VDataSet() {
    if (file_.IsOpen()) file_.Close();
}

// An open file is kept whatever the path, so switching to another ride needs Close first.
bool VDataSet::Open(const VFilePath& path, int mode) {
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
    // Without a speed the direction stays 0, and GetWidthParameterCode then falls back to the
    // standard width unless the option names a source.
    if (Load(pcode::SPEED)) {
        direction_ = parameters_.at(pcode::SPEED)->GetSign();
        Unload(pcode::SPEED);
    }
    // The result is ignored: a ride without this member still opens.
    Load(pcode::HEADER_ADDON);
    // The keyed block goes first; if it is absent or fails to load, block 10 is tried, and the
    // status reported on failure is that of the last attempt.
    if (HasBlock(pcode::APRINFO_2) && storedAprinfo_.LoadFromFile(file_, header_, kAprinfoKeyedBlock)) {
        errorText_.clear();
        return true;
    }
    if (storedAprinfo_.LoadFromFile(file_, header_, kAprinfoBlock)) {
        errorText_.clear();
        return true;
    }
    // The file stays open here, so this false means that the a-priori data is lacking, not that
    // the ride is closed.
    errorText_ = FormatLoadError(pcode::APRINFO, storedAprinfo_.message);
    return false;
}

void VDataSet::Close() {
    if (file_.IsOpen()) file_.Close();
}

// Data changed in memory counts as loaded even when no Load brought it in.
void VDataSet::SetChanged(std::int32_t code) {
    changed_.insert(code);
    loaded_.insert(code);
}

// Type 0 means a code without a block type. An index of 0 from FindBlock is a hit, hence the
// comparison with >= 0.
bool VDataSet::HasBlock(std::int32_t code) const {
    const std::int32_t blockType = GetParameterBlockType(code);
    return file_.IsOpen() && blockType != 0 && file_.FindBlock(static_cast<std::uint32_t>(blockType), 0) >= 0;
}

std::wstring VDataSet::FormatLoadError(std::int32_t code, const std::wstring& status) {
    std::wstring text = std::wstring(L"Не загружен параметр: ") + GetParameterDescription(code);
    if (!status.empty()) text += L" (" + status + L")";
    return text;
}

VParameter& VDataSet::GetParameter(std::int32_t code, std::uint16_t category) {
    // These two codes have a member per speed category. find is used because operator[] would
    // insert a null pointer, so ProvideCategoryParameter must have made the category before; for
    // other codes the category is ignored.
    if (code == pcode::ANP_REAL || code == pcode::PSI_REAL) {
        auto& byCategory = code == pcode::ANP_REAL ? anpReal_ : psiReal_;
        const auto it = byCategory.find(category);
        if (it == byCategory.end()) {
            const wchar_t* format = code == pcode::ANP_REAL ? L"Фактическое Анп для скорости %s"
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
    // The two JOINTS codes are aliases for the source chosen by ZAZOR_SOURCE: with "стандарт" the
    // left one becomes ZAZOR_LEFT.
    if (code == pcode::JOINTS_LEFT) code = GetZazorParameterCode(kLeftSide);
    else if (code == pcode::JOINTS_RIGHT) code = GetZazorParameterCode(1);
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
    if (code == pcode::CURVE_MARKS) return curveMarks_;
    if (code == pcode::MODEL_CURVES) return modelCurves_;
    throw VSimpleException(L"Некорректный код параметра", (boost::wformat(L"(%d)") % code).str(), "VDataSet", 1062);
}

VPlanElemList& VDataSet::GetPlanElemList(std::int32_t code) {
    if (code == pcode::PLAN_ELEM_LIST) return planElems_;
    if (code == pcode::MODEL_PLAN_ELEM_LIST) return modelPlanElems_;
    throw VSimpleException(L"Некорректный код параметра", (boost::wformat(L"(%d)") % code).str(), "VDataSet", 1315);
}

VZeroLine& VDataSet::GetZeroLine(std::int32_t code) {
    if (const auto it = zeroLines_.find(code); it != zeroLines_.end()) return it->second;
    ThrowNotServed(code, L"VZeroLine");
}

VRailList& VDataSet::GetRailList(std::int32_t code) {
    if (code == pcode::RAILS_LEFT) return railsLeft_;
    if (code == pcode::RAILS_RIGHT) return railsRight_;
    throw VSimpleException(L"Некорректный код параметра", (boost::wformat(L"(%d)") % code).str());
}

VSideOverstepList& VDataSet::GetSideOversteps(std::int32_t code) {
    switch (code) {
        case pcode::EXT_WEAR_LEFT_OVERSTEPS: return extWearLeft_;
        case pcode::EXT_WEAR_RIGHT_OVERSTEPS: return extWearRight_;
        case pcode::BALLAST_ARM_LEFT_OVERSTEPS: return ballastArmLeft_;
        case pcode::BALLAST_ARM_RIGHT_OVERSTEPS: return ballastArmRight_;
        default:
            throw VSimpleException(L"Некорректный код параметра", (boost::wformat(L"(%d)") % code).str());
    }
}

VSlopeList& VDataSet::GetSlopeList(std::int32_t code) {
    if (const auto it = slopeLists_.find(code); it != slopeLists_.end()) return it->second;
    throw VSimpleException(L"Некорректный код параметра", (boost::wformat(L"(%d)") % code).str());
}

VSideOverstepList& VDataSet::GetImpulseOversteps(std::int32_t code) {
    // The distance from the first code is the index, so the codes between the bounds have to run
    // without gaps in the order of impulses_.
    if (code >= pcode::IMPULSE_LEFT_OVERSTEP02 && code <= pcode::IMPULSE_RIGHT_OVERSTEP15)
        return impulses_[code - pcode::IMPULSE_LEFT_OVERSTEP02];
    throw VSimpleException(L"Некорректный код параметра", (boost::wformat(L"(%d)") % code).str());
}

VCantingOverstepList& VDataSet::GetCantingOversteps(std::int32_t code) {
    switch (code) {
        case pcode::CANTING_LEFT_OVERSTEPS: return cantingLeft_;
        case pcode::CANTING_RIGHT_OVERSTEPS: return cantingRight_;
        default:
            throw VSimpleException(L"Некорректный код параметра", (boost::wformat(L"(%d)") % code).str());
    }
}

std::size_t VDataSet::GetKadrCount() {
    if (!IsLoaded(pcode::ABS_COORD) && !Load(pcode::ABS_COORD)) return 0;
    return absCoord_.GetCount();
}

// Gathers one sample across the channels, which share the index. The coordinate and the requested
// parameter must be loaded beforehand or it throws; the remaining channels are optional and read
// as 0, or as not on a sideway, when absent. Callers keep the index below GetKadrCount.
VPoint VDataSet::GetPoint(std::int32_t code, std::size_t index) {
    if (!absCoord_.IsLoaded()) throw VSimpleException(L"Координта не загружена", L"");
    VParameter& parameter = GetParameter(code);
    if (!parameter.IsLoaded())
        throw VSimpleException(std::wstring(L"Параметр ") + GetParameterName(code) + L" не загружен", L"");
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

// Converts the first and last coordinate to kilometre positions, preferring aprinfo_, then the
// stored a-priori data, then plain division by 1000.
VKmRange VDataSet::GetWaySection() {
    const VKmRange none;
    if (!Load(pcode::ABS_COORD) || absCoord_.GetCount() == 0) return none;
    const double first = absCoord_.At(0), last = absCoord_.At(absCoord_.GetCount() - 1);
    // Both ends at 0 count as no coordinate, but 0 at one end is accepted, as in 0 to 5000. The
    // bounds also reject NaN and keep the kilometre cast below within int32, at most 30000.
    if ((first == 0 && last == 0) || !IsUsableCoordinate(first) || !IsUsableCoordinate(last)) return none;
    if (aprinfo_.IsLoaded()) return aprinfo_.GetKmRange(VAbsRange(first, last));
    if (storedAprinfo_.IsLoaded()) return storedAprinfo_.GetKmRange(VAbsRange(first, last));
    auto byKilometres = [](double x) {
        // Truncates towards zero: 12345.5 gives 12 km and 345.5 m, -1500 gives -1 km and -500 m.
        // The remainder is taken in double before narrowing, since a float holds about 7 digits.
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
    if (source.ValueIs(L"ППР")) return pcode::PPR_WIDTH;
    if (source.ValueIs(L"спереди")) return pcode::WIDTH_FRONT;
    if (source.ValueIs(L"сзади")) return pcode::WIDTH_BACK;
    if (source.ValueIs(L"стандарт")) return pcode::WIDTH;
    // Reached when the option names none of the four sources: a positive speed sign selects the
    // back width, a negative one the front, 0 the standard.
    return direction_ > 0 ? pcode::WIDTH_BACK : direction_ < 0 ? pcode::WIDTH_FRONT : pcode::WIDTH;
}

std::int32_t VDataSet::GetSpareWidthParameterCode() const {
    // The order is the preference: the first code with a block in the open file wins, and 0 means
    // none, also when the file is closed.
    for (std::int32_t code : {pcode::PPR_WIDTH, pcode::WIDTH_FRONT, pcode::WIDTH_BACK, pcode::WIDTH_FRONT})
        if (HasBlock(code)) return code;
    return 0;
}

std::wstring VDataSet::GetVPS() const { return headerAddon_.GetValue(VHeaderAddon::kKeys[0]); }

std::wstring VDataSet::GetVPSEkasui() const { return headerAddon_.GetValue(VHeaderAddon::kKeys[2]); }

std::wstring VDataSet::GetVPSVendor() const {
    const std::wstring& vendor = headerAddon_.GetVpsVendor();
    // The ride's own value wins; the VPS_VENDOR option fills in when it is empty.
    return !vendor.empty() ? vendor : DetectOption(L"VPS_VENDOR").GetValue();
}

VIdealPlan& VDataSet::GetIdealPlan(std::int32_t code) {
    if (code == pcode::IDEAL_PLAN) return idealPlan_;
    if (code == pcode::MODEL_IDEAL_PLAN) return modelIdealPlan_;
    throw VSimpleException(L"Некорректный код параметра", (boost::wformat(L"(%d)") % code).str(), "VDataSet", 1183);
}

VParameter& VDataSet::ProvideCategoryParameter(std::int32_t code, std::uint16_t category) {
    // A code other than ANP_REAL is treated as PSI_REAL, so callers pass just these two.
    auto& byCategory = code == pcode::ANP_REAL ? anpReal_ : psiReal_;
    // operator[] adds an empty pointer for a new category, filled below; a second call returns the
    // same object, which GetParameter can then find too.
    boost::shared_ptr<VParameter>& member = byCategory[category];
    if (!member) {
        if (code == pcode::ANP_REAL)
            member.reset(new VAnpReal);
        else
            member.reset(new VPsiReal);
    }
    return *member;
}
