#pragma once
// One found deviation of measured track geometry from its norm: a run of
// samples between a start and an end coordinate, with its reference point,
// value, norm, degree, the speeds that apply there, its comments and
// prefixes, and its place on the railway. Detectors fill the members and
// then bind the overstep with SetSituation; everything else reads it through
// the virtual operations, which subclasses override one by one. The
// operations are declared in their fixed slot order.
//
// Sources: overstep.cpp (record, distances, speeds, situation),
// overstepchecks.cpp (severity and checks of points), oversteptexts.cpp
// (texts).
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "baselib/waycoord.h"
#include "calclib/kernels/interval.h"
#include "z7flib/speeds.h"

class VSituationLookups;

class VBasicOverstep {
public:
    // Absolute coordinates in metres of the run's first and last sample and
    // of the reference point.
    double start = 0;
    double end = 0;
    double absCoord = 0;
    // Way coordinate of absCoord.
    VWayCoord wayCoord;
    // Frame counters of the reference, first and last samples.
    std::int32_t dpp = 0;
    std::int32_t start_dpp = 0;
    std::int32_t end_dpp = 0;
    // File and frame code of the reference sample in the ride's profile-meter
    // numbering.
    std::int32_t pprFileCode = 0;
    std::int32_t pprKadrCode = 0;
    double start_latitude = 0, start_longitude = 0, start_altitude = 0;
    double end_latitude = 0, end_longitude = 0, end_altitude = 0;
    double latitude = 0, longitude = 0, altitude = 0;
    // Seconds since 1970-01-01 00:00 UTC, with a fraction.
    double time = 0;
    double maxValue = 0;
    double minValue = 0;
    double value = 0;
    double length = 0;
    std::int32_t side = 0;
    // The type word (overstepnames.h).
    std::uint32_t type = 0;
    // 0 none, 1 to 4.
    std::size_t degree = 0;
    bool closeToUpper = false;
    bool close_to_unsafe = false;
    // Passport (order), temporary and restricted speeds.
    VSpeeds spdPrk;
    VSpeeds spdTemp;
    VSpeeds spdRestriction;
    // Insertion order; no two comments equal.
    std::deque<std::wstring> comments;
    std::deque<std::wstring> prefixes;
    bool isExcluded = false;
    std::wstring exclReason;
    // From the situation (SetSituation).
    std::wstring situationName;
    std::wstring pchName;
    std::wstring pchNumber;
    std::wstring dirCode;
    std::wstring wayName;
    std::wstring pchNum;
    std::int32_t locationIndex = 0;
    double norma = 0;
    double bpd_radius = 0;
    double bpd_level = 0;
    bool on_switch = false;
    bool onSubgradeSection = false;
    // Division index in the high 32 bits, kilometre index in the low 32.
    std::size_t divisionIndex = 0;

    VBasicOverstep() = default;
    VBasicOverstep(const VBasicOverstep&) = default;
    VBasicOverstep& operator=(const VBasicOverstep&) = default;

