#pragma once
// The differences between the database's non-standard kilometres and those
// of an EKASUI package: km records, their lists by direction and way, the
// merge of the two sides and the comparison XML.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "implib/common/importvalues.h"

// One kilometre as one side knows it. Metres and lengths are kept in 32 bits.
struct VEKASUIKmRecord {
    // 1 only in the record that stands for the missing side of a pair.
    std::uint8_t empty = 0;
    std::int32_t km = 0;
    std::int32_t startM = 0;
    std::int32_t endM = 0;
    // Meaningless when lengthAbsent is set.
    std::int32_t length = 0;
    // A NULL in the database, an empty or missing LENGTH in the package.
    std::uint8_t lengthAbsent = 0;

    static VEKASUIKmRecord Empty();
};

// Same start and end metres, and lengths both absent or both present and
// equal; no tolerance. The km numbers are not compared.
bool SameKm(const VEKASUIKmRecord& a, const VEKASUIKmRecord& b);

// The database side first, then the package side.
using VEKASUIKmPair = std::pair<VEKASUIKmRecord, VEKASUIKmRecord>;

// Direction code to way code to the km records of one side.
using VEKASUIKmLists =
    std::map<std::wstring, std::map<std::wstring, std::vector<VEKASUIKmRecord>, VUtf16Less>, VUtf16Less>;

class VEKASUIComparisonResult {
public:
    // Direction code to way code to the reported pairs, in the order reported.
    std::map<std::wstring, std::map<std::wstring, std::vector<VEKASUIKmPair>, VUtf16Less>, VUtf16Less> pairs;

    bool IsEmpty() const { return pairs.empty(); }
    // The comparison XML: empty for an empty result; otherwise a UTF-8
    // document indented by 2: result/kms/napr (attribute napr,
    // "direction-way") with one km element per pair (attributes km,
    // z_start_m, z_end_m, z_len, e_start_m, e_end_m, e_len; "" for a missing
    // side or an absent length).
    std::wstring ToXml() const;
};

// Appends the pair to the list of the direction and way; a null side becomes
// the empty record. Both sides null is refused: VSimpleException "Ошибка" with
// the description "Сравнение БПД: оба километра не могут быть пустыми!".
void CompareKmPair(VEKASUIComparisonResult& result, const std::wstring& direction, const std::wstring& way,
                   const VEKASUIKmRecord* database, const VEKASUIKmRecord* package);

// Reports into the result what differs between the two sides: directions and
// ways of one side only with all their kms; within a way both sides know,
// the km lists (sorted by km) walked in step, a km of one side alone and an
// unequal pair of equal km numbers with both sides. Equal pairs are not
// reported.
void MergeKmLists(const VEKASUIKmLists& database, const VEKASUIKmLists& package, VEKASUIComparisonResult& result);
