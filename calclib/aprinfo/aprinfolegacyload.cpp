// Version 1 of the binary a-priori block: a header of 256 bytes at fixed
// offsets, then items of a u32 code and a u32 record count whose records
// are appended to their lists; code 255 ends the data. Several generations
// of a list sit side by side: kilometres with whole or real lengths, four
// encodings of speeds, curves in pairs of plan and level or one by one.
//
// The speeds of codes 101, 102 and 122 are one byte each: the byte is the
// speed in km/h (0 to 254), and 255, the byte of -1, is no speed.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "baselib/text.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/aprinfo/aprinfofields.h"
#include "z7flib/parameterproto.h"
#include "z7flib/textdata.h"

namespace {

constexpr std::uint32_t kEndCode = 255;
constexpr std::uint8_t kNoByteSpeed = 255;

// Reads version-1 fields at the running position. After the first field
// that would run past the end of the data every read gives zero and Ok()
// is false; a count is refused unless the bytes left can hold that many
// records of their smallest size.
class Cursor {
public:
    Cursor(VDataBlock& block, std::uint64_t& position) : block_(block), position_(position) {}

    bool Ok() const { return ok_; }
    template <class T>
    T Get() {
        T value{};
        ok_ = ok_ && GetField(block_, position_, value);
        return value;
    }
    std::int32_t I32() { return Get<std::int32_t>(); }
    std::uint32_t U32() { return Get<std::uint32_t>(); }
    float F32() { return Get<float>(); }
    double F64() { return Get<double>(); }
    std::uint8_t Byte() { return Get<std::uint8_t>(); }
    void Skip(std::uint64_t n) {
        ok_ = ok_ && n <= BytesLeft(block_, position_);
        if (ok_) position_ += n;
    }
    std::string Bytes(std::uint64_t n) {
        ok_ = ok_ && n <= BytesLeft(block_, position_);
        if (!ok_) return {};
        std::string bytes(reinterpret_cast<const char*>(block_.GetData() + position_), static_cast<std::size_t>(n));
        position_ += n;
        return bytes;
    }
    // A text field of n bytes, of which the first `counted` count.
    std::wstring Text(std::uint64_t n, std::uint64_t counted) {
        return DecodeStoredText(Bytes(n).substr(0, static_cast<std::size_t>(counted)));
    }
    std::wstring Text(std::uint64_t n) { return Text(n, n); }
    // The eight 16-bit fields of a VTime.
    VTime Time() {
        const std::string bytes = Bytes(kTimeBytes);
        return ok_ ? LoadTime(reinterpret_cast<const std::uint8_t*>(bytes.data())) : VTime();
    }
    // The packed form of a speed set.
    VSpeeds PackedSpeeds() {
        const std::string bytes = Bytes(kPackedSpeedsBytes);
        VSpeeds speeds;
        if (!ok_) return speeds;
        std::uint16_t words[kPackedSpeedsWords];
        for (std::size_t i = 0; i < kPackedSpeedsWords; ++i)
            words[i] = LoadU16(reinterpret_cast<const std::uint8_t*>(bytes.data()) + 2 * i);
        speeds.Unpack(words);
        return speeds;
    }
    // A record count: false when the bytes left cannot hold that many
    // records of at least recordSize bytes.
    bool Holds(std::uint64_t count, std::uint64_t recordSize) {
        ok_ = ok_ && count <= BytesLeft(block_, position_) / recordSize;
        return ok_;
    }

private:
    VDataBlock& block_;
    std::uint64_t& position_;
    bool ok_ = true;
};

template <class T>
T Section(Cursor& c) {
    const double base = c.F64();
    return RecordOver<T>(base, c.F64());
}

// Every record of an item is appended once it has read whole.
template <class T, class Read>
bool ReadItem(Cursor& c, std::uint32_t count, std::uint64_t recordSize, VAprinfoList<T>& list, Read read) {
    if (!c.Holds(count, recordSize)) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        T record = read(i);
        if (!c.Ok()) return false;
        list.Add(record);
    }
    return true;
}

