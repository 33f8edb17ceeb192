// Saving the ride data set: every changed member into its block, in a fixed
// order, the ride header record refreshed, the file opened again for
// reading.
#include <exception>
#include <sstream>

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "baselib/vtime.h"
#include "calclib/dataset.h"
#include "z7flib/parameterregistry.h"

namespace {

// Writes the changed members of the data set back to a file. Save gets a writable file from
// OpenForSaving, refreshes and writes the ride header, runs SaveMembers, then closes the file and
// opens it again for reading. changed_ carries the result: SaveMembers takes out a code when its
// block is written, and whatever is left makes the save fail and is listed in errorText_. One
// member that reports a failed write does not stop the others.
constexpr std::int32_t kAbsCoord = 4;
constexpr std::int32_t kAprinfo = 1;
constexpr std::int32_t kAprinfoKeyed = 2;
constexpr std::uint32_t kAbsCoordBlock = 11;
constexpr std::uint32_t kAprinfoBlock = 10;
constexpr std::int32_t kComplexJoints = 176;

std::uint32_t RegistryBlock(std::int32_t code) { return static_cast<std::uint32_t>(GetParameterBlockType(code)); }

}  // namespace

// Returns the name of the file now open for writing, or no value with errorText_ set. The path
// counts only when mode_ is outside 1 to 3; otherwise the set's own file is saved and path is
// ignored. In mode 2 or 3 an open file is taken as it is, while a closed one is opened again
// below.
std::optional<std::wstring> VDataSet::OpenForSaving(const std::wstring& path) {
    if ((mode_ == 2 || mode_ == 3) && file_.IsOpen()) return file_.GetFileName();
    if (mode_ >= 1 && mode_ <= 3) {
        // Read-only (or closed): the same file again, for writing.
        const std::wstring name = file_.IsOpen() ? file_.GetFileName() : path_.GetFullPath();
        file_.Close();
        // Exceptions are swallowed because the IsOpen test below decides, for a throw and a silent
        // failure alike.
        try {
            file_.Open(name, 2);
        } catch (const VException&) {
        } catch (const std::exception&) {
        }
        if (!file_.IsOpen()) {
            file_.Open(name, 1);
            errorText_ = L"Не удалось открыть файл для записи (" + name + L")";
            return std::nullopt;
        }
        return name;
    }
    try {
        file_.Open(path, 3);
    } catch (const VException&) {
    } catch (const std::exception&) {
    }
    if (!file_.IsOpen()) {
        errorText_ = L"Не удалось создать файл(" + path + L")";
        return std::nullopt;
    }
    return path;
}

bool VDataSet::Save(const std::wstring& path) {
    const std::optional<std::wstring> target = OpenForSaving(path);
    if (!target) return false;

    // The coordinates are read for the header; the loaded set stays as it
    // was.
    const bool coordinatesInSet = IsLoaded(kAbsCoord);
    // Reads the member directly and not through Load, so this line does not enter code 4 in
    // loaded_. The header takes its sample count from here.
    if (!absCoord_.IsLoaded()) absCoord_.Load(file_, kAbsCoordBlock);
    header_.SetWaySection(GetWaySection());
    if (!coordinatesInSet) loaded_.erase(kAbsCoord);
    header_.SetSampleCount(static_cast<std::uint32_t>(absCoord_.GetCount()));
    header_.SetSaveTime(VTime::Now());
    header_.CopyTo(file_);

    if (IsChanged(kAprinfo)) {
        storedAprinfo_ = aprinfo_;
        // A negative dirType leaves the header's own value in place. From 0 up it goes into the
        // header, which then has to be copied to the file a second time.
        if (storedAprinfo_.dirType >= 0) {
            header_.SetDirType(static_cast<std::uint8_t>(storedAprinfo_.dirType));
            header_.CopyTo(file_);
        }
    } else {
        storedAprinfo_.LoadFromFile(file_, header_, kAprinfoBlock);
    }

    // Codes that no row writes (the derived members) stay changed and fail
    // the save too.
    const bool allWritten = SaveMembers() && changed_.empty();

    // The && above relies on its order: SaveMembers empties changed_ as it goes, so testing for
    // emptiness first would skip the writing whenever something is changed. The file is closed
    // here before Open takes it for reading.
    file_.Close();
    Open(VFilePath(*target), 1);

    if (allWritten) {
        errorText_.clear();
    } else {
        errorText_ = L"Следующие параметры не были записаны:";
        // Lists the codes left in changed_, so this rests on Open not clearing them.
        for (std::int32_t code : changed_) errorText_ += std::wstring(L"\n") + GetParameterDescription(code);
    }
    return allWritten;
}

