#pragma once
// A ride data file (blockformat.h). The file keeps the list of its blocks, reads
// single blocks on request, and adds, inserts and removes blocks by moving the
// bytes of the file. Blocks are known by their block type; several blocks of
// one type are counted in file order.
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "z7flib/blockformat.h"
#include "z7flib/mappedfile.h"
#include "z7flib/savejournal.h"

// One block found in the file.
struct VBlockDescriptor {
    // Inside bytes while the block is loaded (LoadBlock); else none. After
    // LoadBlockHeader the header alone, the data none.
    const std::uint8_t* header = nullptr;
    const std::uint8_t* data = nullptr;
    // The block's bytes as read from the file, owned: another program that
    // shortens or rewrites the file leaves them as they are.
    std::unique_ptr<std::uint8_t[]> bytes;
    // File offset of the block header.
    std::uint64_t offset = 0;
    // The block header as the last scan found it.
    std::array<std::uint8_t, kBlockHeaderSize> headerCopy{};
    // The checksum of the stored bytes as this object first read them whole
    // (up to the next block or the end of the file: fingerprintLength
    // bytes); none until then. Whether the file changed is told by these,
    // never by the checksum the header stores, which a damaged block fails.
    std::optional<std::uint32_t> fingerprint;
    std::uint64_t fingerprintLength = 0;

    std::uint32_t GetBlockType() const;
    std::uint32_t GetStoredSize() const;
};

class VBaseDataFile {
public:
    // The system's calls unless a platform is given.
    explicit VBaseDataFile(std::shared_ptr<VFilePlatform> platform = nullptr);
    VBaseDataFile(const VBaseDataFile&) = delete;
    VBaseDataFile& operator=(const VBaseDataFile&) = delete;

    // Whether an opened file is one of the derived class's files; true here.
    virtual bool IsValidType();
    virtual ~VBaseDataFile();
    // Appends a block: InsertBlock at the end. False when the file refuses it.
    virtual bool AddBlock(const std::uint8_t* header, const std::uint8_t* bytes);
    // Inserts a block (header and its stored bytes) before the block at
    // position, or at the end. Throws std::runtime_error "Null pointer [..]"
    // for a missing header or data, the changed-file error of writes (see
    // ThrowIfChanged) before any byte is written, and VSimpleException "Не
    // удалось добавить блок данных" when the file cannot take the block. A
    // save in place (BeginReplace) only adds blocks, into dead space.
    virtual bool InsertBlock(const std::uint8_t* header, const std::uint8_t* bytes, std::size_t position);
    // Index of the n-th block (from 0) of the type, in file order; -1 when
    // there are not n + 1 of them.
    virtual std::int64_t FindBlock(std::uint32_t blockType, std::size_t n) const;
    // Whether AddBlock would take this block once the block at replacedIndex
    // (-1: none) is gone. Asked before a block is replaced, so that a refused
    // block leaves the old one in place; true here.
    virtual bool AcceptsBlock(const std::uint8_t* header, std::int64_t replacedIndex) const;

    // Mode 1 reads an existing file, 2 reads and writes it, 3 creates it (an
    // existing file is emptied to a new file header). Throws VSimpleException
    // with the path as description (followed by ": " and the reason where
    // the system refused the open, or the finishing of a save below, in
    // Russian: GetFileErrorReason): "Не удалось открыть файл", "Не удалось
    // инициализировать заголовок файла", "Не удалось прочитать заголовок
    // файла", "Не удалось прочитать блоки данных", "Неверный тип файла";
    // and the changed-file error of loads when another program changes the
    // file while it is opened. A save in place that stopped after its note
    // (savejournal.h) is read as it finished; mode 2 finishes it in the
    // file first, and fails with "Не удалось открыть файл" when it cannot.
    void Open(const std::wstring& path, int mode);
    // Opens the file of the last Open again by its name, when it is still the
    // file that Close let go of: the same file, size, time of change,
    // file header and block headers (and, where only the time of any change
    // moved, block data that hold their checksums). False when it cannot be
    // opened; throws the changed-file error of writes, nothing opened, when
    // it is another.
    bool OpenAgain(int mode);
    // Closes the file; a file being written anew (BeginReplace) is dropped
    // first.
    void Close();
    bool IsOpen() const { return open_; }
    // The path given to the last Open; kept after Close.
    const std::wstring& GetFileName() const { return fileName_; }
    std::size_t GetBlockCount() const { return blocks_.size(); }
    const VBlockDescriptor& GetBlock(std::size_t index) const { return blocks_.at(index); }
    // The 1020 bytes for the derived class's own record, as the file header
    // held them when the file was opened or as WriteHeaderArea wrote them;
    // none while the file is not open. The header is read, never mapped.
    const std::uint8_t* GetHeaderArea() const;
    // Writes 1020 bytes of record into the header area of a file open for
    // writing. False when the file is open for reading or the write fails;
    // throws the changed-file error of writes, nothing written, when another
    // program has changed the file.
    bool WriteHeaderArea(const std::uint8_t* record);
    // The size of the file as it is read (a save that stopped after its note
    // may have left more).
    std::uint64_t GetFileSize() const { return pending_.EndOf(file_->GetSize()); }

