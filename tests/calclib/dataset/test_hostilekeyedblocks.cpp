// Keyed blocks whose counts claim far more records than they have keys, of
// every kind a ride carries, opened as the user opens a ride: the data set
// refuses each with its reader's status, asking for memory in proportion to
// the block, never to the claim. Curve marks stored in falling order, in both
// forms of the curve block, load whole and sorted, with work that grows as
// n log n with the marks (counted, not timed: a sorted insertion of one mark
// after another would grow as n squared). How long each load takes is
// bench_blockloads' measure.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "baselib/text.h"
#include "calclib/hostileblocks.h"
#include "calclib/overstepsupport.h"
#include "common/test_support.h"
#include "z7flib/alloccounter.h"

// Named: the tests are compiled in batches of sources.
namespace hostileblocks {

struct Measured {
    Outcome outcome;
    // Bytes asked for by the load, all requests together.
    std::size_t requested = 0;
    // The comparisons and moves of curve marks the load made.
    std::uint64_t orderingWork = 0;
    // The ride file's size and its samples.
    std::uintmax_t fileSize = 0;
    std::uint64_t samples = 0;
};

Measured WriteAndLoad(const testing_support::TempFolder& folder, const Kind& kind, std::uint64_t n) {
    const std::string path = folder.File("ride" + std::to_string(n) + ".z7f");
    WriteRide(path, kind, n);
    Measured m;
    m.fileSize = std::filesystem::file_size(path);
    m.samples = 4 * n + 2;
    const std::uint64_t work = CurveMarkOrderingWork();
    AllocationCounter allocations;
    m.outcome = Load(path, kind);
    m.requested = allocations.Bytes();
    m.orderingWork = CurveMarkOrderingWork() - work;
    return m;
}

TEST(HostileKeyedBlocks, LoadOrRefusalAsksForMemoryInProportionToTheBlock) {
    // A new curve takes its instruction from the options.
    const calctest::DetectOption instruction{L"INSTRUCTION", L"ЦДИ-436/р"};
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.what);
        testing_support::TempFolder folder;
        const Measured small = WriteAndLoad(folder, kind, kind.n), large = WriteAndLoad(folder, kind, 4 * kind.n);
        for (const Measured* m : {&small, &large}) {
            const Outcome& o = m->outcome;
            EXPECT_EQ(o.loaded, kind.refusal.empty()) << WStringToUTF8(o.error);
            // The data set names the code and gives the reader's status.
            if (!kind.refusal.empty()) {
                EXPECT_TRUE(o.error.ends_with(L"(" + kind.refusal + L")")) << WStringToUTF8(o.error);
                // The store's keys as wide texts in a hash table take several
                // times the block's bytes, the coordinates eight bytes a
                // sample; one record made for each claimed one would take
                // gigabytes.
                EXPECT_LE(m->requested, 64 * m->fileSize + 16 * m->samples + (1u << 20));
            }
        }
        // Four times the records ask for about four times the memory.
        EXPECT_LT(large.requested, 8 * small.requested) << small.requested << " bytes, then " << large.requested;
        if (kind.refusal.empty()) {
            // The marks as stored, sorted by sample index.
            ASSERT_EQ(large.outcome.curves.size(), 1u);
            const VCurve& curve = large.outcome.curves.front();
            ASSERT_EQ(curve.planMark.size(), 4 * kind.n);
            ASSERT_EQ(curve.levelMark.size(), 4 * kind.n);
            for (std::size_t j = 0; j < curve.planMark.size(); ++j) ASSERT_EQ(curve.planMark[j].index, j + 1);
            // Two lists of m marks each: a sort compares at most about
            // m log2 m times; one insertion after another moves m^2 / 2.
            const double m = static_cast<double>(4 * kind.n);
            EXPECT_GT(small.orderingWork, 0u);
            EXPECT_LE(static_cast<double>(large.orderingWork), 2 * 2 * m * std::log2(m)) << large.orderingWork;
            EXPECT_LT(large.orderingWork, 6 * small.orderingWork)
                << small.orderingWork << " steps for " << kind.n << " marks, then " << large.orderingWork;
        }
    }
}

}  // namespace hostileblocks
