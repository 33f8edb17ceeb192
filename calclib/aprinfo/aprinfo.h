#pragma once
// The a-priori track data of one way as ride processing uses it: a header
// naming the way and its data section, one list per kind of object, the
// control sections per type, the marker lists and two curve sets. It answers
// what lies at an absolute coordinate or on a range; a record covers
// [base, end), so a point shared by two records belongs to the later one.
// Queries only read, throw nothing for odd input (NaN, huge or unreachable
// coordinates) and answer "none" with fixed values.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "baselib/debugoptions.h"
#include "baselib/vtime.h"
#include "baselib/waycoord.h"
#include "calclib/aprinfo/aprinfocurves.h"
#include "calclib/aprinfo/aprinfocurveset.h"
#include "calclib/aprinfo/aprinfokm.h"
#include "calclib/aprinfo/aprinfolist.h"
#include "calclib/aprinfo/aprinforecords.h"
#include "calclib/aprinfo/aprinfoswitch.h"
#include "calclib/aprinfo/waymarkers.h"
#include "z7flib/speeds.h"

class VBaseDataFile;
class VDataBlock;
class VTagStore;

// "Загрузка не производилась": the message of a container with nothing loaded.
extern const wchar_t kAprinfoNotLoaded[];
// The text of the way queries outside the data.
extern const wchar_t kOutsideDirection[];

// An absolute range, start and end in metres.
struct VAbsRange {
    double start = 0;
    double end = 0;

    VAbsRange() = default;
    VAbsRange(double start_, double end_) : start(start_), end(end_) {}
    bool IsZero() const { return start == 0 && end == 0; }
};

// The control-section type of a measured parameter's code; throws
// VSimpleException "неверный тип контрольной секции" for any other code.
std::int32_t GetCheckSectionType(std::int32_t parameterCode);

class VAprinfo {
public:
    // Header.
    std::wstring message = kAprinfoNotLoaded;
    bool error = false;
    std::wstring mode;
    std::int32_t dirType = -1;
    // Kept and stored with the data; the queries lay 1000 m kilometres
    // outside the kilometre list whatever it is.
    std::int32_t defaultKmLength = 1000;
    // Parameter code of the block the data came from: 1 APRINFO, 2 APRINFO_2.
    std::int32_t paramCode = 1;
    // 0 nothing loaded; the ride-file loaders set 2.
    std::int32_t loadState = 0;
    std::wstring dirCode;
    std::wstring dirName;
    std::wstring stName;
    std::wstring stCode;
    std::wstring parkName;
    std::wstring fileName;
    std::wstring wayName;
    std::set<std::int32_t> checkSectionTypes;
    std::map<std::wstring, std::wstring> ekasuiWayCode;
    VKmRange section;
    // The data section [absCoordBase, absCoordEnd].
    double absCoordBase = 0;
    double absCoordEnd = 0;
    VTime dateComp;
    VTime dateRide;
    VTime dateMakeinfo;

    VAprinfoList<VAprinfoKmRecord> kmList;
    VAprinfoList<VAprinfoDistRecord> pchList;
    VAprinfoList<VAprinfoDivisionRecord> divisionList;
    VAprinfoList<VAprinfoIndexRecord> wayCatList;
    VAprinfoList<VAprinfoLineClassRecord> lineClassList;
    VAprinfoList<VAprinfoPntRecord> pntList;
    VAprinfoList<VAprinfoIndexRecord> bridgeList;
    VAprinfoList<VAprinfoIndexRecord> tonnelList;
    VAprinfoList<VAprinfoSwitchRecord> switchList;
    VAprinfoList<VAprinfoSpeedRecord> speedList;
    VAprinfoList<VAprinfoSpeedRecord> speedExpList;
    VAprinfoList<VAprinfoTempSpeedRecord> speedTmpList;
    VAprinfoList<VAprinfoSpeedRecord> speedProjList;
    std::int32_t speedStatus = 0;
    std::wstring speedDescription;
    VAprinfoList<VAprinfoIndexRecord> nwidthStraightList;
    VAprinfoList<VAprinfoIndexRecord> nlevelStraightList;
    VAprinfoList<VAprinfoIndexRecord> threadStraightList;
    VAprinfoList<VAprinfoSpalaRecord> spalaList;
    VAprinfoList<VAprinfoIndexRecord> holeList;
    VAprinfoList<VAprinfoBasicRecord> routeList;
    VAprinfoList<VAprinfoWobRecord> wobLeftList;
    VAprinfoList<VAprinfoWobRecord> wobRightList;
    VAprinfoList<VAprinfoProfLabel> profList;
    VAprinfoList<VAprinfoRepairRecord> repairList;
    VAprinfoList<VAprinfoCrossing> crossingList;
    VAprinfoList<VAprinfoChamJointRecord> chamJointList;
    VAprinfoList<VAprinfoTestrunRecord> testrunList;
    VAprinfoList<VAprinfoIndexRecord> chrouteList;
    VAprinfoList<VAprinfoRailRecord> railsType;
    VAprinfoList<VAprinfoIndexDescrRecord> railsBrace;
    VAprinfoList<VAprinfoBasicLabel> insJointList;
    VAprinfoList<VAprinfoTrafficRecord> trafficList;
    VAprinfoList<VAprinfoRFID> rfidList;
    VAprinfoList<VAprinfoObjectDescrRecord> subgradeList;
    VAprinfoList<VAprinfoIndexRecord> wayClassList;

