// The window queries of a whole-ride pass against the parameter's own.
#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <utility>
#include <vector>

#include "calclib/windowsums.h"
#include "z7flib/abscoord.h"
#include "z7flib/parameter.h"

namespace {

// A mask with runs, lone bits at word edges, long clear stretches and the
// last sample set.
void MarkCorrupt(VParameter& p) {
    const std::size_t n = p.GetCount();
    for (std::size_t i : {std::size_t{0}, std::size_t{31}, std::size_t{32}, std::size_t{63}, std::size_t{64},
                          std::size_t{95}, n - 1})
        p.GetCorrupt()->Set(i, true);
    for (std::size_t i = 200; i < 260; ++i) p.GetCorrupt()->Set(i, true);
    std::mt19937 random(43);
    std::uniform_int_distribution<std::size_t> index(400, n - 300);
    for (int k = 0; k < 40; ++k) p.GetCorrupt()->Set(index(random), true);
}

TEST(CorruptWindow, AnswersAsTheCorruptCountForEveryWindow) {
    VParameter p;
    p.Create(3000, 0, 1);
    MarkCorrupt(p);
    VCorruptWindow window(p);
    auto check = [&](std::size_t a, std::size_t b) {
        ASSERT_EQ(window.Any(a, b), p.GetCorruptCount(a, b) > 0) << a << ".." << b;
    };
    // Windows of 41 samples sliding forward, narrowed at the ride's ends as
    // a clamped search gives them, the start standing still or stepping back
    // a sample now and then.
    for (std::size_t i = 0; i < p.GetCount(); ++i) {
        const std::size_t a = i < 20 ? 0 : i - 20 - (i % 7 == 0 ? 1 : 0);
        const std::size_t b = std::min(i + 20, p.GetCount() - 1);
        check(a, b);
    }
    // Jumps either way, single samples, empty and out-of-range windows.
    std::mt19937 random(7);
    std::uniform_int_distribution<std::size_t> index(0, p.GetCount() + 5);
    for (int k = 0; k < 5000; ++k) check(index(random), index(random));
    for (std::size_t i : {std::size_t{0}, std::size_t{31}, std::size_t{33}, std::size_t{2999}}) check(i, i);
    check(10, 5);
    check(0, 3000);
}

TEST(CorruptWindow, CleanMasksAndMasksShorterThanTheValues) {
    VParameter clean;
    clean.Create(100, 0, 1);
    VCorruptWindow cleanWindow(clean);
    EXPECT_FALSE(cleanWindow.Any(0, 99));

    VParameter emptyMask;
    emptyMask.Create(100, 0, 1);
    emptyMask.GetCorrupt()->Resize(0);
    VCorruptWindow emptyWindow(emptyMask);
    EXPECT_FALSE(emptyWindow.Any(0, 99));

    // Beyond a shorter mask both refuse alike.
    VParameter shortMask;
    shortMask.Create(100, 0, 1);
    shortMask.GetCorrupt()->Resize(50);
    shortMask.GetCorrupt()->Set(49, true);
    VCorruptWindow shortWindow(shortMask);
    EXPECT_TRUE(shortWindow.Any(40, 49));
    EXPECT_THROW(shortMask.GetCorruptCount(40, 50), std::out_of_range);
    EXPECT_THROW(shortWindow.Any(40, 50), std::out_of_range);
}

TEST(CorruptWindow, WindowsOverTheCoordinatesAsTheParameterCountsThem) {
    // Irregular steps, a repeated coordinate and a stop: the clamped
    // searches of both ends, the ride's first and last samples included.
    VAbsCoordData coords;
    std::vector<double> x;
    std::mt19937 random(5);
    std::uniform_int_distribution<int> step(0, 3);
    for (double c = 1000; x.size() < 3000;) {
        x.push_back(c);
        c += x.size() % 500 < 20 ? 0 : 0.25 * step(random) + 0.05;
    }
    coords.SetValues(x);
    VParameter p;
    p.Create(x.size(), 0, 1);
    MarkCorrupt(p);
    for (double length : {0.0, 1.0, 10.0, 37.5}) {
        VCorruptWindow window(p);
        for (std::size_t i = 0; i < x.size(); ++i)
            ASSERT_EQ(window.AnyInWindow(i, length, coords), p.GetWindowCorruptCount(i, length, coords) > 0)
                << length << " m at " << i;
    }
}

}  // namespace