    // Reads the block (header and stored bytes) into memory of its own and
    // returns its descriptor; the header and data pointers stay none when the
    // read fails or there is no memory. Throws VSimpleException "Блок не
    // найден в файле" for an index outside the list, "Не удалось загрузить
    // блок данных" for a block without its signature or whose stored bytes
    // run past the end of the file, and the changed-file error of
    // ThrowIfChanged. Blocks loaded before stay as they were read.
    const VBlockDescriptor* LoadBlock(std::size_t index);
    // LoadBlock of the block's header alone, for a load that reads the data
    // itself (ReadBytes); the data pointer stays none.
    const VBlockDescriptor* LoadBlockHeader(std::size_t index);
    // Releases the block's bytes; its pointers become none.
    void UnloadBlock(std::size_t index);
    // Copies bytes of the file as it is read (the headers a save has yet to
    // write in their places) with the system's read, through no view
    // (VMappedFile::Read); false for a range past the end or a failed read.
    // A load that reads this way asks ThrowIfChanged after its last read.
    bool ReadBytes(std::uint64_t offset, void* destination, std::uint64_t length);
    // Throws VSimpleException "Не удалось загрузить блок данных: файл изменён
    // после открытия (<path>)" when the file is no longer as this object
    // left it: another program has changed its size or its time of change
    // of contents, or its file header differs from the one read at Open (or
    // written by this object since). Where only its time of any change moved
    // (its owner, rights, access list, links, extended attributes or time
    // of access were changed), the file is unchanged when every block
    // header of the list is as read and every block whose stored bytes this
    // object read still holds them (their fingerprint); the bytes of the
    // other blocks are taken then, and held to from then on. A change of
    // bytes this object read whose time was put back is refused so; a block
    // whose stored checksum fails is no change. Writes
    // ask the same question before they write a byte, and their refusal
    // reads "Не удалось записать файл: файл изменён после открытия
    // (<path>)"; they also compare the file's block headers with the headers
    // the list holds. A change seen while a save is under way fails the
    // save (CommitReplace) with the refusal of writes.
    void ThrowIfChanged();
    // Takes the checksum of stored bytes that a load read itself (ReadBytes)
    // from their first byte: the block whose stored bytes begin at
    // dataOffset keeps it as its fingerprint when they are the bytes a
    // fingerprint covers. Throws the changed-file error of loads when the
    // block's fingerprint is another.
    void KeepFingerprint(std::uint64_t dataOffset, std::uint64_t length, std::uint32_t checksum);
    void UnloadAll();
    // Removes the block with the bytes up to the next block. Throws the
    // changed-file error of writes before any byte is written, and
    // VSimpleException "Не удалось удалить блок данных (...)" naming the step
    // that failed.
    void DeleteBlock(std::size_t index);
    // Removes the first block of the type, when there is one; throws as
    // DeleteBlock.
    void DeleteFirstBlock(std::uint32_t blockType) {
        const std::int64_t index = FindBlock(blockType, 0);
        if (index >= 0) DeleteBlock(static_cast<std::size_t>(index));
    }
    // Whether a block of blockLength bytes fits once the block at
    // replacedIndex (-1: none) is gone: the file stays within its largest
    // size and its file system has the room. A save in place frees the
    // replaced block only once it is done.
    bool HasRoomFor(std::uint64_t blockLength, std::int64_t replacedIndex);
    // Why the block HasRoomFor last refused does not fit, for the clerk (a
    // full disk names the bytes the file must grow by), and forgets it;
    // empty once HasRoomFor said yes.
    std::wstring TakeRefusal() { return std::exchange(refusal_, std::wstring()); }

    // Reads bytes 0 to 1087, the file header, into the object's copy of it.
    bool MapHeader();
    // Rebuilds the block list from the file (see the source for the walk).
    bool InitBlockList();