bool ReadKilometres(Cursor& c, std::uint32_t count, bool realLength, VAprinfoList<VAprinfoKmRecord>& list) {
    c.Skip(4);
    return ReadItem(c, count, 24, list, [&](std::uint32_t) {
        VAprinfoKmRecord km = Section<VAprinfoKmRecord>(c);
        km.km = c.I32();
        km.len = realLength ? c.F32() : static_cast<float>(c.I32());
        return km;
    });
}

std::int32_t ByteSpeed(std::uint8_t byte) { return byte == kNoByteSpeed ? kNoSpeed : byte; }

// The speeds of a record in the item's encoding.
VSpeeds ReadSpeeds(Cursor& c, int encoding) {
    switch (encoding) {
        case 0: {
            const std::int32_t a = ByteSpeed(c.Byte()), b = ByteSpeed(c.Byte());
            return MakeSpeeds(a, b, b);
        }
        case 1: {
            const std::int32_t s0 = c.I32(), s1 = c.I32(), s2 = c.I32();
            return MakeSpeeds(s0, s1, s2);
        }
        case 2: {
            const std::int32_t s0 = c.I32(), s1 = c.I32(), s2 = c.I32(), s4 = c.I32(), s7 = c.I32();
            VSpeeds speeds = MakeSpeeds(s0, s1, s2);
            speeds.Set(4, s4);
            speeds.Set(7, s7);
            return speeds;
        }
        default: return c.PackedSpeeds();
    }
}

// The record sizes of the four speed encodings.
constexpr std::uint64_t kSpeedRecordSizes[] = {18, 28, 36, 52};

template <class T>
bool ReadSpeedItem(Cursor& c, std::uint32_t count, int encoding, VAprinfoList<T>& list) {
    return ReadItem(c, count, kSpeedRecordSizes[encoding], list, [&](std::uint32_t) {
        T record = Section<T>(c);
        record.spd = ReadSpeeds(c, encoding);
        return record;
    });
}

bool ReadIndexItem(Cursor& c, std::uint32_t count, std::uint64_t reserved, VAprinfoList<VAprinfoIndexRecord>& list) {
    c.Skip(reserved);
    return ReadItem(c, count, 20, list, [&](std::uint32_t) {
        VAprinfoIndexRecord record = Section<VAprinfoIndexRecord>(c);
        record.value = c.I32();
        return record;
    });
}

// Distances: the number as pchCode; codes 128 and 140 add nodCode, 140 the
// names.
bool ReadDistances(Cursor& c, std::uint32_t code, std::uint32_t count, VAprinfoList<VAprinfoDistRecord>& list) {
    const std::uint64_t size = code == 105 ? 20 : code == 128 ? 24 : 184;
    return ReadItem(c, count, size, list, [&](std::uint32_t) {
        VAprinfoDistRecord pch = Section<VAprinfoDistRecord>(c);
        pch.pchCode = std::to_wstring(c.I32());
        if (code != 105) pch.nodCode = c.I32();
        if (code == 140) {
            pch.pchName = c.Text(80);
            pch.nodName = c.Text(80);
        }
        return pch;
    });
}

// Stations: code 127 carries code and axis, 107 has the axis in the middle.
bool ReadStations(Cursor& c, std::uint32_t code, std::uint32_t count, VAprinfoList<VAprinfoPntRecord>& list) {
    return ReadItem(c, count, code == 107 ? 21 : 33, list, [&](std::uint32_t) {
        VAprinfoPntRecord station = Section<VAprinfoPntRecord>(c);
        station.isThere = c.Byte() != 0;
        if (code == 127) {
            station.code = c.I32();
            station.axis = c.F64();
        } else {
            station.axis = (station.base + station.end) * 0.5;
        }
        const std::uint32_t n = c.U32();
        station.name = c.Text(n);
        station.nameReverse = c.Text(n);
        return station;
    });
}

// Switches are built from their point o and frog mark; the stored section,
// presence and x are read and not used.
bool ReadSwitches(Cursor& c, std::uint32_t code, std::uint32_t count, VAprinfoList<VAprinfoSwitchRecord>& list) {
    return ReadItem(c, count, code == 108 ? 17 : 197, list, [&](std::uint32_t) {
        c.Skip(17);
        if (code == 108) return VAprinfoSwitchRecord(0, 0, 0, L"", L"", kNoSwitchUid);
        const std::int32_t dir = c.I32();
        const double o = c.F64();
        c.Skip(8);
        const std::wstring num = c.Text(80);
        const std::wstring mark = c.Text(80);
        return VAprinfoSwitchRecord(dir, 0, o, num, mark, kNoSwitchUid);
    });
}

