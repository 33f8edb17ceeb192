/*
 * Holds the fixed tables that sort a measured value into a degree or give a speed its limit, and
 * hands them out as read-only spans. Short helpers build the speed bands and the value ranges,
 * with each end open or closed; the rows combine them into a key (often speed bands, in some
 * tables also a nominal, a length or a radius) and the values that go with it. Nothing is searched
 * here, so the rows themselves must settle which of two neighbours owns a shared bound. The arrays
 * stay private to this file; the spans at its end are the way to them.
 */
#include "calclib/norms/normtables.h"

namespace {

// Stands for no upper limit: OC(15, MAX) is everything above 15 up to kNormMax. It is an ordinary
// number, so a closed end includes it and an open one does not, as in CO(3000, MAX), and in the
// radius speed limits it is stored as the limit itself.
constexpr double MAX = kNormMax;

// Speed bands: both ends included; NONE is the undefined band.
constexpr VSpeedInterval S(std::int32_t from, std::int32_t to) { return VSpeedInterval(from, to); }
// Put where a row has no band for one of the two train kinds, such as freight beside passenger 201
// to 250. It is the default-constructed interval, not S(0, 0), which would be a real band that
// holds speed 0.
constexpr VSpeedInterval NONE{};
// (from, to]: speeds above `from`.
constexpr VSpeedInterval SAbove(std::int32_t from, std::int32_t to) { return VSpeedInterval(from, false, to, true); }

// Ranges: Cl [a, b], OC (a, b], CO [a, b), Op (a, b).
constexpr VInterval Cl(double from, double to) { return VInterval(from, to, true, true); }
// Makes rows of rising degree meet without a gap or an overlap. Cl(11, 15) for degree 3 followed
// by OC(15, MAX) for degree 4 gives 15 to degree 3 and 15.1 to degree 4; with a closed lower end
// 15 would match both rows, with two open ends neither.
constexpr VInterval OC(double from, double to) { return VInterval(from, to, false, true); }
// Gives a shared bound to the upper row, the reverse of OC. The tables use it for radii: beside
// Cl(3000, MAX), CO(0, 3000) leaves a radius of exactly 3000 to the other row and still takes
// 2999.9.
constexpr VInterval CO(double from, double to) { return VInterval(from, to, true, false); }
// Used in one row alone, as Op(0, 0): no number lies above 0 and below 0 at once, so the range
// matches nothing. Cl(0, 0) in its place would match a value of 0.
constexpr VInterval Op(double from, double to) { return VInterval(from, to, false, false); }

// Freight band, passenger band, intervals 1 to 5.
constexpr VSpeedBandNorm kSpeedBandNorms[] = {
    {{Cl(24, 25), Cl(15, 15), Cl(15, 15), Cl(12, 12), Cl(15, 16)}, NONE, S(121, 140)},
    {{Cl(33, 35), Cl(24, 25), Cl(19, 20), Cl(15, 16), Cl(19, 20)}, S(61, 90), S(61, 120)},
    {{Cl(37, 40), Cl(33, 35), Cl(24, 25), Cl(19, 20), Cl(24, 25)}, S(41, 60), S(41, 60)},
    {{Cl(46, 50), Cl(37, 40), Cl(28, 30), Cl(24, 25), Cl(28, 30)}, S(16, 40), S(15, 40)},
};

// The rows of the groups marked "provisional, not norms" fill the degree
// tables where no norm values are known: they follow the group lists and the
// layout of the tables and must not be taken for norms.

// Degree, passenger band, freight band, value.
constexpr VDegreeNorm kDegree34Norms[] = {
    {3, S(121, 140), S(81, 90), Cl(11, 15)},
    {4, S(121, 140), S(81, 90), OC(15, MAX)},
    {3, S(61, 120), S(61, 80), Cl(11, 20)},
    {4, S(61, 120), S(61, 80), OC(20, MAX)},
    {3, S(41, 60), S(41, 60), Cl(13, 25)},
    {4, S(41, 60), S(41, 60), OC(25, MAX)},
    {3, S(16, 40), S(16, 40), Cl(16, 30)},
    {4, S(16, 40), S(16, 40), OC(30, MAX)},
    {3, S(0, 15), S(0, 15), Cl(19, 35)},
    {4, S(0, 15), S(0, 15), OC(35, MAX)},
};

// Degree, passenger band, freight band, value1, value2, value3.
constexpr VTripleDegreeNorm kTripleDegreeNormsA[] = {
    {1, S(201, 250), NONE, Cl(6, 7), Cl(7, 8), Cl(8, 8)},
    {2, S(201, 250), NONE, OC(7, 13), OC(8, 12), OC(8, 13)},
    {3, S(201, 250), NONE, OC(13, 16), OC(12, 14), OC(13, 18)},
    {4, S(201, 250), NONE, OC(16, MAX), OC(14, MAX), OC(18, MAX)},
    {1, S(161, 200), NONE, Cl(8, 9), Cl(7, 9), Cl(9, 10)},
    {2, S(161, 200), NONE, OC(9, 16), OC(9, 12), OC(10, 14)},
    {3, S(161, 200), NONE, OC(16, 18), OC(12, 15), OC(14, 18)},
    {4, S(161, 200), NONE, OC(18, MAX), OC(15, MAX), OC(18, MAX)},
    {1, S(141, 160), NONE, Cl(8, 9), Cl(7, 9), Cl(10, 11)},
    {2, S(141, 160), NONE, OC(9, 16), OC(9, 12), OC(11, 15)},
    {3, S(141, 160), NONE, OC(16, 18), OC(12, 16), OC(15, 18)},
    {4, S(141, 160), NONE, OC(18, MAX), OC(16, MAX), OC(18, MAX)},
    {1, S(121, 140), NONE, Cl(8, 10), Cl(7, 9), Cl(10, 11)},
    {2, S(121, 140), NONE, OC(10, 16), OC(9, 12), OC(11, 15)},
    {3, S(121, 140), NONE, OC(16, 20), OC(12, 16), OC(15, 20)},
    {4, S(121, 140), NONE, OC(20, MAX), OC(16, MAX), OC(20, MAX)},
    {1, S(61, 120), S(61, 90), Cl(9, 12), Cl(9, 10), Cl(10, 12)},
    {2, S(61, 120), S(61, 90), OC(12, 20), OC(10, 16), OC(12, 20)},
    {3, S(61, 120), S(61, 90), OC(20, 25), OC(16, 20), OC(20, 25)},
    {4, S(61, 120), S(61, 90), OC(25, MAX), OC(20, MAX), OC(25, MAX)},
    {1, S(41, 60), NONE, Cl(11, 14), Cl(11, 14), Cl(11, 14)},
    {2, S(41, 60), NONE, OC(14, 25), OC(14, 20), OC(14, 25)},
    {3, S(41, 60), NONE, OC(25, 30), OC(20, 25), OC(25, 30)},
    {4, S(41, 60), NONE, OC(30, MAX), OC(25, MAX), OC(30, MAX)},
    {1, S(16, 40), NONE, Cl(13, 16), Cl(13, 16), Cl(13, 16)},
    {2, S(16, 40), NONE, OC(16, 30), OC(16, 25), OC(16, 30)},
    {3, S(16, 40), NONE, OC(30, 35), OC(25, 30), OC(30, 35)},
    {4, S(16, 40), NONE, OC(35, MAX), OC(30, MAX), OC(35, MAX)},
    // Degree 0 first: value1 and value2 hold no value; value3 ends where degree 3 begins.
    {0, S(0, 15), NONE, Op(0, 0), Op(0, 0), OC(18, 35)},
    {3, S(0, 15), NONE, OC(35, 50), OC(35, 50), OC(35, 45)},
    {4, S(0, 15), NONE, OC(50, MAX), OC(50, MAX), OC(45, MAX)},
};

// Grades by degrees 2 to 4 only, and each row has both a passenger and a freight band. Degree 2
// opens at its lower bound: for passenger 121 to 140, value1 = 6 finds no row, 6.5 and 16 are
// degree 2, 17 is degree 3 and 21 is degree 4. Degree 4 starts at the same bounds as in
// kTripleDegreeNormsA for the same passenger band.
constexpr VTripleDegreeNorm kTripleDegreeNormsB[] = {
    {2, S(121, 140), S(81, 90), OC(6, 16), OC(8, 12), OC(10, 15)},
    {3, S(121, 140), S(81, 90), OC(16, 20), OC(12, 16), OC(15, 20)},
    {4, S(121, 140), S(81, 90), OC(20, MAX), OC(16, MAX), OC(20, MAX)},
    {2, S(61, 120), S(61, 80), OC(8, 20), OC(10, 16), OC(10, 20)},
    {3, S(61, 120), S(61, 80), OC(20, 25), OC(16, 20), OC(20, 25)},
    {4, S(61, 120), S(61, 80), OC(25, MAX), OC(20, MAX), OC(25, MAX)},
    {2, S(41, 60), S(41, 60), OC(10, 25), OC(12, 20), OC(12, 25)},
    {3, S(41, 60), S(41, 60), OC(25, 30), OC(20, 25), OC(25, 30)},
    {4, S(41, 60), S(41, 60), OC(30, MAX), OC(25, MAX), OC(30, MAX)},
    {2, S(16, 40), S(16, 40), OC(12, 30), OC(14, 25), OC(15, 30)},
    {3, S(16, 40), S(16, 40), OC(30, 35), OC(25, 30), OC(30, 35)},
    {4, S(16, 40), S(16, 40), OC(35, MAX), OC(30, MAX), OC(35, MAX)},
    {2, S(0, 15), S(0, 15), OC(15, 35), OC(16, 30), OC(18, 35)},
    {3, S(0, 15), S(0, 15), OC(35, 50), OC(30, 50), OC(35, 45)},
    {4, S(0, 15), S(0, 15), OC(50, MAX), OC(50, MAX), OC(45, MAX)},
};

// Degree, passenger band, freight band, nominal, narrowing below it.
constexpr VNominalDegreeNorm kGaugeNarrowingNormsA[] = {
    {1, S(201, 250), NONE, 1520, OC(3, 3)},
    {2, S(201, 250), NONE, 1520, OC(3, 5)},
    {3, S(201, 250), NONE, 1520, OC(5, 6)},
    {4, S(201, 250), NONE, 1520, OC(6, MAX)},
    {1, S(161, 200), NONE, 1520, OC(3, 4)},
    {2, S(161, 200), NONE, 1520, OC(4, 6)},
    {3, S(161, 200), NONE, 1520, OC(6, 8)},
    {4, S(161, 200), NONE, 1520, OC(8, MAX)},
    {1, S(141, 160), NONE, 1520, OC(4, 5)},
    {2, S(141, 160), NONE, 1520, OC(5, 7)},
    {3, S(141, 160), NONE, 1520, OC(7, 8)},
    {4, S(141, 160), NONE, 1520, OC(8, MAX)},
    {1, S(0, 140), S(0, 90), 1520, Cl(4, 6)},
    {2, S(0, 140), S(0, 90), 1520, OC(6, 7)},
    {3, S(0, 140), S(0, 90), 1520, OC(7, 8)},
    {4, S(0, 140), S(0, 90), 1520, OC(8, MAX)},
    // provisional, not norms
    {1, S(121, 140), NONE, 1524, Cl(4, 6)},
    {2, S(121, 140), NONE, 1524, OC(6, 7)},
    {3, S(121, 140), NONE, 1524, OC(7, 8)},
    {4, S(121, 140), NONE, 1524, OC(8, MAX)},
    // provisional, not norms
    {1, S(61, 120), S(61, 90), 1524, Cl(4, 8)},
    {2, S(61, 120), S(61, 90), 1524, OC(8, 9)},
    {3, S(61, 120), S(61, 90), 1524, OC(9, 10)},
    {4, S(61, 120), S(61, 90), 1524, OC(10, MAX)},
    {1, S(0, 60), S(0, 60), 1524, Cl(4, 10)},
    {2, S(0, 60), S(0, 60), 1524, OC(10, 11)},
    {3, S(0, 60), S(0, 60), 1524, OC(11, 12)},
    {4, S(0, 60), S(0, 60), 1524, OC(12, MAX)},
    // provisional, not norms
    {1, S(101, 120), S(81, 90), 1530, Cl(4, 8)},
    {2, S(101, 120), S(81, 90), 1530, OC(8, 10)},
    {3, S(101, 120), S(81, 90), 1530, OC(10, 12)},
    {4, S(101, 120), S(81, 90), 1530, OC(12, MAX)},
    // provisional, not norms
    {1, S(61, 100), S(61, 80), 1530, Cl(4, 10)},
    {2, S(61, 100), S(61, 80), 1530, OC(10, 12)},
    {3, S(61, 100), S(61, 80), 1530, OC(12, 14)},
    {4, S(61, 100), S(61, 80), 1530, OC(14, MAX)},
    // provisional, not norms
    {1, S(26, 60), S(26, 60), 1530, Cl(4, 11)},
    {2, S(26, 60), S(26, 60), 1530, OC(11, 14)},
    {3, S(26, 60), S(26, 60), 1530, OC(14, 16)},
    {4, S(26, 60), S(26, 60), 1530, OC(16, MAX)},
    {1, S(0, 25), S(0, 25), 1530, Cl(4, 12)},
    {2, S(0, 25), S(0, 25), 1530, OC(12, 16)},
    {3, S(0, 25), S(0, 25), 1530, OC(16, 18)},
    {4, S(0, 25), S(0, 25), 1530, OC(18, MAX)},
    // provisional, not norms
    {1, S(121, 140), S(81, 90), 1535, Cl(4, 8)},
    {2, S(121, 140), S(81, 90), 1535, OC(8, 10)},
    {3, S(121, 140), S(81, 90), 1535, OC(10, 12)},
    {4, S(121, 140), S(81, 90), 1535, OC(12, MAX)},
    // provisional, not norms
    {1, S(101, 120), S(81, 90), 1535, Cl(4, 10)},
    {2, S(101, 120), S(81, 90), 1535, OC(10, 12)},
    {3, S(101, 120), S(81, 90), 1535, OC(12, 15)},
    {4, S(101, 120), S(81, 90), 1535, OC(15, MAX)},
    // provisional, not norms
    {1, S(61, 100), S(61, 80), 1535, Cl(4, 12)},
    {2, S(61, 100), S(61, 80), 1535, OC(12, 14)},
    {3, S(61, 100), S(61, 80), 1535, OC(14, 18)},
    {4, S(61, 100), S(61, 80), 1535, OC(18, MAX)},
    // provisional, not norms
    {1, S(26, 60), S(26, 60), 1535, Cl(4, 13)},
    {2, S(26, 60), S(26, 60), 1535, OC(13, 15)},
    {3, S(26, 60), S(26, 60), 1535, OC(15, 20)},
    {4, S(26, 60), S(26, 60), 1535, OC(20, MAX)},
    {1, S(0, 25), S(0, 25), 1535, Cl(4, 14)},
    {2, S(0, 25), S(0, 25), 1535, OC(14, 16)},
    {3, S(0, 25), S(0, 25), 1535, OC(16, 23)},
    {4, S(0, 25), S(0, 25), 1535, OC(23, MAX)},
    // provisional, not norms
    {1, S(121, 140), S(81, 90), 1540, Cl(4, 10)},
    {2, S(121, 140), S(81, 90), 1540, OC(10, 12)},
    {3, S(121, 140), S(81, 90), 1540, OC(12, 15)},
    {4, S(121, 140), S(81, 90), 1540, OC(15, MAX)},
    // provisional, not norms
    {1, S(101, 120), S(81, 90), 1540, Cl(4, 12)},
    {2, S(101, 120), S(81, 90), 1540, OC(12, 15)},
    {3, S(101, 120), S(81, 90), 1540, OC(15, 18)},
    {4, S(101, 120), S(81, 90), 1540, OC(18, MAX)},
    // provisional, not norms
    {1, S(61, 100), S(61, 80), 1540, Cl(4, 14)},
    {2, S(61, 100), S(61, 80), 1540, OC(14, 17)},
    {3, S(61, 100), S(61, 80), 1540, OC(17, 20)},
    {4, S(61, 100), S(61, 80), 1540, OC(20, MAX)},
    // provisional, not norms
    {1, S(26, 60), S(26, 60), 1540, Cl(4, 15)},
    {2, S(26, 60), S(26, 60), 1540, OC(15, 18)},
    {3, S(26, 60), S(26, 60), 1540, OC(18, 24)},
    {4, S(26, 60), S(26, 60), 1540, OC(24, MAX)},
    {1, S(0, 25), S(0, 25), 1540, Cl(4, 16)},
    {2, S(0, 25), S(0, 25), 1540, OC(16, 20)},
    {3, S(0, 25), S(0, 25), 1540, OC(20, 28)},
    {4, S(0, 25), S(0, 25), 1540, OC(28, MAX)},
};

// Has no degree 1, and degree 2 opens at 4 in each group, so a narrowing of 4 or less finds no
// row. For nominal 1520 a gauge of 1513 is 7 narrower and gives degree 3 by (6, 8]. How finely
// speed is split depends on the nominal: one band for 1520 and 1524, four for 1530 and 1535, three
// for 1540.
constexpr VNominalDegreeNorm kGaugeNarrowingNormsB[] = {
    {2, S(0, 140), S(0, 90), 1520, OC(4, 6)},
    {3, S(0, 140), S(0, 90), 1520, OC(6, 8)},
    {4, S(0, 140), S(0, 90), 1520, OC(8, MAX)},
    {2, S(0, 140), S(0, 90), 1524, OC(4, 10)},
    {3, S(0, 140), S(0, 90), 1524, OC(10, 12)},
    {4, S(0, 140), S(0, 90), 1524, OC(12, MAX)},
    {2, S(101, 140), S(81, 90), 1530, OC(4, 10)},
    {3, S(101, 140), S(81, 90), 1530, OC(10, 12)},
    {4, S(101, 140), S(81, 90), 1530, OC(12, MAX)},
    {2, S(61, 100), S(61, 80), 1530, OC(4, 10)},
    {3, S(61, 100), S(61, 80), 1530, OC(10, 15)},
    {4, S(61, 100), S(61, 80), 1530, OC(15, MAX)},
    {2, S(26, 60), S(26, 60), 1530, OC(4, 10)},
    {3, S(26, 60), S(26, 60), 1530, OC(10, 15)},
    {4, S(26, 60), S(26, 60), 1530, OC(15, MAX)},
    {2, S(0, 25), S(0, 25), 1530, OC(4, 10)},
    {3, S(0, 25), S(0, 25), 1530, OC(10, 15)},
    {4, S(0, 25), S(0, 25), 1530, OC(15, MAX)},
    {2, S(101, 140), S(81, 90), 1535, OC(4, 12)},
    {3, S(101, 140), S(81, 90), 1535, OC(12, 15)},
    {4, S(101, 140), S(81, 90), 1535, OC(15, MAX)},
    {2, S(61, 100), S(61, 80), 1535, OC(4, 12)},
    {3, S(61, 100), S(61, 80), 1535, OC(12, 18)},
    {4, S(61, 100), S(61, 80), 1535, OC(18, MAX)},
    {2, S(26, 60), S(26, 60), 1535, OC(4, 12)},
    {3, S(26, 60), S(26, 60), 1535, OC(12, 18)},
    {4, S(26, 60), S(26, 60), 1535, OC(18, MAX)},
    {2, S(0, 25), S(0, 25), 1535, OC(4, 12)},
    {3, S(0, 25), S(0, 25), 1535, OC(12, 18)},
    {4, S(0, 25), S(0, 25), 1535, OC(18, MAX)},
    {2, S(61, 100), S(61, 80), 1540, OC(4, 15)},
    {3, S(61, 100), S(61, 80), 1540, OC(15, 20)},
    {4, S(61, 100), S(61, 80), 1540, OC(20, MAX)},
    {2, S(26, 60), S(26, 60), 1540, OC(4, 15)},
    {3, S(26, 60), S(26, 60), 1540, OC(15, 20)},
    {4, S(26, 60), S(26, 60), 1540, OC(20, MAX)},
    {2, S(0, 25), S(0, 25), 1540, OC(4, 15)},
    {3, S(0, 25), S(0, 25), 1540, OC(15, 20)},
    {4, S(0, 25), S(0, 25), 1540, OC(20, MAX)},
};

// Degree, passenger band, freight band, length class, value.
constexpr VLengthDegreeNorm kLengthDegreeNormsA[] = {
    {1, S(201, 250), NONE, OC(0, 20), Cl(9, 10)},
    {2, S(201, 250), NONE, OC(0, 20), OC(10, 14)},
    {3, S(201, 250), NONE, OC(0, 20), OC(14, 18)},
    {4, S(201, 250), NONE, OC(0, 20), OC(18, MAX)},
    {1, S(201, 250), NONE, OC(20, 40), Cl(11, 12)},
    {2, S(201, 250), NONE, OC(20, 40), OC(12, 18)},
    {3, S(201, 250), NONE, OC(20, 40), OC(18, 24)},
    {4, S(201, 250), NONE, OC(20, 40), OC(24, MAX)},
    {1, S(201, 250), NONE, OC(40, 60), Cl(12, 15)},
    {2, S(201, 250), NONE, OC(40, 60), OC(15, 19)},
    {3, S(201, 250), NONE, OC(40, 60), OC(19, 27)},
    {4, S(201, 250), NONE, OC(40, 60), OC(27, MAX)},
    // provisional, not norms
    {1, S(161, 200), NONE, OC(0, 20), Cl(9, 11)},
    {2, S(161, 200), NONE, OC(0, 20), OC(11, 14)},
    {3, S(161, 200), NONE, OC(0, 20), OC(14, 20)},
    {4, S(161, 200), NONE, OC(0, 20), OC(20, MAX)},
    // provisional, not norms
    {1, S(161, 200), NONE, OC(20, 40), Cl(11, 13)},
    {2, S(161, 200), NONE, OC(20, 40), OC(13, 18)},
    {3, S(161, 200), NONE, OC(20, 40), OC(18, 26)},
    {4, S(161, 200), NONE, OC(20, 40), OC(26, MAX)},
    // provisional, not norms
    {1, S(161, 200), NONE, OC(40, 60), Cl(12, 16)},
    {2, S(161, 200), NONE, OC(40, 60), OC(16, 20)},
    {3, S(161, 200), NONE, OC(40, 60), OC(20, 28)},
    {4, S(161, 200), NONE, OC(40, 60), OC(28, MAX)},
    // provisional, not norms
    {1, S(141, 160), NONE, OC(0, 20), Cl(10, 11)},
    {2, S(141, 160), NONE, OC(0, 20), OC(11, 15)},
    {3, S(141, 160), NONE, OC(0, 20), OC(15, 22)},
    {4, S(141, 160), NONE, OC(0, 20), OC(22, MAX)},
    // provisional, not norms
    {1, S(141, 160), NONE, OC(20, 40), Cl(12, 14)},
    {2, S(141, 160), NONE, OC(20, 40), OC(14, 20)},
    {3, S(141, 160), NONE, OC(20, 40), OC(20, 28)},
    {4, S(141, 160), NONE, OC(20, 40), OC(28, MAX)},
    // provisional, not norms
    {1, S(141, 160), NONE, OC(40, 60), Cl(13, 17)},
    {2, S(141, 160), NONE, OC(40, 60), OC(17, 22)},
    {3, S(141, 160), NONE, OC(40, 60), OC(22, 30)},
    {4, S(141, 160), NONE, OC(40, 60), OC(30, MAX)},
    {1, S(121, 140), NONE, OC(0, 20), Cl(10, 12)},
    {2, S(121, 140), NONE, OC(0, 20), OC(12, 15)},
    {3, S(121, 140), NONE, OC(0, 20), OC(15, 25)},
    {4, S(121, 140), NONE, OC(0, 20), OC(25, MAX)},
    // provisional, not norms
    {1, S(121, 140), NONE, OC(20, 40), Cl(13, 15)},
    {2, S(121, 140), NONE, OC(20, 40), OC(15, 25)},
    {3, S(121, 140), NONE, OC(20, 40), OC(25, 35)},
    {4, S(121, 140), NONE, OC(20, 40), OC(35, MAX)},
    // provisional, not norms
    {1, S(61, 120), NONE, OC(0, 20), Cl(12, 15)},
    {2, S(61, 120), NONE, OC(0, 20), OC(15, 25)},
    {3, S(61, 120), NONE, OC(0, 20), OC(25, 35)},
    {4, S(61, 120), NONE, OC(0, 20), OC(35, MAX)},
    // provisional, not norms
    {1, S(61, 120), NONE, OC(20, 40), Cl(15, 20)},
    {2, S(61, 120), NONE, OC(20, 40), OC(20, 35)},
    {3, S(61, 120), NONE, OC(20, 40), OC(35, 40)},
    {4, S(61, 120), NONE, OC(20, 40), OC(40, MAX)},
    // provisional, not norms
    {1, S(41, 60), NONE, OC(0, 20), Cl(15, 20)},
    {2, S(41, 60), NONE, OC(0, 20), OC(20, 35)},
    {3, S(41, 60), NONE, OC(0, 20), OC(35, 40)},
    {4, S(41, 60), NONE, OC(0, 20), OC(40, MAX)},
    // provisional, not norms
    {1, S(41, 60), NONE, OC(20, 40), Cl(20, 25)},
    {2, S(41, 60), NONE, OC(20, 40), OC(25, 40)},
    {3, S(41, 60), NONE, OC(20, 40), OC(40, 50)},
    {4, S(41, 60), NONE, OC(20, 40), OC(50, MAX)},
    // provisional, not norms
    {1, S(16, 40), NONE, OC(0, 20), Cl(18, 20)},
    {2, S(16, 40), NONE, OC(0, 20), OC(20, 40)},
    {3, S(16, 40), NONE, OC(0, 20), OC(40, 50)},
    {4, S(16, 40), NONE, OC(0, 20), OC(50, MAX)},
    {1, S(16, 40), NONE, OC(20, 40), Cl(25, 30)},
    {2, S(16, 40), NONE, OC(20, 40), OC(30, 50)},
    {3, S(16, 40), NONE, OC(20, 40), OC(50, 65)},
    {4, S(16, 40), NONE, OC(20, 40), OC(65, MAX)},
    {3, S(0, 15), NONE, OC(0, 20), OC(50, 65)},
    {4, S(0, 15), NONE, OC(0, 20), OC(65, MAX)},
    {3, S(0, 15), NONE, OC(20, 40), OC(65, 90)},
    {4, S(0, 15), NONE, OC(20, 40), OC(90, MAX)},
};

// The band [16, 40] stores the length (20, 40] first.
constexpr VLengthDegreeNorm kLengthDegreeNormsB[] = {
    {2, S(121, 140), S(81, 90), OC(0, 20), OC(10, 15)},
    {3, S(121, 140), S(81, 90), OC(0, 20), OC(15, 25)},
    {4, S(121, 140), S(81, 90), OC(0, 20), OC(25, MAX)},
    {2, S(121, 140), S(81, 90), OC(20, 40), OC(15, 25)},
    {3, S(121, 140), S(81, 90), OC(20, 40), OC(25, 35)},
    {4, S(121, 140), S(81, 90), OC(20, 40), OC(35, MAX)},
    {2, S(61, 120), S(61, 80), OC(0, 20), OC(10, 25)},
    {3, S(61, 120), S(61, 80), OC(0, 20), OC(25, 35)},
    {4, S(61, 120), S(61, 80), OC(0, 20), OC(35, MAX)},
    {2, S(61, 120), S(61, 80), OC(20, 40), OC(15, 35)},
    {3, S(61, 120), S(61, 80), OC(20, 40), OC(35, 40)},
    {4, S(61, 120), S(61, 80), OC(20, 40), OC(40, MAX)},
    {2, S(41, 60), S(41, 60), OC(0, 20), OC(15, 35)},
    {3, S(41, 60), S(41, 60), OC(0, 20), OC(35, 40)},
    {4, S(41, 60), S(41, 60), OC(0, 20), OC(40, MAX)},
    {2, S(41, 60), S(41, 60), OC(20, 40), OC(25, 40)},
    {3, S(41, 60), S(41, 60), OC(20, 40), OC(40, 50)},
    {4, S(41, 60), S(41, 60), OC(20, 40), OC(50, MAX)},
    {2, S(16, 40), S(16, 40), OC(20, 40), OC(30, 50)},
    {3, S(16, 40), S(16, 40), OC(20, 40), OC(50, 65)},
    {4, S(16, 40), S(16, 40), OC(20, 40), OC(65, MAX)},
    {2, S(16, 40), S(16, 40), OC(0, 20), OC(20, 40)},
    {3, S(16, 40), S(16, 40), OC(0, 20), OC(40, 50)},
    {4, S(16, 40), S(16, 40), OC(0, 20), OC(50, MAX)},
    {2, S(0, 15), S(0, 15), OC(0, 20), OC(25, 50)},
    {3, S(0, 15), S(0, 15), OC(0, 20), OC(50, 65)},
    {4, S(0, 15), S(0, 15), OC(0, 20), OC(65, MAX)},
    {2, S(0, 15), S(0, 15), OC(20, 40), OC(35, 65)},
    {3, S(0, 15), S(0, 15), OC(20, 40), OC(65, 90)},
    {4, S(0, 15), S(0, 15), OC(20, 40), OC(90, MAX)},
};

// Degree, passenger band, freight band, nominal, radius, widening above the
// nominal. Radius [3000, MAX] is stored before [0, 3000); the band
// [101, 120] stores the nominals 1535, 1520, 1524, 1530.
constexpr VNominalRadiusDegreeNorm kGaugeWideningNormsA[] = {
    {1, S(201, 250), NONE, 1520, Cl(0, MAX), OC(5, 6)},
    {2, S(201, 250), NONE, 1520, Cl(0, MAX), OC(6, 10)},
    {3, S(201, 250), NONE, 1520, Cl(0, MAX), OC(10, 14)},
    {4, S(201, 250), NONE, 1520, Cl(0, MAX), OC(14, MAX)},
    {1, S(161, 200), NONE, 1520, Cl(3000, MAX), OC(6, 7)},
    {2, S(161, 200), NONE, 1520, Cl(3000, MAX), OC(7, 12)},
    {3, S(161, 200), NONE, 1520, Cl(3000, MAX), OC(12, 14)},
    {4, S(161, 200), NONE, 1520, Cl(3000, MAX), OC(14, MAX)},
    {1, S(161, 200), NONE, 1520, CO(0, 3000), OC(8, 9)},
    {2, S(161, 200), NONE, 1520, CO(0, 3000), OC(9, 14)},
    {3, S(161, 200), NONE, 1520, CO(0, 3000), OC(14, 16)},
    {4, S(161, 200), NONE, 1520, CO(0, 3000), OC(16, MAX)},
    {1, S(141, 160), NONE, 1520, Cl(3000, MAX), OC(7, 8)},
    {2, S(141, 160), NONE, 1520, Cl(3000, MAX), OC(8, 13)},
    {3, S(141, 160), NONE, 1520, Cl(3000, MAX), OC(13, 16)},
    {4, S(141, 160), NONE, 1520, Cl(3000, MAX), OC(16, MAX)},
    {1, S(141, 160), NONE, 1520, CO(0, 3000), OC(8, 10)},
    {2, S(141, 160), NONE, 1520, CO(0, 3000), OC(10, 16)},
    {3, S(141, 160), NONE, 1520, CO(0, 3000), OC(16, 18)},
    {4, S(141, 160), NONE, 1520, CO(0, 3000), OC(18, MAX)},
    // provisional, not norms
    {1, S(121, 140), NONE, 1520, Cl(0, MAX), OC(8, 10)},
    {2, S(121, 140), NONE, 1520, Cl(0, MAX), OC(10, 16)},
    {3, S(121, 140), NONE, 1520, Cl(0, MAX), OC(16, 18)},
    {4, S(121, 140), NONE, 1520, Cl(0, MAX), OC(18, MAX)},
    // provisional, not norms
    {1, S(121, 140), NONE, 1524, Cl(0, MAX), OC(6, 8)},
    {2, S(121, 140), NONE, 1524, Cl(0, MAX), OC(8, 12)},
    {3, S(121, 140), NONE, 1524, Cl(0, MAX), OC(12, 14)},
    {4, S(121, 140), NONE, 1524, Cl(0, MAX), OC(14, MAX)},
    // provisional, not norms
    {1, S(121, 140), NONE, 1530, Cl(0, MAX), OC(4, 6)},
    {2, S(121, 140), NONE, 1530, Cl(0, MAX), OC(6, 8)},
    {3, S(121, 140), NONE, 1530, Cl(0, MAX), OC(8, 10)},
    {4, S(121, 140), NONE, 1530, Cl(0, MAX), OC(10, MAX)},
    // provisional, not norms
    {1, S(101, 120), S(81, 90), 1535, Cl(0, MAX), OC(4, 5)},
    {2, S(101, 120), S(81, 90), 1535, Cl(0, MAX), OC(5, 6)},
    {3, S(101, 120), S(81, 90), 1535, Cl(0, MAX), OC(6, 8)},
    {4, S(101, 120), S(81, 90), 1535, Cl(0, MAX), OC(8, MAX)},
    // provisional, not norms
    {1, S(101, 120), S(81, 90), 1520, Cl(0, MAX), OC(8, 12)},
    {2, S(101, 120), S(81, 90), 1520, Cl(0, MAX), OC(12, 18)},
    {3, S(101, 120), S(81, 90), 1520, Cl(0, MAX), OC(18, 20)},
    {4, S(101, 120), S(81, 90), 1520, Cl(0, MAX), OC(20, MAX)},
    // provisional, not norms
    {1, S(101, 120), S(81, 90), 1524, Cl(0, MAX), OC(8, 10)},
    {2, S(101, 120), S(81, 90), 1524, Cl(0, MAX), OC(10, 14)},
    {3, S(101, 120), S(81, 90), 1524, Cl(0, MAX), OC(14, 16)},
    {4, S(101, 120), S(81, 90), 1524, Cl(0, MAX), OC(16, MAX)},
    // provisional, not norms
    {1, S(101, 120), S(81, 90), 1530, Cl(0, MAX), OC(6, 8)},
    {2, S(101, 120), S(81, 90), 1530, Cl(0, MAX), OC(8, 10)},
    {3, S(101, 120), S(81, 90), 1530, Cl(0, MAX), OC(10, 12)},
    {4, S(101, 120), S(81, 90), 1530, Cl(0, MAX), OC(12, MAX)},
    // provisional, not norms
    {1, S(61, 100), S(61, 80), 1520, Cl(0, MAX), OC(8, 14)},
    {2, S(61, 100), S(61, 80), 1520, Cl(0, MAX), OC(14, 20)},
    {3, S(61, 100), S(61, 80), 1520, Cl(0, MAX), OC(20, 24)},
    {4, S(61, 100), S(61, 80), 1520, Cl(0, MAX), OC(24, MAX)},
    // provisional, not norms
    {1, S(61, 100), S(61, 80), 1524, Cl(0, MAX), OC(8, 12)},
    {2, S(61, 100), S(61, 80), 1524, Cl(0, MAX), OC(12, 18)},
    {3, S(61, 100), S(61, 80), 1524, Cl(0, MAX), OC(18, 20)},
    {4, S(61, 100), S(61, 80), 1524, Cl(0, MAX), OC(20, MAX)},
    // provisional, not norms
    {1, S(61, 100), S(61, 80), 1530, Cl(0, MAX), OC(8, 10)},
    {2, S(61, 100), S(61, 80), 1530, Cl(0, MAX), OC(10, 12)},
    {3, S(61, 100), S(61, 80), 1530, Cl(0, MAX), OC(12, 14)},
    {4, S(61, 100), S(61, 80), 1530, Cl(0, MAX), OC(14, MAX)},
    // provisional, not norms
    {1, S(61, 100), S(61, 80), 1535, Cl(0, MAX), OC(5, 7)},
    {2, S(61, 100), S(61, 80), 1535, Cl(0, MAX), OC(7, 8)},
    {3, S(61, 100), S(61, 80), 1535, Cl(0, MAX), OC(8, 10)},
    {4, S(61, 100), S(61, 80), 1535, Cl(0, MAX), OC(10, MAX)},
    // provisional, not norms
    {1, S(26, 60), S(26, 60), 1520, Cl(0, MAX), OC(9, 16)},
    {2, S(26, 60), S(26, 60), 1520, Cl(0, MAX), OC(16, 24)},
    {3, S(26, 60), S(26, 60), 1520, Cl(0, MAX), OC(24, 26)},
    {4, S(26, 60), S(26, 60), 1520, Cl(0, MAX), OC(26, MAX)},
    // provisional, not norms
    {1, S(26, 60), S(26, 60), 1524, Cl(0, MAX), OC(9, 14)},
    {2, S(26, 60), S(26, 60), 1524, Cl(0, MAX), OC(14, 20)},
    {3, S(26, 60), S(26, 60), 1524, Cl(0, MAX), OC(20, 22)},
    {4, S(26, 60), S(26, 60), 1524, Cl(0, MAX), OC(22, MAX)},
    {1, S(26, 60), S(26, 60), 1530, Cl(0, MAX), OC(9, 14)},
    {2, S(26, 60), S(26, 60), 1530, Cl(0, MAX), OC(14, 16)},
    {4, S(26, 60), S(26, 60), 1530, Cl(0, MAX), OC(16, MAX)},
    // provisional, not norms
    {1, S(26, 60), S(26, 60), 1535, Cl(0, MAX), OC(5, 8)},
    {2, S(26, 60), S(26, 60), 1535, Cl(0, MAX), OC(8, 10)},
    {3, S(26, 60), S(26, 60), 1535, Cl(0, MAX), OC(10, 12)},
    {4, S(26, 60), S(26, 60), 1535, Cl(0, MAX), OC(12, MAX)},
    // provisional, not norms
    {1, S(26, 60), S(26, 60), 1540, Cl(0, MAX), OC(5, 6)},
    {2, S(26, 60), S(26, 60), 1540, Cl(0, MAX), OC(6, 7)},
    {4, S(26, 60), S(26, 60), 1540, Cl(0, MAX), OC(7, MAX)},
    {1, S(0, 25), S(0, 25), 1520, Cl(0, MAX), OC(9, 18)},
    {2, S(0, 25), S(0, 25), 1520, Cl(0, MAX), OC(18, 26)},
    {3, S(0, 25), S(0, 25), 1520, Cl(0, MAX), OC(26, 28)},
    {4, S(0, 25), S(0, 25), 1520, Cl(0, MAX), OC(28, MAX)},
    {1, S(0, 25), S(0, 25), 1524, Cl(0, MAX), OC(9, 14)},
    {2, S(0, 25), S(0, 25), 1524, Cl(0, MAX), OC(14, 22)},
    {3, S(0, 25), S(0, 25), 1524, Cl(0, MAX), OC(22, 24)},
    {4, S(0, 25), S(0, 25), 1524, Cl(0, MAX), OC(24, MAX)},
    {1, S(0, 25), S(0, 25), 1530, Cl(0, MAX), OC(9, 14)},
    {2, S(0, 25), S(0, 25), 1530, Cl(0, MAX), OC(14, 16)},
    {3, S(0, 25), S(0, 25), 1530, Cl(0, MAX), OC(16, 18)},
    {4, S(0, 25), S(0, 25), 1530, Cl(0, MAX), OC(18, MAX)},
    {1, S(0, 25), S(0, 25), 1535, Cl(0, MAX), OC(5, 10)},
    {2, S(0, 25), S(0, 25), 1535, Cl(0, MAX), OC(10, 11)},
    {3, S(0, 25), S(0, 25), 1535, Cl(0, MAX), OC(11, 13)},
    {4, S(0, 25), S(0, 25), 1535, Cl(0, MAX), OC(13, MAX)},
    {1, S(0, 25), S(0, 25), 1540, Cl(0, MAX), OC(5, 7)},
    {2, S(0, 25), S(0, 25), 1540, Cl(0, MAX), OC(7, 8)},
    {4, S(0, 25), S(0, 25), 1540, Cl(0, MAX), OC(8, MAX)},
};

// The radius is Cl(0, MAX) in each row, so here it does not choose between rows. Groups differ in
// length: nominal 1540 has no degree 3, and for passenger 61 to 100 its degree goes from 2 at a
// widening of 8 straight to 4 above it. Rows therefore have to be found by their fields and not by
// counting three to a group.
constexpr VNominalRadiusDegreeNorm kGaugeWideningNormsB[] = {
    {2, S(101, 140), S(81, 90), 1520, Cl(0, MAX), OC(8, 14)},
    {3, S(101, 140), S(81, 90), 1520, Cl(0, MAX), OC(14, 16)},
    {4, S(101, 140), S(81, 90), 1520, Cl(0, MAX), OC(16, MAX)},
    // provisional, not norms
    {2, S(101, 140), S(81, 90), 1524, Cl(0, MAX), OC(6, 10)},
    {3, S(101, 140), S(81, 90), 1524, Cl(0, MAX), OC(10, 12)},
    {4, S(101, 140), S(81, 90), 1524, Cl(0, MAX), OC(12, MAX)},
    // provisional, not norms
    {2, S(101, 140), S(81, 90), 1530, Cl(0, MAX), OC(4, 6)},
    {3, S(101, 140), S(81, 90), 1530, Cl(0, MAX), OC(6, 8)},
    {4, S(101, 140), S(81, 90), 1530, Cl(0, MAX), OC(8, MAX)},
    // provisional, not norms
    {2, S(101, 140), S(81, 90), 1535, Cl(0, MAX), OC(3, 4)},
    {3, S(101, 140), S(81, 90), 1535, Cl(0, MAX), OC(4, 6)},
    {4, S(101, 140), S(81, 90), 1535, Cl(0, MAX), OC(6, MAX)},
    {4, S(101, 140), S(81, 90), 1540, Cl(0, MAX), OC(6, MAX)},
    // provisional, not norms
    {2, S(61, 100), S(61, 80), 1520, Cl(0, MAX), OC(8, 18)},
    {3, S(61, 100), S(61, 80), 1520, Cl(0, MAX), OC(18, 20)},
    {4, S(61, 100), S(61, 80), 1520, Cl(0, MAX), OC(20, MAX)},
    // provisional, not norms
    {2, S(61, 100), S(61, 80), 1524, Cl(0, MAX), OC(8, 14)},
    {3, S(61, 100), S(61, 80), 1524, Cl(0, MAX), OC(14, 16)},
    {4, S(61, 100), S(61, 80), 1524, Cl(0, MAX), OC(16, MAX)},
    // provisional, not norms
    {2, S(61, 100), S(61, 80), 1530, Cl(0, MAX), OC(6, 10)},
    {3, S(61, 100), S(61, 80), 1530, Cl(0, MAX), OC(10, 12)},
    {4, S(61, 100), S(61, 80), 1530, Cl(0, MAX), OC(12, MAX)},
    // provisional, not norms
    {2, S(61, 100), S(61, 80), 1535, Cl(0, MAX), OC(4, 8)},
    {3, S(61, 100), S(61, 80), 1535, Cl(0, MAX), OC(8, 10)},
    {4, S(61, 100), S(61, 80), 1535, Cl(0, MAX), OC(10, MAX)},
    {2, S(61, 100), S(61, 80), 1540, Cl(0, MAX), OC(6, 8)},
    {4, S(61, 100), S(61, 80), 1540, Cl(0, MAX), OC(8, MAX)},
    // provisional, not norms
    {2, S(26, 60), S(26, 60), 1520, Cl(0, MAX), OC(10, 24)},
    {3, S(26, 60), S(26, 60), 1520, Cl(0, MAX), OC(24, 26)},
    {4, S(26, 60), S(26, 60), 1520, Cl(0, MAX), OC(26, MAX)},
    // provisional, not norms
    {2, S(26, 60), S(26, 60), 1524, Cl(0, MAX), OC(9, 20)},
    {3, S(26, 60), S(26, 60), 1524, Cl(0, MAX), OC(20, 22)},
    {4, S(26, 60), S(26, 60), 1524, Cl(0, MAX), OC(22, MAX)},
    // provisional, not norms
    {2, S(26, 60), S(26, 60), 1530, Cl(0, MAX), OC(9, 14)},
    {3, S(26, 60), S(26, 60), 1530, Cl(0, MAX), OC(14, 16)},
    {4, S(26, 60), S(26, 60), 1530, Cl(0, MAX), OC(16, MAX)},
    // provisional, not norms
    {2, S(26, 60), S(26, 60), 1535, Cl(0, MAX), OC(5, 10)},
    {3, S(26, 60), S(26, 60), 1535, Cl(0, MAX), OC(10, 12)},
    {4, S(26, 60), S(26, 60), 1535, Cl(0, MAX), OC(12, MAX)},
    // provisional, not norms
    {2, S(26, 60), S(26, 60), 1540, Cl(0, MAX), OC(5, 7)},
    {4, S(26, 60), S(26, 60), 1540, Cl(0, MAX), OC(7, MAX)},
    {2, S(0, 25), S(0, 25), 1520, Cl(0, MAX), OC(10, 26)},
    {3, S(0, 25), S(0, 25), 1520, Cl(0, MAX), OC(26, 28)},
    {4, S(0, 25), S(0, 25), 1520, Cl(0, MAX), OC(28, MAX)},
    // provisional, not norms
    {2, S(0, 25), S(0, 25), 1524, Cl(0, MAX), OC(9, 22)},
    {3, S(0, 25), S(0, 25), 1524, Cl(0, MAX), OC(22, 24)},
    {4, S(0, 25), S(0, 25), 1524, Cl(0, MAX), OC(24, MAX)},
    // provisional, not norms
    {2, S(0, 25), S(0, 25), 1530, Cl(0, MAX), OC(9, 16)},
    {3, S(0, 25), S(0, 25), 1530, Cl(0, MAX), OC(16, 18)},
    {4, S(0, 25), S(0, 25), 1530, Cl(0, MAX), OC(18, MAX)},
    // provisional, not norms
    {2, S(0, 25), S(0, 25), 1535, Cl(0, MAX), OC(5, 11)},
    {3, S(0, 25), S(0, 25), 1535, Cl(0, MAX), OC(11, 13)},
    {4, S(0, 25), S(0, 25), 1535, Cl(0, MAX), OC(13, MAX)},
    {4, S(0, 25), S(0, 25), 1540, Cl(0, MAX), OC(8, MAX)},
};

// Bands share their written bounds, and SAbove keeps them apart by excluding the lower one: speed
// 80 belongs to (60, 80] with the range above 6, speed 81 to (80, 250] with the range above 5.
// Speeds of 25 and below are in no band. The value's lower end is open too, so exactly 8 at speed
// 60 does not match, while 8.1 does.
constexpr VSpeedThreshold kSpeedThresholds1[] = {
    {SAbove(80, 250), OC(5, MAX)},
    {SAbove(60, 80), OC(6, MAX)},
    {SAbove(40, 60), OC(8, MAX)},
    {SAbove(25, 40), OC(9, MAX)},
};

// Both ends of these bands are included, so neighbours start one higher: 140 is in the second row
// and 141 in the first. That leaves no gap for whole-number speeds only. The value must be above
// the bound: at speed 140, 15 is outside the range and 15.1 is in it; at 141, 10.1 already is.
constexpr VSpeedThreshold kSpeedThresholds2[] = {
    {S(141, 250), OC(10, MAX)},
    {S(101, 140), OC(15, MAX)},
    {S(61, 100), OC(20, MAX)},
    {S(0, 60), OC(25, MAX)},
};

// The value's lower end is closed, unlike in the two tables before: at speed 130 a value of
// exactly 2.5 is in the range. The bound rises by 0.5 from each band to the next slower one, from
// 2 to 5. The slowest band starts at 1, so speed 0 finds no row.
constexpr VSpeedThreshold kSpeedThresholds3[] = {
    {S(141, 250), Cl(2, MAX)},   {S(121, 140), Cl(2.5, MAX)}, {S(101, 120), Cl(3, MAX)}, {S(81, 100), Cl(3.5, MAX)},
    {S(61, 80), Cl(4, MAX)},     {S(26, 60), Cl(4.5, MAX)},   {S(1, 25), Cl(5, MAX)},
};

// Equals kSpeedThresholds3 up to speed 120; above that, one band with the bound 2.5 takes the
// place of two. At speed 150 a value of 2.2 is thus in the range of that table and outside this
// one, while at 130 both start at 2.5.
constexpr VSpeedThreshold kSpeedThresholds4[] = {
    {S(121, 250), Cl(2.5, MAX)}, {S(101, 120), Cl(3, MAX)}, {S(81, 100), Cl(3.5, MAX)},
    {S(61, 80), Cl(4, MAX)},     {S(26, 60), Cl(4.5, MAX)}, {S(1, 25), Cl(5, MAX)},
};

// Passenger band, freight band, radius, limit.
constexpr VRadiusSpeedLimit kRadiusSpeedLimitsA[] = {
    {S(201, 250), NONE, OC(0, 350), 4},          {S(141, 200), NONE, OC(0, 350), 6},
    {S(101, 140), NONE, OC(0, 350), 15},         {S(61, 100), S(61, 80), OC(0, 350), 18},
    {S(51, 60), S(51, 60), OC(0, 350), 20},      {S(0, 50), S(0, 50), OC(0, 350), MAX},
    {S(201, 250), NONE, OC(350, MAX), 4},        {S(141, 200), NONE, OC(350, MAX), 6},
    {S(101, 140), NONE, OC(350, MAX), 15},       {S(81, 100), S(61, 80), OC(350, MAX), 18},
    {S(51, 80), S(51, 60), OC(350, MAX), 20},    {S(0, 50), S(0, 50), OC(350, MAX), MAX},
};

// Selected by passenger speed and radius; the freight column is NONE throughout. The rows come in
// two halves, radius (0, 350] and then (350, MAX], so exactly 350 belongs to the first. The speed
// bands of the halves differ: at speed 60 a radius of 300 gives the limit 15 and one of 400 gives
// 20, while at speed 75 both give 15.
constexpr VRadiusSpeedLimit kRadiusSpeedLimitsB[] = {
    {S(201, 250), NONE, OC(0, 350), 4},   {S(141, 200), NONE, OC(0, 350), 6},   {S(51, 140), NONE, OC(0, 350), 15},
    {S(0, 50), NONE, OC(0, 350), MAX},    {S(201, 250), NONE, OC(350, MAX), 4}, {S(141, 200), NONE, OC(350, MAX), 6},
    {S(71, 140), NONE, OC(350, MAX), 15}, {S(51, 70), NONE, OC(350, MAX), 20},  {S(0, 50), NONE, OC(350, MAX), MAX},
};

// Category, radius, values 1 to 4.
constexpr VAnpNorm kAnpNorms[] = {
    {0, Cl(0, MAX), 0.7, 0.9, 0.65, 0.6},       // пасс
    {1, Cl(0, MAX), 0.7, 0.9, 0.65, 0.6},       // груз
    {2, Cl(0, MAX), 0.7, 0.9, 0.65, 0.6},       // прж
    {3, Cl(0, MAX), 0.3, 0.5, 0.3, 0.6},        // ср взв
    {4, CO(0, 1600), 0.7, 0.9, 0.67, 0.6},      // сапсан
    {4, CO(1600, 3000), 0.8, 1, 0.77, 0.6},     // сапсан
    {4, CO(3000, MAX), 0.9, 1.1, 0.87, 0.6},    // сапсан
    {5, Cl(0, MAX), 1.2, 1.4, 1.1, 0.6},        // стриж
    {6, OC(0, 400), 0.7, 0.9, 0.67, 0.6},       // ласточка
    {6, OC(400, MAX), 0.9, 1.1, 0.87, 0.6},     // ласточка
    {7, Cl(0, MAX), 1, 1.2, 0.95, 0.6},         // аллегро
    {8, Cl(0, MAX), 1.5, 1.7, 1.4, 0.9},        // аллегро с нк
    {9, Cl(0, MAX), 0.7, 0.9, 0.65, 0.6},       // н.эксп.
    {10, Cl(0, MAX), 1, 1.2, 0.95, 0.6},        // тальго
    {11, Cl(0, MAX), 0.7, 0.9, 0.65, 0.6},      // груз. до 120
    {12, Cl(0, MAX), 0.7, 0.9, 0.65, 0.6},      // груз. до 140
    {13, Cl(0, MAX), 0.7, 0.9, 0.65, 0.6},      // эксперимент
};

// The first number rises from row to row, from 0 to 120, and each of the other five columns falls,
// as the first of them goes 34, 30, 25, 20, 16. A row holds no upper end, so its reach is known
// only from the row after it, and the order of the rows is part of the data.
constexpr VSpeedStepValues kSpeedStepValues[] = {
    {0, 34, 34, 34, 49, 64}, {15, 30, 25, 30, 40, 50}, {40, 25, 20, 25, 35, 40},
    {60, 20, 16, 20, 25, 35}, {120, 16, 12, 15, 15, 25},
};

// The value rises down the table and none of the four speed columns rises with it. The steps in
// the value are uneven, 0.1 up to 1.2 and then 0.2 to 1.4, so a row number cannot be worked out
// from a value. Values such as 0.7 have no exact binary form, so a test for equality with a
// computed value can miss.
constexpr VValueSpeeds kValueSpeedSteps[] = {
    {0.7, 250, 90, 120, 140}, {0.8, 220, 90, 120, 140}, {0.9, 200, 90, 120, 140}, {1, 180, 90, 120, 140},
    {1.1, 160, 90, 120, 140}, {1.2, 140, 90, 120, 140}, {1.4, 120, 90, 90, 90},   {1.5, 110, 90, 90, 90},
    {1.6, 100, 90, 90, 90},   {1.7, 95, 90, 90, 90},    {1.8, 90, 85, 85, 85},    {1.9, 85, 80, 80, 80},
    {2.1, 80, 75, 75, 75},    {2.3, 75, 70, 70, 70},    {2.5, 70, 65, 65, 65},    {2.7, 65, 60, 60, 60},
    {2.9, 55, 55, 55, 55},    {3, 50, 50, 50, 50},      {3.1, 40, 40, 40, 40},    {3.2, 25, 25, 25, 25},
};

}  // namespace