    virtual ~VBasicOverstep();
    // Takes the overstep's place texts and flags from the situation, in a
    // fixed order; the division index is also the result.
    virtual std::size_t SetSituation(const VSituationLookups& situation);
    // start and end rounded to whole metres, floor(x + 0.5).
    virtual double GetStart() const;
    virtual double GetEnd() const;
    // Closed, from the smaller to the larger of GetStart and GetEnd.
    virtual VInterval GetRange() const;
    virtual std::int32_t GetDPP() const;
    virtual std::int32_t GetStartDPP() const;
    virtual std::int32_t GetEndDPP() const;
    virtual std::int32_t GetPPRFileCode() const;
    virtual std::int32_t GetPPRKadrCode() const;
    virtual double GetLatitude() const;
    virtual double GetLongitude() const;
    virtual double GetAltitude() const;
    virtual double GetTime() const;
    virtual double GetStartLatitude() const;
    virtual double GetStartLongitude() const;
    virtual double GetStartAltitude() const;
    virtual double GetEndLatitude() const;
    virtual double GetEndLongitude() const;
    virtual double GetEndAltitude() const;
    virtual std::int32_t GetSide() const;
    virtual double GetMaxValue() const;
    virtual double GetMinValue() const;
    // 0 here; runs that keep their mean answer it.
    virtual double GetMeanValue() const;
    // absCoord rounded, floor(x + 0.5).
    virtual double GetAbsCoord() const;
    virtual double GetExactAbsCoord() const;
    virtual const VWayCoord& GetWayCoord() const;
    virtual double GetValue() const;
    virtual double GetLength() const;
    virtual double GetNorma() const;
    virtual void SetDegree(std::size_t newDegree);
    virtual std::size_t GetDegree() const;
    // 0 excluded; 4 restricting speed, degree 3 or more, or degree 2 close
    // to its upper bound; 3 otherwise.
    virtual std::int32_t GetSeverity() const;
    virtual bool IsCloseToUpper() const;
    virtual bool IsCloseToUnsafe() const;
    // "<km> км <m> м (<abs>) <type> <degree> <value> <length> <spare>
    // <restriction> <comments>".
    virtual std::wstring GetDescription() const;
    // Appends the text unless an equal comment is there.
    virtual void AddComment(const std::wstring& text);
    // The comments joined by blanks.
    virtual std::wstring GetComments() const;
    // Appends the text, repeats included.
    virtual void AddPrefix(const std::wstring& text);
    // The prefixes one after the other.
    virtual std::wstring GetPrefixText() const;
    // The comments with the separator between neighbours.
    virtual std::wstring JoinComments(const std::wstring& separator) const;
    // The comments joined by TABs.
    virtual std::wstring GetComment() const;
    // Whether a comment equals the text or, with regex, matches it as a whole
    // ECMAScript pattern; a pattern that does not compile throws
    // std::regex_error.
    virtual bool HasComment(const std::wstring& text, bool regex) const;
    // A copy of the first comment that matches the pattern as a whole; empty
    // when none does.
    virtual std::wstring FindComment(const std::wstring& pattern) const;
    // The closed spans of the stored start and end of both runs share a point.
    virtual bool Intersects(const VBasicOverstep& other) const;
    virtual bool IsWithinDistance(const VBasicOverstep& other, double limit) const;
    // Within the tuning value WAVE_SELECTOR_DISTANCE.
    virtual bool IsNear(const VBasicOverstep& other) const;
    // 0 when the runs intersect, else the distance of the rounded reference
    // points.
    virtual double GetDistance(const VBasicOverstep& other) const;
    // 0 when the runs intersect, else the smallest or largest distance
    // between an end of one run and an end of the other (stored ends).
    virtual double GetMinDistance(const VBasicOverstep& other) const;
    virtual double GetMaxDistance(const VBasicOverstep& other) const;
    virtual bool HasCode(std::uint32_t code) const;
    // The type word without flags.
    virtual std::uint32_t GetCode() const;
    virtual std::uint32_t GetType() const;
    virtual std::int32_t GetGroup() const;
    virtual const VSpeeds& GetSpeedsPrk() const;
    virtual const VSpeeds& GetSpeedsTemp() const;
    virtual const VSpeeds& GetSpeedsRestriction() const;
    virtual void SetSpeedsRestriction(const VSpeeds& speeds);
    // Not excluded, the passport holds the category and the restriction's
    // speed for it (-1 when absent) is lower.
    virtual bool IsSpeedRestricted(std::uint16_t category) const;
    // The restriction holds a speed and is lower than the passport in some
    // category (absent categories count as -1).
    virtual bool HasSpeedRestriction() const;
    // Restricting, with temporary speeds, and some restricted category lower
    // than its temporary speed.
    virtual bool HasTempSpeedRestriction() const;
    virtual bool HasTempSpeeds() const;
    // 1 and 0 here; subclasses and stored records answer their own.
    virtual std::uint64_t GetAmount() const;
    virtual std::int32_t GetPenalty() const;
    // Excluded with the reason; a repeated call replaces the reason.
    virtual void Exclude(const std::wstring& reason);
    virtual bool IsExcluded() const;
    virtual void ClearExclusion();
    virtual const std::wstring& GetExclReason() const;
    // Marks the value close to its limit with the comment "?"; with exclude
    // also excludes the overstep, "Близкое к предельному".
    virtual void MarkCloseToLimit(bool exclude);
    // Whether the points do not fit the degree and the restriction; logs the
    // description at level 4 when so. Points above 0 at degree 0 or 1 are set
    // to 0.
    virtual bool ReportScoreError(std::int32_t& points) const;
    // The same test under the instruction "ЦДИ-436/р" only (false at once
    // otherwise), logging the norm, radius and wear and the points as given.
    virtual bool VerifyPenaltyTable(std::int32_t& points, std::int32_t norm, std::int32_t radius,
                                    std::int32_t wear) const;
    virtual std::int32_t GetLocationIndex() const;
    // Radii from it up stand for no curve, m.
    static constexpr std::int32_t kNoCurveRadius = 50000;
    virtual double GetBPDRadius() const;
    virtual double GetBPDLevel() const;
    virtual bool IsOnSwitch() const;
    virtual std::size_t GetDivisionIndex() const;

