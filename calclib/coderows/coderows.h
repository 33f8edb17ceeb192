#pragma once
// One row per parameter code of the ride data set: its member, how it loads
// (read from its block, or computed), the codes it needs first, how its
// member is emptied, and whether and into which block it is written.
// VDataSet's constructor, Load, Unload and Save read the rows and nothing
// else about a code. The rows of the stored codes are in storedcodes.cpp,
// those of the computed codes in computedcodes.cpp; a code has one row.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class VDataSet;
class VParameter;

// The member that holds a code's data.
enum class VCodeMember {
    // A member of its own, which the row's functions reach by name.
    kNamed,
    // A float array of the parameter map: a VParameter, or the class that
    // the row's make gives.
    kFloat,
    // One float array per speed category (99, 147).
    kPerCategory,
    kDouble,
    kUnsigned,
    kGaps,
    kUgon,
    kPictures,
    kSlopes,
    kZeroLine,
};

// How a stored code is read (VDataSet::LoadStored); kNone for a computed
// code and for a member that no code loads.
enum class VStoredSource {
    kNone,
    kAprinfo,
    kAbsCoord,
    kCorrupt,
    kFloat,
    kMaskedFloat,  // with the mask that the corrupt-sample member keeps for it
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
    kMaskedGaps,  // with the mask that the corrupt-sample member keeps for it
    kGaps,        // without a mask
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

// The steps of the order of writing, first to last.
enum VSaveStep : int {
    kSaveAbsCoord = 1,
    kSaveHeaderAddon,
    kSaveCorrupt,
    kSaveMaskWords,
    kSaveCameraCodes,
    kSaveSpeed,
    kSaveDpp,
    kSaveAprinfo,
    kSaveOversteps,
    kSaveOpMarks,
    kSaveMagZazor,
    kSaveUgon,
    kSaveBeacons,
    kSaveSpala,
    kSavePictures,
    kSaveRailgaps,
    kSaveFloats,
    kSaveDoubles,
    kSaveUnsigned,
    kSaveGpsStatus,
    kSaveGaps,
    kSaveCurves,
    kSaveProfileMarks,
    kSaveSideways,
    kSaveControlAreas,
    kSaveLines,
    kSaveLineMarks,
    kSaveZeroLines,
    kSaveHistory,
    kSaveComment,
    kSaveJointAssessment,
    kSaveJointDefects,
    kSaveOptions,
    kSaveRepairEstimation,
};

struct VCodeRow {
    using Calculate = bool (*)(VDataSet& data, std::int32_t code, std::uint16_t category);
    using FailureText = std::optional<std::wstring> (*)(VDataSet& data, std::int32_t code);
    using Empty = void (*)(VDataSet& data, std::int32_t code);
    using Write = bool (*)(VDataSet& data, std::int32_t code, std::uint32_t block);
    using WriteError = std::wstring (*)(VDataSet& data);

    std::int32_t code = 0;

    // --- Member
    VCodeMember member = VCodeMember::kNamed;
    // The class of a float member other than VParameter.
    VParameter* (*make)() = nullptr;
    // The code whose member this code shares (2 reads the a-priori data of
    // 1); 0 for a member of its own.
    std::int32_t sharesMemberOf = 0;

    // --- Loading. The must codes load first, in order; the first that fails
    // ends the load with its text. The also codes load next, their results
    // not used. Then the stored source reads the block, or the calculation
    // runs; a failed calculation sets the failure text, none keeping the
    // text as the calculation left it.
    VStoredSource source = VStoredSource::kNone;
    std::vector<std::int32_t> must;
    std::vector<std::int32_t> also;
    // The inputs that the calculation loads itself, where its result or its
    // text hangs on how they load: chosen by an option, tried in turn, or
    // failing with a text of the calculation's own. It asks for no other.
    std::vector<std::int32_t> ownLoads;
    Calculate calculate = nullptr;
    FailureText failure = nullptr;
    // Whether a successful load puts the code into the loaded set.
    bool entersLoadedSet = true;

    // --- Unloading: empties the member.
    Empty empty = nullptr;

    // --- Saving: the step in the order of writing (0: never written), the
    // block read and written, and the writer, false when the member holds
    // nothing loaded or is not written. A failed write logs the description
    // of the code, and in brackets the writeError text where there is one
    // and why the file refused the member where it did.
    int saveStep = 0;
    std::uint32_t block = 0;
    Write write = nullptr;
    WriteError writeError = nullptr;

    bool IsServed() const { return source != VStoredSource::kNone || calculate != nullptr; }
};

// Empties a member by its own unloading or clearing, else by a fresh one.
template <class T>
void EmptyMember(T& member) {
    if constexpr (requires { member.Unload(); })
        member.Unload();
    else if constexpr (requires { member.Clear(); })
        member.Clear();
    else
        member = T();
}

// Empties the float member of the code and its caches.
void EmptyFloatMember(VDataSet& data, std::int32_t code);

// The writer of a code whose member is written with another's (the
// straights, 111, with their marks): nothing is written, and the code leaves
// the changed set.
bool WriteNothing(VDataSet& data, std::int32_t code, std::uint32_t block);

// The row of the code; none for a code that the data set does not know.
const VCodeRow* FindCodeRow(std::int32_t code);
// Every row by ascending code.
const std::vector<const VCodeRow*>& GetCodeRows();
// The rows that write, in the order of writing.
const std::vector<const VCodeRow*>& GetSaveRows();

// The row tables of each file; FindCodeRow joins them.
const std::vector<VCodeRow>& StoredCodeRows();
const std::vector<VCodeRow>& ComputedCodeRows();
