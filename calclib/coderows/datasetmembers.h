/*
 * Defines the storage behind the data set as a plain struct without methods, reached through
 * members_. Loading fills a member, a save writes the changed ones, and unloading empties them,
 * each step led by the row of the code. Where several codes have lists of one kind, a map holds
 * them by code; anpModel_ is keyed by speed category instead. Some members feed others, so the
 * order of loading matters: the corrupt data mask channels and gaps, and the way markers feed the
 * coordinates correction.
 */
#pragma once
// The members of codes that the ride data set holds: every result of a
// calculation and every list read from the file beside the float channels.
// Only the data set's own frames (life, load, unload, save) see them whole;
// everyone else reaches them through the data set's getters.
#include <cstdint>
#include <map>

#include "calclib/aprinfo/situation.h"
#include "calclib/aprinfo/waymarkers.h"
#include "calclib/aprinfo/zeroline.h"
#include "calclib/dataset/coordinatescorrection.h"
#include "calclib/dataset/corruptdata.h"
#include "calclib/dataset/dataset.h"
#include "calclib/dataset/headeraddon.h"
#include "calclib/dataset/history.h"
#include "calclib/dataset/marklists.h"
#include "calclib/dataset/rideheader.h"
#include "calclib/dataset/sidewaylist.h"
#include "calclib/oversteps/oversteplist.h"
#include "calclib/oversteps/overstepresults.h"
#include "calclib/plan/anp.h"
#include "calclib/plan/curvelist.h"
#include "calclib/plan/linemarks.h"
#include "calclib/plan/plan.h"
#include "calclib/plan/planelements.h"
#include "calclib/profile/profilemarks.h"
#include "calclib/profile/profileslopes.h"
#include "calclib/track/ballast.h"
#include "calclib/track/bodyacceleration.h"
#include "calclib/track/controlarealist.h"
#include "calclib/track/jointdefects.h"
#include "calclib/track/joints.h"
#include "calclib/track/prngrareas.h"
#include "calclib/track/railcreep.h"
#include "calclib/track/railgaplist.h"
#include "calclib/track/railjaggy.h"
#include "calclib/track/rails.h"
#include "calclib/track/railswitches.h"
#include "calclib/track/trackstatistics.h"
#include "calclib/track/zazorlist.h"

struct VDataSet::VMembers {
    // Its ride date is needed to read the a-priori data. A save changes it early and puts a copy
    // back if the save fails, so it must stay copyable.
    VRideHeader header_;
    VHeaderAddon headerAddon_;
    VCorruptData corrupt_;
    VOverstepList storedOversteps_;
    VOpMarkList opMarks_;
    VMagZazorList magZazor_;
    std::map<std::int32_t, VZazorList> zazorLists_;
    VCurveList curveMarks_;   // 22
    VCurveList modelCurves_;  // 23
    // Each list is sorted by index after it is read.
    std::map<std::int32_t, VUgonList> ugonLists_;
    VSpalaMarkerList spalaMarkers_;
    // Sorted by start after it is read.
    VSidewayList sideways_;
    VControlAreaList controlAreas_;
    VHistory history_;
    VRaRailgapList railgaps_;
    VSituation situation_;
    VLineMarkList lineMarks_;  // 19
    VLineList lines_;          // 111
    VPlanElemList planElems_;       // 94
    VPlanElemList modelPlanElems_;  // 98
    std::map<std::int32_t, VZeroLine> zeroLines_;
    VJointDefectList jointDefects_;
    VJointAssessmentList jointAssessment_;
    VRailList railsLeft_;
    VRailList railsRight_;
    // Lists named left are built with -1 and lists named right with 1, here and in the pairs
    // below; swapping the arguments would swap the sides.
    VSideOverstepList extWearLeft_{-1};
    VSideOverstepList extWearRight_{1};
    VSideOverstepList ballastArmLeft_{-1};
    VSideOverstepList ballastArmRight_{1};
    VOverstepResultList ballastDepthOversteps_;
    VSleeperList sleepers_;
    VWayMarkerList wayMarkers_;
    // Started afresh by each request for the marker deviations, so nothing kept here outlasts the
    // next one.
    VCoordinatesCorrection coordinatesCorrection_;
    VProfileMarkList profileMarks_;
    std::map<std::int32_t, VSlopeList> slopeLists_;
    VOverstepResultList jaggyProfileOversteps_;
    VOverstepResultList accelerationVerticalOversteps_;
    // Ordered in pairs, -1 at even indexes and 1 at odd ones, with the second argument 2, 7, 10
    // and 15 from pair to pair. The list for side 1 and 10 is therefore at 2 * 2 + 1 = 5.
    VSideOverstepList impulses_[8] = {VSideOverstepList{-1, 2},  VSideOverstepList{1, 2},  VSideOverstepList{-1, 7},
                                      VSideOverstepList{1, 7},   VSideOverstepList{-1, 10}, VSideOverstepList{1, 10},
                                      VSideOverstepList{-1, 15}, VSideOverstepList{1, 15}};
    VRailJaggyKmList railJaggy_;
    VSummaryAccelerationOverstepList summaryOversteps_;
    VComfortOverstepList comfortOversteps_;
    VStatistics statistics_;
    VPrNgrAreas prNgrAreas_;
    VUgonPairList railMovement_;
    VRailSwitchList railSwitches_;
    VPlan plan_;
    VIdealPlanReal idealPlan_;
    VIdealPlanModel modelIdealPlan_;
    // A category without an entry counts as not loaded even when the code is in the loaded set,
    // and unloading one category erases just its entry.
    std::map<std::uint16_t, VAnpModel> anpModel_;
    VOverstepResultList jaggyPlanOversteps_;
    VOverstepResultList accelerationHorizontalOversteps_;
    VDiffWidthOverstepList diffWidthOversteps_;
    VCantingOverstepList cantingLeft_{-1};
    VCantingOverstepList cantingRight_{1};
    VOverstepResultList conicityOversteps_;
    VOverstepResultList controlSectionOversteps_;
};