// A span copies nothing: it points at the array, which lives as long as the program, and takes its
// length from it, so a new row needs no change here. constinit fixes it at compile time, so static
// initialisers elsewhere may read it in whatever order they run. The ranges in this table leave
// gaps: interval 1 has 24 to 25, 33 to 35, 37 to 40 and 46 to 50, so 30 matches no row.
constinit const std::span<const VSpeedBandNorm> SPEED_BAND_NORMS{kSpeedBandNorms};

// A value under the closed lower bound of degree 3 finds no row: for passenger 100, 10.9 has none,
// 11 and 20 are degree 3 and 20.1 is degree 4. A speed has to be tested against its own column: 85
// as a passenger speed is in [61, 120], but as a freight speed in [81, 90], where degree 4 starts
// above 15 and not 20.
constinit const std::span<const VDegreeNorm> DEGREE_3_4_NORMS{kDegree34Norms};
// The three ranges of a row are graded apart, so one number can mean different degrees. At
// passenger 130 the number 14 is degree 2 as value1 by (10, 16], degree 3 as value2 by (12, 16]
// and degree 2 as value3 by (11, 15]. The slowest band has no degrees 1 and 2: there value3 = 30
// gives degree 0, 40 gives 3 and 46 gives 4.
constinit const std::span<const VTripleDegreeNorm> TRIPLE_DEGREE_NORMS_A{kTripleDegreeNormsA};
// Freight 85 shows why the two triple tables cannot stand in for each other: table A holds it
// beside passenger 61 to 120, where value1 = 22 is degree 3, and this one beside passenger 121 to
// 140, where 22 is degree 4.
constinit const std::span<const VTripleDegreeNorm> TRIPLE_DEGREE_NORMS_B{kTripleDegreeNormsB};
// The nominal is part of the key, and one between the stored ones, such as 1522, has no row. At
// passenger 130 a narrowing of 9 is degree 4 for 1520 and 1524, degree 2 for 1535 by (8, 10] and
// degree 1 for 1540 by [4, 10].
constinit const std::span<const VNominalDegreeNorm> GAUGE_NARROWING_NORMS_A{kGaugeNarrowingNormsA};
// Similar bounds mean another degree than in table A: at nominal 1520 and passenger 100 a
// narrowing of 5 is degree 1 there by [4, 6] and degree 2 here by (4, 6], while exactly 4 is
// degree 1 there and finds no row here.
constinit const std::span<const VNominalDegreeNorm> GAUGE_NARROWING_NORMS_B{kGaugeNarrowingNormsB};
// The length picks the class in which the value is graded, with 20 and 40 in the shorter class. At
// passenger 130 a value of 20 is degree 3 for a length of 15, and degree 2 for a length of 30, by
// the range (15, 25] in both cases. The class (40, 60] exists only from passenger 141 up, and
// freight is NONE in each row.
constinit const std::span<const VLengthDegreeNorm> LENGTH_DEGREE_NORMS_A{kLengthDegreeNormsA};
// Lengths end at 40, so a length of 45 has no row. At passenger 30 a value of 45 is degree 3 for a
// length of 10, by (40, 50], and degree 2 for a length of 30, by (30, 50]. That band stores the
// longer class first, so the class has to be read from the row and not from its place.
constinit const std::span<const VLengthDegreeNorm> LENGTH_DEGREE_NORMS_B{kLengthDegreeNormsB};
// The radius splits the rows only for passenger 141 to 200; elsewhere it is [0, MAX]. At passenger
// 180 a widening of 13 is degree 3 for a radius of 3000, by (12, 14], and degree 2 for 2999, by
// (9, 14]. Some groups have no degree 3: at nominal 1530 and passenger 50, a widening of 16 is
// degree 2 and 16.1 is degree 4.
constinit const std::span<const VNominalRadiusDegreeNorm> GAUGE_WIDENING_NORMS_A{kGaugeWideningNormsA};
// Splits the fast bands otherwise than table A, so the two disagree on the same input: at nominal
// 1520 and passenger 110 a widening of 17 is degree 2 there, by (12, 18], and degree 4 here, where
// that degree starts above 16.
constinit const std::span<const VNominalRadiusDegreeNorm> GAUGE_WIDENING_NORMS_B{kGaugeWideningNormsB};