    // --- Writing a file anew ---------------------------------------------
    // A save leaves the old file or the new one wherever it stops. Where a
    // new file renamed onto the file's name would keep all the file has
    // (owner, group, permissions, access list, extended attributes and
    // links: the saver sees every attribute, as root does, or the file
    // system keeps no trusted.*) and the folder and the disk take it, the
    // file is written whole into a new file beside it, which takes the old
    // one's name only once it is on the disk and the old file is still the
    // one read. Otherwise (every clerk's save, and one that has no room for
    // a whole copy) the save writes into the file itself
    // (savejournal.h): its new blocks go into dead space, and the headers
    // that make them the file's take their places only once they are on the
    // disk. Each write asks first whether another program changed the file;
    // another program's file is never written. A block the disk has no room
    // for is refused before a byte of it (TakeRefusal says why), and the
    // save goes on. A new file is made so that only the saver may open it
    // until it has the file's owner, group and rights, carries a mark that
    // says it is this program's, and is locked while it is written; one that
    // a save left unfinished is removed by the next Open or save of its
    // owner or of root (VFilePlatform::RemoveLeftBeside), and no other file
    // beside it is.
    //
    // Makes a file open for reading writable (mode 2): it is opened again by
    // its name and taken only when the name still leads to the file this
    // object read, unchanged; the file open until then is let go of only
    // then. False when the file cannot be opened for writing (the file
    // stays open for reading, GetLastError the system's code); throws the
    // changed-file error of writes when the name leads to another file or
    // the file changed.
    bool ReopenForWriting();
    // The system's error code of the last failed open (Open, OpenAgain,
    // ReopenForWriting).
    int GetLastError() const { return lastError_; }
    // The open file shared with readers and written no more (mode 1).
    void KeepForReading();
    // Begins a save of the open file. A save in place that stopped after its
    // note is finished first. Where renaming keeps what the file has
    // (VMappedFile::RenameKeeps) and the new file takes the file's
    // attributes, its bytes (its dead blocks left out) are copied into a new
    // file beside it, which every following load and write reads and
    // changes; otherwise the writes that follow go into the file itself
    // (IsSavedInPlace), the file's dead blocks at its end cut off first.
    // Throws the changed-file error of writes when the file changed since it
    // was read, before or during the copy, and VSimpleException "Не удалось
    // записать файл (<path>): " and the reason when the new file cannot be
    // made or filled, or the unfinished save cannot be finished; the file
    // is then as before.
    void BeginReplace();
    // Whether the save under way writes into the file itself.
    bool IsSavedInPlace() const { return inPlace_; }
    // Begins a new file that will take the place of path (mode 3 beside it).
    // Throws VSimpleException "Не удалось создать файл(<path>): " and the
    // reason when it cannot be made.
    void BeginNew(const std::wstring& path);
    // Ends the save, after a last look at the old file: it must be as it was
    // read (as ThrowIfChanged asks, every block header it held too), and no
    // change may have been seen during the save. A save in place writes its
    // record past the end, puts everything on the disk, writes its note (from
    // then on the save is done), writes the headers and the header area the
    // record holds (those that make its new blocks live first, on the disk
    // before those that make the replaced ones dead), puts them on the disk,
    // puts the note's bytes back and
    // cuts the record and the dead blocks at the end off. A new file is
    // written to the disk and renamed onto the old file's name, which must
    // still lead to the old file, and its mark is taken out. The saved file
    // is the open file then, open for writing. Throws the changed-file error
    // of writes when the old file changed, and "Не удалось записать файл
    // (<path>): " and the reason when a write failed or the new file cannot
    // be put in place; the save is dropped then (AbandonReplace) and the old
    // file is open again as it was. Returns what the clerk must still be told
    // of a save that is done: another program that holds the old file open
    // wrote into it between the last look and the rename (its bytes are not
    // in the saved file); empty otherwise.
    std::wstring CommitReplace();
    // Drops the save: the new file is removed, or what a save in place wrote
    // past the old end is cut off (unless another program changed the file
    // meanwhile, which is left as it is), and the file open before
    // BeginReplace is the open file again, as it was; nothing when no save
    // is under way.
    void AbandonReplace();

private:
    using VHeaderBytes = std::array<std::uint8_t, kFileHeaderSize>;

