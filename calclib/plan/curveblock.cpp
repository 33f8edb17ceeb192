// The record form of the curve blocks 15 and 154: fixed-layout records of
// older files, each a 32-byte curve header (the number of mark groups at 8),
// in block 154 the model fields of the block's version (its user value),
// the mark groups (a 32-byte header with the number of marks at 12, then
// 28-byte marks: kind at 4, float value at 16, double coordinate at 20) and,
// from version 4 on, a 260-byte comment in Windows-1251.
#include <string>

#include "baselib/text.h"
#include "calclib/plan/curvelist.h"
#include "z7flib/bytes.h"
#include "z7flib/datablock.h"
#include "z7flib/parametercodes.h"
#include "z7flib/parameterregistry.h"

namespace {

constexpr std::uint64_t kCurveHeaderSize = 32;
constexpr std::uint64_t kGroupHeaderSize = 32;
constexpr std::uint64_t kMarkSize = 28;
constexpr std::uint64_t kCommentSize = 260;
constexpr std::uint32_t kPlanMarkKind = 0;
constexpr std::uint32_t kLevelMarkKind = 1;

// Reads a record at a running position; every read fails rather than run
// past the end of the data.
class RecordReader {
public:
    RecordReader(const VDataBlock& block, std::uint64_t& position) : block_(block), position_(position) {}

    const std::uint8_t* Take(std::uint64_t n) { return block_.TakeBytes(n, position_); }
    // Whether count items of the size can still follow.
    bool Holds(std::uint64_t count, std::uint64_t size) const {
        return count <= (block_.GetDataSize() - position_) / size;
    }

private:
    const VDataBlock& block_;
    std::uint64_t& position_;
};

void SetSpeed(VCurve& curve, std::uint16_t category, std::int32_t speed) { curve.spd.Set(category, speed); }

// The status and speeds of a model curve of the version.
bool ReadModelFields(RecordReader& reader, std::uint32_t version, VCurve& curve) {
    const std::uint8_t* p = nullptr;
    switch (version) {
        case 0:
        case 1:
            return true;
        case 2:
            if (!(p = reader.Take(8))) return false;
            for (int i = 0; i < 3; ++i) SetSpeed(curve, std::uint16_t(i == 2 ? 3 : i), LoadU16(p + 2 * i));
            return true;
        case 3:
        case 4:
            if (!(p = reader.Take(12))) return false;
            curve.status = static_cast<std::int32_t>(LoadU32(p));
            for (int i = 0; i < 3; ++i) SetSpeed(curve, std::uint16_t(i == 2 ? 3 : i), LoadU16(p + 4 + 2 * i));
            return true;
        case 5: {
            if (!(p = reader.Take(28))) return false;
            curve.status = static_cast<std::int32_t>(LoadU32(p));
            const std::uint16_t categories[] = {7, 4, 0, 1, 3};
            for (int i = 0; i < 5; ++i) {
                const auto speed = static_cast<std::int32_t>(LoadU32(p + 4 + 4 * i));
                SetSpeed(curve, categories[i], speed < 0 ? -1 : speed);
            }
            return true;
        }
        case 6: {
            if (!(p = reader.Take(40))) return false;
            curve.status = static_cast<std::int32_t>(LoadU32(p));
            std::uint16_t words[kPackedSpeedsWords];
            for (std::size_t i = 0; i < kPackedSpeedsWords; ++i) words[i] = LoadU16(p + 4 + 2 * i);
            VSpeeds packed;
            packed.Unpack(words);
            for (const auto& [category, speed] : packed.GetSpeeds()) SetSpeed(curve, category, speed);
            return true;
        }
        default:
            if (!(p = reader.Take(4))) return false;
            curve.status = static_cast<std::int32_t>(LoadU32(p));
            return true;
    }
}

bool ReadMarkGroups(RecordReader& reader, std::uint32_t groups, const VAbsCoordData& absCoord, VCurve& curve) {
    if (!reader.Holds(groups, kGroupHeaderSize)) return false;
    std::vector<VCurveMark> plan, level;
    for (std::uint32_t g = 0; g < groups; ++g) {
        const std::uint8_t* header = reader.Take(kGroupHeaderSize);
        if (!header) return false;
        const std::uint32_t count = LoadU32(header + 12);
        if (!reader.Holds(count, kMarkSize)) return false;
        for (std::uint32_t m = 0; m < count; ++m) {
            const std::uint8_t* mark = reader.Take(kMarkSize);
            if (!mark) return false;
            const std::uint32_t kind = LoadU32(mark + 4);
            const std::int64_t index = absCoord.FindIndex(LoadF64(mark + 20), true);
            if (index < 0) continue;
            const VCurveMark read{static_cast<std::uint64_t>(index), LoadF32(mark + 16)};
            if (kind == kPlanMarkKind) plan.push_back(read);
            else if (kind == kLevelMarkKind) level.push_back(read);
        }
    }
    curve.planMark = SortedMarks(std::move(plan));
    curve.levelMark = SortedMarks(std::move(level));
    return true;
}

bool ReadCurve(RecordReader& reader, bool model, std::uint32_t version, const VAbsCoordData& absCoord,
               VCurve& curve) {
    const std::uint8_t* header = reader.Take(kCurveHeaderSize);
    if (!header) return false;
    const std::uint32_t groups = LoadU32(header + 8);
    if (model) {
        curve.isModel = true;
        if (!ReadModelFields(reader, version, curve)) return false;
    }
    if (!ReadMarkGroups(reader, groups, absCoord, curve)) return false;
    if (model && version >= 4) {
        const std::uint8_t* comment = reader.Take(kCommentSize);
        if (!comment) return false;
        curve.comment = CP1251ToWString(std::string(reinterpret_cast<const char*>(comment), kCommentSize));
    }
    return true;
}

}  // namespace

bool VCurveList::ReadRecords(const VDataBlock& block, const VAbsCoordData& absCoord) {
    Unload();
    if (block.GetDataSize() == 0 || !block.GetData()) {
        status_ = kUnexpectedEndText;
        loaded_ = true;
        return true;
    }
    status_.clear();
    const bool model = block.GetBlockType() == static_cast<std::uint32_t>(GetParameterBlockType(pcode::MODEL_CURVES));
    const std::uint32_t version = block.GetUserValue();
    const std::uint64_t records = block.GetRecordCount();
    std::uint64_t position = 0;
    RecordReader reader(block, position);
    bool whole = reader.Holds(records, kCurveHeaderSize);
    std::wstring dropped;
    for (std::uint64_t r = 0; whole && r < records; ++r) {
        VCurve curve;
        whole = ReadCurve(reader, model, version, absCoord, curve);
        if (!whole) break;
        if (curve.CheckMarks(true))
            items_.push_back(std::move(curve));
        else
            dropped += L"Кривая " + std::to_wstring(r + 1) + L" пропущена: некорректная разметка\n";
    }
    if (!whole) {
        // A record cut short: no part of the list is taken.
        Unload();
        status_ = kUnexpectedEndText;
        return false;
    }
    status_ = dropped;
    loaded_ = true;
    return true;
}
