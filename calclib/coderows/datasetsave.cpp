// Saving the ride data set: every changed member into its block, in a fixed
// order, the ride header record refreshed; the file is the ride as it was or
// as saved wherever the save stops (a new file that takes the old one's
// place, or the file itself written in place, VBaseDataFile::BeginReplace);
// the written file kept open for reading.
#include <exception>
#include <set>

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "baselib/text.h"
#include "baselib/vtime.h"
#include "calclib/coderows/coderows.h"
#include "calclib/coderows/datasetmembers.h"
#include "calclib/dataset/dataset.h"
#include "z7flib/fileplatform.h"
#include "z7flib/parametercodes.h"
#include "z7flib/parameterregistry.h"

std::optional<std::wstring> VDataSet::OpenForSaving(const std::wstring& path) {
    if (mode_ >= 1 && mode_ <= 3) {
        const std::wstring name = file_.IsOpen() ? file_.GetFileName() : path_.GetFullPath();
        // Read-only or closed: the same file for writing, and only that file.
        const bool writable = !file_.IsOpen() ? file_.OpenAgain(2) : mode_ != 1 || file_.ReopenForWriting();
        if (!writable) {
            errorText_ =
                L"Не удалось открыть файл для записи (" + name + L"): " + GetFileErrorReason(file_.GetLastError());
            return std::nullopt;
        }
        file_.BeginReplace();
        return name;
    }
    // A data set that holds no ride saves to the path given; its own path
    // names a file it could not read (an Open that failed), which a new ride
    // never replaces.
    if (path.empty()) {
        errorText_ = path_.HasNoName()
                         ? L"Не удалось создать файл(): не указано имя файла"
                         : L"Не удалось записать файл (" + path_.GetFullPath() + L"): файл не был прочитан";
        return std::nullopt;
    }
    try {
        file_.BeginNew(path);
    } catch (const VException& e) {
        errorText_ = e.GetMessage();
        return std::nullopt;
    }
    return path;
}

bool VDataSet::WriteRide(VSaveOutcome& outcome) {
    // The coordinates are read for the header; the loaded set stays as it
    // was.
    const bool coordinatesInSet = IsLoaded(pcode::ABS_COORD);
    if (!absCoord_.IsLoaded()) {
        try {
            absCoord_.Load(file_, static_cast<std::uint32_t>(GetParameterBlockType(pcode::ABS_COORD)));
        } catch (const VException& e) {
            // Nothing is written over a file whose coordinates cannot be read.
            throw VSimpleException(FormatLoadError(pcode::ABS_COORD, e.GetMessage()), L"");
        }
    }
    members_->header_.SetWaySection(GetWaySection());
    if (!coordinatesInSet) loaded_.erase(pcode::ABS_COORD);
    members_->header_.SetSampleCount(static_cast<std::uint32_t>(absCoord_.GetCount()));
    members_->header_.SetSaveTime(VTime::Now());
    members_->header_.CopyTo(file_);

    if (IsChanged(pcode::APRINFO)) {
        storedAprinfo_ = aprinfo_;
        if (storedAprinfo_.dirType >= 0) {
            members_->header_.SetDirType(static_cast<std::uint8_t>(storedAprinfo_.dirType));
            members_->header_.CopyTo(file_);
        }
    } else {
        storedAprinfo_.LoadFromFile(file_, members_->header_.GetRideDate(),
                                    static_cast<std::uint32_t>(GetParameterBlockType(pcode::APRINFO)));
    }

    // Codes that no row writes (the derived members) stay changed and fail
    // the save too.
    return SaveMembers(outcome) && changed_.empty();
}

