/*
 * Keeps the channels and result lists of one ride file and hands them out by parameter code. The
 * constructor creates the members from the code rows, so a code can be looked up before a file is
 * opened. Open then reads the header, the direction of movement and the aprinfo block, and on
 * failure it leaves the reason in errorText_. Getters that take a code report it to Asked, return
 * a reference to the member, and throw for a code they do not serve. GetPoint and GetWaySection
 * combine several channels through the frame index these share, with ABS_COORD as the base.
 */
#include "calclib/dataset/dataset.h"

#include <boost/format.hpp>
#include <cmath>

#include "baselib/exceptions.h"
#include "baselib/options.h"
#include "calclib/coderows/coderows.h"
#include "calclib/coderows/datasetmembers.h"
#include "z7flib/parametercodes.h"
#include "z7flib/parameterregistry.h"
#include "z7flib/speeds.h"

namespace {

// Code here compares a side with this value alone: -1 means left, and whatever else is passed,
// such as the 1 used for JOINTS_RIGHT, means right.
constexpr int kLeftSide = -1;

// The record is looked up at each call and not cached here. The options go through
// RequireInitialized first, so the detect options have to be set up before a source is chosen.
const VOptionRecord& DetectOption(const wchar_t* key) { return RequireInitialized(GetDetectOptions()).GetOption(key); }

// Being noreturn lets the getters end with this call and no return statement after it. The message
// joins the parameter name with the C++ type that was asked for, so a code passed to the wrong
// getter can be told from the text.
[[noreturn]] void ThrowNotServed(std::int32_t code, const wchar_t* asWhat) {
    throw VSimpleException(std::wstring(L"Параметр ") + GetParameterName(code) + L" не может быть возвращен как " +
                               asWhat,
                           L"");
}

// The ends of a ride that the way section may use.
bool IsUsableCoordinate(double x) { return !std::isnan(x) && x >= -500000 && x <= 30000000; }

}  // namespace

// The bound is written out, so a new entry means raising 84 as well: too many entries do not
// compile, while too few leave zeros at the end without a warning. The constructor takes its
// members from GetCodeRows and not from this table, so a code added here alone gets no VParameter.
const std::int32_t VDataSet::kFloatCodes[84] = {
    pcode::KURS,
    pcode::KURS_BACKUP,
    pcode::GRADIENT,
    pcode::LEVEL,
    pcode::KREN,
    pcode::TANGAGE,
    pcode::WIDTH,
    pcode::WIDTH_FRONT,
    pcode::WIDTH_BACK,
    pcode::PIT_LEFT,
    pcode::PIT_RIGHT,
    pcode::CURV,
    pcode::DIST_SHORT,
    pcode::DIST_LONG,
    pcode::RICH_LEFT,
    pcode::RICH_RIGHT,
    pcode::TEMP_LEFT,
    pcode::TEMP_RIGHT,
    pcode::WEAR_LEFT,
    pcode::WEAR_RIGHT,
    pcode::UNI_WEAR_SENSOR,
    pcode::USK_VERT,
    pcode::USK_HOR,
    pcode::USK_LINEAR,
    pcode::LATITUDE,
    pcode::LONGITUDE,
    pcode::PPR_WIDTH,
    pcode::PPR_NAK_LEFT,
    pcode::PPR_NAK_RIGHT,
    pcode::PPR_POD_LEFT,
    pcode::PPR_POD_RIGHT,
    pcode::PPR_IZN_LEFT,
    pcode::PPR_IZN_RIGHT,
    pcode::PPR_IZN_INT_LEFT,
    pcode::PPR_IZN_INT_RIGHT,
    pcode::PPR_IZN_EXT_LEFT,
    pcode::PPR_IZN_EXT_RIGHT,
    pcode::PPR_IZN_VERT_LEFT,
    pcode::PPR_IZN_VERT_RIGHT,
    pcode::PPR_TEMP_LEFT,
    pcode::PPR_TEMP_RIGHT,
    pcode::RA_TEMP_LEFT,
    pcode::RA_TEMP_RIGHT,
    pcode::SHNL02,
    pcode::SHNR02,
    pcode::SHNL07,
    pcode::SHNR07,
    pcode::SHNL15,
    pcode::SHNR15,
    pcode::USK_BUKS_X_LEFT,
    pcode::USK_BUKS_Y_LEFT,
    pcode::USK_BUKS_Z_LEFT,
    pcode::USK_BUKS_X_RIGHT,
    pcode::USK_BUKS_Y_RIGHT,
    pcode::USK_BUKS_Z_RIGHT,
    pcode::STEP_VERTICAL_LEFT,
    pcode::STEP_VERTICAL_RIGHT,
    pcode::STEP_HORIZONTAL_LEFT,
    pcode::STEP_HORIZONTAL_RIGHT,
    pcode::NER_SHORT_LEFT,
    pcode::NER_SHORT_RIGHT,
    pcode::NER_MID_LEFT,
    pcode::NER_MID_RIGHT,
    pcode::NER_LONG_LEFT,
    pcode::NER_LONG_RIGHT,
    pcode::BALLAST_ARM_LEFT,
    pcode::BALLAST_ARM_RIGHT,
    pcode::SLEEPER_BOX_DEPTH_LEFT,
    pcode::SLEEPER_BOX_DEPTH_RIGHT,
    pcode::RKV_LEFT,
    pcode::RKV_RIGHT,
    pcode::BK_LEFT,
    pcode::BK_RIGHT,
    pcode::EQUIVALENT_CONICITY,
    pcode::AXIOM_AX,
    pcode::AXIOM_AY,
    pcode::AXIOM_AZ,
    pcode::AXIOM_SDAX,
    pcode::AXIOM_SDAY,
    pcode::AXIOM_SDAZ,
    pcode::AXIOM_SPEED,
    pcode::TEST_4,
    pcode::TEST_7,
    pcode::TEST_8,
};

