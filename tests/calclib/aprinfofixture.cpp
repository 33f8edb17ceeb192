/*
 * Builds a-priori records by hand and puts them together into one small way whose coordinates are
 * easy to follow on paper. The short builders fill a record from their arguments, and MakeWay
 * appends the results list by list. Records go into each list in rising order of coordinate, and
 * MakeWay has no sorting step of its own, so a new record belongs at its place in that order.
 * Boundaries in different lists often differ on purpose-made values, so moving one can change what
 * several lists give at the same coordinate.
 */
#include "aprinfofixture.h"

namespace calctest {

// The length is not derived from the range, so the caller states both and keeps them in step:
// 12000 to 13030 goes with 1030. BuildPkList takes no arguments and therefore comes last, once km,
// len and start_m are in the record.
VAprinfoKmRecord KmOver(std::int32_t km, double base, double end, float len, float start_m) {
    VAprinfoKmRecord record = RecordOver<VAprinfoKmRecord>(base, end);
    record.km = km;
    record.len = len;
    record.start_m = start_m;
    record.BuildPkList();
    return record;
}

// Each pair is a category and its speed. A category missing from the list is not set at all, which
// differs from setting it to 0.
VAprinfoSpeedRecord SpeedOver(double base, double end, std::initializer_list<std::pair<std::uint16_t, int>> speeds) {
    VAprinfoSpeedRecord record = RecordOver<VAprinfoSpeedRecord>(base, end);
    for (const auto& [category, speed] : speeds) record.spd.Set(category, speed);
    return record;
}

VAprinfoCrvLabel Mark(double coord, float value) {
    VAprinfoCrvLabel label;
    label.coord = coord;
    label.value = value;
    return label;
}

VAprinfoPkRecord Picket(std::int32_t km, std::int32_t pk, float len) {
    VAprinfoPkRecord picket;
    picket.km = km;
    picket.pk = pk;
    picket.len = len;
    return picket;
}

VAprinfoPlanRadius Radius(double radius, double width, double wear) {
    VAprinfoPlanRadius record;
    record.radius = radius;
    record.width = width;
    record.wear = wear;
    return record;
}

VAprinfo MakeWay() {
    VAprinfo way(1);
    way.dirCode = L"10301";
    way.wayName = L"2";
    way.dirName = L"Москва - Тверь";
    way.absCoordBase = 10000;
    way.absCoordEnd = 14000;
    // Each kilometre starts where the one before ends, and the lengths add up to the whole way:
    // 1000 + 1000 + 1030 + 970 = 4000 = 14000 - 10000. Changing one length means moving the bases
    // after it too.
    way.kmList.Add(KmOver(10, 10000, 11000, 1000));
    way.kmList.Add(KmOver(11, 11000, 12000, 1000));
    way.kmList.Add(KmOver(12, 12000, 13030, 1030));
    way.kmList.Add(KmOver(13, 13030, 14000, 970));

    way.speedList.Add(SpeedOver(10000, 11000, {{0, 60}, {1, 50}}));
    way.speedList.Add(SpeedOver(11000, 12000, {{0, 100}, {1, 80}}));
    way.speedList.Add(SpeedOver(12000, 13000, {{0, 120}, {1, 80}}));
    // The speeds change at 13000 but kilometre 13 starts at 13030, so the last 30 m of kilometre
    // 12 fall under this record. It gives no speed for category 0, unlike the three before it.
    way.speedList.Add(SpeedOver(13000, 14000, {{1, 70}}));
    VAprinfoTempSpeedRecord restriction = RecordOver<VAprinfoTempSpeedRecord>(11500, 11600);
    restriction.reason_id = 7;
    way.speedTmpList.Add(restriction);

    // The two bridges touch at 10550 with different values, 1 and 2, so that coordinate is the end
    // of one range and the base of the next.
    way.bridgeList.Add(IndexRecordOver<VAprinfoIndexRecord>(10500, 10550, 1));
    way.bridgeList.Add(IndexRecordOver<VAprinfoIndexRecord>(10550, 10600, 2));
    way.tonnelList.Add(IndexRecordOver<VAprinfoIndexRecord>(13100, 13300, 1));
    way.holeList.Add(IndexRecordOver<VAprinfoIndexRecord>(10000, 12000, 32));
    way.nlevelStraightList.Add(IndexRecordOver<VAprinfoIndexRecord>(10000, 11000, 5));
    way.threadStraightList.Add(IndexRecordOver<VAprinfoIndexRecord>(10000, 14000, -1));
    way.wayClassList.Add(IndexRecordOver<VAprinfoIndexRecord>(10000, 14000, 3));
    VAprinfoSpalaRecord concrete = IndexRecordOver<VAprinfoSpalaRecord>(10000, 12000, 2);
    // The original value, 1, differs from the value 2 the record is made with, so a mix-up of the
    // two fields shows.
    concrete.value_original = 1;
    way.spalaList.Add(concrete);
    way.spalaList.Add(IndexRecordOver<VAprinfoSpalaRecord>(12000, 14000, 1));
    way.railsType.Add(IndexRecordOver<VAprinfoRailRecord>(10000, 12000, 4));
    way.railsType.Add(IndexRecordOver<VAprinfoRailRecord>(12000, 13000, 7));
    way.railsType.Add(IndexRecordOver<VAprinfoRailRecord>(13000, 14000, 5));
    way.railsBrace.Add(IndexRecordOver<VAprinfoIndexDescrRecord>(10000, 14000, 1));

    way.switchList.Add(VAprinfoSwitchRecord(1, 1, 10800, L"12", L"1/11", 5));
    // Given by its range alone, without the number, mark and other details that the switch at
    // 10800 gets from its constructor.
    way.switchList.Add(RecordOver<VAprinfoSwitchRecord>(11500, 11530));
    VAprinfoObjectDescrRecord heave = RecordOver<VAprinfoObjectDescrRecord>(12000, 12100);
    heave.isThere = true;
    heave.descr = L"пучина";
    way.subgradeList.Add(heave);
    VAprinfoDistRecord pch = RecordOver<VAprinfoDistRecord>(10000, 14000);
    pch.roadName = L"Октябрьская";
    pch.roadCode = 1;
    way.pchList.Add(pch);
    // Starts at 9000, which is 1000 m before the way itself, so a range may reach beyond
    // absCoordBase. The division after it does not set isThere.
    VAprinfoDivisionRecord division = RecordOver<VAprinfoDivisionRecord>(9000, 11000);
    division.isThere = true;
    way.divisionList.Add(division);
    way.divisionList.Add(RecordOver<VAprinfoDivisionRecord>(11000, 14000));
    VAprinfoPntRecord station = RecordOver<VAprinfoPntRecord>(11200, 11600);
    station.code = 2001;
    way.pntList.Add(station);

    // A compound curve, radii 800 and 600, and one whose radius list is too
    // short for its marks.
    VAprinfoPlanCurve compound = RecordOver<VAprinfoPlanCurve>(12100, 12450);
    compound.isThere = true;
    compound.orientation = 1;
    // Six marks bound five stretches, such as 12100 to 12150 and 12150 to 12250, and go with two
    // radii. The curve at 13200 also has six marks but only one radius.
    for (double coord : {12100, 12150, 12250, 12300, 12400, 12450}) compound.label.push_back(Mark(coord, 0));
    compound.radius = {Radius(800), Radius(600)};
    way.crvPassport.curvePlanList.Add(compound);
    VAprinfoPlanCurve broken = RecordOver<VAprinfoPlanCurve>(13200, 13500);
    broken.isThere = true;
    broken.orientation = -1;
    for (double coord : {13200, 13250, 13350, 13400, 13450, 13500}) broken.label.push_back(Mark(coord, 0));
    broken.radius = {Radius(700)};
    way.crvPassport.curvePlanList.Add(broken);
    VAprinfoZLRecord level = RecordOver<VAprinfoZLRecord>(12100, 12200);
    level.value_end = 100;
    way.crvPassport.zlLevelList.Add(level);
    way.crvPassport.threadList.Add(IndexRecordOver<VAprinfoIndexRecord>(12100, 12450, 1));

    VAprinfoControlAreaRecord measured = RecordOver<VAprinfoControlAreaRecord>(10000, 10500);
    measured.isThere = true;
    measured.mo = 1.5f;
    measured.sko = 0.7f;
    way.checkSections[1].Add(measured);
    VAprinfoControlAreaRecord absent = RecordOver<VAprinfoControlAreaRecord>(10500, 11000);
    // The values are filled although isThere is not set, unlike in the record before, so a reader
    // that skips the check of isThere would come up with 9.
    absent.mo = absent.sko = 9;
    way.checkSections[1].Add(absent);

    // The second joint lies 10 m before the boundary of kilometres 11 and 12 at 12000.
    for (double coord : {10300.0, 11990.0}) {
        VAprinfoBasicLabel joint;
        joint.coord = coord;
        way.insJointList.Add(joint);
    }
    return way;
}

}  // namespace calctest
