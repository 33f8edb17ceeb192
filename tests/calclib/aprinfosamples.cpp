/*
 * Fills a container widely enough that a member lost or altered in storage shows up when records
 * are compared, and derives from it the container expected after reading. MakeFullWay starts from
 * the lists of MakeWay and adds to them, so a change there reaches these samples as well.
 * AsReadFromKeys then applies to a copy the differences that reading makes. A member added to the
 * container needs a value here that differs from its default, or its loss would go unseen.
 */
#include "aprinfosamples.h"

#include "aprinfofixture.h"

namespace calctest {

namespace {

// Index and latitude are derived from the type, so markers of different types differ in these
// fields too: type 8 gives index 1008 and latitude 0.970008.
VWayMarker Marker(std::int32_t type, double abscoord, std::int64_t id) {
    VWayMarker marker;
    marker.index = 1000 + type;
    marker.abscoord = abscoord;
    marker.id = id;
    marker.type = type;
    marker.latitude = 0.97 + type * 1e-6;
    marker.longitude = 0.65;
    marker.timestamp = VTime(2021, 6, 1, 8, 30, 0);
    marker.source = L"измерения";
    return marker;
}

}  // namespace

VAprinfo MakeFullWay() {
    VAprinfo way = MakeWay();
    way.message = L"Загружено из ЕКАСУИ";
    way.error = true;
    way.mode = L"Главный путь";
    way.dirType = 2;
    way.defaultKmLength = 1000;
    way.stName = L"Клин";
    way.stCode = L"0601";
    way.parkName = L"Чётный";
    way.fileName = L"ride_2021.z7f";
    // Goes with the records added to checkSections[12] further down. The set and the lists are
    // filled separately, so a new type has to be entered in both.
    way.checkSectionTypes.insert(12);
    way.ekasuiWayCode = {{L"A", L"1"}, {L"Б", L"22"}};
    // The offsets 0.5 and 970.25 are exact in binary, so these floats can be compared without
    // rounding.
    way.section.start = VWayCoord(10, 0.5f);
    way.section.end = VWayCoord(13, 970.25f);
    way.dateComp = VTime(2021, 5, 1, 12, 0, 0);
    // The same moment as the timestamp in Marker except for the last argument, 125, which a form
    // that stops at whole seconds would lose.
    way.dateRide = VTime(2021, 6, 1, 8, 30, 0, 125);
    way.dateMakeinfo = VTime(2021, 5, 30);
    way.speedStatus = 1;
    way.speedDescription = L"Приказ №12";

    VAprinfoLineClassRecord lineClass = RecordOver<VAprinfoLineClassRecord>(10000, 14000);
    lineClass.value_line_class = 2;
    lineClass.descr_line_class = L"2 класс";
    way.lineClassList.Add(lineClass);
    VAprinfoSpeedRecord experimental = SpeedOver(10000, 14000, {{13, 300}});
    way.speedExpList.Add(experimental);
    way.speedProjList.Add(SpeedOver(10000, 14000, {{0, 160}, {1, 90}, {4, 250}}));
    way.nwidthStraightList.Add(IndexRecordOver<VAprinfoIndexRecord>(10000, 14000, 1524));
    way.routeList.Add(RecordOver<VAprinfoBasicRecord>(10000, 12000));
    VAprinfoWobRecord wob = RecordOver<VAprinfoWobRecord>(10000, 10800);
    wob.isThere = true;
    wob.num = L"1л";
    VAprinfoWobLabel label;
    label.coord = 10000;
    label.fixTemp = 25;
    wob.labels = {label};
    way.wobLeftList.Add(wob);
    // The same record, label included, goes to both sides and only num changes, so swapped left
    // and right lists can be told apart.
    wob.num = L"1п";
    way.wobRightList.Add(wob);
    VAprinfoProfLabel profile;
    profile.coord = 10100;
    profile.value = 151.3f;
    way.profList.Add(profile);
    VAprinfoRepairRecord repair = RecordOver<VAprinfoRepairRecord>(12000, 12500);
    repair.isThere = true;
    repair.start_date = VTime(2020, 7, 1);
    repair.type_descr = L"Средний";
    way.repairList.Add(repair);
    VAprinfoCrossing crossing;
    crossing.coord = 11700;
    crossing.name = L"Переезд";
    way.crossingList.Add(crossing);
    way.chamJointList.Add(IndexRecordOver<VAprinfoChamJointRecord>(13500, 13512, 1));
    VAprinfoTestrunRecord testrun = RecordOver<VAprinfoTestrunRecord>(12000, 12500);
    testrun.machine = 4;
    testrun.spd = MakeSpeeds(60, 40);
    way.testrunList.Add(testrun);
    way.chrouteList.Add(IndexRecordOver<VAprinfoIndexRecord>(10000, 14000, 2));
    VAprinfoTrafficRecord traffic = RecordOver<VAprinfoTrafficRecord>(10000, 14000);
    traffic.traffic = 48.3;
    way.trafficList.Add(traffic);
    VAprinfoRFID rfid;
    rfid.coord = 10250;
    rfid.name = L"RF-10";
    way.rfidList.Add(rfid);
    VAprinfoGNSSLabel gnss;
    gnss.coord = 10010;
    gnss.latitude = 0.9801;
    gnss.longitude = 0.6102;
    gnss.altitude = 152.5;
    way.gnssList.Add(gnss);
    // The flag is set on a list that holds a record, while checkSections[0] below gets it without
    // a record being added here or in MakeWay. The flag thus has to be kept apart from whether a
    // list is empty.
    way.gnssList.isDefault = true;

    VAprinfoControlAreaRecord area = RecordOver<VAprinfoControlAreaRecord>(11000, 11200);
    area.isThere = true;
    area.mo = 0.1f;
    area.sko = 0.3f;
    way.checkSections[12].Add(area);
    way.checkSections[0].isDefault = true;

    // The ids cover a small, a negative and a wide value.
    way.markers.markers = {Marker(1, 11000, 11), Marker(2, 12100, -1234)};
    way.markers.loaded = true;
    // The id is 12 * 2^32 + 5 = 51539607557, and cut to 32 bits it would come back as 5. The cast
    // is needed because shifting a 32-bit int by 32 is undefined. The loaded flag is not set for
    // this list, unlike for markers.
    way.markers_passport.markers = {Marker(8, 13000, (std::int64_t(12) << 32) | 5)};

    VAprinfoPlanCurve fact = RecordOver<VAprinfoPlanCurve>(12105, 12440);
    fact.isThere = true;
    fact.id = 3;
    fact.orientation = 1;
    // All coordinates are written as doubles because a braced list in a range-for needs one
    // element type; 12160 beside 12105.5 would not compile. Four marks go with one radius here.
    for (double coord : {12105.5, 12160.0, 12250.0, 12440.0}) fact.label.push_back(Mark(coord, 1.3f));
    fact.radius = {Radius(790.5, 1530, 0.2)};
    way.crvFact.curvePlanList.Add(fact);
    VAprinfoLevelCurve factLevel = RecordOver<VAprinfoLevelCurve>(12105, 12440);
    factLevel.isThere = true;
    // The level curve shares the four marks of the plan curve, so the plan curve's labels must be
    // filled before this line.
    factLevel.label = fact.label;
    VAprinfoLevelRadius level;
    level.level = 85.5;
    factLevel.radius = {level};
    way.crvFact.curveLevelList.Add(factLevel);
    VAprinfoWidthRecord width = RecordOver<VAprinfoWidthRecord>(12105, 12440);
    width.Radius = 790.5f;
    width.width_begin = width.width_end = 1530;
    way.crvFact.widthList.Add(width);
    // These two ranges meet at 12160 and end at 12250, which are the second and third marks of the
    // curve above.
    way.crvFact.zlPlanList.Add(RecordOver<VAprinfoZLRecord>(12105, 12160));
    way.crvFact.zlRichList.Add(RecordOver<VAprinfoZLRecord>(12160, 12250));
    way.crvFact.dataSource = L"разметка";
    way.crvPassport.dataSource = L"паспорт";
    return way;
}

// Works on a copy, so the caller can still compare the container it passed in.
VAprinfo AsReadFromKeys(const VAprinfo& a) {
    VAprinfo read = a;
    read.SetLoaded(2);
    read.markers.loaded = read.markers_passport.loaded = true;
    // The records are taken by reference; a loop over copies would leave the list unchanged.
    for (VAprinfoSwitchRecord& s : read.switchList.records) s.UpdateGeometry();
    return read;
}

}  // namespace calctest