bool VDataSet::SaveMembers() {
    bool allWritten = true;
    // Writes the member of a changed code when it is loaded; a member that
    // is not loaded is never written over the file's block.
    auto row = [&](std::int32_t code, bool loaded, const std::function<bool()>& write) {
        // An unchanged code leaves here, whether its member is loaded or not. For a changed code,
        // write runs only if loaded is true; when it does not run or returns false, the code stays
        // in changed_, a line is logged and the next row follows.
        if (!IsChanged(code)) return;
        if (loaded && write()) {
            changed_.erase(code);
            return;
        }
        std::wstring line = std::wstring(L"Не удалось записать в файл параметр: ") + GetParameterDescription(code);
        if (code == kComplexJoints) line += L" (" + jointAssessment_.GetErrorText() + L")";
        VLogStream(1) << line;
        allWritten = false;
    };
    auto parameterRow = [&](std::int32_t code, auto& parameter, std::uint32_t block) {
        row(code, parameter.IsLoaded(), [&] { return parameter.Save(file_, block); });
    };

    parameterRow(kAbsCoord, absCoord_, kAbsCoordBlock);
    // An add-on without values counts as not loaded, so a changed but empty one is reported as not
    // written.
    row(191, !headerAddon_.GetValues().empty(), [&] { return headerAddon_.Save(file_, VHeaderAddon::kBlockType); });
    row(6, corrupt_.IsLoaded(), [&] { return corrupt_.Save(file_); });
    const std::pair<std::int32_t, std::uint32_t> maskBlocks[] = {{156, 13}, {157, 158}, {158, 216}, {159, 217}};
    for (const auto& [code, block] : maskBlocks) parameterRow(code, *corrupt_.GetWords(code), block);
    const std::pair<std::int32_t, std::uint32_t> cameraBlocks[] = {{168, 230}, {169, 231}, {170, 232}};
    for (const auto& [code, block] : cameraBlocks) parameterRow(code, *ulongs_.at(code), block);
    parameterRow(7, *fixedFloats_.at(7), 100);
    parameterRow(10, *ulongs_.at(10), 211);

    // The a-priori data, one member for codes 1 and 2, as block 10.
    if (IsChanged(kAprinfo) || IsChanged(kAprinfoKeyed)) {
        // Does not go through row, which clears one code, while this write settles two. The target
        // is block 10, even when Load read the data from block 229.
        if (aprinfo_.IsLoaded() && aprinfo_.Save(file_, kAprinfoBlock)) {
            changed_.erase(kAprinfo);
            changed_.erase(kAprinfoKeyed);
        } else {
            VLogStream(1) << L"Не удалось записать в файл параметр: " << GetParameterDescription(kAprinfo);
            allWritten = false;
        }
    }

    row(13, storedOversteps_.IsLoaded(), [&] { return storedOversteps_.Save(file_, 210); });
    parameterRow(14, opMarks_, 21);
    parameterRow(15, magZazor_, 130);
    const std::pair<std::int32_t, std::uint32_t> ugonBlocks[] = {{16, 19}, {17, 20}, {237, 275}, {238, 276}, {239, 277}};
    for (const auto& [code, block] : ugonBlocks) {
        VUgonList& list = ugonLists_.at(code);
        row(code, list.IsLoaded(), [&] {
            list.SortByIndex();
            return list.Save(file_, block);
        });
    }
    parameterRow(18, spalaMarkers_, 159);
    const std::pair<std::int32_t, std::uint32_t> pictureBlocks[] = {{166, 228}, {261, 299}, {167, 285}, {209, 246}};
    for (const auto& [code, block] : pictureBlocks) parameterRow(code, pictures_.at(code), block);
    row(264, railgaps_.IsLoaded(), [&] { return railgaps_.Save(file_); });
    for (std::int32_t code : kFloatCodes) parameterRow(code, *floats_.at(code), RegistryBlock(code));
    for (std::int32_t code : kDoubleCodes) parameterRow(code, *doubles_.at(code), RegistryBlock(code));
    for (std::int32_t code : kUnsignedCodes) parameterRow(code, *ulongs_.at(code), RegistryBlock(code));
    parameterRow(178, gpsStatus_, 235);
    const std::pair<std::int32_t, std::uint32_t> gapBlocks[] = {{42, 113},  {43, 117},  {44, 205},  {45, 206},
                                                                {242, 279}, {243, 280}, {257, 295}, {258, 296},
                                                                {172, 233}, {173, 234}};
    for (const auto& [code, block] : gapBlocks) parameterRow(code, zazorLists_.at(code), block);
    parameterRow(22, curveMarks_, 15);
    parameterRow(23, modelCurves_, 154);
    parameterRow(20, sideways_, 131);
    parameterRow(25, controlAreas_, 157);
    // The straights are derived from the marks and written with them.
    changed_.erase(111);
    // Code 111 was dropped from changed_ just above because no row writes it: left there, it would
    // make Save report a failure.
    parameterRow(19, lineMarks_, 22);
    for (std::int32_t code : kZeroLineCodes) {
        const VZeroLine& line = zeroLines_.at(code);
        row(code, line.HasData(), [&] { return line.Save(file_, code); });
    }
    row(21, history_.IsLoaded() || history_.GetCount() != 0, [&] { return history_.Save(file_); });
    // A text counts as loaded once read or given.
    auto textLoaded = [](const VTextData& text) { return text.GetStatus().empty() || !text.GetText().empty(); };
    row(8, textLoaded(comment_), [&] { return comment_.Save(file_, 133); });
    // Passes true for loaded, so the member's own Save decides; when that fails, row adds the
    // member's error text to the log line.
    row(kComplexJoints, true, [&] { return jointAssessment_.Save(file_); });
    row(190, jointDefects_.IsLoaded(), [&] { return jointDefects_.Save(file_); });
    row(9, textLoaded(optionsText_), [&] { return optionsText_.Save(file_, 221); });
    // An empty list is not written; if its code is changed, that counts as a failure.
    row(228, repairEstimation_.GetCount() != 0, [&] { return repairEstimation_.Save(file_, 266); });
    return allWritten;
}
