// The per-sample conditions of the overstep searches: their bounds and
// rounding, the options they read and when, and the impulse norms.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "calclib/oversteps/overstepconditions.h"
#include "calclib/overstepsupport.h"

using calctest::CalcOption;

namespace {

using Make = std::function<std::unique_ptr<VOverstepCondition>()>;

// Returns a factory and does not build the condition yet. Some conditions read their options in
// the constructor, so construction has to wait until the option of the case is set. The arguments
// are captured by value and outlive the call.
template <class C, class... A>
Make Build(A... arguments) {
    return [=] { return std::make_unique<C>(arguments...); };
}

Make Canting(double level, bool onCurveSide) { return Build<VCantingCondition>(level, onCurveSide); }

// For conditions that are built without arguments and take their norm through a field. The lambda
// returns a pointer to the concrete class, which std::function converts to the base pointer.
template <class C>
Make WithNorm(double norm) {
    return [norm] {
        auto condition = std::make_unique<C>();
        condition->norm = norm;
        return condition;
    };
}

// The base code selects the norm or the option to use, and the speed selects the norm within that
// base. Both must be set before Check is called.
Make Impulse(std::int32_t base, std::int32_t speed) {
    return [base, speed] {
        auto condition = std::make_unique<VImpulseCondition>();
        condition->baseCode = base;
        condition->speed = speed;
        return condition;
    };
}

Make SummaryCondition(std::int64_t level) {
    return [level] {
        auto condition = std::make_unique<VSummmaryAccelerationCondition>();
        condition->level = level;
        return condition;
    };
}

// Holds bare pointers, which is enough because the table fills them with string literals.
struct Option {
    const wchar_t* key;
    const wchar_t* value;
};

TEST(OverstepConditions, Rules) {
    // The highest speed is exactly 140 in the first set and 141 in the second, where it stands in
    // the third category while passengers have none. Acceleration counts only above 140 km/h and
    // above 0.2 in magnitude, both strictly.
    const VSpeeds at140 = MakeSpeeds(140, 90), at141 = MakeSpeeds(-1, 90, 141);
    // The cant values are hundredths: 1.64 is just above 100/61 = 1.639, and 9.09 just below
    // 100/11 = 9.091. The upper bound is the same in all rows, while the lower one is relaxed to
    // admit 3.2 only at level 90 off the curve side.
    const struct {
        const char* what;
        Make make;
        // Some values are rounded before the comparison. A gauge difference of 5.4 counts as 5 and
        // 5.5 as 6. A conicity of 0.404 counts as 0.40 and stays at the threshold, while 0.406
        // counts as 0.41 and exceeds it. The sign is ignored in both.
        double value;
        // For the control conditions the deviation from the norm decides, in percent and in both
        // directions: at norm 10 a mean of 11 is off by exactly 10 % and passes, while 8.9 is off
        // by 11 %. With a norm of 0 no percentage exists, and a deviation other than 0 counts.
        bool holds;
        // Left out by the rows whose outcome does not depend on an option.
        std::optional<Option> option = std::nullopt;
    } cases[] = {
        {"horizontal acceleration at 140 km/h", Build<VAccelerationHorizontalCondition>(at140), 0.5, false},
        {"horizontal acceleration at |v| 0.2", Build<VAccelerationHorizontalCondition>(at141), -0.2, false},
        {"horizontal acceleration above both", Build<VAccelerationHorizontalCondition>(at141), -0.21, true},
        {"horizontal acceleration, no speeds", Build<VAccelerationHorizontalCondition>(VSpeeds()), 9, false},
        {"vertical acceleration at 140 km/h", Build<VAccelerationVerticalCondition>(at140), 0.5, false},
        {"vertical acceleration at |v| 0.2", Build<VAccelerationVerticalCondition>(at141), 0.2, false},
        {"vertical acceleration above both", Build<VAccelerationVerticalCondition>(at141), 0.21, true},
        {"vertical acceleration, no speeds", Build<VAccelerationVerticalCondition>(VSpeeds()), -9, false},

        {"cant 3.2, level 90 off the curve side", Canting(90, false), 3.2, true},
        {"cant 3.3, level 90 off the curve side", Canting(90, false), 3.3, false},
        {"cant 3.2, level 90 on the curve side", Canting(90, true), 3.2, false},
        {"cant 1.6, level 90 on the curve side", Canting(90, true), 1.6, true},
        {"cant 3.2, level 85 off the curve side", Canting(85, false), 3.2, false},
        {"cant 1.6, level 85 off the curve side", Canting(85, false), 1.6, true},
        {"cant 1.64 just above 1:61", Canting(0, false), 1.64, false},
        {"cant 9.1, level 90 off", Canting(90, false), 9.1, true},
        {"cant 9.1, level 90 on", Canting(90, true), 9.1, true},
        {"cant 9.1, level 85 off", Canting(85, false), 9.1, true},
        {"cant 9.09 just below 1:11", Canting(90, false), 9.09, false},

        {"gauge difference 5.4 under ЦДИ-436/р", Build<VDiffWidthCondition>(false), 5.4, false,
         Option{L"MAX_DIFF_WIDTH", L"ЦДИ-436/р"}},
        {"gauge difference -5.5 under ЦДИ-436/р", Build<VDiffWidthCondition>(false), -5.5, true,
         Option{L"MAX_DIFF_WIDTH", L"ЦДИ-436/р"}},
        {"gauge difference 8.4 under 8", Build<VDiffWidthCondition>(false), 8.4, false,
         Option{L"MAX_DIFF_WIDTH", L"8"}},
        {"gauge difference 8.5 under 8", Build<VDiffWidthCondition>(false), 8.5, true, Option{L"MAX_DIFF_WIDTH", L"8"}},
        {"gauge difference 5.5, fixed threshold, option 8", Build<VDiffWidthCondition>(true), 5.5, true,
         Option{L"MAX_DIFF_WIDTH", L"8"}},

        {"conicity 0.404 at 0.4", Build<VEquivalentConicityCondition>(), 0.404, false,
         Option{L"EQUIVALENT_CONICITY_THRESHOLD", L"0.4"}},
        {"conicity 0.406 at 0.4", Build<VEquivalentConicityCondition>(), 0.406, true,
         Option{L"EQUIVALENT_CONICITY_THRESHOLD", L"0.4"}},
        {"conicity -0.406 at 0.4", Build<VEquivalentConicityCondition>(), -0.406, true,
         Option{L"EQUIVALENT_CONICITY_THRESHOLD", L"0.4"}},
        {"conicity 0.406 at 0.45", Build<VEquivalentConicityCondition>(), 0.406, false,
         Option{L"EQUIVALENT_CONICITY_THRESHOLD", L"0.45"}},

        {"wear mean 11 at norm 10", WithNorm<VControlWearMOCondition>(10), 11, false},
        {"wear mean 8.9 at norm 10", WithNorm<VControlWearMOCondition>(10), 8.9, true},
        {"cant mean 11 at norm 10", WithNorm<VControlCantingMOCondition>(10), 11, false},
        {"cant mean 11.1 at norm 10", WithNorm<VControlCantingMOCondition>(10), 11.1, true},
        {"cant deviation 11.5 at norm 10 (15 %)", WithNorm<VControlCantingSKOCondition>(10), 11.5, false},
        {"cant deviation 11.6 at norm 10 (16 %)", WithNorm<VControlCantingSKOCondition>(10), 11.6, true},
        {"cant deviation 8.4 at norm 10 (16 %)", WithNorm<VControlCantingSKOCondition>(10), 8.4, true},
        {"cant deviation 0.1 at norm 0", WithNorm<VControlCantingSKOCondition>(0), 0.1, true},
        {"cant deviation 0 at norm 0", WithNorm<VControlCantingSKOCondition>(0), 0, false},

        {"impulse base 7 at 100 km/h, 0.9", Impulse(7, 100), 0.9, false},
        {"impulse base 7 at 100 km/h, 0.91", Impulse(7, 100), 0.91, true},
        {"impulse base 15 at 60 km/h, 1.3", Impulse(15, 60), 1.3, false},
        {"impulse base 2 at 251 km/h: no norm", Impulse(2, 251), 0.01, true},
        {"impulse base 2 at 251 km/h, 0", Impulse(2, 251), 0, false},
        {"impulse base 10, 2 at the threshold 2", Impulse(10, 100), 2, false,
         Option{L"IMPULSE_THRESHOLD10", L"2"}},
        {"impulse base 10, 2.1 above the threshold 2", Impulse(10, 100), 2.1, true,
         Option{L"IMPULSE_THRESHOLD10", L"2"}},

        {"summary 1.1 at level 1", SummaryCondition(1), 1.1, true},
        {"summary 1.1 at level 2", SummaryCondition(2), 1.1, false},
        {"summary 2.3 at level 2", SummaryCondition(2), 2.3, true},
        {"summary 2.3 at level 3", SummaryCondition(3), 2.3, false},
        {"summary 3.0 at level 3", SummaryCondition(3), 3.0, true},
        {"summary 3.0 at level 4", SummaryCondition(4), 3.0, false},
        {"summary 3.01 at level 4", SummaryCondition(4), 3.01, true},
        {"summary 3.01 at level 3", SummaryCondition(3), 3.01, false},
        {"summary 1.0 at level 7, read as 1", SummaryCondition(7), 1.0, true},
        {"summary 1.2 at level 0, read as 1", SummaryCondition(0), 1.2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<CalcOption> option;
        // The option must be set before the factory runs, and it stays in force until the end of
        // the iteration, so it also covers conditions that read it during Check.
        if (c.option) option.emplace(c.option->key, c.option->value);
        // The length of the run never matters.
        for (double length : {0.0, 1e6}) EXPECT_EQ(c.make()->Check(c.value, length), c.holds);
    }
}

TEST(OverstepConditions, ImpulseNorms) {
    // The upper end of a speed band belongs to the band: base 7 allows 0.9 at 100 km/h and 0.8
    // from 101. Likewise base 15 goes from 1.3 at 60 to 1.2 at 61, and from 1.0 at 200 to 0.9 at
    // 201.
    const struct {
        std::int32_t base, speed;
        double from, to;
    } cases[] = {
        {7, 100, 0.15, 0.9}, {7, 101, 0.1, 0.8},  {2, 0, 0.05, 0.6},  {15, 60, 0.3, 1.3}, {15, 61, 0.2, 1.2},
        {2, 140, 0.03, 0.4}, {7, 141, 0.08, 0.7}, {15, 200, 0.1, 1.0}, {2, 250, 0.01, 0.2}, {15, 201, 0.07, 0.9},
        // No norm: the 1.0 m base, no speed, above 250 km/h, an unknown base.
        {10, 100, 0, 0},     {2, 251, 0, 0},      {7, -1, 0, 0},      {3, 100, 0, 0},
    };
    for (const auto& c : cases) {
        const VInterval norm = GetImpulseNorm(c.base, c.speed);
        // Both bounds are excluded, also when there is no norm. The interval from 0 to 0 is then
        // empty, which is why the impulse condition above holds for 0.01 without a norm.
        EXPECT_EQ(std::make_tuple(norm.from, norm.fromInclusive, norm.to, norm.toInclusive),
                  std::make_tuple(c.from, false, c.to, false))
            << c.base << " at " << c.speed;
    }
}

TEST(OverstepConditions, WhenTheOptionsAreRead) {
    // The 1.0 m impulse threshold at every check.
    VImpulseCondition impulse;
    impulse.baseCode = 10;
    impulse.speed = 120;
    {
        CalcOption threshold(L"IMPULSE_THRESHOLD10", L"2");
        // One and the same object gives different answers: 2.5 is above the threshold 2 but not
        // above 3. Caching the threshold in the object would break the second check.
        EXPECT_TRUE(impulse.Check(2.5, 0));
        CalcOption raised(L"IMPULSE_THRESHOLD10", L"3");
        EXPECT_FALSE(impulse.Check(2.5, 0));
    }
    // The gauge-difference limit and the conicity threshold when built.
    std::optional<VDiffWidthCondition> diffWidth;
    std::optional<VEquivalentConicityCondition> conicity;
    {
        CalcOption limit(L"MAX_DIFF_WIDTH", L"8");
        CalcOption threshold(L"EQUIVALENT_CONICITY_THRESHOLD", L"0.6");
        diffWidth.emplace(false);
        conicity.emplace();
    }
    CalcOption limit(L"MAX_DIFF_WIDTH", L"ЦДИ-436/р");
    CalcOption threshold(L"EQUIVALENT_CONICITY_THRESHOLD", L"0.4");
    // The object still uses the limit 8 it was built with, so 7 is allowed, although the option
    // has changed since. The conicity condition likewise keeps 0.6 and accepts 0.5.
    EXPECT_FALSE(diffWidth->Check(7, 0));
    EXPECT_FALSE(conicity->Check(0.5, 0));
    // Newly built conditions see the present options, and the same values now exceed the limits.
    // To apply a changed option, these two conditions have to be built again.
    EXPECT_TRUE(VDiffWidthCondition(false).Check(7, 0));
    EXPECT_TRUE(VEquivalentConicityCondition().Check(0.5, 0));
}

TEST(OverstepConditions, ThresholdsThatAreNoNumber) {
    {
        CalcOption threshold(L"EQUIVALENT_CONICITY_THRESHOLD", L"порог");
        // This option is read in the constructor, so a text that is no number already prevents the
        // condition from being built.
        EXPECT_THROW(VEquivalentConicityCondition(), std::runtime_error);
    }
    CalcOption threshold(L"IMPULSE_THRESHOLD10", L"");
    VImpulseCondition impulse;
    impulse.baseCode = 10;
    // Building the impulse condition succeeded, and the failure shows only in Check, where the
    // threshold is read. Callers have to expect the exception there.
    EXPECT_THROW(impulse.Check(1, 0), std::runtime_error);
    impulse.baseCode = 7;  // the other bases read no option
    impulse.speed = 100;
    // The unusable threshold is still set but plays no part: base 7 at 100 km/h takes its norm
    // from the table, and 1 is above 0.9.
    EXPECT_TRUE(impulse.Check(1, 0));
}

}  // namespace