// The same rule for the bound holds here. ANP_REAL and PSI_REAL stand in this list, but
// GetParameter serves them from maps keyed by speed category and not from the table by code.
const std::int32_t VDataSet::kFixedFloatCodes[58] = {
    pcode::SPEED,
    pcode::MID_WIDTH,
    pcode::MID_RICH_LEFT,
    pcode::MID_RICH_RIGHT,
    pcode::MID_LEVEL,
    pcode::MID_CURV,
    pcode::UNI_WEAR,
    pcode::UNI_WEAR_UNLOADED,
    pcode::SUM_WEAR,
    pcode::EXT_WEAR,
    pcode::WIDTH_CORRECTION_WEAR,
    pcode::REDUCED_WEAR_LEFT,
    pcode::REDUCED_WEAR_RIGHT,
    pcode::PROFILE,
    pcode::DIFF_PROFILE,
    pcode::APROX_PROFILE,
    pcode::JAGGY_PROFILE,
    pcode::PLAN_OFFSET,
    pcode::MODEL_PLAN_OFFSET,
    pcode::CLIMBING_SPEED,
    pcode::ANP_REAL,
    pcode::JAGGY_PLAN,
    pcode::PSI_REAL,
    pcode::JAGGY_ACCELERATION_HORIZONTAL,
    pcode::JAGGY_ACCELERATION_VERTICAL,
    pcode::PSI_REAL,
    pcode::LEVEL_ZLINE,
    pcode::COURSE,
    pcode::COURSE_LEFT,
    pcode::COURSE_RIGHT,
    pcode::IDEAL_COURSE,
    pcode::CURV_FROM_KURS,
    pcode::MID_CURV_FROM_KURS,
    pcode::AWMA_CURV,
    pcode::AWMA_LEVEL,
    pcode::AWMA_CURV_LOW,
    pcode::AWMA_LEVEL_LOW,
    pcode::DIFF_LEVEL,
    pcode::DIFF_LEVEL_MODEL,
    pcode::DIFF_WIDTH,
    pcode::NSHAB_SDMI,
    pcode::ZSHP_SDMI,
    pcode::TIMESTAMP,
    pcode::TILT,
    pcode::USK_SUMMARY,
    pcode::USK_INTEGRAL,
    pcode::COMFORT_INDICATOR_DISCRETE,
    pcode::USK_BUKS_SUM_LEFT,
    pcode::USK_BUKS_SUM_RIGHT,
    pcode::KRIV_L_SDMI,
    pcode::KRIV_R_SDMI,
    pcode::KRIV_L_F_SDMI,
    pcode::KRIV_R_F_SDMI,
    pcode::BALLAST_DEPTH_PERCENT,
    pcode::CURVE_SECTIONS,
    pcode::LEVEL_WEIGHT,
    pcode::WEIGHTED_LEVEL,
    pcode::ACTIVE_WIDTH,
};

const std::int32_t VDataSet::kDoubleCodes[4] = {pcode::GPS_TIME, pcode::GPS_LATITUDE, pcode::GPS_LONGITUDE,
                                                pcode::GPS_ALTITUDE};

const std::int32_t VDataSet::kUnsignedCodes[10] = {
    pcode::PPR_FILE_CODE,  pcode::PPR_KADR_CODE,   pcode::PPR_DPP,     pcode::LSF_NAME_LEFT, pcode::LSF_INDEX_LEFT,
    pcode::LSF_NAME_RIGHT, pcode::LSF_INDEX_RIGHT, pcode::RA_SYSCOORD, pcode::LOCAL_TIME,    pcode::RIDE_TIME};

