/*
 * Writes and reads the class tag that opens an object's binary form, four bytes long, and answers
 * false to both tag-store calls.
 */
#include "calclib/aprinfobasis.h"

#include "z7flib/blockrecords.h"
#include "z7flib/bytes.h"
#include "z7flib/datablock.h"

bool VAprinfoObjectBasis::IsValidTag() const { return tag == GetClassTag(); }

std::uint64_t VAprinfoObjectBasis::GetBinarySize() const { return 4; }

// The tag written comes from GetClassTag, whatever the tag member holds.
bool VAprinfoObjectBasis::WriteBinary(VDataBlock& block, std::uint64_t& position) const {
    return WriteU32(static_cast<std::uint32_t>(GetClassTag()), block, position);
}

bool VAprinfoObjectBasis::ReadBinary(VDataBlock& block, std::uint64_t& position) {
    const std::uint8_t* bytes = block.TakeBytes(4, position);
    if (!bytes) return false;
    // The value read replaces tag even when it is foreign and the answer is false.
    tag = static_cast<std::int32_t>(LoadU32(bytes));
    return IsValidTag();
}

bool VAprinfoObjectBasis::SaveTags(VTagStore&, const std::wstring&, std::uint64_t) const { return false; }

bool VAprinfoObjectBasis::LoadTags(const VTagStore&, const std::wstring&, std::uint64_t) { return false; }
