#pragma once
// The stored form of an overstep, as a ride data file keeps it: the base
// part of any overstep with the amount, points and group that its own class
// computed, the norms document in force, a hash of its description that
// tells repeated records apart, and its place among such repeats. It formats
// itself as a plain overstep does, whatever class it came from.
//
// Sources: overstepanalysis.cpp (construction, keyed form),
// overstepanalysisbinary.cpp (the older fixed record).
#include <boost/shared_ptr.hpp>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "calclib/oversteps/overstep.h"

class VTagStore;
struct VTagValue;

// The bytes of one fixed record of older files.
constexpr std::size_t kOverstepRecordSize = 2048;

struct VOverstepAnalysis : public VBasicOverstep {
    std::int32_t amount = 0;
    // 1 "ЦП-515", 2 "ЦДИ-436/р", 3 "ЦП-617", 0 any other.
    std::int32_t instruction = 0;
    // Kept as read; never set here.
    bool isEdited = false;
    std::int32_t penalty = 0;
    std::int32_t group = 0;
    // FNV-1a of the description over its UTF-16 code units.
    std::uint64_t hash = 0;
    // 0 a leading record; other values mark repeats of the same hash.
    std::int32_t number_in_row = 0;
    // Carried unchanged.
    std::int32_t correction_kind = 0;
    std::int32_t correction_reason = 0;
    std::int32_t correction_point = 0;

    VOverstepAnalysis() = default;
    // Copies the overstep's base part and freezes its own class's amount,
    // points and group; the instruction comes from the detection option
    // INSTRUCTION, and under "ЦП-617" the points are 0. Throws what
    // GetInstructionCode throws when the detection options are not loaded,
    // and the null-pointer runtime error for an empty pointer.
    explicit VOverstepAnalysis(const boost::shared_ptr<VBasicOverstep>& overstep);
    VOverstepAnalysis(const VOverstepAnalysis&) = default;
    VOverstepAnalysis& operator=(const VOverstepAnalysis&) = default;
    ~VOverstepAnalysis() override;

    std::int32_t GetGroup() const override;
    // amount, sign-extended.
    std::uint64_t GetAmount() const override;
    std::int32_t GetPenalty() const override;

    // The record as the keys "prefix.index.name" (or "index.name" for an
    // empty prefix); always true.
    bool SaveTags(VTagStore& store, std::uint64_t index, const std::wstring& prefix) const;
    // Reads those keys into a default record. Missing or mistyped keys give
    // 0, false, the empty text or the empty set; a stored hash of 0 is
    // computed anew.
    void LoadTags(const VTagStore& store, std::uint64_t index, const std::wstring& prefix);
    // The same, a field at a time, for a reader that walks a whole store:
    // ClearKeyedFields gives every field the value of a missing key,
    // LoadKeyedField takes the value found under one field's key, and
    // FinishLoadTags settles what depends on several keys (the exclusion
    // reason, the hash). The fields are numbered in the order of the keys.
    static std::size_t GetKeyedFieldCount();
    // The number of the field with the key name ("absCoord"); -1 when none.
    static std::int32_t FindKeyedField(std::wstring_view name);
    void ClearKeyedFields();
    void LoadKeyedField(std::size_t field, const VTagValue& value);
    void FinishLoadTags();
    // Reads one fixed record into a default record; always true. A text that
    // fills its whole area without a terminating NUL ends with the area.
    bool ReadBinary(std::span<const std::uint8_t, kOverstepRecordSize> record);

    // The items of the text split at TABs replace the list: a run of TABs is
    // one separator, and every piece counts, empty ones too.
    void SetComments(const std::wstring& text);
    void SetPrefixes(const std::wstring& text);

    // The hash of the base description of the record as it stands.
    std::uint64_t GetDescriptionHash() const;
};