const std::int32_t VDataSet::kZeroLineCodes[4] = {pcode::ZEROLINE_PLAN, pcode::ZEROLINE_LEVEL,
                                                  pcode::ZEROLINE_RICH_LEFT, pcode::ZEROLINE_RICH_RIGHT};

// The option names the source and the side picks the channel within it: with "ППР" the side -1
// gives PPR_ZAZOR_LEFT and the side 1 gives PPR_ZAZOR_RIGHT.
std::int32_t GetZazorParameterCode(int side) {
    const VOptionRecord& source = DetectOption(L"ZAZOR_SOURCE");
    const bool left = side == kLeftSide;
    if (source.ValueIs(L"стандарт")) return left ? pcode::ZAZOR_LEFT : pcode::ZAZOR_RIGHT;
    if (source.ValueIs(L"ППР")) return left ? pcode::PPR_ZAZOR_LEFT : pcode::PPR_ZAZOR_RIGHT;
    if (source.ValueIs(L"Радиоавионика")) return left ? pcode::RA_ZAZOR_LEFT : pcode::RA_ZAZOR_RIGHT;
    // Zero reports an option value that matches none of the three sources. It is not an exception
    // here, so a caller has to expect it.
    return 0;
}

std::int32_t GetPictureParameterCode() {
    const VOptionRecord& source = DetectOption(L"PICTURE_SOURCE");
    if (source.ValueIs(L"стандарт")) return pcode::PICTURES;
    if (source.ValueIs(L"Радиоавионика")) return pcode::RA_PICTURES;
    return 0;
}

// Looks at the first character only: "7abc" gives 7, while "x7" and an empty text give -1. The
// empty test has to come first, because text[0] may not be read from an empty view.
int ParseDigit(std::string_view text) {
    return !text.empty() && text[0] >= '0' && text[0] <= '9' ? text[0] - '0' : -1;
}

VDataSet::VDataSet(std::shared_ptr<VFilePlatform> platform)
    : file_(std::move(platform)),
      aprinfo_(pcode::APRINFO),
      storedAprinfo_(pcode::APRINFO),
      members_(std::make_unique<VMembers>()),
      errorText_(kNotLoadedText) {
    // The kind of each row decides which map gets an entry for its code. The getters search these
    // maps with find and do not add to them, so a code without a row here ends in an exception
    // later.
    for (const VCodeRow* row : GetCodeRows()) {
        const std::int32_t code = row->code;
        switch (row->member) {
            // A row may bring its own factory, which lets a code be served by a class derived from
            // VParameter; a row without one gets the plain class.
            case VCodeMember::kFloat: parameters_[code].reset(row->make ? row->make() : new VParameter); break;
            case VCodeMember::kDouble: doubles_[code].reset(new VTemplateParameter<double>); break;
            case VCodeMember::kUnsigned: ulongs_[code].reset(new VTemplateParameter<std::uint32_t>); break;
            // The result of operator[] is dropped on purpose: the access itself creates the empty
            // list, which GetZazorList then finds. The rows for ugon, pictures and slopes work in
            // the same way.
            case VCodeMember::kGaps: members_->zazorLists_[code]; break;
            case VCodeMember::kUgon: members_->ugonLists_[code]; break;
            case VCodeMember::kPictures: pictures_[code]; break;
            case VCodeMember::kSlopes: members_->slopeLists_[code]; break;
            case VCodeMember::kZeroLine: members_->zeroLines_.emplace(code, VZeroLine()); break;
            // Nothing is created by code for these two kinds, so the maps filled in this loop hold
            // no entry for them.
            case VCodeMember::kNamed:
            case VCodeMember::kPerCategory: break;
        }
    }
    // Fills a flat table that spares GetParameter a map search. It holds plain pointers to objects
    // owned by parameters_, so it has to be built after the loop above, and replacing an object in
    // the map later would leave a dangling pointer here. A code outside 0 to kAllCodes - 1 stays
    // in the map but GetParameter does not serve it.
    for (const auto& [code, member] : parameters_)
        if (code >= 0 && code < kAllCodes) parameterByCode_[static_cast<std::size_t>(code)] = member.get();
    // These channels are resolved once so that GetPoint needs no map search for each point. The
    // values are assigned by position, so their order must follow the fields of VPointChannels.
    // Because at is used, a missing row for one of these codes throws from the constructor instead
    // of leaving a null pointer.
    pointChannels_ = {ulongs_.at(pcode::DPP).get(),           ulongs_.at(pcode::PPR_KADR_CODE).get(),
                      ulongs_.at(pcode::PPR_FILE_CODE).get(),   doubles_.at(pcode::GPS_LATITUDE).get(),
                      doubles_.at(pcode::GPS_LONGITUDE).get(),    doubles_.at(pcode::GPS_ALTITUDE).get(),
                      parameters_.at(pcode::TIMESTAMP).get()};
}