VAprinfoCrvLabel Mark(double coord, float value) {
    VAprinfoCrvLabel mark;
    mark.coord = coord;
    mark.value = value;
    return mark;
}

// Marks of a curve: f64 coordinate, f32 value.
bool ReadMarks(Cursor& c, std::vector<VAprinfoCrvLabel>& marks) {
    const std::uint32_t n = c.U32();
    if (!c.Holds(n, 12)) return false;
    for (std::uint32_t i = 0; i < n; ++i) {
        const double coord = c.F64();
        marks.push_back(Mark(coord, c.F32()));
    }
    return c.Ok();
}

bool ReadPlanCurves(Cursor& c, std::uint32_t count, VAprinfoList<VAprinfoPlanCurve>& list) {
    VAprinfoPlanCurve curve;
    return ReadItem(c, count, 68, list, [&](std::uint32_t i) {
        curve.Reset();
        curve.base = c.F64();
        curve.end = c.F64();
        const std::int32_t orientation = c.I32();
        curve.orientation = (orientation > 0) - (orientation < 0);
        curve.angle = c.F64();
        curve.latStart = c.F64();
        curve.longStart = c.F64();
        curve.latEnd = c.F64();
        curve.longEnd = c.F64();
        curve.isThere = true;
        curve.id = i;
        if (!ReadMarks(c, curve.label)) return curve;
        const std::uint32_t k = c.U32();
        if (!c.Holds(k, 56)) return curve;
        for (std::uint32_t j = 0; j < k; ++j) {
            VAprinfoPlanRadius element;
            element.radius = c.F64();
            element.width = c.F64();
            element.wear = c.F64();
            element.latStart = c.F64();
            element.longStart = c.F64();
            element.latEnd = c.F64();
            element.longEnd = c.F64();
            curve.radius.push_back(element);
        }
        return curve;
    });
}

bool ReadLevelCurves(Cursor& c, std::uint32_t count, VAprinfoList<VAprinfoLevelCurve>& list) {
    VAprinfoLevelCurve curve;
    return ReadItem(c, count, 24, list, [&](std::uint32_t i) {
        curve.Reset();
        curve.base = c.F64();
        curve.end = c.F64();
        curve.isThere = true;
        curve.id = i;
        if (!ReadMarks(c, curve.label)) return curve;
        const std::uint32_t k = c.U32();
        if (!c.Holds(k, 8)) return curve;
        for (std::uint32_t j = 0; j < k; ++j) {
            VAprinfoLevelRadius element;
            element.level = c.F64();
            curve.radius.push_back(element);
        }
        return curve;
    });
}

// The oldest curves: a passport curve in plan and level in one record of
// mark pairs; code 124 adds the gauge of each circular part. Only a present
// record adds its curves.
bool ReadCurvePairs(Cursor& c, std::uint32_t code, std::uint32_t count, VAprinfoCurveSet& curves) {
    if (!c.Holds(count, code == 109 ? 29 : 33)) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        VAprinfoPlanCurve plan;
        plan.base = c.F64();
        plan.end = c.F64();
        plan.isThere = c.Byte() != 0;
        c.Skip(8);
        const std::uint32_t n = c.U32();
        if (!c.Holds(n, 48)) return false;
        VAprinfoLevelCurve level;
        level.isThere = plan.isThere;
        for (std::uint32_t j = 0; j < n; ++j) {
            const double planCoord = c.F64();
            plan.label.push_back(Mark(planCoord, c.F32()));
            const double levelCoord = c.F64();
            level.label.push_back(Mark(levelCoord, c.F32()));
            c.Skip(24);
        }
        std::vector<std::int32_t> widths;
        if (code == 124) {
            const std::uint32_t k = c.U32();
            if (!c.Holds(k, 4)) return false;
            for (std::uint32_t j = 0; j < k; ++j) widths.push_back(c.I32());
        } else if (n >= 2) {
            widths.assign(n / 2 - 1, 1520);
        }
        if (!c.Ok()) return false;

        // The radius of part j from the plan values of marks 2j+1 and 2j+2.
        for (std::size_t j = 0; j < widths.size(); ++j) {
            VAprinfoPlanRadius element;
            element.width = widths[j];
            element.radius = 0;
            if (2 * j + 2 < n) {
                const float s = std::fabs(plan.label[2 * j + 1].value + plan.label[2 * j + 2].value);
                element.radius = s < 5 ? 20000.0f : 100000.0f / s;
            }
            plan.radius.push_back(element);
        }
        if (n != 0 && n % 2 == 0) {
            level.base = level.label.front().coord;
            level.end = level.label.back().coord;
        }
        for (std::uint32_t j = 0; n >= 4 && j < (n - 2) / 2; ++j) {
            VAprinfoLevelRadius element;
            const float sum = level.label[2 * j + 1].value + level.label[2 * j + 2].value;
            element.level = sum * 0.5;
            level.radius.push_back(element);
        }
        if (!plan.isThere) continue;
        curves.curvePlanList.Add(plan);
        curves.curveLevelList.Add(level);
    }
    return true;
}

