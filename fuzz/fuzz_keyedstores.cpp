// The readers of keyed blocks that take the block or its store: bits 1 to 3
// of the input's flags choose one; bit 4 makes a curve block one of model
// curves, whose record form (flag bit 0 clear) is read as well.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "calclib/oversteps/oversteplist.h"
#include "calclib/plan/curvelist.h"
#include "calclib/track/railgaplist.h"
#include "calclib/track/zazorlist.h"
#include "fuzzblock.h"
#include "z7flib/abscoord.h"
#include "z7flib/datablock.h"
#include "z7flib/keyedrecords.h"
#include "z7flib/tagstore.h"

namespace {

// Samples 1 m apart from 1000 m, for the curve marks.
const VAbsCoordData& Coordinates() {
    static const VAbsCoordData* coordinates = [] {
        auto* c = new VAbsCoordData;
        std::vector<double> x(400);
        for (std::size_t i = 0; i < x.size(); ++i) x[i] = 1000.0 + static_cast<double>(i);
        c->SetValues(x);
        return c;
    }();
    return *coordinates;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool options = (fuzz::UseDefaultOptions(), true);
    (void)options;
    VDataBlock block;
    std::uint8_t flags = 0;
    const std::uint32_t curveBlock = size > 0 && (data[0] & 0x10) ? 154 : 15;
    if (!fuzz::MakeBlock(data, size, curveBlock, block, flags)) return 0;
    switch (flags >> 1 & 7) {
        case 0: {
            VCurveList curves;
            curves.ReadBlock(block, Coordinates());
            break;
        }
        case 1: {
            VKeyedRecords records({L"index", L"value", L"corrupt"}, {L"kadrCount"});
            if (records.Read(block) && records.CountFitsKeys() && records.GetRecCount() > 0)
                for (std::int64_t n = 0; n < records.GetRecCount(); ++n)
                    records.GetDouble(static_cast<std::uint64_t>(n), 1, 0);
            break;
        }
        default: {
            VTagStore store;
            if (!store.Parse(block)) break;
            CountsFitKeys(store);
            switch (flags >> 1 & 7) {
                case 2: VOverstepList().LoadTags(store); break;
                case 3: VRaRailgapList().Parse(store); break;
                case 4: VZazorList().ReadTags(store); break;
                default: break;
            }
        }
    }
    return 0;
}