// The accessors from here on return references into members_, so they must not be kept beyond the
// life of the data set. Unlike the getters that take a code, they do not report to Asked.
VRideHeader& VDataSet::GetHeader() { return members_->header_; }
VHeaderAddon& VDataSet::GetHeaderAddon() { return members_->headerAddon_; }
VCorruptData& VDataSet::GetCorruptData() { return members_->corrupt_; }
VOverstepList& VDataSet::GetStoredOversteps() { return members_->storedOversteps_; }
VOpMarkList& VDataSet::GetOpMarks() { return members_->opMarks_; }
VMagZazorList& VDataSet::GetMagZazor() { return members_->magZazor_; }
VSpalaMarkerList& VDataSet::GetSpalaMarkers() { return members_->spalaMarkers_; }
VSidewayList& VDataSet::GetSideways() { return members_->sideways_; }
VControlAreaList& VDataSet::GetControlAreas() { return members_->controlAreas_; }
VHistory& VDataSet::GetHistory() { return members_->history_; }
VRaRailgapList& VDataSet::GetRailgaps() { return members_->railgaps_; }
VSituation& VDataSet::GetSituation() { return members_->situation_; }
VLineMarkList& VDataSet::GetLineMarks() { return members_->lineMarks_; }
VLineList& VDataSet::GetLines() { return members_->lines_; }
VJointDefectList& VDataSet::GetJointDefects() { return members_->jointDefects_; }
VJointAssessmentList& VDataSet::GetJointAssessment() { return members_->jointAssessment_; }
VOverstepResultList& VDataSet::GetBallastDepthOversteps() { return members_->ballastDepthOversteps_; }
VSleeperList& VDataSet::GetSleeperList() { return members_->sleepers_; }
VWayMarkerList& VDataSet::GetWayMarkers() { return members_->wayMarkers_; }
VCoordinatesCorrection& VDataSet::GetCoordinatesCorrection() { return members_->coordinatesCorrection_; }
VProfileMarkList& VDataSet::GetProfileMarks() { return members_->profileMarks_; }
VOverstepResultList& VDataSet::GetJaggyProfileOversteps() { return members_->jaggyProfileOversteps_; }
VOverstepResultList& VDataSet::GetAccelerationVerticalOversteps() { return members_->accelerationVerticalOversteps_; }
VRailJaggyKmList& VDataSet::GetRailJaggyKmList() { return members_->railJaggy_; }
VSummaryAccelerationOverstepList& VDataSet::GetSummaryAccelerationOversteps() { return members_->summaryOversteps_; }
VComfortOverstepList& VDataSet::GetComfortOversteps() { return members_->comfortOversteps_; }
VStatistics& VDataSet::GetStatistics() { return members_->statistics_; }
VPrNgrAreas& VDataSet::GetPrNgrAreas() { return members_->prNgrAreas_; }
VUgonPairList& VDataSet::GetRailMovement() { return members_->railMovement_; }
VRailSwitchList& VDataSet::GetRailSwitches() { return members_->railSwitches_; }
VPlan& VDataSet::GetPlan() { return members_->plan_; }
VOverstepResultList& VDataSet::GetJaggyPlanOversteps() { return members_->jaggyPlanOversteps_; }
VOverstepResultList& VDataSet::GetAccelerationHorizontalOversteps() { return members_->accelerationHorizontalOversteps_; }
VDiffWidthOverstepList& VDataSet::GetDiffWidthOversteps() { return members_->diffWidthOversteps_; }
VOverstepResultList& VDataSet::GetConicityOversteps() { return members_->conicityOversteps_; }
VOverstepResultList& VDataSet::GetControlSectionOversteps() { return members_->controlSectionOversteps_; }
// What is reported to Asked is the one code of the model, whatever the category, so a recorder
// cannot tell the categories apart by it.
VAnpModel& VDataSet::GetAnpModel(std::uint16_t category) {
    Asked(pcode::ANP_MODEL_PSP);
    return members_->anpModel_[category];
}
double VDataSet::GetCentralMeridian() const { return members_->header_.GetCentralMeridian(); }
// The product of the sign in the header and the direction of movement: a sign of 1 with a
// direction of -1 gives -1. When the speed could not be loaded the direction is 0, and so is the
// factor.
double VDataSet::GetProfileFactor() const { return double(members_->header_.GetSign()) * double(direction_); }