    std::map<std::int32_t, VAprinfoList<VAprinfoControlAreaRecord>> checkSections;
    VWayMarkerList markers;
    VWayMarkerList markers_passport;
    VAprinfoList<VAprinfoGNSSLabel> gnssList;
    VAprinfoCurveSet crvFact;
    VAprinfoCurveSet crvPassport;

    // A new container: nothing loaded, control-section types 0 to 10 with an
    // empty list each, defaultKmLength from the tuning value DEFAULT_KM_LENGTH.
    explicit VAprinfo(std::int32_t paramCode);
    // The same with the given tuning value.
    VAprinfo(std::int32_t paramCode, const DEFAULT_KM_LENGTH& kmLength);

    // Loaded state and reset (aprinfonormalize.cpp).
    bool IsLoaded() const { return loadState != 0; }
    void SetLoaded(std::int32_t value) { loadState = value; }
    // Back to the not-loaded state; the control-section entries stay with
    // empty lists, the isDefault flags as they are.
    void Clear();
    void AddDefaultCheckSectionTypes();
    // An empty list for every type of checkSectionTypes that has none.
    void EnsureCheckSectionLists();
    // Completes freshly read data: every empty list gets a default over the
    // data section and is marked isDefault; kilometres get their pickets and
    // the curve sets their zero lines. Nothing happens without kilometres.
    void Normalize();

    // The keyed block (aprinfokeyedblock.cpp). SaveTags empties the store and
    // writes the whole container into it. LoadTags reads it back: the load
    // state becomes 2, every stored field is replaced (missing keys give the
    // getters' defaults), the control-section types 0 to 10 and a list for
    // each type are added; nothing is normalised. Both always give true.
    bool SaveTags(VTagStore& store) const;
    bool LoadTags(const VTagStore& store);

    // Loading from the a-priori block of a ride file (aprinfoblockload.cpp).
    // True at once when loaded. A block with the extra-value flag holds the
    // keyed form: parsed and read by LoadTags, nothing else; one that does
    // not parse gives "Некорректная запись в файле" and false, the lists
    // untouched. Any other holds the binary form: "APRINFO " and a version 1
    // or 2 (else "Некорректная версия или размер записи" and false); a read
    // that stops names its reason as well: "Неожиданный конец блока", an item
    // count or size beyond the data "Некорректная версия или размер записи",
    // a header record of another kind "Некорректная запись в файле". After a
    // successful read dateRide becomes the ride date, the data is normalised,
    // marked loaded, its message emptied and speedStatus set to 3. A block
    // that claims more than it can hold (counts beyond its keys, a kilometre
    // longer than kMaxKmMetres, more pickets for a kilometre than
    // kMaxKmPickets) is refused before anything large is made, and so is one
    // that stores a number, any float or double of any form, that is not a
    // finite number no larger than a float's largest (IsStoredNumber), or
    // whose kilometres or pickets get a base, end, len or start_m that is not
    // finite: the container is cleared, "Некорректная запись в файле" and
    // false.
    bool LoadFromBlock(VDataBlock& block, const VTime& rideDate);
    // The a-priori block of a ride data file (aprinfofile.cpp). LoadFromFile
    // is true at once when loaded; otherwise it empties the container, loads
    // the first block of the type and reads it with the ride's date (the ride
    // header's, LoadFromBlock), recording the block's parameter code (1 for
    // block 10, 2 for block 229); a block that does not load leaves its
    // status text in message. Save writes the container as a keyed block of
    // the type in place of the first one and, once that is written, deletes
    // block 229, so that the file keeps one copy; message becomes "" or "Не
    // удалось записать блок в файл" (block 229 then stays).
    bool LoadFromFile(VBaseDataFile& file, const VTime& rideDate, std::uint32_t blockType);
    bool Save(VBaseDataFile& file, std::uint32_t blockType);
    // The items of version 2 from the position after the version to the end
    // item; false when the read stops (an error line says why). Failed lists
    // are logged and passed over. With DEBUG_APRINFO_READ above 0 every item's
    // code, count and size are logged at the debug level.
    bool ReadVersion2(VDataBlock& block, std::uint64_t& position);
    bool ReadVersion2(VDataBlock& block, std::uint64_t& position, const DEBUG_APRINFO_READ& debug);
    // The 256-byte header and the items of version 1 (aprinfolegacyload.cpp)
    // to the end code; then normalised and loaded. An unknown item or data
    // that ends early: not loaded, "Неожиданный конец блока", false.
    bool ReadVersion1(VDataBlock& block, std::uint64_t& position);

