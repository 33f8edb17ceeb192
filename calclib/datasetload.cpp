// Loading by parameter code: the frame of every request and the parameters
// read from their blocks.
#include <map>

#include "baselib/exceptions.h"
#include "calclib/computedcodes.h"
#include "calclib/dataset.h"
#include "z7flib/optionsblock.h"
#include "z7flib/parameterregistry.h"

namespace {

// Answers a request for one parameter code by filling the data set's member for it. Load checks
// the file, brings in the coordinates of code 4, refuses codes that are not served, and then tries
// the computed codes before the stored ones. LoadComputed loads what a calculation depends on by
// calling Load again; LoadStored looks the code up in one table and branches on how its block is
// read. A failure leaves its text in errorText_, while a success enters the code in loaded_,
// except for computed rows that opt out.
constexpr std::int32_t kAbsCoord = 4;
constexpr std::int32_t kCorrupt = 6;
constexpr std::int32_t kHighestCode = 266;

const wchar_t kNoFile[] = L"Не загружен файл.";
const wchar_t kUnknown[] = L"Неизвестный параметр";
// The codes of members whose reading or calculation this program does not
// carry.
const wchar_t kNotCarried[] = L"Параметр в этой версии программы недоступен";
// The status of a zero line that does not load.
const wchar_t kZeroLineNotRead[] = L"Не удалось загрузить параметр из файла: ";

// Tells whether a code is known: 1 to 266 less the ones listed. So 0 and 267 are refused by the
// range and 55 by the list, while 266 passes. Passing does not promise a reader: a code with
// neither a computed nor a stored row still ends in kNotCarried.
bool IsServed(std::int32_t code) {
    switch (code) {
        case 5: case 11: case 12: case 54: case 55: case 56: case 64: case 188: case 189: case 259: case 260:
            return false;
        default:
            return code >= 1 && code <= kHighestCode;
    }
}

// How a stored code is read.
enum class Source {
    kAprinfo,
    kAbsCoord,
    kCorrupt,
    kFloat,        // a float channel
    kMaskedFloat,  // a float channel with its corrupt mask, after code 6
    kComment,
    kOptions,
    kUnsigned,
    kDouble,
    kGpsStatus,
    kOversteps,
    kOpMarks,
    kMagZazor,
    kUgon,
    kSpala,
    kSideways,
    kHistory,
    kControlAreas,
    kMaskedGaps,   // with the code's mask, after code 6
    kGapsOwnMask,  // with the code's mask as it is, code 6 not loaded
    kGaps,         // without a mask
    kMaskWords,
    kPictures,
    kHeaderAddon,
    kRepairEstimation,
    kRailgaps,
    kLineMarks,
    kCurves,
    kZeroLine,
    kJointDefects,
    kProfileMarks,
};

// One table row: the branch of LoadStored that reads the code, and the block number for its
// reader. Block 0 stands in the rows of codes 1, 2 and 6, whose branches do not use the field.
struct StoredRow {
    Source source;
    std::uint32_t block;
};

// The stored codes with their blocks.
const std::map<std::int32_t, StoredRow>& StoredRows() {
    // Built once, on the first call, and shared by later ones. The literal rows go in first and
    // emplace does not replace an existing key, so they win over the loops below, and an earlier
    // loop wins over a later one.
    static const std::map<std::int32_t, StoredRow> rows = [] {
        std::map<std::int32_t, StoredRow> r = {
            {1, {Source::kAprinfo, 0}},          {2, {Source::kAprinfo, 0}},
            {4, {Source::kAbsCoord, 11}},        {6, {Source::kCorrupt, 0}},
            {7, {Source::kFloat, 100}},          {8, {Source::kComment, 133}},
            {9, {Source::kOptions, 221}},        {10, {Source::kUnsigned, 211}},
            {13, {Source::kOversteps, 210}},     {14, {Source::kOpMarks, 21}},
            {15, {Source::kMagZazor, 130}},      {16, {Source::kUgon, 19}},
            {17, {Source::kUgon, 20}},           {18, {Source::kSpala, 159}},
            {20, {Source::kSideways, 131}},      {21, {Source::kHistory, 132}},
            {25, {Source::kControlAreas, 157}},  {42, {Source::kMaskedGaps, 113}},
            {43, {Source::kMaskedGaps, 117}},    {44, {Source::kMaskedGaps, 205}},
            {45, {Source::kMaskedGaps, 206}},    {156, {Source::kMaskWords, 13}},
            {157, {Source::kMaskWords, 158}},    {158, {Source::kMaskWords, 216}},
            {159, {Source::kMaskWords, 217}},    {166, {Source::kPictures, 228}},
            {167, {Source::kPictures, 285}},     {209, {Source::kPictures, 246}},
            {261, {Source::kPictures, 299}},     {168, {Source::kUnsigned, 230}},
            {169, {Source::kUnsigned, 231}},     {170, {Source::kUnsigned, 232}},
            {172, {Source::kMaskedGaps, 233}},   {173, {Source::kMaskedGaps, 234}},
            {178, {Source::kGpsStatus, 235}},    {191, {Source::kHeaderAddon, 239}},
            {228, {Source::kRepairEstimation, 266}}, {237, {Source::kUgon, 275}},
            {238, {Source::kUgon, 276}},         {239, {Source::kUgon, 277}},
            {241, {Source::kUnsigned, 278}},     {242, {Source::kGapsOwnMask, 279}},
            {243, {Source::kGapsOwnMask, 280}},  {245, {Source::kUnsigned, 283}},
            {246, {Source::kUnsigned, 284}},     {257, {Source::kGaps, 295}},
            {258, {Source::kGaps, 296}},         {264, {Source::kRailgaps, 300}},
            {19, {Source::kLineMarks, 22}},      {22, {Source::kCurves, 15}},
            {23, {Source::kCurves, 154}},
            {190, {Source::kJointDefects, 238}},
            {24, {Source::kProfileMarks, 17}},
        };
        for (std::int32_t code : VDataSet::kZeroLineCodes)
            r.emplace(code, StoredRow{Source::kZeroLine, static_cast<std::uint32_t>(GetParameterBlockType(code))});
        for (std::int32_t code : VDataSet::kDoubleCodes)
            r.emplace(code, StoredRow{Source::kDouble, static_cast<std::uint32_t>(GetParameterBlockType(code))});
        for (std::int32_t code : {220, 221, 222, 223})
            r.emplace(code, StoredRow{Source::kUnsigned, static_cast<std::uint32_t>(GetParameterBlockType(code))});
        // The float channels; those of the corrupt-sample words carry their mask.
        const std::int32_t unmasked[] = {27,  40,  41,  49,  50,  51,  52,  53,  61,  62,  63,  160, 161, 162,
                                         163, 164, 165, 186, 187, 192, 193, 194, 195, 196, 197, 233, 234, 235,
                                         236, 247, 248, 249, 250, 251, 252, 253, 254, 255};
        for (std::int32_t code : unmasked)
            r.emplace(code, StoredRow{Source::kFloat, static_cast<std::uint32_t>(GetParameterBlockType(code))});
        // Comes after the unmasked loop: a code found in both lists would keep its kFloat row and
        // be read without a mask.
        for (std::int32_t code : VDataSet::kFloatCodes)
            r.emplace(code, StoredRow{Source::kMaskedFloat, static_cast<std::uint32_t>(GetParameterBlockType(code))});
        return r;
    }();
    return rows;
}

}  // namespace

