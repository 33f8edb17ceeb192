/*
 * Finds runs of excessive gauge difference in curves and checks the equipment by the mean
 * difference on straight track. One pass over the samples feeds both: a sample in a counting curve
 * goes to the run search, one whose radius is out of range goes into the mean. Finished runs that
 * are long enough become oversteps, and the check leaves a flag and a message beside them. The
 * loaded flag makes later calls return at once.
 */
#include <algorithm>
#include <boost/format.hpp>
#include <boost/make_shared.hpp>
#include <cmath>
#include <locale>

#include "baselib/calcoptions.h"
#include "baselib/log.h"
#include "baselib/trackunits.h"
#include "calclib/dataset/dataset.h"
#include "calclib/oversteps/overstepconditions.h"
#include "calclib/oversteps/overstepresults.h"
#include "calclib/oversteps/runoversteps.h"
#include "z7flib/excess.h"
#include "z7flib/parametercodes.h"
#include "calclib/aprinfo/situation.h"
#include "calclib/plan/curvelist.h"

namespace {

// The radius limit where every curve counts, metres.
constexpr double kAnyRadius = 50000;
// Under ЦДИ-436/р only curves below 650 m count, and only runs longer than 5 m.
constexpr double kStrictRadius = 650, kStrictLength = 5;
// The mean gauge difference on straight track above which the equipment is suspect, mm.
constexpr double kStraightMeanLimit = 2.0;

}  // namespace

bool VDiffWidthOverstepList::Calculate(VDataSet& data) {
    if (loaded) return true;
    oversteps.clear();
    const VOptionRecord& option = RequireInitialized(GetCalcOptions()).GetOption(L"MAX_DIFF_WIDTH");
    const bool strict = option.ValueIs(L"-") || option.ValueIs(L"ЦДИ-436/р");
    const double radiusLimit = strict ? kStrictRadius : kAnyRadius;
    const double minLength = strict ? kStrictLength : 0;
    const VDiffWidthCondition condition(false);

    const VParameter& diff = data.GetParameter(pcode::DIFF_WIDTH);
    const VAbsCoordData& coords = data.GetAbsCoord();
    const VAprinfo& aprinfo = data.GetAprinfo();
    const VSituation& situation = data.GetSituation();
    const bool marked = data.IsLoaded(pcode::CURVE_MARKS);
    const VCurveList& curves = data.GetCurveList(pcode::CURVE_MARKS);
    const VCurveRanges ranges = curves.GetPlanRanges();

    VFindExcess search;
    // The length test is strict: under the strict option a run of exactly 5 m is dropped, and
    // otherwise one of length 0 is.
    auto drain = [&] {
        for (; search.IsReady(); search.Pop())
            if (search.Front()->GetLength() > minLength)
                oversteps.push_back(boost::make_shared<VDiffWidthOverstep>(*search.Front(), situation));
    };
    double sum = 0;
    std::size_t straight = 0;
    // The shorter of the two counts keeps both lookups in range.
    const std::size_t n = std::min(diff.GetCount(), coords.GetCount());
    for (std::size_t i = 0; i < n; ++i) {
        const double x = coords.At(i);
        const double v = diff.At(i);
        // Loaded curve marks give the radius by sample index; otherwise the situation gives it by
        // coordinate.
        const double radius = marked ? curves.GetRadiusAt(i, coords, &ranges) : situation.GetRadius(x);
        // The limit applies to the size of the radius whatever its sign: under the strict option
        // -600 counts and 650 does not.
        if (aprinfo.IsInPch(x) && IsRadiusInRange(radius) && std::fabs(radius) < radiusLimit)
            search.Put(VPoint(x, v), condition);
        else
            search.Flush();  // a sample that does not count ends the run
        drain();
        if (!IsRadiusInRange(radius)) {
            sum += v;
            ++straight;
        }
    }
    // A run still open at the last sample has to be closed here, or it would be lost.
    search.Flush();
    drain();

    // With no straight samples the check counts as passed and the message stays empty.
    checkPassed = true;
    message.clear();
    if (straight > 0) {
        const double mean = sum / static_cast<double>(straight);
        auto format = [mean](const wchar_t* text) {
            return (boost::wformat(text, std::locale::classic()) % mean).str();
        };
        // The unrounded mean is compared: 2.0 passes, while 2.04 fails although the text shows
        // 2.0.
        if (mean > kStraightMeanLimit) {
            checkPassed = false;
            message = format(L"Средние отжатия на прямых участках больше порога. Требуется проверка аппаратуры. "
                             L"[%0.1f мм]");
            VLogStream(2) << message;
        } else {
            VLogStream(4) << format(L"Средние отжатия на прямых участках [%0.1f мм]");
        }
    }
    loaded = true;
    return true;
}
