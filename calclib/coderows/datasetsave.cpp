// Saving the ride data set: every changed member into its block, in a fixed
// order, the ride header record refreshed, the file opened again for
// reading.
#include <exception>
#include <set>

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "baselib/vtime.h"
#include "calclib/coderows/coderows.h"
#include "calclib/coderows/datasetmembers.h"
#include "calclib/dataset/dataset.h"
#include "z7flib/parametercodes.h"
#include "z7flib/parameterregistry.h"

namespace {

constexpr std::uint32_t kAbsCoordBlock = 11;
constexpr std::uint32_t kAprinfoBlock = 10;

}  // namespace

std::optional<std::wstring> VDataSet::OpenForSaving(const std::wstring& path) {
    if ((mode_ == 2 || mode_ == 3) && file_.IsOpen()) return file_.GetFileName();
    if (mode_ >= 1 && mode_ <= 3) {
        // Read-only (or closed): the same file again, for writing.
        const std::wstring name = file_.IsOpen() ? file_.GetFileName() : path_.GetFullPath();
        file_.Close();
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
    const bool coordinatesInSet = IsLoaded(pcode::ABS_COORD);
    if (!absCoord_.IsLoaded()) {
        try {
            absCoord_.Load(file_, kAbsCoordBlock);
        } catch (const VException& e) {
            // Nothing is written over a file whose coordinates cannot be read.
            const std::wstring text = FormatLoadError(pcode::ABS_COORD, e.GetMessage());
            file_.Close();
            try {
                Open(VFilePath(*target), 1);
            } catch (const VException&) {
            }
            errorText_ = text;
            return false;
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
        storedAprinfo_.LoadFromFile(file_, members_->header_.GetRideDate(), kAprinfoBlock);
    }

    // Codes that no row writes (the derived members) stay changed and fail
    // the save too.
    const bool allWritten = SaveMembers() && changed_.empty();

    file_.Close();
    Open(VFilePath(*target), 1);

    if (allWritten) {
        errorText_.clear();
    } else {
        errorText_ = L"Следующие параметры не были записаны:";
        for (std::int32_t code : changed_) errorText_ += std::wstring(L"\n") + GetParameterDescription(code);
    }
    return allWritten;
}

bool VDataSet::SaveMembers() {
    bool allWritten = true;
    // A member that two codes share is written once.
    std::set<std::int32_t> tried;
    for (const VCodeRow* row : GetSaveRows()) {
        if (!IsChanged(row->code)) continue;
        const std::int32_t owner = row->sharesMemberOf != 0 ? row->sharesMemberOf : row->code;
        if (!tried.insert(owner).second) continue;
        if (row->write(*this, row->code, row->block)) {
            changed_.erase(row->code);
            changed_.erase(owner);
            for (const VCodeRow* other : GetCodeRows())
                if (other->sharesMemberOf == owner) changed_.erase(other->code);
            continue;
        }
        std::wstring line = std::wstring(L"Не удалось записать в файл параметр: ") + GetParameterDescription(owner);
        if (row->writeError) line += L" (" + row->writeError(*this) + L")";
        VLogStream(1) << line;
        allWritten = false;
    }
    return allWritten;
}
