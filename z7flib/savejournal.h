#pragma once
// What a save that writes a ride file in place leaves in the file so that it
// stays whole wherever it stops: dead blocks, the record of the save's last
// writes, and the note in the file header that says the record is to be
// applied.
//
// Such a save overwrites no byte the ride reads until all its new bytes are on
// the disk. Each new block goes into dead space (past the end, or into a dead
// block) under a dead header; the headers that make the new blocks live and
// the replaced ones dead, and the new header area, are written into a record
// past the end; then the note, in the file header's bytes 32 to 67 (which no
// reader of the format looks at), names the record. Stopped before the note,
// the ride is the ride as it was, its new blocks dead. Stopped after it, the
// record says what the file is: readers apply it in memory, and the next
// writer applies it to the file and puts the note's bytes back.
//
// The same note, of another kind, marks a copy that a save writes beside a
// ride: only a file that carries it is one of this program's copies.
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "z7flib/blockformat.h"

// Block types no reader asks for: dead space, and a save's record.
constexpr std::uint32_t kDeadBlockType = 0xFFFFFFFE;
constexpr std::uint32_t kSaveRecordType = 0xFFFFFFFD;

// Where the note lies in the file header, and its length.
constexpr std::uint64_t kSaveNoteOffset = 32;
constexpr std::size_t kSaveNoteLength = 36;

using VSaveNote = std::array<std::uint8_t, kSaveNoteLength>;

// Whether a block of the type holds nothing a reader loads.
inline bool IsDeadBlockType(std::uint32_t type) { return type == kDeadBlockType || type == kSaveRecordType; }

// The header of a dead block that fills length bytes (its header included,
// at least 128): its stored bytes are records of one byte, so that a reader
// that follows stored sizes steps over them whole.
VBlockHeaderBytes DeadBlockHeader(std::uint64_t length);
// The same header without the block signature, for a header inside dead
// space that another dead header steps over: no reader finds it.
VBlockHeaderBytes HiddenDeadHeader(std::uint64_t length);

// The note's kinds.
enum class VSaveNoteKind { kNone, kRecord, kCopy };

// The note of a record at the offset, and the note of a copy.
VSaveNote RecordNote(std::uint64_t recordOffset);
VSaveNote CopyNote();
// What the bytes say: kNone for any bytes that are not one of the notes
// (their own checksum holds); the record's offset for kRecord.
VSaveNoteKind ReadSaveNote(const std::uint8_t* bytes, std::uint64_t& recordOffset);

// A save's last writes.
struct VSaveRecord {
    // The file's size once they are done.
    std::uint64_t finalSize = 0;
    // The file header's bytes 32 to 67 before the note took them.
    VSaveNote note{};
    // The header area (bytes 68 to 1087) as the save leaves it.
    std::array<std::uint8_t, 1020> area{};
    // Block headers, by offset.
    std::map<std::uint64_t, VBlockHeaderBytes> headers;

    // The record as a block: header and stored bytes.
    std::vector<std::uint8_t> Encode() const;
    // The length of such a block for a record of that many headers.
    static std::uint64_t EncodedLength(std::size_t headerCount);
    // The record from the stored bytes of such a block (its checksum already
    // tested); none when they do not read as one, or name a write at or past
    // size.
    static std::optional<VSaveRecord> Decode(const std::uint8_t* bytes, std::uint64_t length, std::uint64_t size);
};

// One stretch of the file from a block's header up to the next block's header
// (or the end of the file), as a save in place leaves it.
struct VStretch {
    enum class Kind {
        kLive,    // a block that stays, its header on the disk
        kDead,    // dead before the save and after it, its dead header on the disk
        kKilled,  // live before the save, dead after it
        kNew,     // a block the save wrote, its header yet to be written
        kRest,    // the dead end of a dead stretch whose front a new block took, or
                  // a block of this save's own dropped again
    };
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
    Kind kind = Kind::kLive;
    // The header of a new block.
    VBlockHeaderBytes header{};

    bool IsDeadAfter() const { return kind == Kind::kDead || kind == Kind::kKilled || kind == Kind::kRest; }
};

// The headers a save writes to leave the stretches (in file order, back to
// back up to end) as their kinds say, and the file's size afterwards. Each new
// block gets its header; a run of dead stretches becomes one dead block, or is
// cut off when it ends the file; every other header inside the run (a killed
// block's, a dead block's) is made dead without its signature, so that a
// reader that searches the bytes for the signature finds the run's header
// alone and nothing inside it.
void PlanStretches(const std::vector<VStretch>& stretches, std::uint64_t end, VSaveRecord& record);

// The bytes a reader takes in place of the file's own: the headers of an
// unfinished save, and where the file ends for it.
class VPendingWrites {
public:
    bool IsEmpty() const { return patches_.empty() && !end_; }
    void Clear() {
        patches_.clear();
        end_.reset();
    }
    // Bytes laid over the file from offset on.
    void Put(std::uint64_t offset, const std::uint8_t* bytes, std::size_t length);
    void Remove(std::uint64_t offset) { patches_.erase(offset); }
    // The end the file has for a reader, when it is not the file's own.
    void SetEnd(std::uint64_t end) { end_ = end; }
    std::uint64_t EndOf(std::uint64_t fileSize) const { return end_ ? *end_ : fileSize; }
    // Lays the patches over length bytes read from offset.
    void LayOver(std::uint64_t offset, std::uint8_t* bytes, std::uint64_t length) const;

private:
    std::map<std::uint64_t, std::vector<std::uint8_t>> patches_;
    std::optional<std::uint64_t> end_;
};
