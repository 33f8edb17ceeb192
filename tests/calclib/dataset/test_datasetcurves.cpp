// The ride data set's situation, curve and straight markings, zero lines,
// plan elements, straights and the level from the curve marks, loaded by
// parameter code.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "calclib/aprinfofixture.h"
#include "baselib/text.h"
#include "calclib/dataset/dataset.h"
#include "common/test_support.h"
#include "calclib/overstepsupport.h"
#include "calclib/ridewriter.h"
#include "z7flib/parameterregistry.h"
#include "z7flib/z7support.h"
#include "calclib/aprinfo/situation.h"
#include "calclib/aprinfo/zeroline.h"
#include "calclib/plan/curvelist.h"
#include "calclib/plan/linemarks.h"
#include "calclib/plan/planelements.h"

using calctest::RideWriter;

namespace {

// The last curve mark sits at sample 300 and the tests read up to sample 200, so the ride has to
// stay longer than both.
constexpr std::size_t kCurveSamples = 400;

// A ride of 400 samples 1 m apart from 10000 m, on the fixture's way unless
// told otherwise, with what the test writes besides.
class CurvesRide {
public:
    // The writer is local to the constructor, so it is gone before Open reads the same path. A
    // default `more` is an empty function, which tests false and adds nothing.
    explicit CurvesRide(const std::function<void(RideWriter&)>& more = {}, bool aprinfo = true) {
        RideWriter ride(path);
        ride.Coordinates(calctest::CoordinatesFrom(10000, kCurveSamples));
        if (aprinfo) {
            VAprinfo way = calctest::MakeWay();
            ride.List(way, 10);
        }
        if (more) more(ride);
    }
    VDataSet& Open() {
        data.Open(VFilePath(z7test::W(path)), 1);
        // ASSERT_TRUE needs a function that returns void, so a failed open is only recorded here
        // and the test goes on with the data set.
        EXPECT_TRUE(data.GetFile().IsOpen());
        return data;
    }

    // The order of the members matters: path is built from folder, and data, declared last, is
    // destroyed before either.
    testing_support::TempFolder folder;
    std::string path = folder.File("ride.z7f");
    VDataSet data;
};

// Plan and level rise together from sample 100 to 150, stay at 40 and 60 until 250 and are back at
// 0 at 300. On the ride, sample 100 lies at 10100 m.
VCurve CurveWithMarks() {
    VCurve curve;
    const std::uint64_t at[] = {100, 150, 250, 300};
    const double plan[] = {0, 40, 40, 0}, level[] = {0, 60, 60, 0};
    for (int i = 0; i < 4; ++i) {
        curve.AddPlanMark(at[i], plan[i]);
        curve.AddLevelMark(at[i], level[i]);
    }
    return curve;
}

void WriteCurves(RideWriter& r, std::uint32_t block) {
    VCurveList curves;
    curves.Add(CurveWithMarks());
    r.List(curves, block);
}

class DataSetCurves : public testing::Test {
protected:
    // gtest builds a fixture object for each test, so the option is in place before the body runs
    // and lasts until it ends.
    calctest::DetectOption instruction{L"INSTRUCTION", L"ЦДИ-436/р"};
};

}  // namespace

// The situation loads the a-priori data first: a file that holds them
// always gives a situation.
TEST_F(DataSetCurves, SituationLoadsItsAprinfo) {
    CurvesRide ride;
    VDataSet& data = ride.Open();
    ASSERT_TRUE(data.Load(3)) << WStringToUTF8(data.GetErrorText());
    EXPECT_TRUE(data.IsLoaded(1));
    EXPECT_TRUE(data.IsLoaded(3));
    EXPECT_EQ(data.GetSituation().GetKmIndex(11500), 1u);
    EXPECT_EQ(data.GetSituation().GetDirCode(), L"10301");

    // Without block 10 the situation fails with the text of the a-priori data, the step it depends
    // on, and not with one of its own.
    CurvesRide bare({}, false);
    VDataSet& none = bare.Open();
    EXPECT_FALSE(none.Load(3));
    EXPECT_FALSE(none.IsLoaded(3));
    EXPECT_EQ(none.GetErrorText(), L"Не загружен параметр: Априорная информация (Отсутствует блок данных в файле)");
}