VDataSet::~VDataSet() {
    if (file_.IsOpen()) file_.Close();
}

// With a file already open this returns true at once and ignores both arguments, so moving to
// another ride takes a Close first.
bool VDataSet::Open(const VFilePath& path, int mode) {
    if (file_.IsOpen()) return true;
    const std::wstring fullPath = path.GetFullPath();
    // The path is the data set's even when the open throws.
    path_ = path;
    file_.Open(fullPath, mode);
    // The platform can fail in two ways: by throwing, which passes through to the caller, or by
    // returning with the file still closed, which becomes an error text and false.
    if (!file_.IsOpen()) {
        errorText_ = L"Не удалось открыть файл для чтения (" + fullPath + L")";
        return false;
    }
    return ReadOpenFile(mode);
}

// Succeeds only if one of the two aprinfo blocks can be read.
bool VDataSet::ReadOpenFile(int mode) {
    // The header has to be read first, because its ride date is passed to both attempts at the
    // aprinfo below.
    members_->header_.CopyFrom(file_);
    mode_ = mode;
    // The direction of movement from the sign of the speed, which is not
    // kept.
    direction_ = 0;
    // If the speed does not load, the direction stays 0. GetWidthParameterCode takes that as
    // unknown and falls back to the plain WIDTH channel.
    if (Load(pcode::SPEED)) {
        direction_ = parameters_.at(pcode::SPEED)->GetSign();
        Unload(pcode::SPEED);
    }
    // The result is not looked at: a ride without this block still opens.
    Load(pcode::HEADER_ADDON);
    // The APRINFO_2 block is preferred, and its presence is checked first so that a ride which
    // simply lacks it goes straight on to the APRINFO block.
    const bool keyed = HasBlock(pcode::APRINFO_2);
    if (keyed && storedAprinfo_.LoadFromFile(file_, members_->header_.GetRideDate(),
                                             static_cast<std::uint32_t>(GetParameterBlockType(pcode::APRINFO_2)))) {
        errorText_.clear();
        return true;
    }
    // A block 229 that does not read is refused for its own reason, not for
    // that of block 10 after it.
    const std::wstring refused = storedAprinfo_.message;
    // This second attempt uses the same object and may overwrite its message, which is why the
    // first message was copied before the call.
    if (storedAprinfo_.LoadFromFile(file_, members_->header_.GetRideDate(),
                                    static_cast<std::uint32_t>(GetParameterBlockType(pcode::APRINFO)))) {
        errorText_.clear();
        return true;
    }
    // Restored only when the first block was there. Otherwise the saved text would not come from a
    // load attempt made in this call.
    if (keyed) storedAprinfo_.message = refused;
    errorText_ = FormatLoadError(pcode::APRINFO, storedAprinfo_.message);
    return false;
}

void VDataSet::Close() {
    if (file_.IsOpen()) file_.Close();
}

// The code is entered as loaded too, so that values set in memory count as present without a read
// from the file. Both containers are sets, so marking a code twice changes nothing.
void VDataSet::SetChanged(std::int32_t code) {
    changed_.insert(code);
    loaded_.insert(code);
}

// A block type of 0 stands for a code that has no block in the file. The tests run from left to
// right, so a closed file is not searched, and a negative result of the search means the block was
// not found.
bool VDataSet::HasBlock(std::int32_t code) const {
    const std::int32_t blockType = GetParameterBlockType(code);
    return file_.IsOpen() && blockType != 0 && file_.FindBlock(static_cast<std::uint32_t>(blockType), 0) >= 0;
}

// The status goes in brackets after the description, and an empty status leaves no empty brackets
// behind.
std::wstring VDataSet::FormatLoadError(std::int32_t code, const std::wstring& status) {
    std::wstring text = std::wstring(L"Не загружен параметр: ") + GetParameterDescription(code);
    if (!status.empty()) text += L" (" + status + L")";
    return text;
}

// The category matters only for ANP_REAL and PSI_REAL and is ignored for other codes. For those
// two the parameter must already have been created by ProvideCategoryParameter; this method only
// searches, and it throws with the category name if there is none.
VParameter& VDataSet::GetParameter(std::int32_t code, std::uint16_t category) {
    Asked(code);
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
    // The range test guards the cast: a negative code would turn into a huge index. A code inside
    // the range but without a parameter has a null entry and goes on to the exception.
    if (code >= 0 && code < kAllCodes)
        if (VParameter* member = parameterByCode_[static_cast<std::size_t>(code)]) return *member;
    ThrowNotServed(code, L"VParameter");
}

