// The rows of the codes read from their blocks of the ride data file: the
// source that reads each, its block, how its member is emptied and where in
// the order of writing it goes.
#include <set>

#include "calclib/coderows/coderows.h"
#include "calclib/coderows/datasetmembers.h"
#include "calclib/dataset/dataset.h"
#include "z7flib/parametercodes.h"
#include "z7flib/parameterregistry.h"

namespace {

using pcode::ABS_COORD;
using pcode::CORRUPT;

// The registry's answer is cast without a range check, so whatever it returns for a code becomes
// the block number of the row. Only rows made by Mapped ask it; rows made directly by Named carry
// their block as a literal.
std::uint32_t StoredBlockOf(std::int32_t code) { return static_cast<std::uint32_t>(GetParameterBlockType(code)); }

// Writes a member that is loaded with its Save(file, block).
template <class T>
bool WriteLoadedList(T& member, VDataSet& data, std::uint32_t block) {
    // The test comes first, so Save is not called and the file is not touched for a member that is
    // not loaded. False therefore stands both for nothing to write and for a Save that answered
    // false; the result alone does not tell the two apart.
    return member.IsLoaded() && member.Save(data.GetFile(), block);
}

// A text counts as loaded once read or given.
bool TextLoaded(const VTextData& text) { return text.GetStatus().empty() || !text.GetText().empty(); }

// One function serves all float rows, speed included: the code picks the member at the time of the
// call, so a row needs no pointer to its data.
bool WriteParameterRow(VDataSet& data, std::int32_t code, std::uint32_t block) {
    return WriteLoadedList(data.GetParameter(code), data, block);
}

void EmptyDoubleRow(VDataSet& data, std::int32_t code) { data.GetDoubleParameter(code).Unload(); }

bool WriteDoubleRow(VDataSet& data, std::int32_t code, std::uint32_t block) {
    return WriteLoadedList(data.GetDoubleParameter(code), data, block);
}

void EmptyUnsignedRow(VDataSet& data, std::int32_t code) { data.GetUlongParameter(code).Unload(); }

bool WriteUnsignedRow(VDataSet& data, std::int32_t code, std::uint32_t block) {
    return WriteLoadedList(data.GetUlongParameter(code), data, block);
}

void EmptyGapsRow(VDataSet& data, std::int32_t code) { data.GetZazorList(code).Unload(); }

bool WriteGapsRow(VDataSet& data, std::int32_t code, std::uint32_t block) {
    return WriteLoadedList(data.GetZazorList(code), data, block);
}

void EmptyUgonRow(VDataSet& data, std::int32_t code) { data.GetUgonList(code).Unload(); }

// Sorted by sample index before it is written.
bool WriteUgonRow(VDataSet& data, std::int32_t code, std::uint32_t block) {
    // A reference, not a copy: the sort below reorders the list held by the data set, and it stays
    // in sample order for whoever reads it after the writing.
    VUgonList& list = data.GetUgonList(code);
    // Leaves before the sort, so a list that is not loaded is neither reordered nor written.
    if (!list.IsLoaded()) return false;
    list.SortByIndex();
    return list.Save(data.GetFile(), block);
}

void EmptyPicturesRow(VDataSet& data, std::int32_t code) { EmptyMember(data.GetPictureList(code)); }

bool WritePicturesRow(VDataSet& data, std::int32_t code, std::uint32_t block) {
    return WriteLoadedList(data.GetPictureList(code), data, block);
}

// The pointer from GetWords is used without a null test, here and in the writer, so both may only
// be given codes for which GetWords returns a member. BuildStoredRows uses them for the mask-word
// codes alone.
void EmptyMaskWordsRow(VDataSet& data, std::int32_t code) { data.GetCorruptData().GetWords(code)->Unload(); }

bool WriteMaskWordsRow(VDataSet& data, std::int32_t code, std::uint32_t block) {
    return WriteLoadedList(*data.GetCorruptData().GetWords(code), data, block);
}

// A zero line is emptied by putting a newly made one in its place, so everything the old object
// held goes, not only its samples.
void EmptyZeroLineRow(VDataSet& data, std::int32_t code) { data.GetZeroLine(code) = VZeroLine(); }

// Differs from the other writers of map members in two ways: HasData decides whether there is
// something to write, and Save is given the code. The block that the row carries is ignored, so
// changing it would not change what is passed to Save.
bool WriteZeroLineRow(VDataSet& data, std::int32_t code, std::uint32_t) {
    const VZeroLine& line = data.GetZeroLine(code);
    return line.HasData() && line.Save(data.GetFile(), code);
}

void EmptyCurvesRow(VDataSet& data, std::int32_t code) { data.GetCurveList(code).Unload(); }

bool WriteCurvesRow(VDataSet& data, std::int32_t code, std::uint32_t block) {
    return WriteLoadedList(data.GetCurveList(code), data, block);
}

// The a-priori data, one member for codes 1 and 2, written as block 10.
void EmptyAprinfoRow(VDataSet& data, std::int32_t) { data.GetAprinfo().Clear(); }

// Both a-priori rows use this function, and the code is ignored because there is a single member
// behind them. Calling it for each of the two rows would pass the same data to Save twice.
bool WriteAprinfoRow(VDataSet& data, std::int32_t, std::uint32_t block) {
    return data.GetAprinfo().IsLoaded() && data.GetAprinfo().Save(data.GetFile(), block);
}

// A row of a stored member of its own: the source, the block, the emptying
// and the writing.
VCodeRow Named(std::int32_t code, VStoredSource source, std::uint32_t block, VCodeRow::Empty empty, int saveStep,
               VCodeRow::Write write) {
    // Only the six values given are set. The member kind, the codes in must and sharesMemberOf
    // keep the defaults of VCodeRow until the caller fills them in, which BuildStoredRows does on
    // the reference returned by add.
    VCodeRow row;
    row.code = code;
    row.source = source;
    row.block = block;
    row.empty = empty;
    row.saveStep = saveStep;
    row.write = write;
    return row;
}

// A row of a member of a map (the member kind), its block the registry's.
VCodeRow Mapped(std::int32_t code, VCodeMember member, VStoredSource source, VCodeRow::Empty empty, int saveStep,
                VCodeRow::Write write) {
    // The block is looked up while the row is being built, not when it is used. The registry must
    // thus be able to answer by the first call of StoredCodeRows, and a later change in it would
    // not reach the finished rows.
    VCodeRow row = Named(code, source, StoredBlockOf(code), empty, saveStep, write);
    row.member = member;
    return row;
}

// Builds the table by appending row after row. A loop over a list of codes gives each code the
// same functions and step, and what differs is then set on the row just added. Moving a block of
// code here changes the order of writing among rows that share a step.
std::vector<VCodeRow> BuildStoredRows() {
    using S = VStoredSource;
    std::vector<VCodeRow> rows;
    // The reference points into the vector, and the next add may move the rows when the vector
    // grows. It may be used only until then, which is why each caller sets its extra fields at
    // once and keeps no reference.
    auto add = [&](VCodeRow row) -> VCodeRow& { return rows.emplace_back(std::move(row)); };

    // The order of the rows is the order of writing within a step.
    add(Named(ABS_COORD, S::kAbsCoord, 11, [](VDataSet& d, std::int32_t) { d.GetAbsCoord().Unload(); },
              kSaveAbsCoord, [](VDataSet& d, std::int32_t, std::uint32_t block) {
                  return WriteLoadedList(d.GetAbsCoord(), d, block);
              }));
    // The lambdas here and below capture nothing and work only on the data set they are handed.
    // That lets one table serve every data set.
    add(Named(pcode::HEADER_ADDON, S::kHeaderAddon, VHeaderAddon::kBlockType,
              [](VDataSet& d, std::int32_t) { EmptyMember(d.GetHeaderAddon()); }, kSaveHeaderAddon,
              [](VDataSet& d, std::int32_t, std::uint32_t block) {
                  // Presence is judged by the values, not by a loaded flag: an addon without
                  // values is skipped and the row answers false.
                  return !d.GetHeaderAddon().GetValues().empty() && d.GetHeaderAddon().Save(d.GetFile(), block);
              }));
    add(Named(CORRUPT, S::kCorrupt, 0, [](VDataSet& d, std::int32_t) { d.GetCorruptData().Unload(); }, kSaveCorrupt,
              [](VDataSet& d, std::int32_t, std::uint32_t) {
                  // Save takes the file alone, so the block 0 of this row never reaches it.
                  return d.GetCorruptData().IsLoaded() && d.GetCorruptData().Save(d.GetFile());
              }));
    // These members are reached through the corrupt data object and not through a map of their
    // own, hence the kind kNamed, yet their blocks still come from the registry. The order in the
    // braces is their order of writing.
    for (std::int32_t code : {pcode::CORRUPT_BLOCK, pcode::HAND_CORRUPT_BLOCK, pcode::CORRUPT_EXT_BLOCK,
                              pcode::HAND_CORRUPT_EXT_BLOCK})
        add(Mapped(code, VCodeMember::kNamed, S::kMaskWords, EmptyMaskWordsRow, kSaveMaskWords, WriteMaskWordsRow));
    // The set is used twice: for the rows made here and, further down, to keep the same codes out
    // of the unsigned loop. Being a std::set it is walked by ascending code, so the order of
    // writing follows the code values and not the order of this list.
    const std::set<std::int32_t> cameraCodes = {pcode::PPR_FILE_CODE, pcode::PPR_KADR_CODE, pcode::PPR_DPP};
    for (std::int32_t code : cameraCodes)
        add(Mapped(code, VCodeMember::kUnsigned, S::kUnsigned, EmptyUnsignedRow, kSaveCameraCodes, WriteUnsignedRow));
    // Speed and, below it, DPP get rows with steps of their own. The loops over kFloatCodes and
    // kUnsignedCodes do not skip them, so either code, if put in those lists as well, would get a
    // second row. Speed has the plain float source and thus names no mask in must.
    add(Mapped(pcode::SPEED, VCodeMember::kFloat, S::kFloat, EmptyFloatMember, kSaveSpeed, WriteParameterRow));
    add(Mapped(pcode::DPP, VCodeMember::kUnsigned, S::kUnsigned, EmptyUnsignedRow, kSaveDpp, WriteUnsignedRow));
    add(Named(pcode::APRINFO, S::kAprinfo, 10, EmptyAprinfoRow, kSaveAprinfo, WriteAprinfoRow));
    // Both rows empty and write one object at the same step. sharesMemberOf is the only thing in
    // the table that says so; without it code 2 would look like a member of its own.
    add(Named(pcode::APRINFO_2, S::kAprinfo, 10, EmptyAprinfoRow, kSaveAprinfo, WriteAprinfoRow)).sharesMemberOf =
        pcode::APRINFO;
    add(Named(pcode::OVRS3, S::kOversteps, 210, [](VDataSet& d, std::int32_t) { d.GetStoredOversteps().Unload(); },
              kSaveOversteps, [](VDataSet& d, std::int32_t, std::uint32_t block) {
                  return WriteLoadedList(d.GetStoredOversteps(), d, block);
              }));
    add(Named(pcode::OP_MARKS, S::kOpMarks, 21, [](VDataSet& d, std::int32_t) { d.GetOpMarks().Unload(); },
              kSaveOpMarks, [](VDataSet& d, std::int32_t, std::uint32_t block) {
                  return WriteLoadedList(d.GetOpMarks(), d, block);
              }));
    add(Named(pcode::MAG_ZAZOR, S::kMagZazor, 130, [](VDataSet& d, std::int32_t) { d.GetMagZazor().Unload(); },
              kSaveMagZazor, [](VDataSet& d, std::int32_t, std::uint32_t block) {
                  return WriteLoadedList(d.GetMagZazor(), d, block);
              }));
    for (const auto& [code, block] : {std::pair{pcode::UGON_LEFT, 19u}, std::pair{pcode::UGON_RIGHT, 20u}}) {
        VCodeRow& row = add(Mapped(code, VCodeMember::kUgon, S::kUgon, EmptyUgonRow, kSaveUgon, WriteUgonRow));
        // Replaces the block that Mapped has just taken from the registry: the left list is
        // written as block 19, the right one as block 20. The row is already in the vector, so the
        // change has to go through the reference.
        row.block = block;
    }
    // Beacons and sleepers are held in the same kind of list as the two rows above and so are
    // sorted before writing too, but they keep the registry's blocks and have their own step.
    for (std::int32_t code : {pcode::BEACONS_LEFT, pcode::BEACONS_RIGHT, pcode::SLEEPERS})
        add(Mapped(code, VCodeMember::kUgon, S::kUgon, EmptyUgonRow, kSaveBeacons, WriteUgonRow));
    add(Named(pcode::RFID, S::kSpala, 159, [](VDataSet& d, std::int32_t) { d.GetSpalaMarkers().Unload(); }, kSaveSpala,
              [](VDataSet& d, std::int32_t, std::uint32_t block) {
                  return WriteLoadedList(d.GetSpalaMarkers(), d, block);
              }));
    for (std::int32_t code : {pcode::PICTURES, pcode::RA_PICTURES, pcode::PPR_GRAPH, pcode::TRACKMEASURE})
        add(Mapped(code, VCodeMember::kPictures, S::kPictures, EmptyPicturesRow, kSavePictures, WritePicturesRow));
    add(Named(pcode::RA_RAILGAP, S::kRailgaps, 300, [](VDataSet& d, std::int32_t) { d.GetRailgaps().Clear(); },
              kSaveRailgaps, [](VDataSet& d, std::int32_t, std::uint32_t) {
                  // The file is the only argument of Save, so the 300 given to the row plays no
                  // part in this call.
                  return d.GetRailgaps().IsLoaded() && d.GetRailgaps().Save(d.GetFile());
              }));
    // The float channels; those of the corrupt-sample words carry their
    // mask. Two have members and are written, but no code reads them.
    const std::set<std::int32_t> unmasked = {pcode::KURS_BACKUP,      pcode::TEMP_LEFT,        pcode::TEMP_RIGHT,
                                             pcode::USK_VERT,         pcode::USK_HOR,          pcode::USK_LINEAR,
                                             pcode::LATITUDE,         pcode::LONGITUDE,        pcode::TEST_4,
                                             pcode::TEST_7,           pcode::TEST_8,           pcode::SHNL02,
                                             pcode::SHNR02,           pcode::SHNL07,           pcode::SHNR07,
                                             pcode::SHNL15,           pcode::SHNR15,           pcode::KREN,
                                             pcode::TANGAGE,          pcode::USK_BUKS_X_LEFT,  pcode::USK_BUKS_Y_LEFT,
                                             pcode::USK_BUKS_Z_LEFT,  pcode::USK_BUKS_X_RIGHT, pcode::USK_BUKS_Y_RIGHT,
                                             pcode::USK_BUKS_Z_RIGHT, pcode::RKV_LEFT,         pcode::RKV_RIGHT,
                                             pcode::BK_LEFT,          pcode::BK_RIGHT,         pcode::AXIOM_AX,
                                             pcode::AXIOM_AY,         pcode::AXIOM_AZ,         pcode::AXIOM_SDAX,
                                             pcode::AXIOM_SDAY,       pcode::AXIOM_SDAZ,       pcode::AXIOM_SPEED,
                                             pcode::PPR_TEMP_LEFT,    pcode::PPR_TEMP_RIGHT};
    // These two get the source kNone, but keep the same emptying and writing as the other float
    // channels: if their members are loaded by other means, they still go to the file.
    const std::set<std::int32_t> unread = {pcode::RA_TEMP_LEFT, pcode::RA_TEMP_RIGHT};
    for (std::int32_t code : VDataSet::kFloatCodes) {
        // The order of the tests matters only for a code in both sets, where kNone wins. A code in
        // neither set becomes masked, so a channel newly added to kFloatCodes depends on the mask
        // unless it is also listed in unmasked.
        const S source = unread.count(code) ? S::kNone : unmasked.count(code) ? S::kFloat : S::kMaskedFloat;
        VCodeRow& row = add(Mapped(code, VCodeMember::kFloat, source, EmptyFloatMember, kSaveFloats, WriteParameterRow));
        // The mask has to be at hand when the channel is read, so the masked channels name CORRUPT
        // as a code they need. The plain and the unread ones need nothing and keep the default.
        if (source == S::kMaskedFloat) row.must = {CORRUPT};
    }
    for (std::int32_t code : VDataSet::kDoubleCodes)
        add(Mapped(code, VCodeMember::kDouble, S::kDouble, EmptyDoubleRow, kSaveDoubles, WriteDoubleRow));
    for (std::int32_t code : VDataSet::kUnsignedCodes) {
        // The camera codes are written at their own step.
        if (cameraCodes.count(code)) continue;
        // Skipping the camera codes above keeps each of them to a single row; without it they
        // would appear again here under kSaveUnsigned.
        add(Mapped(code, VCodeMember::kUnsigned, S::kUnsigned, EmptyUnsignedRow, kSaveUnsigned, WriteUnsignedRow));
    }
    add(Named(pcode::GPS_STATUS, S::kGpsStatus, 235, [](VDataSet& d, std::int32_t) { d.GetGpsStatus().Unload(); },
              kSaveGpsStatus, [](VDataSet& d, std::int32_t, std::uint32_t block) {
                  return WriteLoadedList(d.GetGpsStatus(), d, block);
              }));
    // Gaps: the standard and magnetic ones and the rail lengths with the
    // mask after code 6, those of the profile gauge with the mask as it is,
    // the others' without one.
    const std::int32_t gaps[] = {pcode::ZAZOR_LEFT,     pcode::ZAZOR_RIGHT,     pcode::MAG_ZAZOR_LEFT,
                                 pcode::MAG_ZAZOR_RIGHT, pcode::PPR_ZAZOR_LEFT, pcode::PPR_ZAZOR_RIGHT,
                                 pcode::RA_ZAZOR_LEFT,  pcode::RA_ZAZOR_RIGHT,  pcode::RAIL_LEN_LEFT,
                                 pcode::RAIL_LEN_RIGHT};
    for (std::int32_t code : gaps) {
        // True for the RA gap codes alone. It decides both the source and, below, whether the mask
        // is needed, so the two cannot drift apart for these codes.
        const bool radio = code == pcode::RA_ZAZOR_LEFT || code == pcode::RA_ZAZOR_RIGHT;
        VCodeRow& row = add(Mapped(code, VCodeMember::kGaps, radio ? S::kGaps : S::kMaskedGaps, EmptyGapsRow,
                                   kSaveGaps, WriteGapsRow));
        // Three outcomes. ZAZOR_LEFT gets kMaskedGaps and needs CORRUPT. PPR_ZAZOR_LEFT gets
        // kMaskedGaps too but needs nothing, so its reading does not bring the mask in.
        // RA_ZAZOR_LEFT gets kGaps and needs nothing.
        if (!radio && code != pcode::PPR_ZAZOR_LEFT && code != pcode::PPR_ZAZOR_RIGHT) row.must = {CORRUPT};
    }
    for (std::int32_t code : {pcode::CURVE_MARKS, pcode::MODEL_CURVES})
        add(Mapped(code, VCodeMember::kNamed, S::kCurves, EmptyCurvesRow, kSaveCurves, WriteCurvesRow)).must = {
            ABS_COORD};
    add(Named(pcode::PROF_MARKS, S::kProfileMarks, 17, [](VDataSet& d, std::int32_t) { d.GetProfileMarks().Unload(); },
              kSaveProfileMarks, [](VDataSet& d, std::int32_t, std::uint32_t block) {
                  // Save also takes the coordinates, so this writing depends on a second member of
                  // the data set and cannot go through WriteLoadedList. Emptying ABS_COORD before
                  // this step would hand Save the emptied coordinates.
                  return d.GetProfileMarks().IsLoaded() &&
                         d.GetProfileMarks().Save(d.GetFile(), block, d.GetAbsCoord());
              }))
        .must = {ABS_COORD};
    add(Named(pcode::SIDEWAYS, S::kSideways, 131, [](VDataSet& d, std::int32_t) { d.GetSideways().Unload(); },
              kSaveSideways, [](VDataSet& d, std::int32_t, std::uint32_t block) {
                  return WriteLoadedList(d.GetSideways(), d, block);
              }));
    add(Named(pcode::CONTROL_AREA, S::kControlAreas, 157,
              [](VDataSet& d, std::int32_t) { EmptyMember(d.GetControlAreas()); }, kSaveControlAreas,
              [](VDataSet& d, std::int32_t, std::uint32_t block) {
                  return WriteLoadedList(d.GetControlAreas(), d, block);
              }));
    // Needs the coordinates for its source only: unlike the profile marks, the writing passes just
    // the file and the block.
    add(Named(pcode::LINE_MARKS, S::kLineMarks, 22, [](VDataSet& d, std::int32_t) { EmptyMember(d.GetLineMarks()); },
              kSaveLineMarks, [](VDataSet& d, std::int32_t, std::uint32_t block) {
                  return WriteLoadedList(d.GetLineMarks(), d, block);
              }))
        .must = {ABS_COORD};
    // Mapped still fills in the registry's block for these rows, though WriteZeroLineRow passes
    // the code to Save instead.
    for (std::int32_t code : VDataSet::kZeroLineCodes)
        add(Mapped(code, VCodeMember::kZeroLine, S::kZeroLine, EmptyZeroLineRow, kSaveZeroLines, WriteZeroLineRow));
    add(Named(pcode::HISTORY, S::kHistory, 132, [](VDataSet& d, std::int32_t) { d.GetHistory().Unload(); },
              kSaveHistory, [](VDataSet& d, std::int32_t, std::uint32_t) {
                  VHistory& history = d.GetHistory();
                  // Entries alone are enough: a history that was never loaded but has been added
                  // to is written as well. Only one that is neither loaded nor holds an entry is
                  // skipped.
                  return (history.IsLoaded() || history.GetCount() != 0) && history.Save(d.GetFile());
              }));
    add(Named(pcode::COMMENT, S::kComment, 133, [](VDataSet& d, std::int32_t) { d.GetComment().Unload(); },
              kSaveComment, [](VDataSet& d, std::int32_t, std::uint32_t block) {
                  // With an empty status even an empty text is passed to Save; with a status set,
                  // only a text that has content is. The options text below follows the same rule.
                  return TextLoaded(d.GetComment()) && d.GetComment().Save(d.GetFile(), block);
              }));
    add(Named(pcode::JOINT_DEFECTS, S::kJointDefects, 238,
              [](VDataSet& d, std::int32_t) { EmptyMember(d.GetJointDefects()); }, kSaveJointDefects,
              [](VDataSet& d, std::int32_t, std::uint32_t) {
                  return d.GetJointDefects().IsLoaded() && d.GetJointDefects().Save(d.GetFile());
              }));
    add(Named(pcode::OPTIONS, S::kOptions, 221, [](VDataSet& d, std::int32_t) { d.GetOptionsText().Unload(); },
              kSaveOptions, [](VDataSet& d, std::int32_t, std::uint32_t block) {
                  return TextLoaded(d.GetOptionsText()) && d.GetOptionsText().Save(d.GetFile(), block);
              }));
    add(Named(pcode::REPAIR_ESTIMATION, S::kRepairEstimation, 266,
              [](VDataSet& d, std::int32_t) { d.GetRepairEstimation().Clear(); }, kSaveRepairEstimation,
              [](VDataSet& d, std::int32_t, std::uint32_t block) {
                  // The count of entries decides here, so an estimation without entries is not
                  // written, whether or not it was read.
                  return d.GetRepairEstimation().GetCount() != 0 && d.GetRepairEstimation().Save(d.GetFile(), block);
              }));
    return rows;
}

}  // namespace

// The table is built on the first call and then shared. Initialization of a local static is
// thread-safe, and since the vector is const and never grows afterwards, references and pointers
// to its rows stay valid until the program ends.
const std::vector<VCodeRow>& StoredCodeRows() {
    static const std::vector<VCodeRow> rows = BuildStoredRows();
    return rows;
}