// Welded rail strings; codes 116 and 117 add the temperature range of a mark.
bool ReadRailStrings(Cursor& c, std::uint32_t code, std::uint32_t count, VAprinfoList<VAprinfoWobRecord>& list) {
    const bool ranges = code == 116 || code == 117;
    return ReadItem(c, count, 37, list, [&](std::uint32_t) {
        VAprinfoWobRecord string = Section<VAprinfoWobRecord>(c);
        string.isThere = c.Byte() != 0;
        c.Skip(16);
        const std::uint32_t m = c.U32();
        if (!c.Holds(m, ranges ? 20 : 12)) return string;
        for (std::uint32_t j = 0; j < m; ++j) {
            VAprinfoWobLabel label;
            label.coord = c.F64();
            label.fixTemp = c.I32();
            if (ranges) {
                label.minTemp = c.I32();
                label.maxTemp = c.I32();
            }
            string.labels.push_back(label);
        }
        return string;
    });
}

// One item by its code; false when it is not a code of the layout or its
// records run past the end of the data.
bool ReadItemOf(VAprinfo& a, Cursor& c, std::uint32_t code, std::uint32_t count) {
    switch (code) {
        case 100:
        case 129: return ReadKilometres(c, count, code == 129, a.kmList);
        case 101: return ReadSpeedItem(c, count, 0, a.speedList);
        case 118: return ReadSpeedItem(c, count, 1, a.speedList);
        case 135: return ReadSpeedItem(c, count, 2, a.speedList);
        case 141: return ReadSpeedItem(c, count, 3, a.speedList);
        case 102: return ReadSpeedItem(c, count, 0, a.speedTmpList);
        case 119: return ReadSpeedItem(c, count, 1, a.speedTmpList);
        case 136: return ReadSpeedItem(c, count, 2, a.speedTmpList);
        case 142: return ReadSpeedItem(c, count, 3, a.speedTmpList);
        case 122: return ReadSpeedItem(c, count, 0, a.speedProjList);
        case 123: return ReadSpeedItem(c, count, 1, a.speedProjList);
        case 137: return ReadSpeedItem(c, count, 2, a.speedProjList);
        case 143: return ReadSpeedItem(c, count, 3, a.speedProjList);
        case 103: return ReadIndexItem(c, count, 0, a.nwidthStraightList);
        case 120: return ReadIndexItem(c, count, 8, a.nwidthStraightList);
        case 104: return ReadIndexItem(c, count, 0, a.nlevelStraightList);
        case 121: return ReadIndexItem(c, count, 8, a.nlevelStraightList);
        case 110: return ReadIndexItem(c, count, 0, a.bridgeList);
        case 111: return ReadIndexItem(c, count, 0, a.tonnelList);
        case 125: return ReadIndexItem(c, count, 0, a.wayCatList);
        case 126: return ReadIndexItem(c, count, 0, a.holeList);
        case 105:
        case 128:
        case 140: return ReadDistances(c, code, count, a.pchList);
        case 106:
            return ReadItem(c, count, 20, a.spalaList, [&](std::uint32_t) {
                VAprinfoSpalaRecord sleepers = Section<VAprinfoSpalaRecord>(c);
                sleepers.value = c.I32();
                return sleepers;
            });
        case 107:
        case 127: return ReadStations(c, code, count, a.pntList);
        case 108:
        case 139: return ReadSwitches(c, code, count, a.switchList);
        case 109:
        case 124: return ReadCurvePairs(c, code, count, a.crvPassport);
        case 131: return ReadPlanCurves(c, count, a.crvPassport.curvePlanList);
        case 132: return ReadPlanCurves(c, count, a.crvFact.curvePlanList);
        case 133: return ReadLevelCurves(c, count, a.crvPassport.curveLevelList);
        case 134: return ReadLevelCurves(c, count, a.crvFact.curveLevelList);
        case 112:
            return ReadItem(c, count, 12, a.profList, [&](std::uint32_t) {
                VAprinfoProfLabel label;
                label.coord = c.F64();
                label.value = c.F32();
                return label;
            });
        case 113:
            return ReadItem(c, count, 16, a.routeList, [&](std::uint32_t) { return Section<VAprinfoBasicRecord>(c); });
        case 114:
        case 116: return ReadRailStrings(c, code, count, a.wobLeftList);
        case 115:
        case 117: return ReadRailStrings(c, code, count, a.wobRightList);
        case 138:
            a.mode = c.Text(256);
            return c.Ok();
        case 144:
            return ReadItem(c, count, 89, a.testrunList, [&](std::uint32_t) {
                VAprinfoTestrunRecord run = Section<VAprinfoTestrunRecord>(c);
                run.isThere = c.Byte() != 0;
                run.machine = c.I32();
                run.spd = c.PackedSpeeds();
                run.date_start = c.Time();
                run.date_end = c.Time();
                return run;
            });
        default: return false;
    }
}

