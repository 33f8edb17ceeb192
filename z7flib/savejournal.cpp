/*
 * Turns the state of a save in place into bytes and back. PlanStretches fills a VSaveRecord's
 * headers and final size; once its note and area are set, Encode makes a checksummed block of it,
 * and RecordNote makes the note that points there. On the way back ReadSaveNote yields the offset
 * and Decode rebuilds the record from the stored bytes, after which VPendingWrites can lay its
 * headers over what is read. The field offsets below serve both directions, so encoder and decoder
 * must change together.
 */
#include "z7flib/savejournal.h"

#include <algorithm>
#include <cstring>

#include "z7flib/blockformat.h"
#include "z7flib/bytes.h"
#include "z7flib/checksum.h"

namespace {

// The note: a name, its kind, the record's offset, and the checksum of those.
const char kNoteName[8] = {'T', 'R', 'V', 'S', 'A', 'V', 'E', '\0'};
// The kind takes bytes 8 to 11, the offset 12 to 19 and the checksum 20 to 23; the last twelve of
// the 36 bytes stay zero.
constexpr std::size_t kNoteKindField = 8;
constexpr std::size_t kNoteOffsetField = 12;
constexpr std::size_t kNoteChecksumField = 20;
constexpr std::uint32_t kRecordKind = 1;
constexpr std::uint32_t kCopyKind = 2;

// The record: a name, the final size, the note's old bytes, the number of
// headers, the header area, then each header after its offset.
const char kRecordName[8] = {'T', 'R', 'V', 'R', 'E', 'C', 'D', '\0'};
constexpr std::size_t kFinalSizeField = 8;
constexpr std::size_t kOldNoteField = 16;
// The count lands at 16 + 36 = 52 and the area at 56, so the fixed part is 56 + 1020 = 1076 bytes.
// The 1020 must equal the size of VSaveRecord::area, which is copied whole.
constexpr std::size_t kCountField = kOldNoteField + kSaveNoteLength;
constexpr std::size_t kAreaField = kCountField + 4;
constexpr std::size_t kFixedRecordLength = kAreaField + 1020;
constexpr std::size_t kHeaderEntryLength = 8 + kBlockHeaderSize;

VSaveNote Note(std::uint32_t kind, std::uint64_t offset) {
    VSaveNote note{};
    std::memcpy(note.data(), kNoteName, sizeof kNoteName);
    StoreU32(note.data() + kNoteKindField, kind);
    StoreU64(note.data() + kNoteOffsetField, offset);
    // The checksum covers the 20 bytes before it, so name, kind and offset have to be in place
    // first.
    StoreU32(note.data() + kNoteChecksumField, BlockChecksum(note.data(), kNoteChecksumField));
    return note;
}

// A plain block header of the type over stored bytes of one-byte records.
VBlockHeaderBytes PlainHeader(std::uint32_t type, std::uint64_t stored, std::uint32_t checksum) {
    VBlockHeaderBytes header{};
    StoreU32(header.data() + kHeaderSizeField, static_cast<std::uint32_t>(kBlockHeaderSize));
    StoreU32(header.data() + kStoredSizeField, static_cast<std::uint32_t>(stored));
    StoreU32(header.data() + kBlockTypeField, type);
    StoreU32(header.data() + kFlagsField, kFlagRecordCount | kFlagRecordSize);
    // With records of one byte the count equals the stored size; both fields hold 32 bits, so
    // stored must stay below 2^32.
    StoreU32(header.data() + kRecordCountField, static_cast<std::uint32_t>(stored));
    StoreU32(header.data() + kRecordSizeField, 1);
    StoreU32(header.data() + kChecksumField, checksum);
    std::memcpy(header.data() + kSignatureField, kBlockSignature, sizeof kBlockSignature);
    return header;
}

}  // namespace

VBlockHeaderBytes DeadBlockHeader(std::uint64_t length) {
    // The length counts the header too; anything shorter than a header would wrap this unsigned
    // subtraction.
    return PlainHeader(kDeadBlockType, length - kBlockHeaderSize, 0);
}

