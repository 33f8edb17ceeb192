/*
 * Turns the parameter table into a map by code and answers queries about a parameter from it. The
 * table is first expanded into a constant array of rows; the first query copies these into the
 * map, which is not changed afterwards. Queries by code share one lookup that falls back to entry
 * 0, so an unknown code yields that entry's values instead of an error. The query by block type
 * runs the other way and scans the map.
 */
#include "z7flib/parameterregistry.h"

#include "z7flib/parametercodes.h"

namespace {

// Filled by position from the row macros, so the field order must match their braces; swapping the
// two integers would still compile. The texts point at string literals and need no owner.
struct Row {
    std::int32_t code;
    std::int32_t blockType;
    const wchar_t* identifier;
    const wchar_t* description;
    const wchar_t* unit;
};

// Entry 0 first: the answer for every code that is not here.
#define TRELVIK_REGISTRY_ROW(name, code, block, description, unit) {code, block, L"" #name, description, unit},
// Takes the identifier as given instead of spelling out the name, so codes 158 and 159 both carry
// CORRUPT_EXT_BLOCK and an identifier alone does not single out a code.
#define TRELVIK_REGISTRY_OWN_ROW(name, identifier, code, block, description, unit) \
    {code, block, identifier, description, unit},
// For X entries the name is turned into text and joined to an empty wide literal, which makes the
// whole literal wide: SPEED becomes L"SPEED".
const Row kRows[] = {TRELVIK_PARAMETER_CODES(TRELVIK_REGISTRY_ROW, TRELVIK_REGISTRY_OWN_ROW)};
#undef TRELVIK_REGISTRY_ROW
#undef TRELVIK_REGISTRY_OWN_ROW

using Registry = std::map<std::int32_t, VParameterInfo>;

// An entry is added once; a second row of the same code leaves the first.
void AddParameterCode(Registry& registry, const Row& row) {
    registry.try_emplace(row.code, VParameterInfo{row.code, row.blockType, row.identifier, row.description, row.unit});
}

Registry BuildParameterRegistry() {
    Registry registry;
    for (const Row& row : kRows) AddParameterCode(registry, row);
    return registry;
}

// Relies on 0 being the smallest code in the table: the map is ordered by key, so its first entry
// is entry 0. A negative code added to the table would take over as the fallback. The reference
// stays valid as long as the registry does.
const VParameterInfo& Lookup(std::int32_t code) {
    const Registry& registry = GetParameterRegistry();
    auto it = registry.find(code);
    return it != registry.end() ? it->second : registry.begin()->second;
}

}  // namespace

const std::map<std::int32_t, VParameterInfo>& GetParameterRegistry() {
    // Built on the first call, and the language makes concurrent first calls wait for that one
    // construction.
    static const Registry registry = BuildParameterRegistry();
    return registry;
}

// A result of 0 does not tell an unknown code from a known one that is not stored, such as
// MID_LEVEL.
std::int32_t GetParameterBlockType(std::int32_t code) { return Lookup(code).blockType; }

// Scans in ascending code order, so the lowest code wins where a block type is shared: 20 gives 16
// (UGON_LEFT), never 17. Block type 0 gives 0, since entry 0 itself has it, which is also the
// answer for a type not in the table.
std::int32_t GetParameterCode(std::int32_t blockType) {
    for (const auto& [code, info] : GetParameterRegistry())
        if (info.blockType == blockType) return code;
    return 0;
}

// The text belongs to the registry entry, so the caller must not free it. An unknown code gives
// the empty identifier of entry 0.
const wchar_t* GetParameterName(std::int32_t code) { return Lookup(code).identifier.c_str(); }

const wchar_t* GetParameterDescription(std::int32_t code) { return Lookup(code).description.c_str(); }

// Empty both for a parameter listed without a unit and for an unknown code.
const wchar_t* GetParameterUnit(std::int32_t code) { return Lookup(code).unit.c_str(); }