// Whatever fails, Save answers with a text: a failure of the file (another
// program's change, a write or rename that fails, a member writer that
// throws) drops the new file, and the data set is put back as it was before
// the save, with its edits and its changed set, open on the old file as
// before. A member that is not written only stays changed.
bool VDataSet::Save(const std::wstring& path) {
    const int modeBefore = mode_;
    const std::set<std::int32_t> changedBefore = changed_;
    const std::set<std::int32_t> loadedBefore = loaded_;
    const VRideHeader headerBefore = members_->header_;
    // The stored a-priori data change only when code 1 is written.
    std::optional<VAprinfo> storedBefore;
    if (IsChanged(pcode::APRINFO)) storedBefore = storedAprinfo_;
    std::optional<std::wstring> failure;
    std::optional<std::wstring> target;
    bool allWritten = false;
    VSaveOutcome outcome;
    std::wstring late;
    try {
        target = OpenForSaving(path);
        if (!target) return false;
        allWritten = WriteRide(outcome);
        late = file_.CommitReplace();
    } catch (const VException& e) {
        failure = e.GetMessage();
    } catch (const std::exception& e) {
        failure = L"Не удалось записать файл (" + file_.GetFileName() + L"): " + StringToWString(e.what());
    }
    if (!failure) {
        // The written file stays open, for reading, under its name.
        file_.KeepForReading();
        path_ = VFilePath(*target);
        std::optional<std::wstring> unread;
        try {
            ReadOpenFile(1);
        } catch (const VException& e) {
            unread = e.GetMessage();
        } catch (const std::exception& e) {
            unread = StringToWString(e.what());
        }
        if (unread) {
            // Written, but not read back.
            mode_ = 1;
            errorText_ = *unread;
            return false;
        }
        errorText_ = allWritten ? L"" : NotWrittenText(outcome);
        // Saved, but another program's write went into the file it replaced:
        // the clerk is told, and the save stands.
        if (!late.empty()) errorText_ = errorText_.empty() ? late : late + L"\n" + errorText_;
        return allWritten;
    }
    file_.AbandonReplace();
    if (modeBefore == 1) file_.KeepForReading();
    mode_ = modeBefore;
    changed_ = changedBefore;
    loaded_ = loadedBefore;
    members_->header_ = headerBefore;
    if (storedBefore) storedAprinfo_ = *storedBefore;
    errorText_ = *failure;
    return false;
}

bool VDataSet::SaveMembers(VSaveOutcome& outcome) {
    bool allWritten = true;
    // A member that two codes share is written once.
    std::set<std::int32_t> tried;
    for (const VCodeRow* row : GetSaveRows()) {
        if (!IsChanged(row->code)) continue;
        const std::int32_t owner = row->sharesMemberOf != 0 ? row->sharesMemberOf : row->code;
        if (!tried.insert(owner).second) continue;
        file_.TakeRefusal();
        if (row->write(*this, row->code, row->block)) {
            changed_.erase(row->code);
            changed_.erase(owner);
            for (const VCodeRow* other : GetCodeRows())
                if (other->sharesMemberOf == owner) changed_.erase(other->code);
            if (row->write != WriteNothing) outcome.written.insert(owner);
            continue;
        }
        const std::wstring refused = file_.TakeRefusal();
        std::wstring reason = row->writeError ? row->writeError(*this) : L"";
        if (!refused.empty()) {
            outcome.refused[row->code] = refused;
            outcome.refused[owner] = refused;
            reason = reason.empty() ? refused : reason + L"; " + refused;
        }
        std::wstring line = std::wstring(L"Не удалось записать в файл параметр: ") + GetParameterDescription(owner);
        if (!reason.empty()) line += L" (" + reason + L")";
        VLogStream(1) << line;
        allWritten = false;
    }
    return allWritten;
}

std::wstring VDataSet::NotWrittenText(const VSaveOutcome& outcome) const {
    std::wstring text = L"Следующие параметры не были записаны:";
    for (std::int32_t code : changed_) {
        text += std::wstring(L"\n") + GetParameterDescription(code);
        const auto refused = outcome.refused.find(code);
        if (refused != outcome.refused.end()) text += L" (" + refused->second + L")";
    }
    if (outcome.written.empty()) return text;
    text += L"\nЗаписаны параметры:";
    for (std::int32_t code : outcome.written) text += std::wstring(L"\n") + GetParameterDescription(code);
    return text;
}