    // Kilometres and way coordinates (aprinfokmqueries.cpp).
    // The index of the first record of the kilometre, -1 when none.
    std::int64_t FindKmIndex(std::int32_t km) const;
    // +1 when the kilometres count up along the coordinate, -1 down, 0 for
    // an empty list.
    int GetKmDirection() const;
    bool IsKmInRange(std::int32_t km) const;
    // len of the kilometre's record, direction x 1000 outside the list; a
    // kilometre inside the list without a record throws "Выход за пределы
    // массива".
    float GetKmLength(std::int32_t km) const;
    // The kilometre's record, or a 1000 m kilometre laid beside the list (a
    // number inside the list without a record is laid from the nearer end).
    VAprinfoKmRecord GetKmRecord(std::int32_t km) const;
    // The way coordinate of x and, when asked, the kilometre record used.
    // Beyond the kilometres 1000 m kilometres are laid from the data section;
    // a point inside it that no kilometre covers takes the nearest one. NaN
    // and points whose kilometre number does not fit give {0, 0} with an
    // all-zero record.
    VWayCoord GetWayCoord(double x, VAprinfoKmRecord* record = nullptr) const;
    double GetAbsCoord(const VWayCoord& w, bool extrapolate) const;
    VKmRange GetKmRange(const VAbsRange& range) const;
    // Kilometres counted along the coordinate (len > 0) on (a, b).
    std::vector<VAprinfoKmRecord> GetKmList(double a, double b, bool clip) const;
    // The same on the data section, not clipped.
    std::vector<VAprinfoKmRecord> GetKmList() const;
    // The picket pieces of the kilometres between a and b; with clip the
    // first and last are cut to a and b.
    std::vector<VAprinfoPkRange> SplitByKm(double a, double b, bool clip) const;

    // Speeds; category is a train category code 0..13 (aprinfoqueries.cpp).
    VSpeeds GetSpeeds(double x) const;
    // -1 when no record holds x or it has no speed for the category.
    int GetPlainSpeed(std::uint16_t category, double x) const;
    // The speed with braking and acceleration ramps of at least 0.5 km/h per
    // metre towards the neighbouring speed sections; -1 outside the list.
    int GetSpeed(std::uint16_t category, double x) const;
    // Over the records with base < b and end > a; -1 when none has a speed.
    int GetMaxSpeedInRange(std::uint16_t category, double a, double b) const;
    int GetMinSpeedInRange(std::uint16_t category, double a, double b) const;
    // The same lowest speed found by halving: the records are sorted with
    // their ends not decreasing.
    int GetRangeSpeed(std::uint16_t category, double a, double b) const;
    // The same, first the position of the first record with end > a (as
    // the halving finds it).
    int GetRangeSpeedFrom(std::size_t first, std::uint16_t category, double a, double b) const;
    VSpeeds GetSpeedsInRange(double a, double b) const;
    std::vector<VAprinfoSpeedRecord> GetSpeedRecords() const;
    bool HasAnySpeeds() const;
    // Whether a record with a known speed has base < b and end > a.
    bool HasSpeeds(double a, double b) const;