// The curve sets completed after the items that fill them.
void CompleteLegacyCurves(VAprinfo& a, std::uint32_t code) {
    const double from = a.absCoordBase, to = a.absCoordEnd;
    switch (code) {
        case 131: a.crvPassport.BuildPlan(from, to, a); break;
        case 132: a.crvFact.BuildPlan(from, to, a); break;
        case 133: a.crvPassport.BuildLevel(from, to, a); break;
        case 134: a.crvFact.BuildLevel(from, to, a); break;
        case 109:
        case 124:
            a.crvPassport.BuildPlan(from, to, a);
            a.crvPassport.BuildLevel(from, to, a);
            break;
        default: break;
    }
}

bool ReadLegacyHeader(VAprinfo& a, Cursor& c) {
    a.absCoordBase = c.F64();
    a.absCoordEnd = c.F64();
    c.Skip(4);
    const std::int32_t dirNumber = c.I32();
    a.dirName = c.Text(81, 80);
    c.Skip(7);
    a.section.size = c.I32();
    a.section.start.km = c.I32();
    a.section.start.m = c.F32();
    a.section.end.km = c.I32();
    a.section.end.m = c.F32();
    const std::string wayCode = c.Bytes(4);
    c.Skip(4);
    const std::string wayName = c.Bytes(32);
    a.dateComp = c.Time();
    const std::wstring dirCode = c.Text(8);
    c.Skip(48);
    if (!c.Ok()) return false;
    // The way name when its first three bytes are those of the way code.
    a.wayName =
        DecodeStoredText(wayCode.compare(0, 3, wayName, 0, 3) == 0 ? wayName.substr(0, 31) : wayCode.substr(0, 3));
    a.dirCode = dirNumber != 0 ? std::to_wstring(dirNumber) : dirCode;
    return true;
}

}  // namespace

bool VAprinfo::ReadVersion1(VDataBlock& block, std::uint64_t& position) {
    Cursor c(block, position);
    if (!ReadLegacyHeader(*this, c)) {
        SetLoaded(0);
        message = kUnexpectedEndText;
        return false;
    }
    for (;;) {
        const std::uint32_t code = c.U32();
        if (c.Ok() && code == kEndCode) break;
        const std::uint32_t count = c.U32();
        if (!c.Ok() || !ReadItemOf(*this, c, code, count)) {
            SetLoaded(0);
            message = kUnexpectedEndText;
            return false;
        }
        CompleteLegacyCurves(*this, code);
    }
    Normalize();
    SetLoaded(2);
    message.clear();
    return true;
}