VBlockHeaderBytes HiddenDeadHeader(std::uint64_t length) {
    VBlockHeaderBytes header = DeadBlockHeader(length);
    std::fill_n(header.begin() + kSignatureField, sizeof kBlockSignature, std::uint8_t{0});
    return header;
}

VSaveNote RecordNote(std::uint64_t recordOffset) { return Note(kRecordKind, recordOffset); }

VSaveNote CopyNote() { return Note(kCopyKind, 0); }

VSaveNoteKind ReadSaveNote(const std::uint8_t* bytes, std::uint64_t& recordOffset) {
    if (std::memcmp(bytes, kNoteName, sizeof kNoteName) != 0 ||
        LoadU32(bytes + kNoteChecksumField) != BlockChecksum(bytes, kNoteChecksumField))
        return VSaveNoteKind::kNone;
    // The checksum does not reach bytes 24 to 35, so they are tested apart: Note leaves them zero.
    for (std::size_t i = kNoteChecksumField + 4; i < kSaveNoteLength; ++i)
        if (bytes[i] != 0) return VSaveNoteKind::kNone;
    // Written before the kind is known: a copy's note sets the offset to 0, while bytes rejected
    // above leave it untouched.
    recordOffset = LoadU64(bytes + kNoteOffsetField);
    switch (LoadU32(bytes + kNoteKindField)) {
        case kRecordKind: return VSaveNoteKind::kRecord;
        case kCopyKind: return VSaveNoteKind::kCopy;
        default: return VSaveNoteKind::kNone;
    }
}

std::uint64_t VSaveRecord::EncodedLength(std::size_t headerCount) {
    return kBlockHeaderSize + kFixedRecordLength + headerCount * kHeaderEntryLength;
}

std::vector<std::uint8_t> VSaveRecord::Encode() const {
    const std::uint64_t stored = EncodedLength(headers.size()) - kBlockHeaderSize;
    std::vector<std::uint8_t> bytes(kBlockHeaderSize + stored);
    std::uint8_t* data = bytes.data() + kBlockHeaderSize;
    std::memcpy(data, kRecordName, sizeof kRecordName);
    StoreU64(data + kFinalSizeField, finalSize);
    std::memcpy(data + kOldNoteField, note.data(), note.size());
    StoreU32(data + kCountField, static_cast<std::uint32_t>(headers.size()));
    std::memcpy(data + kAreaField, area.data(), area.size());
    std::uint8_t* at = data + kFixedRecordLength;
    // The map yields ascending offsets, the order Decode insists on.
    for (const auto& [offset, header] : headers) {
        StoreU64(at, offset);
        std::memcpy(at + 8, header.data(), header.size());
        at += kHeaderEntryLength;
    }
    // Summed last, over the finished stored bytes; the block header in front is not part of the
    // sum.
    const VBlockHeaderBytes header = PlainHeader(kSaveRecordType, stored, BlockChecksum(data, stored));
    std::memcpy(bytes.data(), header.data(), header.size());
    return bytes;
}