VTemplateParameter<double>& VDataSet::GetDoubleParameter(std::int32_t code) {
    Asked(code);
    // A search with find keeps an unknown code from adding a null pointer to the map, as
    // operator[] would; it ends in the exception instead.
    if (const auto it = doubles_.find(code); it != doubles_.end()) return *it->second;
    ThrowNotServed(code, L"VDoubleParameter");
}

VTemplateParameter<std::uint32_t>& VDataSet::GetUlongParameter(std::int32_t code) {
    Asked(code);
    if (const auto it = ulongs_.find(code); it != ulongs_.end()) return *it->second;
    ThrowNotServed(code, L"VUlongParameter");
}

VZazorList& VDataSet::GetZazorList(std::int32_t code) {
    // The JOINTS codes are aliases, replaced by a real channel before Asked sees them. With
    // ZAZOR_SOURCE set to "стандарт", JOINTS_LEFT is reported and served as ZAZOR_LEFT.
    // GetChosenZazorList differs in that it reports the choice itself.
    if (code == pcode::JOINTS_LEFT) code = GetZazorParameterCode(kLeftSide);
    else if (code == pcode::JOINTS_RIGHT) code = GetZazorParameterCode(1);
    Asked(code);
    if (const auto it = members_->zazorLists_.find(code); it != members_->zazorLists_.end()) return it->second;
    ThrowNotServed(code, L"VZazorList");
}

VZazorList& VDataSet::GetChosenZazorList(int side) {
    // What is asked for is the choice, whichever channel it falls on.
    Asked(side == kLeftSide ? pcode::ZAZOR_LEFT_FROM_CONFIG : pcode::ZAZOR_RIGHT_FROM_CONFIG);
    const std::int32_t code = GetZazorParameterCode(side);
    if (const auto it = members_->zazorLists_.find(code); it != members_->zazorLists_.end()) return it->second;
    ThrowNotServed(code, L"VZazorList");
}

VPictureList& VDataSet::GetPictureList(std::int32_t code) {
    Asked(code);
    if (const auto it = pictures_.find(code); it != pictures_.end()) return it->second;
    ThrowNotServed(code, L"VPictureList");
}

VUgonList& VDataSet::GetUgonList(std::int32_t code) {
    Asked(code);
    if (const auto it = members_->ugonLists_.find(code); it != members_->ugonLists_.end()) return it->second;
    ThrowNotServed(code, L"VUgonList");
}

// The two lists are separate fields and not map entries, so a further curve code needs a branch of
// its own here.
VCurveList& VDataSet::GetCurveList(std::int32_t code) {
    Asked(code);
    if (code == pcode::CURVE_MARKS) return members_->curveMarks_;
    if (code == pcode::MODEL_CURVES) return members_->modelCurves_;
    throw VSimpleException(L"Некорректный код параметра", (boost::wformat(L"(%d)") % code).str(), "VDataSet", 1062);
}

VPlanElemList& VDataSet::GetPlanElemList(std::int32_t code) {
    Asked(code);
    if (code == pcode::PLAN_ELEM_LIST) return members_->planElems_;
    if (code == pcode::MODEL_PLAN_ELEM_LIST) return members_->modelPlanElems_;
    throw VSimpleException(L"Некорректный код параметра", (boost::wformat(L"(%d)") % code).str(), "VDataSet", 1315);
}

VZeroLine& VDataSet::GetZeroLine(std::int32_t code) {
    Asked(code);
    if (const auto it = members_->zeroLines_.find(code); it != members_->zeroLines_.end()) return it->second;
    ThrowNotServed(code, L"VZeroLine");
}

VRailList& VDataSet::GetRailList(std::int32_t code) {
    Asked(code);
    if (code == pcode::RAILS_LEFT) return members_->railsLeft_;
    if (code == pcode::RAILS_RIGHT) return members_->railsRight_;
    throw VSimpleException(L"Некорректный код параметра", (boost::wformat(L"(%d)") % code).str());
}

VSideOverstepList& VDataSet::GetSideOversteps(std::int32_t code) {
    Asked(code);
    switch (code) {
        case pcode::EXT_WEAR_LEFT_OVERSTEPS: return members_->extWearLeft_;
        case pcode::EXT_WEAR_RIGHT_OVERSTEPS: return members_->extWearRight_;
        case pcode::BALLAST_ARM_LEFT_OVERSTEPS: return members_->ballastArmLeft_;
        case pcode::BALLAST_ARM_RIGHT_OVERSTEPS: return members_->ballastArmRight_;
        default:
            throw VSimpleException(L"Некорректный код параметра", (boost::wformat(L"(%d)") % code).str());
    }
}