// The four threshold tables share a row type but not a rule for the bound: tables 1 and 2 leave it
// out, 3 and 4 include it. A lookup has to ask the range itself, since a fixed greater-than would
// drop exactly 3 at speed 110 from tables 3 and 4.
constinit const std::span<const VSpeedThreshold> SPEED_THRESHOLDS_1{kSpeedThresholds1};
constinit const std::span<const VSpeedThreshold> SPEED_THRESHOLDS_2{kSpeedThresholds2};
constinit const std::span<const VSpeedThreshold> SPEED_THRESHOLDS_3{kSpeedThresholds3};
constinit const std::span<const VSpeedThreshold> SPEED_THRESHOLDS_4{kSpeedThresholds4};
// The last field is a plain limit and not a range; for speeds up to 50 it is MAX, the largest norm
// value. Passenger and freight bands part above a radius of 350: a passenger speed of 70 is in
// [51, 80] with the limit 20, a freight speed of 70 in [61, 80] with 18. Up to 350 both give 18.
constinit const std::span<const VRadiusSpeedLimit> RADIUS_SPEED_LIMITS_A{kRadiusSpeedLimitsA};
// At passenger 70 and a radius of 300 the limit is 15 here and 18 in table A; from 101 up, and at
// 50 or below, the two agree.
constinit const std::span<const VRadiusSpeedLimit> RADIUS_SPEED_LIMITS_B{kRadiusSpeedLimitsB};

// A category cannot serve as an index: 4 has three rows and 6 has two, split by radius, so
// category 5 stands at index 7. The shared bounds fall on different sides: in category 4 a radius
// of 1600 belongs to the second row, which gives 0.8, 1, 0.77 and 0.6, while in category 6 a
// radius of 400 stays in the first.
constinit const std::span<const VAnpNorm> ANP_NORMS{kAnpNorms};
constinit const std::span<const VSpeedStepValues> SPEED_STEP_VALUES{kSpeedStepValues};
// A value between two rows, such as 1.3, has no speeds of its own: the rows around it give 140 and
// 120 in the first speed column, and 120 and 90 in the third. Below 0.7 and above 3.2 the table
// holds nothing.
constinit const std::span<const VValueSpeeds> VALUE_SPEED_STEPS{kValueSpeedSteps};
