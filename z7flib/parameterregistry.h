#pragma once
// The parameter-code registry: for every code a ride's data set can hold, the
// block type that stores it in a ride data file (0: not stored), its
// identifier, description and unit. Built once on first use, read-only
// afterwards; a code that is not in it reads as entry 0, "Неизвестный
// параметр". No lookup throws.
#include <cstdint>
#include <map>
#include <string>

struct VParameterInfo {
    std::int32_t code;
    std::int32_t blockType;
    std::wstring identifier;
    std::wstring description;
    std::wstring unit;
};

// Every entry by ascending code.
const std::map<std::int32_t, VParameterInfo>& GetParameterRegistry();

std::int32_t GetParameterBlockType(std::int32_t code);
// The lowest code stored in the block type; 0 when none is.
std::int32_t GetParameterCode(std::int32_t blockType);
// The registry's own texts, valid until the program ends.
const wchar_t* GetParameterName(std::int32_t code);
const wchar_t* GetParameterDescription(std::int32_t code);
const wchar_t* GetParameterUnit(std::int32_t code);
