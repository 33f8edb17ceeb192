// The stored forms of every a-priori record, label and radius class: their
// bytes and keys, binary and keyed round trips of every field, the older
// kilometre and switch forms, refused tags and forms that run past the data,
// and the keyed edge cases of missing and odd keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <functional>
#include <limits>
#include <memory>

#include "calclib/aprinfobytes.h"
#include "calclib/aprinfodescribe.h"
#include "calclib/aprinfofixture.h"
#include "baselib/text.h"
#include "common/test_support.h"
#include "z7flib/tagstore.h"

using namespace calctest;

namespace {

// The two times differ in day, hour, minute, second and millisecond, so a form that swaps start
// and end or drops a part gives another text or other bytes.
const VTime kMorning(2021, 6, 1, 8, 30, 15, 250);
const VTime kEvening(2021, 6, 30, 19, 5, 0, 999);

// Values at 4 and 10 stand apart from the first ones, so a set that is shifted or cut short while
// being stored no longer compares equal.
VSpeeds SomeSpeeds() {
    VSpeeds speeds = MakeSpeeds(120, 80, 90);
    speeds.Set(4, 250);
    speeds.Set(10, 140);
    return speeds;
}

template <class T>
T Section(double base, double end) {
    return RecordOver<T>(base, end);
}

// Only the coordinate and fixTemp vary. The other three values are repeated as literals in
// WobLabelForm and in the expected keys, so they must be changed together.
VAprinfoWobLabel WobLabel(double coord, std::int32_t fix) {
    VAprinfoWobLabel label;
    label.coord = coord;
    label.fixTemp = fix;
    label.minTemp = -40;
    label.maxTemp = 55;
    label.startShift = 3;
    return label;
}

// The fields hold different values, so two fields stored in the wrong order are noticed. The
// fractions are exact in binary, which keeps their decimal texts in the expected keys short.
VAprinfoPlanRadius PlanRadius(double radius) {
    VAprinfoPlanRadius element;
    element.radius = radius;
    element.width = 1530.5;
    element.wear = 0.5;
    element.latStart = 0.25;
    element.latEnd = 0.125;
    element.longStart = 0.75;
    element.longEnd = 0.625;
    return element;
}

VAprinfoLevelRadius LevelRadius(double level) {
    VAprinfoLevelRadius element;
    element.level = level;
    return element;
}

// The forms of the inner lists' elements, written out field by field.
Bytes WobLabelForm(double coord, std::int32_t fix) {
    // The element takes 28 bytes: a tag of 4, a coordinate of 8 and four integers of 4. The
    // numbers are written out here rather than taken from the record, so the expectation does not
    // depend on the code under test.
    return Bytes().U32(0xABECFC02).F64(coord).I32(fix).I32(-40).I32(55).I32(3);
}
Bytes CrvLabelForm(double coord, float value) { return Bytes().U32(0xABECFC03).F64(coord).F32(value); }
Bytes PlanRadiusForm(double radius) {
    return Bytes().U32(0xABECE701).F64(radius).F64(1530.5).F64(0.5).F64(0.25).F64(0.125).F64(0.75).F64(0.625);
}
// A list is a marker and a count, 8 bytes, followed by the elements, each with its own class tag.
// The count is of elements, not of bytes.
Bytes InnerList(std::uint32_t count) { return Bytes().U32(0xABECAE03).U32(count); }

// The keys under the prefix "list.3." as "name=value" in key order, values
// in their stored kinds: doubles in their shortest exact form, texts quoted.
std::wstring KeyDump(const VTagStore& store) {
    // The final dot belongs to the prefix: without it, keys of "list.30" would be taken as well.
    // The index 3 must match the one given to SaveTags in the round trip.
    const std::wstring prefix = L"list.3.";
    std::vector<std::pair<std::wstring, const VTagValue*>> keys;
    for (const auto& [key, value] : store.GetValues())
        if (key.rfind(prefix, 0) == 0) keys.emplace_back(key.substr(prefix.size()), &value);
    // Sorting makes the dump independent of the order in which the store returns its keys. The
    // order is by character code, so capitals come first and "Radius" stands before "base" in the
    // gauge norms row.
    std::sort(keys.begin(), keys.end());
    std::wstring dump;
    for (const auto& [key, value] : keys) {
        dump += (dump.empty() ? L"" : L" ") + key + L"=";
        switch (value->type) {
            case TAG_DOUBLE: {
                char text[32];
                // Without a precision, to_chars gives the shortest text that reads back to the
                // same double, which fits easily in 32 characters. A float stored as double shows
                // its widened value, so 0.3f appears as 0.30000001192092896.
                dump += UTF8ToWString(std::string(text, std::to_chars(text, text + 32, value->doubleValue).ptr));
                break;
            }
            case TAG_INT64: dump += std::to_wstring(value->int64Value); break;
            case TAG_STRING: dump += L"\"" + value->stringValue + L"\""; break;
            case TAG_SPEEDS: dump += value->speedsValue.FormatLong(); break;
            case TAG_TIME: dump += value->timeValue.DateTimeWString(2); break;
            // A value of a kind not handled above shows as a question mark, so it fails the
            // comparison instead of going unnoticed.
            default: dump += L"?"; break;
        }
    }
    return dump;
}

// Elements of an inner list read from the binary form hold their class tags.
template <class T>
void TagElements(std::vector<T>& elements) {
    // The sample's elements were set up in code, not read, so the expected state needs the tags
    // that reading would leave in them. The keyed form gives the elements no tags, so its
    // expectation does not call this.
    for (T& element : elements) element.tag = element.GetClassTag();
}

// One row of the table: a record with every field set, its binary form and
// keys, and what a fresh record reads from them.
struct FormCase {
    std::string name;
    // The pointer to the base class lets one loop handle all the classes through their virtual
    // functions.
    std::shared_ptr<VAprinfoObjectBasis> sample;
    std::string form;
    std::wstring keys;
    // A new object for each read shows that the values came from the stored form and not from an
    // earlier step.
    std::function<std::shared_ptr<VAprinfoObjectBasis>()> fresh;
    std::function<std::wstring(const VAprinfoObjectBasis&)> describe;
    std::wstring afterBinary, afterKeyed;
};

// lostInBinary and lostInKeyed set the fields that a form does not carry to
// those of a fresh record; the binary form brings the class tag, the keyed
// one leaves tag 0.
template <class T>
FormCase Row(const std::string& name, const T& sample, const Bytes& form, const std::wstring& keys,
             std::function<void(T&, const T&)> lostInBinary = {}, std::function<void(T&, const T&)> lostInKeyed = {}) {
    FormCase c;
    c.name = name;
    c.sample = std::make_shared<T>(sample);
    c.form = form.Get();
    c.keys = keys;
    c.fresh = [] { return std::make_shared<T>(); };
    // The cast is valid because describe is only given the objects made by fresh in the same row,
    // which have the same T.
    c.describe = [](const VAprinfoObjectBasis& r) { return Describe(static_cast<const T&>(r)); };
    const T fresh;
    T binary = sample;
    binary.tag = sample.GetClassTag();
    // A row without lost fields passes an empty function, and calling that would throw, hence the
    // test. The hook runs after the tag is set, so it sees the state it is to correct.
    if (lostInBinary) lostInBinary(binary, fresh);
    c.afterBinary = Describe(binary);
    T keyed = sample;
    // Keys carry no class tag, so a record loaded from them keeps tag 0, while the binary read
    // stores the tag it found.
    keyed.tag = 0;
    if (lostInKeyed) lostInKeyed(keyed, fresh);
    c.afterKeyed = Describe(keyed);
    return c;
}

// The beginning of a record's form: tag, base and end.
Bytes Head(std::uint32_t tag, double base, double end) { return Bytes().U32(tag).F64(base).F64(end); }

// Each row gives a sample, its bytes in stored order and its keys in sorted order, so the two
// expected texts often list the fields differently. A class added to the format needs a row here
// to be covered by the round trip, with a lambda for fields that one of the forms leaves out.
std::vector<FormCase> AllForms() {
    std::vector<FormCase> rows;
    rows.push_back(Row("basic record", Section<VAprinfoBasicRecord>(10.5, 20.25), Head(0xABECBD01, 10.5, 20.25),
                       L"base=10.5 end=20.25"));

    // The flag takes a single byte after the 20 bytes of tag, base and end. The negative base
    // shows that coordinates below 0 are stored unchanged.
    auto object = Section<VAprinfoObjectRecord>(-5, 7.125);
    object.isThere = true;
    rows.push_back(Row("object record", object, Head(0xABECBD02, -5, 7.125).U8(1), L"base=-5 end=7.125 isThere=1"));

    rows.push_back(Row("index record", IndexRecordOver<VAprinfoIndexRecord>(100, 200.5, -7),
                       Head(0xABECBD03, 100, 200.5).I32(-7), L"base=100 end=200.5 value=-7"));

    // The sleeper record is written under the index record's tag, and its bytes have no place for
    // value_original. Only the keys carry it, so after a binary read the field has a new record's
    // value instead of 5.
    auto spala = IndexRecordOver<VAprinfoSpalaRecord>(100, 200, 3);
    spala.value_original = 5;
    // The class is named explicitly because a lambda is not a std::function: T could not be
    // deduced from that argument and the call would not compile.
    rows.push_back(Row<VAprinfoSpalaRecord>("sleeper record", spala, Head(0xABECBD03, 100, 200).I32(3),
                                            L"base=100 end=200 value=3 value_original=5",
                                            [](auto& r, const auto& f) { r.value_original = f.value_original; }));

    // This class also shares the tag 0xABECBD03, so the bytes alone do not tell which of the three
    // classes wrote them. The reader has to know from the list it is reading.
    rows.push_back(Row("expansion device", IndexRecordOver<VAprinfoChamJointRecord>(300, 312, 1),
                       Head(0xABECBD03, 300, 312).I32(1), L"base=300 end=312 value=1"));

    auto indexDescr = IndexRecordOver<VAprinfoIndexDescrRecord>(1, 2, 4);
    indexDescr.descr = L"Ж/Б КБ-65";
    rows.push_back(Row("index with text", indexDescr, Head(0xABECBD04, 1, 2).I32(4).String(L"Ж/Б КБ-65"),
                       L"base=1 descr=\"Ж/Б КБ-65\" end=2 value=4"));

    // In the bytes the head value follows the text, so its offset depends on the text's length and
    // can't be taken as fixed.
    auto rail = IndexRecordOver<VAprinfoRailRecord>(1, 2, 2);
    rail.descr = L"Р65";
    rail.head = 75;
    rows.push_back(Row("rail type", rail, Head(0xABECBD06, 1, 2).I32(2).String(L"Р65").I32(75),
                       L"base=1 descr=\"Р65\" end=2 head=75 value=2"));

    auto objectDescr = Section<VAprinfoObjectDescrRecord>(12000, 12100);
    objectDescr.isThere = true;
    objectDescr.descr = L"пучина";
    rows.push_back(Row("object with text", objectDescr, Head(0xABECBD05, 12000, 12100).U8(1).String(L"пучина"),
                       L"base=12000 descr=\"пучина\" end=12100 isThere=1"));

    // start_m is in neither form, so both expectations take it from a fresh record. The length
    // 100.1f is a float, and its key shows the widened value 100.0999984741211.
    auto picket = Section<VAprinfoPkRecord>(5000, 5100.5);
    picket.km = 12;
    picket.pk = 3;
    picket.len = 100.1f;
    picket.start_m = 201.5f;
    rows.push_back(Row<VAprinfoPkRecord>(
        "picket", picket, Head(0xABECBD18, 5000, 5100.5).I32(12).I32(3).F32(100.1f),
        L"base=5000 end=5100.5 km=12 len=100.0999984741211 pk=3", [](auto& r, const auto& f) { r.start_m = f.start_m; },
        [](auto& r, const auto& f) { r.start_m = f.start_m; }));

    // Kept with its pickets under "pk" (metres 1 to 101 and 101 to 160.75),
    // read back with them rebuilt.
    auto km = Section<VAprinfoKmRecord>(5000, 5160.5);
    km.km = 12;
    km.len = -160.5f;
    km.start_m = 0.25f;
    // The pickets are derived from the fields set above, so this call must come last. Metres fall
    // here: 5000 is metre 0.25 + 160.5 = 160.75, so the first piece is picket 2, reaching metre
    // 101 after 59.75 m at 5059.75, and picket 1 follows for 100 m.
    km.BuildPkList();
    // The 32 bytes hold no pickets, so a binary read leaves that list empty and the expectation
    // clears it. The keyed read rebuilds them, so nothing is lost there.
    rows.push_back(Row<VAprinfoKmRecord>(
        "kilometre", km, Head(0xABECBD19, 5000, 5160.5).I32(12).F32(-160.5f).F32(0.25f),
        L"base=5000 end=5160.5 km=12 len=-160.5 pk.0.base=5000 pk.0.end=5059.75 pk.0.km=12 pk.0.len=-59.75 "
        L"pk.0.pk=2 pk.1.base=5059.75 pk.1.end=5159.75 pk.1.km=12 pk.1.len=-100 pk.1.pk=1 pk.recCount=2 "
        L"start_m=0.25",
        [](auto& r, const auto&) { r.pk.clear(); }));

    // The end 1e6 appears as 1e+06 in the keys, because the shortest text of that double is the
    // one with an exponent.
    auto speed = Section<VAprinfoSpeedRecord>(0, 1e6);
    speed.spd = SomeSpeeds();
    rows.push_back(Row("speeds", speed, Head(0xABECBD08, 0, 1e6).Speeds(SomeSpeeds()),
                       L"base=0 end=1e+06 spd=" + SomeSpeeds().FormatLong()));

    // The two times are stored under keys only. The binary form ends with the short reason, so
    // after such a read they are those of a new record.
    auto tempSpeed = Section<VAprinfoTempSpeedRecord>(11500, 11600);
    tempSpeed.spd = MakeSpeeds(25, 25);
    tempSpeed.reason_id = 7;
    tempSpeed.reason_full = L"Ремонт пути";
    tempSpeed.reason_short = L"РП";
    tempSpeed.time_start = kMorning;
    tempSpeed.time_end = kEvening;
    rows.push_back(Row<VAprinfoTempSpeedRecord>(
        "temporary restriction", tempSpeed,
        Head(0xABECBD17, 11500, 11600).Speeds(MakeSpeeds(25, 25)).I32(7).String(L"Ремонт пути").String(L"РП"),
        L"base=11500 end=11600 reason_full=\"Ремонт пути\" reason_id=7 reason_short=\"РП\" spd=" +
            MakeSpeeds(25, 25).FormatLong() + L" time_end=" + kEvening.DateTimeWString(2) +
            L" time_start=" + kMorning.DateTimeWString(2),
        [](auto& r, const auto& f) {
            r.time_start = f.time_start;
            r.time_end = f.time_end;
        }));

    // Codes and names alternate in the bytes, and the distance's code is a text while the other
    // two are integers. ekasuiVer and distType have no place in the binary form.
    auto dist = Section<VAprinfoDistRecord>(0, 50000);
    dist.pchCode = L"ПЧ-12";
    dist.nodCode = 3;
    dist.roadCode = -1;
    dist.pchName = L"Тверская";
    dist.nodName = L"Московская";
    dist.roadName = L"Октябрьская";
    dist.ekasuiVer = L"2.1";
    dist.distType = L"ПЧС";
    rows.push_back(Row<VAprinfoDistRecord>(
        "distance", dist,
        Head(0xABECBD09, 0, 50000).String(L"ПЧ-12").String(L"Тверская").I32(3).String(L"Московская").I32(-1).String(
            L"Октябрьская"),
        L"base=0 distType=\"ПЧС\" ekasuiVer=\"2.1\" end=50000 nodCode=3 nodName=\"Московская\" pchCode=\"ПЧ-12\" "
        L"pchName=\"Тверская\" roadCode=-1 roadName=\"Октябрьская\"",
        [](auto& r, const auto& f) {
            r.ekasuiVer = f.ekasuiVer;
            r.distType = f.distType;
        }));

    auto division = Section<VAprinfoDivisionRecord>(100, 200);
    division.isThere = true;
    division.distType = L"ПЧМ";
    division.pchCode = L"12", division.pchName = L"Тверская", division.pchFio = L"Иванов";
    division.pchuCode = L"3", division.pchuFio = L"Петров", division.pdCode = L"7", division.pdFio = L"Сидоров";
    division.pdbCode = L"9", division.pdbFio = L"Орлов";
    // The nine texts follow the flag without names or numbers, so only their order tells them
    // apart. The loop appends them to the same buffer in the order the record must write them.
    Bytes divisionForm = Head(0xABECBD0A, 100, 200).U8(1);
    for (const wchar_t* text : {L"12", L"Тверская", L"Иванов", L"3", L"Петров", L"7", L"Сидоров", L"9", L"Орлов"})
        divisionForm.String(text);
    rows.push_back(Row<VAprinfoDivisionRecord>(
        "division", division, divisionForm,
        L"base=100 distType=\"ПЧМ\" end=200 isThere=1 pchCode=\"12\" pchFio=\"Иванов\" pchName=\"Тверская\" "
        L"pchuCode=\"3\" pchuFio=\"Петров\" pdCode=\"7\" pdFio=\"Сидоров\" pdbCode=\"9\" pdbFio=\"Орлов\"",
        [](auto& r, const auto& f) { r.distType = f.distType; }));

    // The rail string's own number comes before its list, and the list is marker, count and two
    // elements of 28 bytes. In the keys the same list becomes numbered groups plus
    // "labels.recCount".
    auto wob = Section<VAprinfoWobRecord>(1000, 2000);
    wob.isThere = true;
    wob.num = L"17а";
    wob.labels = {WobLabel(1000, 20), WobLabel(2000, 25)};
    rows.push_back(Row<VAprinfoWobRecord>(
        "welded rail string", wob,
        Head(0xABECBD0B, 1000, 2000).U8(1).String(L"17а").Raw(InnerList(2).Get()).Raw(
            WobLabelForm(1000, 20).Get()).Raw(WobLabelForm(2000, 25).Get()),
        L"base=1000 end=2000 isThere=1 labels.0.coord=1000 labels.0.fixTemp=20 labels.0.maxTemp=55 "
        L"labels.0.minTemp=-40 labels.0.startShift=3 labels.1.coord=2000 labels.1.fixTemp=25 labels.1.maxTemp=55 "
        L"labels.1.minTemp=-40 labels.1.startShift=3 labels.recCount=2 num=\"17а\"",
        [](auto& r, const auto&) { TagElements(r.labels); }));

    auto pnt = Section<VAprinfoPntRecord>(11200, 11600);
    pnt.isThere = true;
    pnt.name = L"Клин";
    pnt.nameReverse = L"Клин-обр";
    pnt.axis = 11400.125;
    pnt.code = 2001;
    rows.push_back(Row("station", pnt,
                       Head(0xABECBD0C, 11200, 11600).U8(1).String(L"Клин").String(L"Клин-обр").F64(11400.125).I32(2001),
                       L"axis=11400.125 base=11200 code=2001 end=11600 isThere=1 name=\"Клин\" nameReverse=\"Клин-обр\""));

    // The constructor works out x, base and end from the centre 10800, the direction and the mark:
    // x = 10828.048, base = 10797.235 and end = 10830.598. The form is built from the record's own
    // results, and the keys hold the same numbers as literals.
    const VAprinfoSwitchRecord switchRecord(1, -1, 10800, L"12", L"1/11", 77);
    rows.push_back(Row<VAprinfoSwitchRecord>(
        "switch", switchRecord,
        Head(0xABECBD20, switchRecord.base, switchRecord.end)
            .U8(1)
            .I32(1)
            .I32(-1)
            .F64(10800)
            .F64(switchRecord.x)
            .String(L"12")
            .String(L"1/11")
            .U32(77),
        L"base=10797.235 cross_mark=\"1/11\" dir=1 end=10830.598 isThere=1 num=\"12\" o=10800 side=-1 uid=77 "
        L"x=10828.048",
        [](auto& r, const auto& f) {
            // oBound and xBound are stored in neither form. The keyed read works them out again
            // from the other fields, but the binary read does not, so only this expectation resets
            // them.
            r.oBound = f.oBound;
            r.xBound = f.xBound;
        }));

    // The id is larger than 32 bits can hold, so a form that narrowed it would change both the
    // bytes and the key.
    auto baseCurve = Section<VAprinfoBaseCurve>(100, 300);
    baseCurve.isThere = true;
    baseCurve.id = 1234567890123LL;
    baseCurve.label = {Mark(100, 0), Mark(300, 0.3f)};
    rows.push_back(Row<VAprinfoBaseCurve>(
        "base curve", baseCurve,
        Head(0xABECBD0E, 100, 300).U8(1).I64(1234567890123LL).Raw(InnerList(2).Get()).Raw(
            CrvLabelForm(100, 0).Get()).Raw(CrvLabelForm(300, 0.3f).Get()),
        L"base=100 end=300 id=1234567890123 isThere=1 label.0.coord=100 label.0.value=0 label.1.coord=300 "
        L"label.1.value=0.30000001192092896 label.recCount=2",
        [](auto& r, const auto&) { TagElements(r.label); }));

    // The list of marks sits in the middle of the bytes, after the id, and the list of radii comes
    // last. A misread of the first list therefore shifts the orientation, the angles and the radii
    // that follow.
    auto plan = Section<VAprinfoPlanCurve>(12100, 12450);
    plan.isThere = true;
    plan.id = -5;
    plan.label = {Mark(12100, 1.5f)};
    plan.orientation = -1;
    plan.latStart = 0.1, plan.latEnd = 0.2, plan.longStart = 0.3, plan.longEnd = 0.4, plan.angle = 0.05;
    plan.radius = {PlanRadius(800)};
    rows.push_back(Row<VAprinfoPlanCurve>(
        "plan curve", plan,
        Head(0xABECBD0F, 12100, 12450)
            .U8(1)
            .I64(-5)
            .Raw(InnerList(1).Get())
            .Raw(CrvLabelForm(12100, 1.5f).Get())
            .I32(-1)
            .F64(0.1)
            .F64(0.2)
            .F64(0.3)
            .F64(0.4)
            .F64(0.05)
            .Raw(InnerList(1).Get())
            .Raw(PlanRadiusForm(800).Get()),
        L"angle=0.05 base=12100 end=12450 id=-5 isThere=1 label.0.coord=12100 label.0.value=1.5 label.recCount=1 "
        L"latEnd=0.2 latStart=0.1 longEnd=0.4 longStart=0.3 orientation=-1 radius.0.latEnd=0.125 "
        L"radius.0.latStart=0.25 radius.0.longEnd=0.625 radius.0.longStart=0.75 radius.0.radius=800 "
        L"radius.0.wear=0.5 radius.0.width=1530.5 radius.recCount=1",
        [](auto& r, const auto&) {
            TagElements(r.label);
            TagElements(r.radius);
        }));

    // A level radius is only a tag and a double, 12 bytes. Two of them, one negative, show that
    // elements follow one another without padding and keep their sign.
    auto level = Section<VAprinfoLevelCurve>(12100, 12450);
    level.isThere = true;
    level.id = 8;
    level.label = {Mark(12100, 75)};
    level.radius = {LevelRadius(75), LevelRadius(-12.5)};
    rows.push_back(Row<VAprinfoLevelCurve>(
        "level curve", level,
        Head(0xABECBD10, 12100, 12450)
            .U8(1)
            .I64(8)
            .Raw(InnerList(1).Get())
            .Raw(CrvLabelForm(12100, 75).Get())
            .Raw(InnerList(2).Get())
            .U32(0xABECE702)
            .F64(75)
            .U32(0xABECE702)
            .F64(-12.5),
        L"base=12100 end=12450 id=8 isThere=1 label.0.coord=12100 label.0.value=75 label.recCount=1 "
        L"radius.0.level=75 radius.1.level=-12.5 radius.recCount=2",
        [](auto& r, const auto&) {
            TagElements(r.label);
            TagElements(r.radius);
        }));

    // -0.1 and 1.0 / 3 have no exact binary form. They compare equal after the round trip because
    // doubles are stored whole, and the 16 digits in the key are enough to restore the value.
    auto zl = Section<VAprinfoZLRecord>(1, 2);
    zl.zlType = 3;
    zl.value_base = -0.1;
    zl.value_end = 1.0 / 3;
    rows.push_back(Row("zero-line piece", zl, Head(0xABECBD11, 1, 2).I32(3).F64(-0.1).F64(1.0 / 3),
                       L"base=1 end=2 value_base=-0.1 value_end=0.3333333333333333 zlType=3"));

    // These fields are floats in the bytes but doubles under the keys. The tiny 1e-30f shows that
    // small values are not flushed to 0 on either way.
    auto width = Section<VAprinfoWidthRecord>(1, 2);
    width.zlType = 2;
    width.Radius = 650.1f;
    width.width_begin = 1520.5f, width.width_end = 1535.25f, width.wear_begin = 0.1f, width.wear_end = 1e-30f;
    rows.push_back(Row("gauge norms", width,
                       Head(0xABECBD12, 1, 2).I32(2).F32(650.1f).F32(1520.5f).F32(1535.25f).F32(0.1f).F32(1e-30f),
                       L"Radius=650.0999755859375 base=1 end=2 wear_begin=0.10000000149011612 "
                       L"wear_end=1.0000000031710769e-30 width_begin=1520.5 width_end=1535.25 zlType=2"));

    auto checkSection = Section<VAprinfoCheckSectionRecord>(1, 2);
    checkSection.isThere = true;
    checkSection.mo_width = 1521.25f, checkSection.sko_width = 0.75f, checkSection.mo_level = -2.5f,
    checkSection.sko_level = 1.5f;
    rows.push_back(Row("combined control section", checkSection,
                       Head(0xABECBD13, 1, 2).U8(1).F32(1521.25f).F32(0.75f).F32(-2.5f).F32(1.5f),
                       L"base=1 end=2 isThere=1 mo_level=-2.5 mo_width=1521.25 sko_level=1.5 sko_width=0.75"));

    // Unlike the temporary restriction, a repair does carry its two times in the bytes, so this
    // row needs no lost fields. The same holds for the run-in section below.
    auto repair = Section<VAprinfoRepairRecord>(1, 2);
    repair.isThere = true;
    repair.start_date = kMorning;
    repair.end_date = kEvening;
    repair.type_id = 5;
    repair.type_descr = L"Капитальный";
    rows.push_back(Row("repair", repair,
                       Head(0xABECBD14, 1, 2).U8(1).Time(kMorning).Time(kEvening).I32(5).String(L"Капитальный"),
                       L"base=1 end=2 end_date=" + kEvening.DateTimeWString(2) + L" isThere=1 start_date=" +
                           kMorning.DateTimeWString(2) + L" type_descr=\"Капитальный\" type_id=5"));

    auto testrun = Section<VAprinfoTestrunRecord>(1, 2);
    testrun.isThere = true;
    testrun.machine = 9;
    testrun.date_start = kMorning;
    testrun.date_end = kEvening;
    testrun.spd = SomeSpeeds();
    rows.push_back(Row("run-in section", testrun,
                       Head(0xABECBD15, 1, 2).U8(1).I32(9).Time(kMorning).Time(kEvening).Speeds(SomeSpeeds()),
                       L"base=1 date_end=" + kEvening.DateTimeWString(2) + L" date_start=" +
                           kMorning.DateTimeWString(2) + L" end=2 isThere=1 machine=9 spd=" +
                           SomeSpeeds().FormatLong()));

    auto traffic = Section<VAprinfoTrafficRecord>(1, 2);
    traffic.traffic = 12.75;
    rows.push_back(Row("traffic", traffic, Head(0xABECBD16, 1, 2).F64(12.75), L"base=1 end=2 traffic=12.75"));

    auto lineClass = Section<VAprinfoLineClassRecord>(1, 2);
    lineClass.value_line_class = 2;
    lineClass.descr_line_class = L"Класс 2";
    lineClass.value_line_spec = -3;
    lineClass.descr_line_spec = L"Специализация";
    lineClass.descr_line_spec_short = L"С";
    rows.push_back(Row("line class", lineClass,
                       Head(0xABECBD21, 1, 2).I32(2).String(L"Класс 2").I32(-3).String(L"Специализация").String(L"С"),
                       L"base=1 descr_line_class=\"Класс 2\" descr_line_spec=\"Специализация\" "
                       L"descr_line_spec_short=\"С\" end=2 value_line_class=2 value_line_spec=-3"));

    auto controlArea = Section<VAprinfoControlAreaRecord>(10000, 10500);
    controlArea.isThere = true;
    controlArea.mo = 1.5f;
    controlArea.sko = 0.1f;
    rows.push_back(Row("control area", controlArea, Head(0xABECBD22, 10000, 10500).U8(1).F32(1.5f).F32(0.1f),
                       L"base=10000 end=10500 isThere=1 mo=1.5 sko=0.10000000149011612"));

    // Marks start with a tag and one coordinate, without an end, so Head is not used for them.
    VAprinfoBasicLabel label;
    label.coord = 55.5;
    rows.push_back(Row("label", label, Bytes().U32(0xABECFC01).F64(55.5), L"coord=55.5"));
    rows.push_back(Row("welded rail mark", WobLabel(77.25, -15), WobLabelForm(77.25, -15),
                       L"coord=77.25 fixTemp=-15 maxTemp=55 minTemp=-40 startShift=3"));
    rows.push_back(Row("curve mark", Mark(1e9, -0.25f), CrvLabelForm(1e9, -0.25f), L"coord=1e+09 value=-0.25"));
    VAprinfoProfLabel profile;
    profile.coord = 3;
    profile.value = 4.5f;
    rows.push_back(Row("profile mark", profile, Bytes().U32(0xABECFC04).F64(3).F32(4.5f), L"coord=3 value=4.5"));

    VAprinfoCrossing crossing;
    crossing.coord = 4500;
    crossing.name = L"Переезд 12 км";
    crossing.side = -1;
    crossing.len = 12.5;
    rows.push_back(Row("crossing", crossing, Bytes().U32(0xABECFC05).F64(4500).String(L"Переезд 12 км").I32(-1).F64(12.5),
                       L"coord=4500 len=12.5 name=\"Переезд 12 км\" side=-1"));

    VAprinfoRFID rfid;
    rfid.coord = 7;
    rfid.name = L"0xA1B2";
    rows.push_back(Row("RFID mark", rfid, Bytes().U32(0xABECFC06).F64(7).String(L"0xA1B2"), L"coord=7 name=\"0xA1B2\""));

    VAprinfoGNSSLabel gnss;
    gnss.coord = 8;
    gnss.latitude = 0.5;
    gnss.longitude = 0.25;
    gnss.altitude = 151.25;
    rows.push_back(Row("GNSS mark", gnss, Bytes().U32(0xABECFC07).F64(8).F64(0.5).F64(0.25).F64(151.25),
                       L"altitude=151.25 coord=8 latitude=0.5 longitude=0.25"));

    // Radius elements have neither bounds nor a coordinate. They are checked alone here as well as
    // inside the curves, so a failure can be placed in the element or in the list.
    rows.push_back(Row("plan radius", PlanRadius(1234.5), PlanRadiusForm(1234.5),
                       L"latEnd=0.125 latStart=0.25 longEnd=0.625 longStart=0.75 radius=1234.5 wear=0.5 width=1530.5"));
    rows.push_back(Row("level radius", LevelRadius(-0.1), Bytes().U32(0xABECE702).F64(-0.1), L"level=-0.1"));
    return rows;
}

// Writes the form into a block of exactly its size.
std::string WriteForm(const VAprinfoObjectBasis& record) { return Bytes().Form(record).Get(); }

TEST(AprinfoRecordForms, EveryClassRoundTrips) {
    for (const FormCase& c : AllForms()) {
        SCOPED_TRACE(c.name);
        const std::uint64_t size = c.form.size();
        // The size must be right before anything is written, because the block is made to exactly
        // that size. The check is fatal for that reason.
        ASSERT_EQ(c.sample->GetBinarySize(), size);
        const std::string form = WriteForm(*c.sample);
        // Comparing in hexadecimal makes a difference in the bytes readable in the failure text.
        EXPECT_EQ(testing_support::ToHex(form), testing_support::ToHex(c.form));

        VDataBlock block;
        MakeDataBlock(block, form);
        std::uint64_t position = 0;
        auto read = c.fresh();
        EXPECT_TRUE(read->ReadBinary(block, position));
        // The position is passed in and moved by the read. It must stop exactly at the end of the
        // form, since the next record in a stream starts there.
        EXPECT_EQ(position, size);
        EXPECT_EQ(c.describe(*read), c.afterBinary);

        // A form cut by one byte fails as a record.
        VDataBlock cut;
        // The last field then has one byte too few, which must give false and leave the position
        // within the data, not past it.
        MakeDataBlock(cut, form.substr(0, form.size() - 1));
        position = 0;
        EXPECT_FALSE(c.fresh()->ReadBinary(cut, position));
        EXPECT_LE(position, form.size() - 1);

        // A block without room refuses the writing.
        VDataBlock small;
        // The room is one byte short, so a writer that ignored the limit would run past the block.
        // It has to return false instead.
        ASSERT_TRUE(small.Create(10, kStructuredElements, size - 1, 1, 0, 0, false, false));
        position = 0;
        EXPECT_FALSE(c.sample->WriteBinary(small, position));

        VTagStore store;
        store.SetString(L"other", L"stays");
        EXPECT_TRUE(c.sample->SaveTags(store, L"list", 3));
        EXPECT_EQ(store.GetString(L"other", L""), L"stays");
        EXPECT_EQ(KeyDump(store), c.keys);
        // Exactly one key outside the prefix may exist, the "other" set above. Together with the
        // dump this shows that saving neither touches foreign keys nor leaves extra ones.
        EXPECT_EQ(std::count_if(store.GetValues().begin(), store.GetValues().end(),
                                [](const auto& entry) { return entry.first.rfind(L"list.3.", 0) != 0; }),
                  1);
        auto loaded = c.fresh();
        EXPECT_TRUE(loaded->LoadTags(store, L"list", 3));
        EXPECT_EQ(c.describe(*loaded), c.afterKeyed);
    }
}

TEST(AprinfoRecordForms, KilometreBytes) {
    auto km = RecordOver<VAprinfoKmRecord>(0, 1000);
    km.km = 12;
    km.len = 1000;
    km.tag = ClassTag(kTagKmRecordOld);  // written with the current tag whatever it holds
    const std::string expected = Bytes().U32(0xABECBD19).F64(0).F64(1000).I32(12).F32(1000).F32(0).Get();
    EXPECT_EQ(testing_support::ToHex(WriteForm(km)), testing_support::ToHex(expected));
    // Numbers are stored with the low byte first, so 0xABECBD19 begins with 19. The explicit
    // length matters for the next line, where the text has zero bytes that would otherwise end it.
    EXPECT_EQ(expected.substr(0, 4), std::string("\x19\xBD\xEC\xAB", 4));
    // Offset 20 is the 4 bytes of the tag plus two doubles of 8, so the kilometre number follows
    // directly, without padding.
    EXPECT_EQ(expected.substr(20, 4), std::string("\x0C\x00\x00\x00", 4));
}

TEST(AprinfoRecordForms, OlderKilometreAndSwitchForms) {
    VDataBlock block;
    MakeDataBlock(block, Bytes().U32(0xABECBD07).F64(100).F64(1100).I32(7).F32(1000).Get());
    std::uint64_t position = 0;
    VAprinfoKmRecord km;
    // The older form has no start_m. A value is put in first so that the 0 after the read shows
    // the field is reset and not just left alone.
    km.start_m = 5;
    ASSERT_TRUE(km.ReadBinary(block, position));
    // The older form is 4 + 8 + 8 + 4 + 4 = 28 bytes. The current one adds the float start_m and
    // takes 32.
    EXPECT_EQ(position, 28u);
    EXPECT_EQ(km.start_m, 0.0f);
    EXPECT_EQ(km.len, 1000.0f);
    // The record remembers the older tag it was read with, yet it is written with the current one.
    // Reading and writing an old record therefore converts it.
    EXPECT_EQ(static_cast<std::uint32_t>(km.tag), 0xABECBD07u);
    EXPECT_EQ(WriteForm(km).size(), 32u);
    EXPECT_EQ(WriteForm(km).substr(0, 4), std::string("\x19\xBD\xEC\xAB", 4));

    const std::string oldSwitch = Bytes()
                                      .U32(0xABECBD0D)
                                      .F64(10)
                                      .F64(40)
                                      .U8(1)
                                      .I32(1)
                                      .I32(0)
                                      .F64(12)
                                      .F64(40)
                                      .String(L"5")
                                      .String(L"1/11")
                                      .U32(0x12345678)  // not the switch's: the next record's bytes
                                      .Get();
    MakeDataBlock(block, oldSwitch);
    position = 0;
    VAprinfoSwitchRecord switchRecord;
    switchRecord.uid = 3;
    ASSERT_TRUE(switchRecord.ReadBinary(block, position));
    // The fixed part is 4 + 8 + 8 + 1 + 4 + 4 + 8 + 8 = 45 bytes, followed by the two texts. The
    // position must stop before the extra four bytes; taking them as uid would give 0x12345678 and
    // misplace the next record.
    EXPECT_EQ(position, 45 + S(L"5") + S(L"1/11"));
    // The older form has no uid, so the read sets 0xFFFFFFFF in place of the 3 that was there.
    EXPECT_EQ(switchRecord.uid, 0xFFFFFFFFu);
    EXPECT_EQ(switchRecord.cross_mark, L"1/11");
    EXPECT_EQ(switchRecord.oBound, 0);  // not computed
}

TEST(AprinfoRecordForms, RefusedTags) {
    const struct {
        const char* what;
        std::uint32_t tag;
        std::function<std::shared_ptr<VAprinfoObjectBasis>()> fresh;
        bool accepted;
    } cases[] = {
        {"index form read as basic record", 0xABECBD03, [] { return std::make_shared<VAprinfoBasicRecord>(); }, false},
        {"basic form read as index record", 0xABECBD01, [] { return std::make_shared<VAprinfoIndexRecord>(); }, false},
        {"index form read as sleeper record", 0xABECBD03, [] { return std::make_shared<VAprinfoSpalaRecord>(); }, true},
        {"index form read as expansion device", 0xABECBD03, [] { return std::make_shared<VAprinfoChamJointRecord>(); },
         true},
        {"profile mark read as curve mark", 0xABECFC04, [] { return std::make_shared<VAprinfoCrvLabel>(); }, false},
        {"older switch read as kilometre", 0xABECBD0D, [] { return std::make_shared<VAprinfoKmRecord>(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VDataBlock block;
        // The zeros make sure that there is enough data for any of the forms, so a refusal can
        // only come from the tag.
        MakeDataBlock(block, Bytes().U32(c.tag).F64(1).F64(2).I32(1).Zeros(64).Get());
        std::uint64_t position = 0;
        auto record = c.fresh();
        EXPECT_EQ(record->ReadBinary(block, position), c.accepted);
        EXPECT_EQ(static_cast<std::uint32_t>(record->tag), c.tag);
        // A refused record has consumed just its tag, 4 bytes. An accepted one has read tag, base,
        // end and the integer, 4 + 8 + 8 + 4 = 24. The tag that was read stays in the record even
        // after a refusal.
        EXPECT_EQ(position, c.accepted ? 24u : 4u);
    }
    // A sleeper record keeps the value_original of a new record.
    VDataBlock block;
    MakeDataBlock(block, Bytes().U32(0xABECBD03).F64(1).F64(2).I32(1).Get());
    std::uint64_t position = 0;
    VAprinfoSpalaRecord sleepers;
    ASSERT_TRUE(sleepers.ReadBinary(block, position));
    EXPECT_EQ(sleepers.value_original, 2);
}

TEST(AprinfoRecordForms, InnerListsAndTexts) {
    // An empty inner list takes marker and count; a base curve with two marks 69 bytes.
    VAprinfoBaseCurve curve;
    // The 37 bytes are 20 for tag, base and end, 1 for the flag, 8 for the id and 8 for the empty
    // list. Each mark adds 16, so two give 69.
    EXPECT_EQ(curve.GetBinarySize(), 37u);
    curve.label = {Mark(1, 2), Mark(3, 4)};
    EXPECT_EQ(curve.GetBinarySize(), 69u);
    EXPECT_EQ(WriteForm(curve).substr(29, 8), Bytes().U32(0xABECAE03).U32(2).Get());

    // Reading appends to the inner list; a wrong marker or a count past the
    // data is refused.
    VDataBlock block;
    MakeDataBlock(block, WriteForm(curve));
    std::uint64_t position = 0;
    VAprinfoBaseCurve read;
    // The element already present is kept in front of the two read, which makes three. A caller
    // that reuses a record must therefore clear its inner lists before a binary read.
    read.label = {Mark(-1, -1)};
    ASSERT_TRUE(read.ReadBinary(block, position));
    EXPECT_EQ(read.label.size(), 3u);

    std::string form = WriteForm(curve);
    // Offset 29 is the low byte of the marker, after 20 bytes of head, 1 of flag and 8 of id.
    form[29] = 4;  // marker 0xABECAE04
    MakeDataBlock(block, form);
    position = 0;
    EXPECT_FALSE(VAprinfoBaseCurve().ReadBinary(block, position));
    form = WriteForm(curve);
    // The count starts at offset 33, after the 4 bytes of the marker. Only two elements follow, so
    // a count of 4294967295 must end in a refusal when the data runs out.
    form.replace(33, 4, Bytes().U32(0xFFFFFFFF).Get());
    MakeDataBlock(block, form);
    position = 0;
    EXPECT_FALSE(VAprinfoBaseCurve().ReadBinary(block, position));

    // A text read from a UTF-16 record is written back as UTF-8.
    MakeDataBlock(block, Bytes().U32(0xABECBD05).F64(1).F64(2).U8(7).String16(L"Путь №1").Get());
    position = 0;
    VAprinfoObjectDescrRecord described;
    ASSERT_TRUE(described.ReadBinary(block, position));
    EXPECT_TRUE(described.isThere);
    EXPECT_EQ(described.descr, L"Путь №1");
    // The flag was read from a byte of 7. Any such value is simply true, so it is written back as
    // 1, and a record can differ from its source in this byte too.
    EXPECT_EQ(WriteForm(described), Bytes().U32(0xABECBD05).F64(1).F64(2).U8(1).String(L"Путь №1").Get());

    // A text record with a foreign marker fails the record.
    MakeDataBlock(block, Bytes().U32(0xABECBD05).F64(1).F64(2).U8(1).U32(0xABECAE02).U32(0).Get());
    position = 0;
    EXPECT_FALSE(VAprinfoObjectDescrRecord().ReadBinary(block, position));
}

// The root's forms, for a class that adds none.
class RootOnly : public VAprinfoObjectBasis {
public:
    // This is all a class must supply; the binary and keyed functions used below come from the
    // root.
    std::int32_t GetClassTag() const override { return ClassTag(0xABEC0001); }
};

TEST(AprinfoRecordForms, RootForms) {
    const RootOnly root;
    // The root's binary form is just the tag, so it can be written. Its keyed functions return
    // false and store nothing, which marks a class without a keyed form.
    EXPECT_EQ(root.GetBinarySize(), 4u);
    EXPECT_EQ(WriteForm(root), Bytes().U32(0xABEC0001).Get());
    VTagStore store;
    EXPECT_FALSE(root.SaveTags(store, L"x", 0));
    RootOnly read;
    EXPECT_FALSE(read.LoadTags(store, L"x", 0));
    EXPECT_EQ(store.GetCount(), 0u);
}

TEST(AprinfoRecordForms, KeyedConversions) {
    VTagStore store;
    VAprinfoSwitchRecord switchRecord(0, 0, 0, L"", L"", 4294967295u);
    ASSERT_TRUE(switchRecord.SaveTags(store, L"s", 0));
    // The unsigned maximum is stored as 4294967295 and not as -1, and the load brings it back. The
    // signed field below keeps -1 as -1.
    EXPECT_EQ(store.GetInt64(L"s.0.uid", 0), 4294967295LL);
    VAprinfoSwitchRecord read;
    ASSERT_TRUE(read.LoadTags(store, L"s", 0));
    EXPECT_EQ(read.uid, 4294967295u);

    VAprinfoIndexRecord index;
    index.value = -1;
    ASSERT_TRUE(index.SaveTags(store, L"i", 0));
    EXPECT_EQ(store.GetInt64(L"i.0.value", 0), -1);
    // Only the low 32 bits of a stored integer reach the field: 2^32 + 5 becomes 5, without an
    // error.
    store.SetInt64(L"i.0.value", (1LL << 32) + 5);
    ASSERT_TRUE(index.LoadTags(store, L"i", 0));
    EXPECT_EQ(index.value, 5);

    // Kinds are not converted: an integer base reads as 0.0.
    store.SetInt64(L"i.0.base", 5);
    store.SetDouble(L"i.0.value", 3);
    ASSERT_TRUE(index.LoadTags(store, L"i", 0));
    EXPECT_EQ(index.base, 0.0);
    // The field held 5 from the load before, so the 0 shows that a key of the wrong kind counts as
    // missing, and the load still returns true.
    EXPECT_EQ(index.value, 0);

    // A float field takes the double rounded.
    VAprinfoControlAreaRecord area;
    store.SetDouble(L"a.0.mo", 0.1);
    store.SetDouble(L"a.0.sko", 1e300);
    ASSERT_TRUE(area.LoadTags(store, L"a", 0));
    EXPECT_EQ(area.mo, 0.1f);
    // 1e300 is far above the largest float, so it becomes infinity, and this is not reported as a
    // failure.
    EXPECT_EQ(area.sko, std::numeric_limits<float>::infinity());
}

TEST(AprinfoRecordForms, KeyedDefaultsAreTheGetters) {
    // Loading from an empty store succeeds and overwrites the fields with what the getters return
    // for a missing key: 0 or an empty text. It does not keep what the object held before.
    const VTagStore empty;
    VAprinfoCrossing crossing;
    ASSERT_TRUE(crossing.LoadTags(empty, L"c", 0));
    EXPECT_EQ(crossing.len, 0);
    VAprinfoPlanRadius radius;
    ASSERT_TRUE(radius.LoadTags(empty, L"r", 0));
    EXPECT_EQ(radius.width, 0);
    VAprinfoPlanCurve curve;
    ASSERT_TRUE(curve.LoadTags(empty, L"p", 0));
    EXPECT_EQ(curve.id, 0);
    VAprinfoSpalaRecord sleepers;
    ASSERT_TRUE(sleepers.LoadTags(empty, L"s", 0));
    // The two forms differ here: the keyed read gives 0 for a missing value_original, while the
    // binary read, which never carries it, leaves the new record's 2.
    EXPECT_EQ(sleepers.value_original, 0);
    VAprinfoTempSpeedRecord restriction;
    ASSERT_TRUE(restriction.LoadTags(empty, L"t", 0));
    EXPECT_EQ(restriction.reason_full, L"");
    EXPECT_EQ(restriction.reason_short, L"");
    VAprinfoKmRecord km;
    // Two pickets are present before the load, so the empty list afterwards shows that the old
    // contents are dropped.
    km.pk.resize(2);
    ASSERT_TRUE(km.LoadTags(empty, L"k", 0));
    EXPECT_TRUE(km.pk.empty());

    // distType reads "ПЧ" only when the key is missing.
    VAprinfoDistRecord dist;
    dist.distType = L"x";
    ASSERT_TRUE(dist.LoadTags(empty, L"d", 0));
    EXPECT_EQ(dist.distType, TEXT_PCH);
    EXPECT_EQ(dist.pchCode, L"");
    VTagStore store;
    // A key that is present with an empty text is a stored value, so the default must not replace
    // it.
    store.SetString(L"d.0.distType", L"");
    store.SetString(L"v.0.distType", L"ПЧС");
    ASSERT_TRUE(dist.LoadTags(store, L"d", 0));
    EXPECT_EQ(dist.distType, L"");
    VAprinfoDivisionRecord division;
    ASSERT_TRUE(division.LoadTags(store, L"v", 0));
    EXPECT_EQ(division.distType, L"ПЧС");
    ASSERT_TRUE(division.LoadTags(empty, L"v", 0));
    EXPECT_EQ(division.distType, TEXT_PCH);

    // A switch without keys: its extent from a mark the table does not
    // hold, both ends moved upward as o equals x.
    VAprinfoSwitchRecord switchRecord(1, 1, 500, L"1", L"1/9", 7);
    // The record was built with other values, uid 7 and centre 500 among them, and the load
    // replaces them. With both bounds at 2.5, base and end are the smaller and the larger of equal
    // numbers, so the extent has no length.
    ASSERT_TRUE(switchRecord.LoadTags(empty, L"w", 0));
    EXPECT_EQ(switchRecord.uid, 0u);
    EXPECT_EQ(switchRecord.x, 0);
    EXPECT_DOUBLE_EQ(switchRecord.oBound, 2.5);
    EXPECT_DOUBLE_EQ(switchRecord.xBound, 2.5);
    EXPECT_DOUBLE_EQ(switchRecord.base, 2.5);
    EXPECT_DOUBLE_EQ(switchRecord.end, 2.5);
    EXPECT_FALSE(switchRecord.isThere);
}

TEST(AprinfoRecordForms, KeyedSwitchGeometryAndPickets) {
    const struct {
        std::int32_t dir;
        // With dir 1 and o at 100, x is 100 + 28.048 = 128.048. The bounds then lie outside both
        // points: 100 - 2.765 = 97.235 and 128.048 + 2.55 = 130.598. With dir 0, x is 0 and lies
        // below o, so the sides change: 100 + 2.765 = 102.765 and 0 - 2.55 = -2.55.
        double x, oBound, xBound;
    } cases[] = {{1, 128.048, 97.235, 130.598}, {0, 0, 102.765, -2.55}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dir);
        VTagStore store;
        store.SetInt64(L"sw.0.dir", c.dir);
        store.SetDouble(L"sw.0.o", 100);
        store.SetString(L"sw.0.cross_mark", L"1/11");
        // x, base and end are stored as 0 on purpose. For dir 1 the results differ from them,
        // which shows that loading works the geometry out from dir, o and the mark and does not
        // trust the stored extent.
        store.SetDouble(L"sw.0.x", 0);
        store.SetDouble(L"sw.0.base", 0);
        store.SetDouble(L"sw.0.end", 0);
        VAprinfoSwitchRecord read;
        ASSERT_TRUE(read.LoadTags(store, L"sw", 0));
        // The results come from sums of decimal fractions, so they are compared with a small
        // tolerance and not exactly.
        EXPECT_NEAR(read.x, c.x, 1e-9);
        EXPECT_NEAR(read.oBound, c.oBound, 1e-9);
        EXPECT_NEAR(read.xBound, c.xBound, 1e-9);
        EXPECT_NEAR(read.base, std::min(c.oBound, c.xBound), 1e-9);
        EXPECT_NEAR(read.end, std::max(c.oBound, c.xBound), 1e-9);
    }

    // Stored pickets that disagree with len and start_m are rebuilt.
    auto km = RecordOver<VAprinfoKmRecord>(0, 1000);
    km.km = 3;
    km.len = 1000;
    km.start_m = 0;
    km.BuildPkList();
    // The expected text is taken before the pickets are damaged below, so it describes the list as
    // BuildPkList makes it.
    const std::wstring expected = Describe(km);
    km.pk.resize(3);
    km.pk[1].len = 7;
    VTagStore store;
    ASSERT_TRUE(km.SaveTags(store, L"kmList", 3));
    // Saving writes the pickets as they are, damaged length and all. The repair happens on
    // loading, which rebuilds them from the kilometre's own fields and ignores the stored ones.
    EXPECT_EQ(store.GetInt64(L"kmList.3.pk.recCount", 0), 3);
    EXPECT_EQ(store.GetDouble(L"kmList.3.pk.1.len", 0), 7);
    VAprinfoKmRecord read;
    ASSERT_TRUE(read.LoadTags(store, L"kmList", 3));
    EXPECT_EQ(Describe(read), expected);
}

TEST(AprinfoRecordForms, KeyedInnerListCounts) {
    VAprinfoWobRecord wob;
    wob.labels = {WobLabel(1, 1), WobLabel(2, 2)};
    VTagStore store;
    ASSERT_TRUE(wob.SaveTags(store, L"wobLeftList", 0));
    EXPECT_EQ(store.GetInt64(L"wobLeftList.0.labels.recCount", 0), 2);
    EXPECT_EQ(store.GetInt64(L"wobLeftList.0.labels.1.fixTemp", 0), 2);
    store.SetInt64(L"wobLeftList.0.labels.recCount", -1);
    VAprinfoWobRecord read;
    // A negative count is read as an empty list, and the element already present is removed. This
    // differs from the binary read, which appends to the list.
    read.labels = {WobLabel(9, 9)};
    ASSERT_TRUE(read.LoadTags(store, L"wobLeftList", 0));
    EXPECT_TRUE(read.labels.empty());

    VAprinfoPlanCurve plan;
    plan.label = {Mark(1, 1)};
    plan.radius = {PlanRadius(500)};
    // The list name may itself hold a dot. It is used as a plain prefix, and the index and field
    // names are joined to it, down to the elements of the inner lists.
    ASSERT_TRUE(plan.SaveTags(store, L"crvPassport.curvePlanList", 1));
    EXPECT_EQ(store.GetDouble(L"crvPassport.curvePlanList.1.label.0.coord", 0), 1);
    EXPECT_EQ(store.GetDouble(L"crvPassport.curvePlanList.1.radius.0.radius", 0), 500);
    store.SetInt64(L"crvPassport.curvePlanList.1.label.recCount", -1);
    VAprinfoPlanCurve readPlan;
    ASSERT_TRUE(readPlan.LoadTags(store, L"crvPassport.curvePlanList", 1));
    EXPECT_TRUE(readPlan.label.empty());
    // The damaged count belongs to the marks alone, so the radii are still loaded. One bad list
    // does not fail the record.
    EXPECT_EQ(readPlan.radius.size(), 1u);

    // A count beyond the store's keys builds no more elements than it has keys.
    store.SetInt64(L"crvPassport.curvePlanList.1.radius.recCount", 1LL << 40);
    ASSERT_TRUE(readPlan.LoadTags(store, L"crvPassport.curvePlanList", 1));
    // The count of 2^40 is limited to the number of keys in the whole store, which also includes
    // those of the rail string above. Without the limit a single damaged key could demand an
    // enormous allocation.
    EXPECT_EQ(readPlan.radius.size(), store.GetCount());
}

}  // namespace
