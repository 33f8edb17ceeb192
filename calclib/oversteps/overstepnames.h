#pragma once
// Overstep type words and their names. A type word holds the overstep code
// in its low 16 bits and up to three flags above: 0x1000000 ("м "),
// 0x2000000 ("ис ") and 0x4000000 ("гр "); flags occur only on the codes 5,
// 6, 9, 11, 13 and 14. Both tables are complete before main and only read
// afterwards.
#include <cstdint>
#include <map>
#include <string>

constexpr std::uint32_t OVERSTEP_FLAG_M = 0x1000000;
constexpr std::uint32_t OVERSTEP_FLAG_IS = 0x2000000;
constexpr std::uint32_t OVERSTEP_FLAG_GR = 0x4000000;

// Short name of every type word, flagged ones included; the first entry is
// type word 0 with the empty name. In "Доп.Aнп" the A and in "Pde" every
// letter are Latin; all other letters are Cyrillic, the leading 3 and 8 of
// "3П", "8Пр" and their kin are digits.
extern const std::map<std::uint32_t, std::wstring> OVERSTEP_SHORT_NAMES;
// The 12-digit codes of the railway's classifier of track defects, by type
// word; the text of type word 101 begins with a blank. Nothing reads it yet.
extern const std::map<std::uint32_t, std::wstring> OVERSTEP_CLASSIFIER_CODES;

// The overstep code: the type word without its flags.
std::uint32_t GetOverstepCode(std::uint32_t type);
// The name of exactly this type word, or the empty name of type word 0.
const std::wstring& GetOverstepName(std::uint32_t type);
// "м ", "ис ", "гр " for the flags set, in this order; each keeps its blank.
std::wstring GetOverstepFlagText(std::uint32_t type);
// The type word of the first entry, in ascending type-word order, whose name
// equals the text unit for unit; 0 when none does.
std::int32_t GetOverstepCodeByName(const std::wstring& name);