bool VDataSet::Fail(std::int32_t code, const std::wstring& status) {
    errorText_ = FormatLoadError(code, status);
    return false;
}

// Calls itself for prerequisites: a request for 42 runs Load(4), then LoadStored(42), which calls
// Load(6), which calls Load(4) again before the mask is read. The category goes to the calculation
// of a computed code; stored codes and prerequisites do not receive it. errorText_ is not cleared
// on success, so read it only after false.
bool VDataSet::Load(std::int32_t code, std::uint16_t category) {
    if (!file_.IsOpen()) {
        errorText_ = kNoFile;
        return false;
    }
    // The test on the code ends the recursion: Load(4) passes this line without calling itself. If
    // the coordinates fail, the request fails with their text, even for a code that would be
    // refused below.
    if (code != kAbsCoord && !Load(kAbsCoord)) return false;
    // Must follow the coordinate load, as several list readers take this count along with their
    // block. For code 4 itself it is the count before the load, which its branch does not use.
    const std::uint64_t sampleCount = absCoord_.GetCount();
    if (!IsServed(code)) return Fail(code, kUnknown);
    if (const VComputedCode* row = FindComputedCode(code)) return LoadComputed(*row, code, category);
    const std::optional<bool> stored = LoadStored(code, sampleCount);
    // Three outcomes: no value means that the table has no row for the code, false means that the
    // reading failed with errorText_ already set, and true enters the code in loaded_.
    if (!stored) return Fail(code, kNotCarried);
    if (*stored) loaded_.insert(code);
    return *stored;
}