    // Texts.
    // The way coordinate's metres, no decimals.
    virtual std::wstring FormatM() const;
    // The prefixes, then the name of the code without flags.
    virtual std::wstring FormatPrefixedType() const;
    // The name of the whole type word, a blank, its flag texts.
    virtual std::wstring FormatType() const;
    // Empty at degree 0 or when excluded.
    virtual std::wstring FormatDegree() const;
    virtual std::wstring FormatValue() const;
    virtual std::wstring FormatLength() const;
    // Empty; a place for a subclass's own text.
    virtual std::wstring FormatSpare() const;
    // Empty when there are no points or the overstep is excluded.
    virtual std::wstring FormatPenalty() const;
    // The passport speed of the category, "-" when it has none.
    virtual std::wstring FormatSpeedsPrk(std::uint16_t category) const;
    // The passport speeds in the short form of the instruction in force.
    virtual std::wstring FormatSpeeds() const;
    // The restriction speed of the category where it restricts, else "-".
    virtual std::wstring FormatSpeedsRestriction(std::uint16_t category) const;
    // The restricted categories as FormatSpeeds writes them; empty when
    // nothing is restricted or the overstep is excluded.
    virtual std::wstring FormatRestriction() const;
    virtual std::wstring FormatComments() const;
    virtual std::wstring GetPrefix() const;
    // The reference sample's local time, "dd.mm.yyyy hh:mm:ss:mmm".
    virtual std::wstring FormatTime() const;
    virtual std::wstring GetPchName() const;
    virtual std::wstring GetPchNumber() const;
    virtual std::wstring GetDirCode() const;
    // Empty; a place for a subclass's own place text.
    virtual std::wstring FormatSparePlace() const;
    virtual std::wstring FormatLocationIndex() const;
    virtual std::wstring GetSituationName() const;
    virtual std::wstring GetWayName() const;
    virtual std::wstring GetPchNum() const;
    virtual std::wstring FormatKm() const;
    virtual std::wstring FormatMetre() const;
    // "-" outside 1 <= radius < 50000.
    virtual std::wstring FormatBPDRadius() const;
    // "-" for 0.
    virtual std::wstring FormatBPDLevel() const;
    // "+" or "-".
    virtual std::wstring FormatOnSwitch() const;
    // Shown on the chart: every degree but 1, degree 1 only when the
    // detection option SHOW_DEGREE1_GEOMETRY is "Да".
    virtual bool IsShown() const;
    // Listed in tables: the same rule here.
    virtual bool IsListed() const;
};

// A speed set as the instruction in force writes it: the short form under
// "ЦДИ-436/р", otherwise the full one that adds the freight categories 11 and
// 12 and the average category 3.
std::wstring FormatSpeedSet(const VSpeeds& speeds);

// The length of a run between two coordinates: floor(|b - a| + 0.5), at
// least 1.
double GetRunLength(double a, double b);
