// The a-priori block as the ride data set reads it: the keyed store when the
// input's flag bit 0 is set, the binary form otherwise.
#include <cstddef>
#include <cstdint>

#include "baselib/vtime.h"
#include "calclib/aprinfo/aprinfo.h"
#include "fuzzblock.h"
#include "z7flib/datablock.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool options = (fuzz::UseDefaultOptions(), true);
    (void)options;
    VDataBlock block;
    std::uint8_t flags = 0;
    if (!fuzz::MakeBlock(data, size, 10, block, flags)) return 0;
    VAprinfo aprinfo(1);
    aprinfo.LoadFromBlock(block, VTime(2021, 6, 1));
    return 0;
}
