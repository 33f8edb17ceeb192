/*
 * Root defaults for the record classes: a tag is valid when it equals GetClassTag, and both keyed
 * operations refuse.
 */
#include "calclib/aprinfo/aprinfobasis.h"

#include "z7flib/blockrecords.h"
#include "z7flib/bytes.h"
#include "z7flib/datablock.h"

bool VAprinfoObjectBasis::IsValidTag() const { return tag == GetClassTag(); }

bool VAprinfoObjectBasis::SaveTags(VTagStore&, const std::wstring&, std::uint64_t) const { return false; }

bool VAprinfoObjectBasis::LoadTags(const VTagStore&, const std::wstring&, std::uint64_t) { return false; }