TEST_F(DataSetCurves, StoredMarkingsAndZeroLines) {
    // Block numbers are not parameter codes: the marks in block 22 come back through code 19,
    // while codes 22 and 23 give curve lists.
    CurvesRide ride([](RideWriter& r) {
        WriteCurves(r, 15);
        WriteCurves(r, 154);
        VLineMarkList marks;
        marks.Add({50});
        r.List(marks, 22);
        VAprinfoLevelCurve cant;
        cant.isThere = true;
        // The cant climbs from 0 to 60 over 50 m, so 10125, halfway along, must read 30.
        cant.label = {calctest::Mark(10100, 0), calctest::Mark(10150, 60)};
        VZeroLine line(std::vector<VAprinfoLevelCurve>{cant}, true);
        r.List(line, 225);
    });
    VDataSet& data = ride.Open();
    for (std::int32_t code : {19, 22, 23, 225}) {
        EXPECT_TRUE(data.Load(code)) << code;
        EXPECT_TRUE(data.IsLoaded(code)) << code;
    }
    EXPECT_EQ(data.GetLineMarks().At(0).index, 50u);
    EXPECT_EQ(data.GetCurveList(22).GetCount(), 1u);
    EXPECT_EQ(data.GetCurveList(23).At(0).planMark.size(), 4u);
    EXPECT_DOUBLE_EQ(data.GetZeroLine(225).GetValue(10125), 30);

    // No zero line was written for 224. The reason in brackets stops after its colon, and the test
    // expects exactly that.
    EXPECT_FALSE(data.Load(224));
    EXPECT_EQ(data.GetErrorText(), L"Не загружен параметр: " + std::wstring(GetParameterDescription(224)) +
                                       L" (Не удалось загрузить параметр из файла: )");
    EXPECT_EQ(z7test::ThrownMessage([&] { data.GetZeroLine(94); }),
              L"Параметр PLAN_ELEM_LIST не может быть возвращен как VZeroLine");
    // Three fields of the exception are compared, so it is caught by hand. ADD_FAILURE doesn't
    // throw, so it only reports a getter that returned.
    try {
        data.GetPlanElemList(224);
        ADD_FAILURE() << "224 gave a plan element list";
    } catch (const VSimpleException& e) {
        EXPECT_EQ(e.GetMessage(), L"Некорректный код параметра");
        EXPECT_EQ(e.GetDescription(), L"(224)");
        EXPECT_EQ(e.GetLocation(), L"VDataSet:1315");
    }
}

TEST_F(DataSetCurves, PlanElementsAndStraights) {
    CurvesRide ride([](RideWriter& r) {
        WriteCurves(r, 15);
        VLineMarkList marks;
        marks.Add({50});
        r.List(marks, 22);
    });
    VDataSet& data = ride.Open();
    ASSERT_TRUE(data.Load(94)) << WStringToUTF8(data.GetErrorText());
    EXPECT_TRUE(data.IsLoaded(94));
    const VPlanElemList& marked = data.GetPlanElemList(94);
    // The mark at 50 and the curve from 100 to 300 cut the ride into straight, straight, curve,
    // straight. Element 2 is thus the curve, starting at 10100 m, or km 10 + 100 m.
    ASSERT_EQ(marked.GetCount(), 4u);
    EXPECT_EQ(marked.At(2).type, 3);
    EXPECT_EQ(marked.At(2).range.start.km, 10);
    EXPECT_FLOAT_EQ(marked.At(2).range.start.m, 100);
    EXPECT_TRUE(marked.IsCurveAt(10200));

    // No model curves: one straight divided at the mark.
    ASSERT_TRUE(data.Load(98));
    EXPECT_EQ(data.GetPlanElemList(98).GetCount(), 2u);
    ASSERT_TRUE(data.Load(111));
    ASSERT_EQ(data.GetLines().GetCount(), 2u);
    EXPECT_EQ(data.GetLines().At(1).piece, 1);
}

TEST_F(DataSetCurves, LevelFromTheCurveMarks) {
    CurvesRide ride([](RideWriter& r) {
        WriteCurves(r, 15);
        r.Values<std::uint32_t>(13, std::vector<std::uint32_t>(kCurveSamples, 0));
        r.Values<float>(GetParameterBlockType(29), std::vector<float>(kCurveSamples, 70));
    });
    VDataSet& data = ride.Open();
    ASSERT_TRUE(data.Load(124));
    // Measured level less the level of the marks: 70 - 60 = 10 inside the curve, and 70 - 0 = 70
    // on the straight.
    EXPECT_FLOAT_EQ(data.GetParameter(124).At(200), 10);
    EXPECT_FLOAT_EQ(data.GetParameter(124).At(20), 70);
    EXPECT_FALSE(data.Load(125));
    EXPECT_FALSE(data.IsLoaded(125));
    // Finding the text at position 0 checks only how it begins, so the reason that follows is left
    // open.
    EXPECT_EQ(data.GetErrorText().rfind(L"Не загружен параметр: Модельные кривые", 0), 0u);

    // The norm of 5 mm lies on the straights of the first kilometre.
    ASSERT_TRUE(data.Load(104));
    const VParameter& zero = data.GetParameter(104);
    EXPECT_FLOAT_EQ(zero.At(20), 5);
    EXPECT_FLOAT_EQ(zero.At(100), 5);
    // In the curve its own level replaces the norm and isn't added to it: 60, not 65. At sample
    // 100, where the marks still give 0, the norm holds.
    EXPECT_FLOAT_EQ(zero.At(200), 60);

    CurvesRide bare;
    VDataSet& unmarked = bare.Open();
    // The capture has to exist before the load that logs the warning. Missing curve marks don't
    // fail code 104: the norm of 5 then reaches sample 200 too.
    testing_support::LogCapture log;
    ASSERT_TRUE(unmarked.Load(104));
    const std::vector<std::wstring> warnings = log.Lines(2);
    EXPECT_NE(std::find(warnings.begin(), warnings.end(), L"В файле отсутствует разметка кривых"), warnings.end());
    EXPECT_FLOAT_EQ(unmarked.GetParameter(104).At(200), 5);
}