std::optional<VSaveRecord> VSaveRecord::Decode(const std::uint8_t* bytes, std::uint64_t length, std::uint64_t size) {
    if (length < kFixedRecordLength || std::memcmp(bytes, kRecordName, sizeof kRecordName) != 0) return std::nullopt;
    const std::uint64_t count = LoadU32(bytes + kCountField);
    // The length test above keeps the subtraction from wrapping. The count must fit the length
    // exactly, which also bounds the reads in the loop below; 1076 bytes with a count of 0 pass.
    if ((length - kFixedRecordLength) / kHeaderEntryLength != count ||
        (length - kFixedRecordLength) % kHeaderEntryLength != 0)
        return std::nullopt;
    VSaveRecord record;
    record.finalSize = LoadU64(bytes + kFinalSizeField);
    if (record.finalSize < kFileHeaderSize || record.finalSize > size) return std::nullopt;
    std::memcpy(record.note.data(), bytes + kOldNoteField, record.note.size());
    std::memcpy(record.area.data(), bytes + kAreaField, record.area.size());
    const std::uint8_t* at = bytes + kFixedRecordLength;
    for (std::uint64_t i = 0; i < count; ++i, at += kHeaderEntryLength) {
        const std::uint64_t offset = LoadU64(at);
        // Each header lies whole inside the file as the record leaves it.
        if (offset < kFileHeaderSize || offset > record.finalSize || record.finalSize - offset < kBlockHeaderSize)
            return std::nullopt;
        // Headers must ascend without overlapping, so the map's last key is the one read just
        // before, and the insertion below meets no offset already there.
        if (i > 0 && offset < record.headers.rbegin()->first + kBlockHeaderSize) return std::nullopt;
        std::memcpy(record.headers[offset].data(), at + 8, kBlockHeaderSize);
    }
    return record;
}

void PlanStretches(const std::vector<VStretch>& stretches, std::uint64_t end, VSaveRecord& record) {
    // Headers and size are replaced; the record's note and area stay as the caller set them.
    record.headers.clear();
    record.finalSize = end;
    for (std::size_t i = 0; i < stretches.size();) {
        const VStretch& first = stretches[i];
        if (!first.IsDeadAfter()) {
            if (first.kind == VStretch::Kind::kNew) record.headers[first.offset] = first.header;
            ++i;
            continue;
        }
        // Gathers the whole run of dead stretches from i to last. A killed one at 2000 (length
        // 300), a dead one at 2300 (length 200) and a live one at 2500 give runEnd 2500: a dead
        // header of length 500 at 2000 and a hidden one of length 200 at 2300.
        std::size_t last = i;
        while (last + 1 < stretches.size() && stretches[last + 1].IsDeadAfter()) ++last;
        const std::uint64_t runEnd = last + 1 < stretches.size() ? stretches[last + 1].offset : end;
        // A run that reaches the end needs no headers, as the file is cut at its start.
        if (runEnd == end) {
            record.finalSize = first.offset;
            break;
        }
        // The headers inside the run lose their signature: a reader that
        // searches the bytes for it finds the run's own header alone. That
        // holds for a block this save wrote and dropped again too: its place
        // still carries the dead header it was written under.
        for (std::size_t k = i + 1; k <= last; ++k)
            record.headers[stretches[k].offset] = HiddenDeadHeader(stretches[k].length);
        // A lone kDead stretch already has its header on the disk, so nothing is written for it.
        if (last > i || first.kind != VStretch::Kind::kDead)
            record.headers[first.offset] = DeadBlockHeader(runEnd - first.offset);
        i = last + 1;
    }
}

// A second Put at the same offset replaces the earlier bytes whole, even when the new ones are
// fewer.
void VPendingWrites::Put(std::uint64_t offset, const std::uint8_t* bytes, std::size_t length) {
    patches_[offset].assign(bytes, bytes + length);
}

void VPendingWrites::LayOver(std::uint64_t offset, std::uint8_t* bytes, std::uint64_t length) const {
    if (patches_.empty() || length == 0) return;
    // A patch that begins before offset may reach into the range, so the search steps back by one.
    // One step is enough as long as patches do not overlap each other.
    auto it = patches_.upper_bound(offset);
    if (it != patches_.begin()) --it;
    for (; it != patches_.end() && it->first < offset + length; ++it) {
        const std::uint64_t start = std::max(it->first, offset);
        const std::uint64_t stop = std::min<std::uint64_t>(it->first + it->second.size(), offset + length);
        // A patch of 128 bytes at 1000 and a read of 100 bytes from 1100 give start 1100 and stop
        // 1128: 28 bytes go from the patch's index 100 to the front of the buffer. A patch that
        // ends before offset gives no overlap and is passed by.
        if (start < stop) std::memcpy(bytes + (start - offset), it->second.data() + (start - it->first), stop - start);
    }
}
