#pragma once
// The ride data file as the ride data set keeps it: one block of each type
// at most, and a file is the data set's own when its ride header says so.
#include <cstdint>

#include "z7flib/datafile.h"

class VMainFile : public VBaseDataFile {
public:
    using VBaseDataFile::VBaseDataFile;

    // The file holds the absolute coordinates (block 11), and the ride
    // header's fields agree: with the value at 24 and the byte at 941 both
    // 0, the value at 881 or the byte at 957 is set; otherwise both of those
    // are 0 and the file holds the a-priori data (block 10).
    bool IsValidType() override;
    // Nothing is added (false) when the file holds a block of the type.
    bool AddBlock(const std::uint8_t* header, const std::uint8_t* bytes) override;
    bool InsertBlock(const std::uint8_t* header, const std::uint8_t* bytes, std::size_t position) override;
    bool AcceptsBlock(const std::uint8_t* header, std::int64_t replacedIndex) const override;

private:
    // Whether a block of the header's type remains once replacedIndex is gone.
    bool HoldsTypeOf(const std::uint8_t* header, std::int64_t replacedIndex) const;
};