    // LoadBlock, with the stored bytes or without.
    const VBlockDescriptor* ReadBlock(std::size_t index, bool withData);
    // Takes the file's present state as its own: at Open and after every
    // change this object makes.
    void TakeStamp();
    // Whether the file is as this object left it: its stamp, and its file
    // header as the object last read or wrote it (when the header can be
    // read).
    bool IsUnchanged();
    // Whether the stamp the system gives now is this object's (ThrowIfChanged
    // tells how a moved time of any change is answered); a time of any change
    // that is answered so is taken.
    bool StampHolds(const VFileStamp& now);
    // Whether every block that is not dead still holds the stored bytes of
    // its fingerprint, in the file given (this object's own when none); a
    // block without one gets it now. The list's blocks, or those given.
    bool BlockDataHolds();
    bool BlockDataHolds(std::deque<VBlockDescriptor>& blocks, VMappedFile* from = nullptr);
    // The checksum of length stored bytes of the block at offset as the file
    // given (this object's own when none) holds them; none when they cannot
    // be read.
    std::optional<std::uint32_t> Fingerprint(std::uint64_t offset, std::uint64_t length, VMappedFile* from = nullptr);
    // The stored bytes of the index-th block that lie before the next block
    // of the list, or before end.
    static std::uint64_t FingerprintLength(const std::deque<VBlockDescriptor>& blocks, std::size_t index,
                                           std::uint64_t end);
    // After this object's own change rebuilt the list: each block that was
    // listed before (was gives its offset then; same header) keeps its
    // fingerprint.
    void CarryFingerprints(const std::deque<VBlockDescriptor>& before,
                           const std::function<std::uint64_t(std::uint64_t)>& was);
    // Fingerprints kept by offset: the length they cover and the checksum.
    using VFingerprints = std::map<std::uint64_t, std::pair<std::uint64_t, std::uint32_t>>;
    // Whether the file holds at each offset the bytes of the fingerprint.
    bool FingerprintsHold(const VFingerprints& kept);
    // Whether the file holds, at their offsets, the block headers that the
    // list holds (as read through the headers a save has yet to write, or as
    // the file itself holds them).
    bool ListedHeadersHold(const std::deque<VBlockDescriptor>& blocks);
    static bool ListedHeadersHold(VMappedFile& file, const std::deque<VBlockDescriptor>& blocks);
    // The question of a write: throws the changed-file error of writes when
    // the file changed or does not hold the block headers of the list.
    void RefuseIfChanged();
    // The changed-file text of a load, or of a write.
    std::wstring ChangedText(bool writing) const;
    // Throws the changed-file error; during a save (unless a write of it
    // failed already), the save is failed by it whoever catches this one.
    [[noreturn]] void ThrowChanged(bool writing);
    // A write of the file that failed after the question: while a save is
    // under way, the save is not put in place (its refusal says why, with
    // the bytes the file was to grow by where a growth failed), and what a
    // write that failed (not a change another program made) left is this
    // object's own.
    struct VWriteGuard {
        VBaseDataFile& file;
        bool done = false;
        std::uint64_t growth = 0;
        ~VWriteGuard();
    };
    // The bytes from the block's header to the next block's header (or the
    // end of the file).
    std::uint64_t BlockRange(std::size_t index) const;
    // Logs what the list can tell of a block found at offset and appends it.
    void TakeBlock(std::uint64_t offset, const std::uint8_t* header);
    // Whether the stored size in the header is borne out without reading
    // the data: the zstd frame of a compressed block ends exactly there, the
    // records of a plain block fill it.
    bool StoredSizeHolds(std::uint64_t offset, const std::uint8_t* header);
    // Whether the header carries a checksum and the block's data (unpacked,
    // when compressed) has it: a sound block found inside another's data.
    // The data is read a piece at a time.
    bool ChecksumHolds(std::uint64_t offset, const std::uint8_t* header);
    // Whether the saved file's name (its links followed) leads to the open
    // file.
    bool TargetIsTheFile();
    // Keeps the file as it is read (its stamp, headers and block headers) for
    // the last look of a save and for a save that is dropped.
    void KeepOriginal();
    // Gives the new file the old one's attributes again while they change
    // under the save, until they stay; throws, the save dropped, when they
    // change so that a rename would no longer keep them (a second name, an
    // access list, an attribute outside the user's namespace).
    void RetakeAttributes();
    // After the rename: a change of the old file's attributes since the last
    // look is given to the saved file; what cannot be (a name it gained, an
    // access list) is the text returned, empty otherwise.
    std::wstring KeepLateAttributes();
    // The failure of a replacement: the new file dropped, the message thrown.
    [[noreturn]] void FailReplace(const std::wstring& message);
    // Removes what an unfinished save left beside the file at path.
    void RemoveLeftBeside(const std::wstring& path);

