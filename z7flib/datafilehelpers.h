#pragma once
// What the files of VBaseDataFile share: its piece sizes and small helpers.
#include <cstdint>
#include <string>

#include "z7flib/datafile.h"

namespace ridefile {

// The bytes read at a time when a block's checksum is tested or a file is
// copied.
constexpr std::uint64_t kCheckPiece = 256 * 1024;
constexpr std::uint64_t kCopyPiece = 1024 * 1024;

using VHeaderBytes = std::array<std::uint8_t, kFileHeaderSize>;

// The seven letters; the byte after them is not looked at.
bool HasSignature(const std::uint8_t* header);
// The file header of a new file: the signature, the values 3, 64, 1, 1 and
// the length of the header area; the area all zero.
VHeaderBytes NewFileHeader();
// Why a new file beside target could not be made: a refused right is the
// folder's.
std::wstring CreateReason(int error, const std::wstring& target);
// Why bytes could not be written: a full disk names what did not fit, when
// that is known (bytes not 0).
std::wstring WriteReason(int error, std::uint64_t bytes);
// Whether the file's first bytes are the file header given.
bool HeaderHolds(VMappedFile& file, const VHeaderBytes& header);

}  // namespace ridefile