// Gets the prerequisites through Load, so each comes with its own prerequisites. A must code that
// fails ends the work, and the text of that failure stays in errorText_.
bool VDataSet::LoadComputed(const VComputedCode& row, std::int32_t code, std::uint16_t category) {
    for (std::int32_t must : row.must)
        if (!Load(must)) return false;
    // The result is dropped: the calculation runs with or without these members. A failed one may
    // leave its text in errorText_ although the calculation then succeeds.
    for (std::int32_t also : row.also) Load(also);
    if (row.calculate(*this, code, category)) {
        if (row.entersLoadedSet) loaded_.insert(code);
        return true;
    }
    if (const std::optional<std::wstring> text = row.failure(*this, code)) errorText_ = *text;
    return false;
}

// Each branch puts success in ok and a text in status, and the last line turns a failure into
// errorText_. An empty optional is kept for a code without a row, which Load reports with another
// text than a failed read.
std::optional<bool> VDataSet::LoadStored(std::int32_t code, std::uint64_t sampleCount) {
    const auto found = StoredRows().find(code);
    if (found == StoredRows().end()) return std::nullopt;
    const std::uint32_t block = found->second.block;
    // The member's result, and its status text for a failure.
    bool ok = false;
    std::wstring status;
    switch (found->second.source) {
        case Source::kAprinfo:
            // Codes 1 and 2 fill the same aprinfo_. The block depends on the file: 229 when block
            // 2 is there, otherwise 10.
            ok = aprinfo_.LoadFromFile(file_, header_, HasBlock(2) ? 229 : 10);
            status = aprinfo_.message;
            break;
        case Source::kAbsCoord:
            ok = absCoord_.Load(file_, block);
            status = absCoord_.GetStatus();
            break;
        case Source::kCorrupt:
            ok = corrupt_.Load(file_);
            status = corrupt_.GetStatus();
            break;
        case Source::kMaskedFloat:
            // The mask has to be in corrupt_ before GetCorrupt is asked for it. Returning here
            // keeps the error text of code 6 instead of writing one for the requested code.
            if (!Load(kCorrupt)) return false;
            ok = GetParameter(code).LoadWithMask(file_, block, corrupt_.GetCorrupt(code));
            status = GetParameter(code).GetStatus();
            break;
        case Source::kFloat:
            ok = GetParameter(code).Load(file_, block);
            status = GetParameter(code).GetStatus();
            break;
        case Source::kComment:
            ok = comment_.Load(file_, block);
            status = comment_.GetStatus();
            break;
        case Source::kOptions:
            // Two members come from one block; rideOptions_ is filled only once the text has been
            // read, because && stops at the first failure.
            ok = optionsText_.Load(file_, block) &&
                 LoadFromDataFile(rideOptions_, file_, static_cast<std::int32_t>(block));
            status = optionsText_.GetStatus();
            break;
        case Source::kUnsigned:
            ok = GetUlongParameter(code).Load(file_, block);
            status = GetUlongParameter(code).GetStatus();
            break;
        case Source::kDouble:
            ok = GetDoubleParameter(code).Load(file_, block);
            status = GetDoubleParameter(code).GetStatus();
            break;
        case Source::kGpsStatus:
            ok = gpsStatus_.Load(file_, block);
            status = gpsStatus_.GetStatus();
            break;
        case Source::kOversteps:
            ok = storedOversteps_.Load(file_, block, sampleCount);
            status = storedOversteps_.GetStatus();
            break;
        case Source::kOpMarks:
            ok = opMarks_.Load(file_, block, sampleCount);
            status = opMarks_.GetStatus();
            break;
        case Source::kMagZazor:
            ok = magZazor_.Load(file_, block, sampleCount);
            status = magZazor_.GetStatus();
            break;
        case Source::kUgon:
            ok = GetUgonList(code).Load(file_, block, sampleCount);
            if (ok) GetUgonList(code).SortByIndex();
            status = GetUgonList(code).GetStatus();
            break;
        case Source::kSpala:
            ok = spalaMarkers_.Load(file_, block, sampleCount);
            status = spalaMarkers_.GetStatus();
            break;
        case Source::kSideways:
            ok = sideways_.Load(file_, block, sampleCount);
            if (ok) sideways_.SortByStart();
            status = sideways_.GetStatus();
            break;
        case Source::kHistory:
            ok = history_.Load(file_);
            status = history_.GetStatus();
            break;
        case Source::kControlAreas:
            ok = controlAreas_.Load(file_, block, sampleCount);
            status = controlAreas_.GetStatus();
            break;
        case Source::kMaskedGaps:
        case Source::kGapsOwnMask:
            // Codes 42 to 45, 172 and 173 bring in code 6 first. Codes 242 and 243 share the read
            // below but take whatever mask corrupt_ holds at the moment.
            if (found->second.source == Source::kMaskedGaps && !Load(kCorrupt)) return false;
            ok = GetZazorList(code).Load(file_, block, corrupt_.GetCorrupt(code));
            status = GetZazorList(code).GetStatus();
            break;
        case Source::kGaps:
            ok = GetZazorList(code).Load(file_, block);
            status = GetZazorList(code).GetStatus();
            break;
        case Source::kMaskWords:
            ok = corrupt_.GetWords(code)->Load(file_, block);
            status = corrupt_.GetWords(code)->GetStatus();
            break;
        case Source::kPictures:
            ok = GetPictureList(code).Load(file_, block);
            status = GetPictureList(code).GetStatus();
            break;
        case Source::kHeaderAddon:
            ok = headerAddon_.Load(file_, block);
            status = headerAddon_.GetErrorText();
            break;
        case Source::kRepairEstimation:
            // A VException becomes an ordinary failure: ok is still false, so the last line
            // reports the missing-block text. Exceptions of other types pass through to the
            // caller.
            try {
                ok = repairEstimation_.Load(file_, block);
            } catch (const VException&) {
            }
            status = MissingBlockText();
            break;
        case Source::kRailgaps:
            ok = railgaps_.Load(file_);
            status = railgaps_.GetErrorText();
            break;
        case Source::kLineMarks:
            // Needs absCoord_, filled by Load before this point, and takes storedAprinfo_ rather
            // than aprinfo_: a change made in aprinfo_ under code 1 counts here once Save has
            // copied it over.
            ok = lineMarks_.Load(file_, block, absCoord_, storedAprinfo_);
            status = lineMarks_.GetStatus();
            break;
        case Source::kCurves:
            ok = GetCurveList(code).Load(file_, block, absCoord_);
            status = GetCurveList(code).GetStatus();
            break;
        case Source::kZeroLine:
            ok = GetZeroLine(code).Load(file_, code);
            status = kZeroLineNotRead;
            break;
        case Source::kJointDefects:
            ok = jointDefects_.Load(file_);
            status = kBadRecordText;
            break;
        case Source::kProfileMarks:
            ok = profileMarks_.Load(file_, block, absCoord_, storedAprinfo_);
            status = profileMarks_.GetStatus();
            break;
    }
    return ok || Fail(code, status);
}