VSlopeList& VDataSet::GetSlopeList(std::int32_t code) {
    Asked(code);
    if (const auto it = members_->slopeLists_.find(code); it != members_->slopeLists_.end()) return it->second;
    throw VSimpleException(L"Некорректный код параметра", (boost::wformat(L"(%d)") % code).str());
}

VSideOverstepList& VDataSet::GetImpulseOversteps(std::int32_t code) {
    Asked(code);
    // The code serves as an offset into impulses_: IMPULSE_LEFT_OVERSTEP02 gives index 0 and the
    // next code gives 1. The codes of this range therefore have to stay consecutive, and the array
    // has to cover all of them.
    if (code >= pcode::IMPULSE_LEFT_OVERSTEP02 && code <= pcode::IMPULSE_RIGHT_OVERSTEP15)
        return members_->impulses_[code - pcode::IMPULSE_LEFT_OVERSTEP02];
    throw VSimpleException(L"Некорректный код параметра", (boost::wformat(L"(%d)") % code).str());
}

VCantingOverstepList& VDataSet::GetCantingOversteps(std::int32_t code) {
    Asked(code);
    switch (code) {
        case pcode::CANTING_LEFT_OVERSTEPS: return members_->cantingLeft_;
        case pcode::CANTING_RIGHT_OVERSTEPS: return members_->cantingRight_;
        default:
            throw VSimpleException(L"Некорректный код параметра", (boost::wformat(L"(%d)") % code).str());
    }
}

// Loads the coordinates on demand. A failed load returns 0, which a caller cannot tell from a ride
// with no frames.
std::size_t VDataSet::GetKadrCount() {
    if (!IsLoaded(pcode::ABS_COORD) && !Load(pcode::ABS_COORD)) return 0;
    return absCoord_.GetCount();
}

// Gathers one frame across the channels. ABS_COORD and the requested parameter have to be loaded
// beforehand, otherwise it throws; the remaining channels are optional. The index should be below
// GetKadrCount, as it is passed on to the channels without a check here.
VPoint VDataSet::GetPoint(std::int32_t code, std::size_t index) {
    if (!absCoord_.IsLoaded()) throw VSimpleException(L"Координта не загружена", L"");
    VParameter& parameter = GetParameter(code);
    if (!parameter.IsLoaded())
        throw VSimpleException(std::wstring(L"Параметр ") + GetParameterName(code) + L" не загружен", L"");
    // A channel that is not loaded contributes 0, so a 0 in the point may mean either a stored
    // zero or an absent channel.
    auto unsignedAt = [&](const VTemplateParameter<std::uint32_t>& p) {
        return p.IsLoaded() ? static_cast<std::int32_t>(p.At(index)) : 0;
    };
    auto doubleAt = [&](const VTemplateParameter<double>& p) { return p.IsLoaded() ? p.At(index) : 0.0; };
    const VPointChannels& c = pointChannels_;
    const VParameter& time = *c.time;
    const double coord = absCoord_.At(index);
    const double value = parameter.At(index);
    const bool corrupt = parameter.IsCorrupt(index);
    // Without a loaded list of sideways the frame counts as not being on one, and the list is not
    // searched.
    const bool sideway = members_->sideways_.IsLoaded() && members_->sideways_.IsOnSideway(index);
    const std::int32_t dpp = unsignedAt(*c.dpp);
    const std::int32_t kadr = unsignedAt(*c.pprKadr);
    const std::int32_t pprFile = unsignedAt(*c.pprFile);
    const double latitude = doubleAt(*c.latitude), longitude = doubleAt(*c.longitude),
                 altitude = doubleAt(*c.altitude);
    const double seconds = time.IsLoaded() ? time.At(index) : 0.0;
    return VPoint(coord, value, corrupt, sideway, dpp, kadr, pprFile, latitude, longitude, altitude, seconds);
}

