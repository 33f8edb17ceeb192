// Loading by parameter code: the frame of every request and the sources of
// the parameters read from their blocks.
#include <exception>

#include "baselib/exceptions.h"
#include "baselib/text.h"
#include "calclib/coderows/coderows.h"
#include "calclib/coderows/datasetmembers.h"
#include "calclib/dataset/dataset.h"
#include "z7flib/optionsblock.h"
#include "z7flib/parametercodes.h"
#include "z7flib/parameterregistry.h"

namespace {

// Stored in errorText_ as it stands, without Fail, since a closed file concerns the whole data set
// and not one code.
const wchar_t kNoFile[] = L"Не загружен файл.";
const wchar_t kUnknown[] = L"Неизвестный параметр";
// The status of a zero line that does not load.
const wchar_t kZeroLineNotRead[] = L"Не удалось загрузить параметр из файла: ";

// The text of a standard exception without the place that the program's
// runtime errors end with (" [file:line]").
std::wstring StandardExceptionText(const std::exception& e) {
    // Only a tail that opens with the last " [" and closes the text with "]" is cut: "bad size
    // [a.cpp:12]" gives "bad size", while "item [3] is bad" stays whole because it does not end in
    // "]".
    std::wstring text = StringToWString(e.what());
    const std::size_t place = text.rfind(L" [");
    if (place != std::wstring::npos && !text.empty() && text.back() == L']') text.erase(place);
    return text;
}

}  // namespace

// Returns false on every call, so that a caller can record the text and leave in one statement.
// The new text replaces whatever errorText_ held.
bool VDataSet::Fail(std::int32_t code, const std::wstring& status) {
    errorText_ = FormatLoadError(code, status);
    return false;
}

// Runs one request: coordinates first, then the row's inputs, then either the calculation or the
// read from a block. It does not ask whether the code is loaded already, so a direct call loads it
// again; LoadInput is the way to reuse what is there.
bool VDataSet::Load(std::int32_t code, std::uint16_t category) {
    Asked(code);
    // For the recorder, what is asked for from here on is the code's own
    // asking: its prerequisites, its reading, its calculation.
    struct Asking {
        // Null when there is no recorder, and then nothing was pushed and nothing is popped. The
        // destructor runs on every return below, so loading_ keeps the nesting of requests: an
        // input's own Load pops its code before this one goes.
        std::vector<std::int32_t>* codes;
        ~Asking() {
            if (codes) codes->pop_back();
        }
    } asking{recorder_ ? &loading_ : nullptr};
    if (recorder_) loading_.push_back(code);
    if (!file_.IsOpen()) {
        errorText_ = kNoFile;
        return false;
    }
    // Every other code needs the coordinates, as their count is the sample count handed to the
    // stored lists. The test on the code keeps ABS_COORD from requesting itself without end.
    if (code != pcode::ABS_COORD && !LoadInput(pcode::ABS_COORD)) return false;
    const VCodeRow* row = FindCodeRow(code);
    if (!row || !row->IsServed()) return Fail(code, kUnknown);
    // No input makes a load throw past here: a calculation or a reader that
    // does answers false with its text, and the member is emptied, so that
    // the next request starts afresh.
    std::wstring thrown;
    try {
        // A failed required input ends the request with the text its own Load recorded, so the
        // message names the input and not this code.
        for (std::int32_t must : row->must)
            if (!LoadInput(must)) return false;
        // These inputs are optional: the result is dropped and the load goes on. One that fails
        // may still leave its text in errorText_, so that text has meaning only after a false
        // result.
        for (std::int32_t also : row->also) LoadInput(also);
        if (row->calculate) return LoadComputed(*row, code, category);
        // For ABS_COORD itself the count is still the one from before the read, which does no harm
        // because its case in LoadStored does not use it.
        const bool ok = LoadStored(*row, code, absCoord_.GetCount());
        if (ok) loaded_.insert(code);
        return ok;
    } catch (const VException& e) {
        thrown = e.GetDescription().empty() ? e.GetMessage() : e.GetText();
    } catch (const std::exception& e) {
        thrown = StandardExceptionText(e);
    }
    // A changed member holds edits that are not saved yet, so it is kept even after a throw.
    // Otherwise a per-category member loses just the category asked for, but the code leaves the
    // loaded set as a whole, so the other categories also count as not loaded.
    if (!IsChanged(code)) {
        if (row->member == VCodeMember::kPerCategory)
            UnloadSpeedCategory(code, category);
        else
            row->empty(*this, code);
        loaded_.erase(code);
    }
    return Fail(code, thrown);
}

// Loads only what is missing; the short circuit leaves a member that is already there untouched.
bool VDataSet::LoadInput(std::int32_t code, std::uint16_t category) {
    return IsInputLoaded(code, category) || Load(code, category);
}

// The loaded set knows codes, not speed categories, so three codes need a second look into their
// maps. If ANP_REAL was loaded for category 1 and is asked for with 2, the set says yes but the
// map has no entry 2, and the answer is false.
bool VDataSet::IsInputLoaded(std::int32_t code, std::uint16_t category) const {
    if (!IsLoaded(code)) return false;
    switch (code) {
        case pcode::ANP_REAL: {
            const auto found = anpReal_.find(category);
            return found != anpReal_.end() && found->second->IsLoaded();
        }
        case pcode::PSI_REAL: {
            const auto found = psiReal_.find(category);
            return found != psiReal_.end() && found->second->IsLoaded();
        }
        case pcode::ANP_MODEL_PSP: {
            const auto found = members_->anpModel_.find(category);
            return found != members_->anpModel_.end() && found->second.IsLoaded();
        }
        default: return true;
    }
}

