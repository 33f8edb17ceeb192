/*
 * Turns a-priori records, labels, curve sets and a whole VAprinfo into wide text that shows
 * differences down to the last bit of a floating-point value. A Describe overload for a derived
 * record first calls the one for its base, down to Root, and then appends its own fields through a
 * temporary Fields object. Lines wraps a list of such records under a named heading, and the
 * overloads for curve sets and VAprinfo join these blocks in a fixed order. No state is shared
 * between calls. The order of the fields and lists is part of the result, so moving one changes
 * the text.
 */
#include "aprinfodescribe.h"

#include <iomanip>
#include <sstream>

namespace calctest {

namespace {

// Fields as "name=value;" with doubles and floats in hexadecimal.
class Fields {
public:
    // The flag stays set for the life of the stream and affects floating-point output only;
    // integers remain decimal. The value 10.5 is written as 0x1.5p+3, with no rounding to a
    // decimal precision.
    Fields() { out_ << std::hexfloat; }
    // Returns a copy of the text, so it outlives the temporary Fields object on which the callers
    // chain their calls.
    std::wstring Text() const { return out_.str(); }

    // The static type of the value selects the Put overload, and the returned reference allows the
    // next field to follow directly. A raw wide literal passed as the value would select the bool
    // overload, because pointer to bool is a standard conversion and std::wstring needs a
    // user-defined one; pass a std::wstring instead.
    template <class T>
    Fields& operator()(const wchar_t* name, const T& value) {
        out_ << name << L'=';
        Put(value);
        out_ << L';';
        return *this;
    }

private:
    void Put(bool v) { out_ << (v ? L"true" : L"false"); }
    // Widening to double is exact. The suffixes f, u and L keep types apart as well as values: 5
    // is a std::int32_t, 5u a std::uint32_t and 5L a std::int64_t, so a field that changes its
    // type changes the text.
    void Put(float v) { out_ << static_cast<double>(v) << L"f"; }
    void Put(double v) { out_ << v; }
    void Put(std::int32_t v) { out_ << v; }
    void Put(std::uint32_t v) { out_ << v << L"u"; }
    void Put(std::int64_t v) { out_ << v << L"L"; }
    // The quotes make an empty string and leading or trailing spaces visible. Quotes inside the
    // value are not escaped, so the text suits comparison rather than parsing.
    void Put(const std::wstring& v) { out_ << L'"' << v << L'"'; }
    // Parts are not padded with zeros, and the day of the week stands in brackets between date and
    // time: 2009-3-14(6)10:20:30.0 for a dayOfWeek of 6.
    void Put(const VTime& t) {
        out_ << t.year << L'-' << t.month << L'-' << t.day << L'(' << t.dayOfWeek << L")" << t.hour << L':' << t.minute
             << L':' << t.second << L'.' << t.millisecond;
    }
    // Pairs appear in the order GetSpeeds yields them, each closed by a comma; no speeds at all
    // give {}.
    void Put(const VSpeeds& s) {
        out_ << L'{';
        for (const auto& [category, speed] : s.GetSpeeds()) out_ << category << L':' << speed << L',';
        out_ << L'}';
    }
    // The cast gives the metres the hexadecimal form whatever arithmetic type m has, and no f
    // suffix is added: 500 metres end the text as 0x1.f4p+8.
    void Put(const VWayCoord& w) { out_ << w.km << L"km" << static_cast<double>(w.m); }
    // Each element is closed by a bar, so an empty vector gives [] and two elements give [a|b|].
    // The call to Describe depends on T: for an element type outside calctest, its overload must
    // be declared before this template to be found.
    template <class T>
    void Put(const std::vector<T>& elements) {
        out_ << L'[';
        for (const T& element : elements) out_ << Describe(element) << L'|';
        out_ << L']';
    }