    // --- What a save in place left unfinished ---------------------------
    // Reads the note of the file header as read from the file: the record
    // it names is laid over the file for every read; the mark of a copy in a
    // file reads as the bytes it took, zero. A note whose record does not
    // read is logged and left.
    void TakeUnfinishedSave();
    // Applies the unfinished save to the file, which this object holds for
    // writing; nothing when there is none. False, logged, when a write
    // fails: what is read stays as the note says.
    bool FinishUnfinishedSave();
    // Writes the record's headers and header area into the file, puts them
    // on the disk, puts the note's old bytes back and cuts the file to the
    // record's size. The headers of live blocks go to the disk before the
    // dead ones: a reader that knows no note finds, wherever the writes
    // stop, every block, the replaced one beside its new one at worst.
    bool ApplyRecord(const VSaveRecord& record);

    // --- A save in place --------------------------------------------------
    // Starts it: the dead blocks at the end of the file cut off, the file's
    // stretches as they are.
    void BeginInPlace();
    // Writes the block (header and stored bytes) into dead space: the
    // tightest dead stretch it fits (behind every listed block of its type),
    // else past the end under a dead header. Its header is laid over the
    // file until the save is done.
    void PutNewBlock(const std::uint8_t* header, const std::uint8_t* bytes);
    // The index of the dead stretch PutNewBlock would take for a block of
    // the type and length; none when none fits.
    std::optional<std::size_t> FindRoom(std::uint64_t length, std::uint32_t type) const;
    // Writes bytes a piece at a time, each asking first whether the file is
    // unchanged (throwing the changed-file error of writes when not) and
    // taking the stamp after it; false when a write fails.
    bool WriteInPieces(std::uint64_t offset, const std::uint8_t* bytes, std::uint64_t length);
    // The last steps of CommitReplace for a save in place; what it returns.
    std::wstring CommitInPlace();
    // The text of a save that is done while another program wrote into what
    // the saved file no longer holds.
    std::wstring LateWriteText() const;

    // --- A save into a new file -------------------------------------------
    // Copies the open file into fresh, a piece at a time, its dead blocks
    // left out and the mark in fresh kept; copied is the list of the blocks
    // at their new offsets, size the copy's. Every copied block gets the
    // fingerprint of the bytes copied, in both lists; moved tells a block
    // whose bytes are no longer those of its fingerprint. False when a read
    // or write fails or a block moved.
    bool CopyInto(VMappedFile& fresh, std::deque<VBlockDescriptor>& copied, std::uint64_t& size, bool& moved);
    // The mark of a copy, and the bytes of the file header that it takes.
    static VFileMark CopyMark();

    std::shared_ptr<VFilePlatform> platform_;
    std::unique_ptr<VMappedFile> file_;
    std::deque<VBlockDescriptor> blocks_;
    // The file header as it is read (the note's bytes as they were before a
    // save took them), with the header area as last written.
    VHeaderBytes headerBytes_{};
    // The file header as the file itself holds it, for the change question.
    VHeaderBytes diskHeader_{};
    // What every read takes in place of the file's own bytes.
    VPendingWrites pending_;
    // The record of a save in place that stopped after its note.
    std::optional<VSaveRecord> unfinished_;
    // The file's size, time of change and identity as this object left them.
    VFileStamp stamp_;
    bool open_ = false;
    std::wstring fileName_;
    // The block headers as Close let go of them, for OpenAgain.
    std::deque<VBlockDescriptor> closedBlocks_;

    // While a save is under way: the file as it was read (the file it
    // replaces, none for BeginNew, and the header and list), and the path
    // of the file that the new one takes the place of (its links followed).
    bool replacing_ = false;
    bool inPlace_ = false;
    // Why the first write that failed since the save began failed; empty
    // while none has.
    std::wstring writeFailure_;
    // Why HasRoomFor last said no.
    std::wstring refusal_;
    bool changeSeen_ = false;
    int lastError_ = 0;
    std::unique_ptr<VMappedFile> original_;
    std::wstring target_;
    VFileStamp originalStamp_;
    VHeaderBytes originalHeader_{};
    VHeaderBytes originalDiskHeader_{};
    std::deque<VBlockDescriptor> originalBlocks_;
    // A save into a new file: the old file's attributes as the new one took
    // them.
    VFileAttributes copiedAttributes_;
    // A save in place: the file's size at its start and its stretches.
    std::uint64_t startSize_ = 0;
    std::vector<VStretch> stretches_;
    // The stored bytes of the blocks it made dead, as they were when it did,
    // and of the blocks it wrote, as written.
    VFingerprints killedFingerprints_;
    VFingerprints newFingerprints_;
};
