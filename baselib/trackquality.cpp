/*
 * Combines four measured values and their weights into one index and finds the speed that an index
 * allows. The two index functions share one formula and differ only in how the fourth value is
 * scaled. The -1 given for absent weights lies within the speed table's range, so a caller has to
 * test for it before asking for a speed.
 */
#include "baselib/trackquality.h"

#include <limits>
#include <vector>

#include "baselib/geometry.h"

namespace {

// The fourth value counts by a third, or by a half in the experimental form.
float WeightedIndex(float x1, float x2, float x3, float x4, int32_t w1, int32_t w2, int32_t w3, int32_t w4,
                    bool experimental) {
    if (w1 == 0 && w2 == 0 && w3 == 0 && w4 == 0) return -1.0f;
    // With unit weights and values 2.1, 2.1, 2 and 3 each term is 1 and the index is 1; the
    // experimental form makes the fourth 1.5 and the index 1.125.
    const float fourth = experimental ? static_cast<float>(w4) * x4 * 0.5f : static_cast<float>(w4) * x4 / 3.0f;
    const float sum = static_cast<float>(w1) * x1 / 2.1f + static_cast<float>(w2) * x2 / 2.1f +
                      static_cast<float>(w3) * x3 * 0.5f + fourth;
    return sum / static_cast<float>(w1 + w2 + w3 + w4);
}

const std::vector<point_t>& SpeedTable() {
    // Points must stay in ascending order of index. The outermost two repeat their neighbour's
    // speed, which keeps the ends level.
    static const std::vector<point_t> table = {
        {-std::numeric_limits<double>::max(), 250}, {0.4, 250}, {0.44, 220}, {0.51, 200}, {0.59, 180},
        {0.68, 160}, {0.8, 140}, {1.0, 120}, {1.28, 100}, {1.55, 80}, {1.85, 60}, {2.25, 40}, {2.75, 15},
        {std::numeric_limits<double>::max(), 15},
    };
    return table;
}

}  // namespace

float SsspIndex(float x1, float x2, float x3, float x4, int32_t w1, int32_t w2, int32_t w3, int32_t w4) {
    return WeightedIndex(x1, x2, x3, x4, w1, w2, w3, w4, false);
}

float SsspIndexExperimental(float x1, float x2, float x3, float x4, int32_t w1, int32_t w2, int32_t w3,
                            int32_t w4) {
    return WeightedIndex(x1, x2, x3, x4, w1, w2, w3, w4, true);
}

double SsspSpeed(double index) {
    const std::vector<point_t>& table = SpeedTable();
    for (size_t i = 1; i < table.size(); ++i) {
        // Index 0.9 lies midway between 0.8 and 1.0, so the speed is midway between 140 and 120:
        // 130.
        if (table[i - 1].x <= index && index <= table[i].x) {
            return LineBy2Points(table[i - 1], table[i]).GetY(index);
        }
    }
    // Reached by NaN, which fails every comparison, and by the infinities.
    return std::numeric_limits<double>::quiet_NaN();
}