    // The stream takes the global locale when it is constructed. A locale with digit grouping
    // would put a separator into 1000, so texts are comparable only when made under the same
    // locale.
    std::wostringstream out_;
};

std::wstring Root(const VAprinfoObjectBasis& r) { return Fields()(L"tag", r.tag).Text(); }

// The heading is written even for an empty list, so the isDefault flag still shows and an empty
// list differs from one with records. Each record takes one line, indented by two spaces, with the
// overload chosen by T.
template <class T>
std::wstring Lines(const wchar_t* name, const VAprinfoList<T>& list) {
    std::wstring text = std::wstring(name) + L": isDefault=" + (list.isDefault ? L"true" : L"false") + L"\n";
    for (const T& record : list.records) text += L"  " + Describe(record) + L"\n";
    return text;
}

}  // namespace

// The start of the chain for records that cover a stretch: the tag from Root, then base and end.
std::wstring Describe(const VAprinfoBasicRecord& r) {
    return Root(r) + Fields()(L"base", r.base)(L"end", r.end).Text();
}
// The cast selects the overload for the base class. Without it the call would resolve to this same
// function and recurse without end; the derived overloads below depend on their casts in the same
// way.
std::wstring Describe(const VAprinfoObjectRecord& r) {
    return Describe(static_cast<const VAprinfoBasicRecord&>(r)) + Fields()(L"isThere", r.isThere).Text();
}
std::wstring Describe(const VAprinfoIndexRecord& r) {
    return Describe(static_cast<const VAprinfoBasicRecord&>(r)) + Fields()(L"value", r.value).Text();
}
// Passes through two bases, so the fields come out as tag, base, end, value and value_original.
std::wstring Describe(const VAprinfoSpalaRecord& r) {
    return Describe(static_cast<const VAprinfoIndexRecord&>(r)) + Fields()(L"value_original", r.value_original).Text();
}
// Adds no field, so the text equals that of a plain VAprinfoIndexRecord with the same contents;
// only the heading from Lines tells such lists apart.
std::wstring Describe(const VAprinfoChamJointRecord& r) { return Describe(static_cast<const VAprinfoIndexRecord&>(r)); }
std::wstring Describe(const VAprinfoIndexDescrRecord& r) {
    return Describe(static_cast<const VAprinfoIndexRecord&>(r)) + Fields()(L"descr", r.descr).Text();
}
std::wstring Describe(const VAprinfoObjectDescrRecord& r) {
    return Describe(static_cast<const VAprinfoObjectRecord&>(r)) + Fields()(L"descr", r.descr).Text();
}
std::wstring Describe(const VAprinfoRailRecord& r) {
    return Describe(static_cast<const VAprinfoIndexDescrRecord&>(r)) + Fields()(L"head", r.head).Text();
}
std::wstring Describe(const VAprinfoPkRecord& r) {
    return Describe(static_cast<const VAprinfoBasicRecord&>(r)) +
           Fields()(L"km", r.km)(L"pk", r.pk)(L"len", r.len)(L"start_m", r.start_m).Text();
}
// Writes the same four field names as the VAprinfoPkRecord overload but with pk last, so the two
// texts differ even when all values agree.
std::wstring Describe(const VAprinfoKmRecord& r) {
    return Describe(static_cast<const VAprinfoBasicRecord&>(r)) +
           Fields()(L"km", r.km)(L"len", r.len)(L"start_m", r.start_m)(L"pk", r.pk).Text();
}
std::wstring Describe(const VAprinfoSpeedRecord& r) {
    return Describe(static_cast<const VAprinfoBasicRecord&>(r)) + Fields()(L"spd", r.spd).Text();
}
std::wstring Describe(const VAprinfoTempSpeedRecord& r) {
    return Describe(static_cast<const VAprinfoSpeedRecord&>(r)) +
           Fields()(L"reason_id", r.reason_id)(L"reason_full", r.reason_full)(L"reason_short", r.reason_short)(
               L"time_start", r.time_start)(L"time_end", r.time_end)
               .Text();
}
std::wstring Describe(const VAprinfoDistRecord& r) {
    return Describe(static_cast<const VAprinfoBasicRecord&>(r)) +
           Fields()(L"pchCode", r.pchCode)(L"nodCode", r.nodCode)(L"roadCode", r.roadCode)(L"pchName", r.pchName)(
               L"nodName", r.nodName)(L"roadName", r.roadName)(L"ekasuiVer", r.ekasuiVer)(L"distType", r.distType)
               .Text();
}
// Goes through VAprinfoObjectRecord, so isThere appears before these fields, whereas
// VAprinfoDistRecord builds directly on the basic record and has no such entry.
std::wstring Describe(const VAprinfoDivisionRecord& r) {
    return Describe(static_cast<const VAprinfoObjectRecord&>(r)) +
           Fields()(L"distType", r.distType)(L"pchCode", r.pchCode)(L"pchName", r.pchName)(L"pchFio", r.pchFio)(
               L"pchuCode", r.pchuCode)(L"pchuFio", r.pchuFio)(L"pdCode", r.pdCode)(L"pdFio", r.pdFio)(
               L"pdbCode", r.pdbCode)(L"pdbFio", r.pdbFio)
               .Text();
}
std::wstring Describe(const VAprinfoWobRecord& r) {
    return Describe(static_cast<const VAprinfoObjectRecord&>(r)) + Fields()(L"num", r.num)(L"labels", r.labels).Text();
}
std::wstring Describe(const VAprinfoPntRecord& r) {
    return Describe(static_cast<const VAprinfoObjectRecord&>(r)) +
           Fields()(L"name", r.name)(L"nameReverse", r.nameReverse)(L"axis", r.axis)(L"code", r.code).Text();
}
std::wstring Describe(const VAprinfoSwitchRecord& r) {
    return Describe(static_cast<const VAprinfoObjectRecord&>(r)) +
           Fields()(L"dir", r.dir)(L"side", r.side)(L"o", r.o)(L"x", r.x)(L"num", r.num)(L"cross_mark", r.cross_mark)(
               L"uid", r.uid)(L"oBound", r.oBound)(L"xBound", r.xBound)
               .Text();
}
// The shared middle step for plan and level curves: id and label follow isThere and precede the
// fields of the particular curve.
std::wstring Describe(const VAprinfoBaseCurve& r) {
    return Describe(static_cast<const VAprinfoObjectRecord&>(r)) + Fields()(L"id", r.id)(L"label", r.label).Text();
}
std::wstring Describe(const VAprinfoPlanCurve& r) {
    return Describe(static_cast<const VAprinfoBaseCurve&>(r)) +
           Fields()(L"orientation", r.orientation)(L"latStart", r.latStart)(L"latEnd", r.latEnd)(
               L"longStart", r.longStart)(L"longEnd", r.longEnd)(L"angle", r.angle)(L"radius", r.radius)
               .Text();
}
std::wstring Describe(const VAprinfoLevelCurve& r) {
    return Describe(static_cast<const VAprinfoBaseCurve&>(r)) + Fields()(L"radius", r.radius).Text();
}
std::wstring Describe(const VAprinfoZLRecord& r) {
    return Describe(static_cast<const VAprinfoBasicRecord&>(r)) +
           Fields()(L"zlType", r.zlType)(L"value_base", r.value_base)(L"value_end", r.value_end).Text();
}
std::wstring Describe(const VAprinfoWidthRecord& r) {
    return Describe(static_cast<const VAprinfoBasicRecord&>(r)) +
           Fields()(L"zlType", r.zlType)(L"Radius", r.Radius)(L"width_begin", r.width_begin)(L"width_end", r.width_end)(
               L"wear_begin", r.wear_begin)(L"wear_end", r.wear_end)
               .Text();
}
std::wstring Describe(const VAprinfoCheckSectionRecord& r) {
    return Describe(static_cast<const VAprinfoObjectRecord&>(r)) +
           Fields()(L"mo_width", r.mo_width)(L"sko_width", r.sko_width)(L"mo_level", r.mo_level)(
               L"sko_level", r.sko_level)
               .Text();
}
std::wstring Describe(const VAprinfoRepairRecord& r) {
    return Describe(static_cast<const VAprinfoObjectRecord&>(r)) +
           Fields()(L"start_date", r.start_date)(L"end_date", r.end_date)(L"type_id", r.type_id)(
               L"type_descr", r.type_descr)
               .Text();
}
std::wstring Describe(const VAprinfoTestrunRecord& r) {
    return Describe(static_cast<const VAprinfoObjectRecord&>(r)) +
           Fields()(L"machine", r.machine)(L"date_start", r.date_start)(L"date_end", r.date_end)(L"spd", r.spd).Text();
}
std::wstring Describe(const VAprinfoTrafficRecord& r) {
    return Describe(static_cast<const VAprinfoBasicRecord&>(r)) + Fields()(L"traffic", r.traffic).Text();
}
std::wstring Describe(const VAprinfoLineClassRecord& r) {
    return Describe(static_cast<const VAprinfoBasicRecord&>(r)) +
           Fields()(L"value_line_class", r.value_line_class)(L"value_line_spec", r.value_line_spec)(
               L"descr_line_class", r.descr_line_class)(L"descr_line_spec", r.descr_line_spec)(
               L"descr_line_spec_short", r.descr_line_spec_short)
               .Text();
}
std::wstring Describe(const VAprinfoControlAreaRecord& r) {
    return Describe(static_cast<const VAprinfoObjectRecord&>(r)) + Fields()(L"mo", r.mo)(L"sko", r.sko).Text();
}
// Labels form a second chain beside the records: they have a single coord after the tag instead of
// base and end.
std::wstring Describe(const VAprinfoBasicLabel& r) { return Root(r) + Fields()(L"coord", r.coord).Text(); }
std::wstring Describe(const VAprinfoWobLabel& r) {
    return Describe(static_cast<const VAprinfoBasicLabel&>(r)) +
           Fields()(L"fixTemp", r.fixTemp)(L"minTemp", r.minTemp)(L"maxTemp", r.maxTemp)(L"startShift", r.startShift)
               .Text();
}
std::wstring Describe(const VAprinfoCrvLabel& r) {
    return Describe(static_cast<const VAprinfoBasicLabel&>(r)) + Fields()(L"value", r.value).Text();
}
// Has the same layout as VAprinfoCrvLabel, so equal tag, coord and value give identical text for
// both types.
std::wstring Describe(const VAprinfoProfLabel& r) {
    return Describe(static_cast<const VAprinfoBasicLabel&>(r)) + Fields()(L"value", r.value).Text();
}
std::wstring Describe(const VAprinfoCrossing& r) {
    return Describe(static_cast<const VAprinfoBasicLabel&>(r)) +
           Fields()(L"name", r.name)(L"side", r.side)(L"len", r.len).Text();
}
std::wstring Describe(const VAprinfoRFID& r) {
    return Describe(static_cast<const VAprinfoBasicLabel&>(r)) + Fields()(L"name", r.name).Text();
}
std::wstring Describe(const VAprinfoGNSSLabel& r) {
    return Describe(static_cast<const VAprinfoBasicLabel&>(r)) +
           Fields()(L"latitude", r.latitude)(L"longitude", r.longitude)(L"altitude", r.altitude).Text();
}
// Starts from Root directly, so neither a stretch nor a coord is written; the same holds for
// VAprinfoLevelRadius.
std::wstring Describe(const VAprinfoPlanRadius& r) {
    return Root(r) + Fields()(L"radius", r.radius)(L"width", r.width)(L"wear", r.wear)(L"latStart", r.latStart)(
                         L"latEnd", r.latEnd)(L"longStart", r.longStart)(L"longEnd", r.longEnd)
                         .Text();
}
std::wstring Describe(const VAprinfoLevelRadius& r) { return Root(r) + Fields()(L"level", r.level).Text(); }

// Markers have no Describe of their own and are written out here, one indented line each. An empty
// list leaves just the loaded line, which keeps a loaded list without markers distinct from one
// that was not loaded.
std::wstring Describe(const VWayMarkerList& list) {
    std::wstring text = std::wstring(L"loaded=") + (list.loaded ? L"true" : L"false") + L"\n";
    for (const VWayMarker& m : list.markers)
        text += L"  " +
                Fields()(L"index", m.index)(L"abscoord", m.abscoord)(L"id", m.id)(L"type", m.type)(
                    L"latitude", m.latitude)(L"longitude", m.longitude)(L"timestamp", m.timestamp)(L"source", m.source)
                    .Text() +
                L"\n";
    return text;
}

// Writes no heading for the set itself, so the caller has to name it. The closing dataSource line
// is plain text without the quotes that Put would add.
std::wstring Describe(const VAprinfoCurveSet& c) {
    return Lines(L"curvePlanList", c.curvePlanList) + Lines(L"curveLevelList", c.curveLevelList) +
           Lines(L"zlLevelList", c.zlLevelList) + Lines(L"zlPlanList", c.zlPlanList) +
           Lines(L"zlRichList", c.zlRichList) + Lines(L"widthList", c.widthList) + Lines(L"threadList", c.threadList) +
           L"dataSource: " + c.dataSource + L"\n";
}

// Fields and lists are named one by one, so a new member of VAprinfo stays invisible in the text
// until it is added here. Scalars come first, then the lists, check sections, markers and curve
// sets.
std::wstring Describe(const VAprinfo& a) {
    std::wstring text = Fields()(L"message", a.message)(L"error", a.error)(L"mode", a.mode)(L"dirType", a.dirType)(
                            L"defaultKmLength", a.defaultKmLength)(L"paramCode", a.paramCode)(L"loadState", a.loadState)
                            .Text() +
                        L"\n" +
                        Fields()(L"dirCode", a.dirCode)(L"dirName", a.dirName)(L"stName", a.stName)(L"stCode", a.stCode)(
                            L"parkName", a.parkName)(L"fileName", a.fileName)(L"wayName", a.wayName)
                            .Text() +
                        L"\n";
    // Values follow on one line in container order, so types 1 and 3 give "checkSectionTypes: 1
    // 3", and an empty container leaves the bare heading.
    text += L"checkSectionTypes:";
    for (std::int32_t type : a.checkSectionTypes) text += L" " + std::to_wstring(type);
    text += L"\nekasuiWayCode:";
    for (const auto& [code, value] : a.ekasuiWayCode) text += L" " + code + L"=" + value;
    text += L"\n" +
            Fields()(L"section.size", a.section.size)(L"section.start", a.section.start)(L"section.end", a.section.end)(
                L"absCoordBase", a.absCoordBase)(L"absCoordEnd", a.absCoordEnd)(L"dateComp", a.dateComp)(
                L"dateRide", a.dateRide)(L"dateMakeinfo", a.dateMakeinfo)(L"speedStatus", a.speedStatus)(
                L"speedDescription", a.speedDescription)
                .Text() +
            L"\n";
    // Several lists may hold the same record type, so the name passed to Lines is what identifies
    // a block; keep it equal to the member's name.
    text += Lines(L"kmList", a.kmList) + Lines(L"pchList", a.pchList) + Lines(L"divisionList", a.divisionList) +
            Lines(L"wayCatList", a.wayCatList) + Lines(L"wayClassList", a.wayClassList) +
            Lines(L"lineClassList", a.lineClassList) + Lines(L"pntList", a.pntList) +
            Lines(L"bridgeList", a.bridgeList) + Lines(L"tonnelList", a.tonnelList) +
            Lines(L"switchList", a.switchList) + Lines(L"speedList", a.speedList) +
            Lines(L"speedExpList", a.speedExpList) + Lines(L"speedTmpList", a.speedTmpList) +
            Lines(L"speedProjList", a.speedProjList) + Lines(L"nwidthStraightList", a.nwidthStraightList) +
            Lines(L"nlevelStraightList", a.nlevelStraightList) + Lines(L"threadStraightList", a.threadStraightList) +
            Lines(L"spalaList", a.spalaList) + Lines(L"holeList", a.holeList) + Lines(L"routeList", a.routeList) +
            Lines(L"wobLeftList", a.wobLeftList) + Lines(L"wobRightList", a.wobRightList) +
            Lines(L"profList", a.profList) + Lines(L"repairList", a.repairList) +
            Lines(L"crossingList", a.crossingList) + Lines(L"chamJointList", a.chamJointList) +
            Lines(L"testrunList", a.testrunList) + Lines(L"chrouteList", a.chrouteList) +
            Lines(L"railsType", a.railsType) + Lines(L"railsBrace", a.railsBrace) +
            Lines(L"insJointList", a.insJointList) + Lines(L"trafficList", a.trafficList) +
            Lines(L"rfidList", a.rfidList) + Lines(L"subgradeList", a.subgradeList) + Lines(L"gnssList", a.gnssList);
    // The key becomes part of the heading, as in checkSections[3] for type 3. The pointer from
    // c_str() stays valid because the temporary string lives until the end of the full expression,
    // and Lines copies it at once.
    for (const auto& [type, list] : a.checkSections)
        text += Lines((L"checkSections[" + std::to_wstring(type) + L"]").c_str(), list);
    // The marker text begins with its loaded flag, so the first line reads "markers: loaded=true".
    // It ends with a line break, which puts markers_passport on a new line.
    text += L"markers: " + Describe(a.markers) + L"markers_passport: " + Describe(a.markers_passport);
    // The curve sets begin with list headings, so their names stand on lines of their own. These
    // names are needed because both sets produce the same inner headings.
    text += L"crvFact:\n" + Describe(a.crvFact) + L"crvPassport:\n" + Describe(a.crvPassport);
    return text;
}

}  // namespace calctest