// The row decides whether success enters the loaded set; a code that stays out is computed again
// at the next LoadInput. When the row's failure gives no text, errorText_ keeps what the
// calculation or its inputs left there.
bool VDataSet::LoadComputed(const VCodeRow& row, std::int32_t code, std::uint16_t category) {
    if (row.calculate(*this, code, category)) {
        if (row.entersLoadedSet) loaded_.insert(code);
        return true;
    }
    if (const std::optional<std::wstring> text = row.failure(*this, code)) errorText_ = *text;
    return false;
}

// Picks the reader by the row's source. Each case takes the status after its read, and the status
// is used only if the read failed. The loaded set is left to the caller.
bool VDataSet::LoadStored(const VCodeRow& row, std::int32_t code, std::uint64_t sampleCount) {
    using Source = VStoredSource;
    const std::uint32_t block = row.block;
    // The member's result, and its status text for a failure.
    bool ok = false;
    std::wstring status;
    switch (row.source) {
        case Source::kNone:
            return Fail(code, kUnknown);
        case Source::kAprinfo:
            // The block does not come from the row: it is 229 when the file has the APRINFO_2
            // block and 10 otherwise. The ride date comes from the header, which must be filled
            // before this.
            ok = aprinfo_.LoadFromFile(file_, members_->header_.GetRideDate(), HasBlock(pcode::APRINFO_2) ? 229 : 10);
            status = aprinfo_.message;
            break;
        case Source::kAbsCoord:
            ok = absCoord_.Load(file_, block);
            status = absCoord_.GetStatus();
            break;
        case Source::kCorrupt:
            ok = members_->corrupt_.Load(file_);
            status = members_->corrupt_.GetStatus();
            break;
        case Source::kMaskedFloat:
            // The mask comes from corrupt_ as it stands at this moment, so the corrupt data have
            // to be loaded before a masked channel.
            ok = GetParameter(code).LoadWithMask(file_, block, members_->corrupt_.GetCorrupt(code));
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
            // The options are read only once their text has loaded; if the text fails,
            // rideOptions_ is not touched.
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
            ok = members_->storedOversteps_.Load(file_, block, sampleCount);
            status = members_->storedOversteps_.GetStatus();
            break;
        case Source::kOpMarks:
            ok = members_->opMarks_.Load(file_, block, sampleCount);
            status = members_->opMarks_.GetStatus();
            break;
        case Source::kMagZazor:
            ok = members_->magZazor_.Load(file_, block, sampleCount);
            status = members_->magZazor_.GetStatus();
            break;
        case Source::kUgon:
            ok = GetUgonList(code).Load(file_, block, sampleCount);
            // Put in index order only after a good read.
            if (ok) GetUgonList(code).SortByIndex();
            status = GetUgonList(code).GetStatus();
            break;
        case Source::kSpala:
            ok = members_->spalaMarkers_.Load(file_, block, sampleCount);
            status = members_->spalaMarkers_.GetStatus();
            break;
        case Source::kSideways:
            ok = members_->sideways_.Load(file_, block, sampleCount);
            if (ok) members_->sideways_.SortByStart();
            status = members_->sideways_.GetStatus();
            break;
        case Source::kHistory:
            ok = members_->history_.Load(file_);
            status = members_->history_.GetStatus();
            break;
        case Source::kControlAreas:
            ok = members_->controlAreas_.Load(file_, block, sampleCount);
            status = members_->controlAreas_.GetStatus();
            break;
        case Source::kMaskedGaps:
            ok = GetZazorList(code).Load(file_, block, members_->corrupt_.GetCorrupt(code));
            status = GetZazorList(code).GetStatus();
            break;
        case Source::kGaps:
            ok = GetZazorList(code).Load(file_, block);
            status = GetZazorList(code).GetStatus();
            break;
        case Source::kMaskWords:
            ok = members_->corrupt_.GetWords(code)->Load(file_, block);
            status = members_->corrupt_.GetWords(code)->GetStatus();
            break;
        case Source::kPictures:
            ok = GetPictureList(code).Load(file_, block);
            status = GetPictureList(code).GetStatus();
            break;
        case Source::kHeaderAddon:
            ok = members_->headerAddon_.Load(file_, block);
            status = members_->headerAddon_.GetErrorText();
            break;
        case Source::kRepairEstimation:
            // An exception of the program's own kind leaves ok false and is reported with the
            // missing block text. Standard exceptions pass on to the handler in Load.
            try {
                ok = repairEstimation_.Load(file_, block);
            } catch (const VException&) {
            }
            status = MissingBlockText();
            break;
        case Source::kRailgaps:
            ok = members_->railgaps_.Load(file_);
            status = members_->railgaps_.GetErrorText();
            break;
        case Source::kLineMarks:
            // Uses storedAprinfo_, which a save sets to what the file holds, and not aprinfo_,
            // which may carry edits not saved yet.
            ok = members_->lineMarks_.Load(file_, block, absCoord_, storedAprinfo_);
            status = members_->lineMarks_.GetStatus();
            break;
        case Source::kCurves:
            ok = GetCurveList(code).Load(file_, block, absCoord_);
            status = GetCurveList(code).GetStatus();
            break;
        case Source::kZeroLine:
            // Takes the parameter code where most readers take the block.
            ok = GetZeroLine(code).Load(file_, code);
            status = kZeroLineNotRead;
            break;
        case Source::kJointDefects:
            ok = members_->jointDefects_.Load(file_);
            status = kBadRecordText;
            break;
        case Source::kProfileMarks:
            ok = members_->profileMarks_.Load(file_, block, absCoord_, storedAprinfo_);
            status = members_->profileMarks_.GetStatus();
            break;
    }
    return ok || Fail(code, status);
}