    // One field of the record at x, or the "none" value.
    int IsBridge(double x) const;
    double GetBridgeLength(double x) const;
    int GetTunnel(double x) const;
    double GetTunnelLength(double x) const;
    int GetHoleDiameter(double x) const;
    int GetStraightLevelNorm(double x) const;
    int GetStraightThread(double x) const;
    int GetWayClass(double x) const;
    int GetSpalaType(double x) const;
    int GetSpalaOriginalType(double x) const;
    double GetSpalaHeight(double x) const;
    int GetRailType(double x) const;
    double GetRailHeight(double x) const;
    double GetRailWearCorrection(double x) const;
    bool IsSwitch(double x) const;
    bool IsSubgrade(double x) const;
    bool IsInPch(double x) const;
    std::wstring GetRoadName(double x) const;
    std::wstring GetRoadCodeText(double x) const;
    int GetPntCode(double x) const;
    int GetTempSpeedReason(double x) const;
    int GetPassportCurveOrientation(double x) const;
    int GetPassportCurveThread(double x) const;
    float GetPassportLevel(double x) const;
    int GetThread(double x) const;
    // The passport radius at x; 50000 on a straight and where the curve's
    // radius list is too short for its marks.
    float GetPassportCurveRadius(double x) const;

    // Control sections of a type; a type without a list has none.
    bool IsCheckSection(std::int32_t type, double x) const;
    // The list of a type, null when there is none, and the test of x against
    // it, for a pass that asks about one type sample by sample.
    const VAprinfoList<VAprinfoControlAreaRecord>* FindCheckSections(std::int32_t type) const;
    static bool IsCheckSection(const VAprinfoList<VAprinfoControlAreaRecord>& list, double x) {
        return IsCheckSection(list.Find(x));
    }
    // The same test through a cursor over such a list.
    static bool IsCheckSection(VAprinfoListCursor<VAprinfoControlAreaRecord>& sections, double x) {
        return IsCheckSection(sections.Find(x));
    }
    // Whether the record found makes a control section.
    static bool IsCheckSection(const VAprinfoControlAreaRecord* record) { return record && record->isThere; }
    float GetCheckSectionMo(std::int32_t type, double x) const;
    float GetCheckSectionSko(std::int32_t type, double x) const;

    // Copies over the data section or a range.
    std::vector<VAprinfoIndexRecord> GetBridges(bool kinds) const;
    std::vector<VAprinfoIndexRecord> GetTunnels(bool kinds) const;
    std::vector<VAprinfoChamJointRecord> GetChamJoints() const;
    std::vector<VAprinfoDivisionRecord> GetDivisions() const;
    std::vector<VAprinfoSwitchRecord> GetSwitches() const;
    std::vector<VAprinfoPlanCurve> GetPassportPlanCurves() const;
    std::vector<VAprinfoLevelCurve> GetPassportLevelCurves() const;
    std::vector<VAprinfoWidthRecord> GetPassportWidths() const;
    std::vector<VAprinfoIndexRecord> GetStraightLevelNorms(double a, double b, bool clip) const;
    std::vector<VAprinfoRailRecord> GetRailsType(double a, double b, bool clip) const;
    std::vector<VAprinfoIndexDescrRecord> GetRailsBrace(double a, double b, bool clip) const;
    std::vector<VAprinfoBasicLabel> GetInsJoints() const;
    std::vector<VAprinfoCrossing> GetCrossings() const;
    std::vector<VAprinfoGNSSLabel> GetGnssLabels() const;
    std::vector<VAprinfoGNSSLabel> GetGnssLabels(double a, double b) const;
    std::vector<VAprinfoProfLabel> GetProfLabels(double a, double b) const;

    // Whether an insulated joint lies in [x - d, x + d); the way coordinate
    // of the first one, {0, 0} when none.
    bool IsInsJointNear(double x, double d) const;
    VWayCoord FindInsJointNear(double x, double d) const;
    // dirCode-wayName (dirName).
    std::wstring GetWayTitle() const;

private:
    // Where a finite x lies with a kilometre list: the index of the record
    // that answers for it, or -1 with the number (not bounded) and start of
    // the 1000 m kilometre laid beside the data section.
    struct KmPlace {
        std::int64_t index = -1;
        double km = 0;
        double base = 0;
    };
    KmPlace PlaceOf(double x) const;
    // A 1000 m kilometre over [base, base + 1000), its metres falling when
    // the kilometre number has the other sign than the counting direction.
    VAprinfoKmRecord LaidKm(std::int64_t km, double base) const;
};