// Turns the first and last coordinates of the ride into kilometre positions. The default range is
// returned when there are no coordinates or the ends cannot be used.
VKmRange VDataSet::GetWaySection() {
    const VKmRange none;
    if (!Load(pcode::ABS_COORD) || absCoord_.GetCount() == 0) return none;
    const double first = absCoord_.At(0), last = absCoord_.At(absCoord_.GetCount() - 1);
    // Zero at both ends is taken as no coordinate, while zero at one end alone is accepted. The
    // coordinates are in metres, so the limits of IsUsableCoordinate run from -500 km to 30000 km,
    // and a NaN at either end is refused too.
    if ((first == 0 && last == 0) || !IsUsableCoordinate(first) || !IsUsableCoordinate(last)) return none;
    // The working aprinfo comes before the one stored in the ride file. Only when neither is
    // loaded are kilometres counted by plain division.
    if (aprinfo_.IsLoaded()) return aprinfo_.GetKmRange(VAbsRange(first, last));
    if (storedAprinfo_.IsLoaded()) return storedAprinfo_.GetKmRange(VAbsRange(first, last));
    // Treats each kilometre as exactly 1000 m: 12345.5 gives kilometre 12 and 345.5 m. The cast
    // cuts towards zero, so -1500 gives kilometre -1 and -500 m. The subtraction is done in double
    // before narrowing, because a float cannot hold a coordinate of many millions of metres with
    // its fraction.
    auto byKilometres = [](double x) {
        const auto km = static_cast<std::int32_t>(x / 1000);
        return VWayCoord(km, static_cast<float>(x - km * 1000.0));
    };
    VKmRange section;
    section.start = byKilometres(first);
    section.end = byKilometres(last);
    return section;
}

// A recognised option value wins over the direction of movement, and no check is made that the
// file contains the chosen channel.
std::int32_t VDataSet::GetWidthParameterCode() const {
    const VOptionRecord& source = DetectOption(L"WIDTH_SOURCE");
    if (source.ValueIs(L"ППР")) return pcode::PPR_WIDTH;
    if (source.ValueIs(L"спереди")) return pcode::WIDTH_FRONT;
    if (source.ValueIs(L"сзади")) return pcode::WIDTH_BACK;
    if (source.ValueIs(L"стандарт")) return pcode::WIDTH;
    // For any other option value the direction decides: forward takes the back channel, backward
    // the front one, and an unknown direction of 0 the plain one.
    return direction_ > 0 ? pcode::WIDTH_BACK : direction_ < 0 ? pcode::WIDTH_FRONT : pcode::WIDTH;
}

// The list in loading_ is emptied with each change of recorder, so nothing gathered under the
// previous one carries over.
void VDataSet::SetAskRecorder(AskRecorder recorder) {
    recorder_ = std::move(recorder);
    loading_.clear();
}

// Returns the first candidate that has a block in the open file, with PPR_WIDTH tried first. The
// plain WIDTH is not a candidate, and 0 means that none was found or that the file is closed.
std::int32_t VDataSet::GetSpareWidthParameterCode() const {
    for (std::int32_t code : {pcode::PPR_WIDTH, pcode::WIDTH_FRONT, pcode::WIDTH_BACK, pcode::WIDTH_FRONT})
        if (HasBlock(code)) return code;
    return 0;
}

// This method and GetVPSEkasui pick their keys by position, 0 and 2, so reordering kKeys would
// change what they return.
std::wstring VDataSet::GetVPS() const { return members_->headerAddon_.GetValue(VHeaderAddon::kKeys[0]); }

std::wstring VDataSet::GetVPSEkasui() const { return members_->headerAddon_.GetValue(VHeaderAddon::kKeys[2]); }

std::wstring VDataSet::GetVPSVendor() const {
    const std::wstring& vendor = members_->headerAddon_.GetVpsVendor();
    // The vendor from the ride's header addon wins. The option is read only when that text is
    // empty, so the detect options are not needed otherwise.
    return !vendor.empty() ? vendor : DetectOption(L"VPS_VENDOR").GetValue();
}

VIdealPlan& VDataSet::GetIdealPlan(std::int32_t code) {
    Asked(code);
    if (code == pcode::IDEAL_PLAN) return members_->idealPlan_;
    if (code == pcode::MODEL_IDEAL_PLAN) return members_->modelIdealPlan_;
    throw VSimpleException(L"Некорректный код параметра", (boost::wformat(L"(%d)") % code).str(), "VDataSet", 1183);
}

// Creates the parameter for a category at the first request and returns the same object
// afterwards; GetParameter can find it from then on. A code other than ANP_REAL is treated as
// PSI_REAL, so callers must pass one of these two.
VParameter& VDataSet::ProvideCategoryParameter(std::int32_t code, std::uint16_t category) {
    Asked(code);
    auto& byCategory = code == pcode::ANP_REAL ? anpReal_ : psiReal_;
    // A reference to the slot in the map, which operator[] adds as a null pointer for a new
    // category. The reset below therefore stores the new object in the map itself; with a copy of
    // the pointer it would be lost.
    boost::shared_ptr<VParameter>& member = byCategory[category];
    if (!member) {
        if (code == pcode::ANP_REAL)
            member.reset(new VAnpReal);
        else
            member.reset(new VPsiReal);
    }
    return *member;
}
