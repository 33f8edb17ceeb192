#pragma once
// The workers of the EKASUI section types: one enumeration id for a section
// of a way, from BEGIN_KM/BEGIN_M to END_KM/END_M, on the way's current
// period. Sleeper types (GB.xml), fastening types (SCR.xml), rail types
// (RLT.xml), way categories (CAT.xml) and way classes (FRAGS.xml).
#include <cstdint>
#include <optional>
#include <string>

#include "implib/ekasui/ekasuiworker.h"

extern const VEKASUIWorkerProfile kCrosstieProfile;
extern const VEKASUIWorkerProfile kRailsBraceProfile;
extern const VEKASUIWorkerProfile kRailsSectionsProfile;
extern const VEKASUIWorkerProfile kWayCatProfile;
extern const VEKASUIWorkerProfile kWayClassProfile;

// The enumeration ids of the TYPE texts. Sleepers: exactly "1" gives 1, any
// other text 2. Fastenings: 0 to 10 by their table. Rails: 0 to 3 give 1, 2,
// 4 and 5. None for a text the kind refuses.
std::optional<std::int32_t> CrosstieType(const std::wstring& text);
std::optional<std::int32_t> BraceType(const std::wstring& text);
std::optional<std::int32_t> RailsType(const std::wstring& text);

void ImportCrosstie(VEKASUIImportContext* context);
void ImportRailsBrace(VEKASUIImportContext* context);
void ImportRailsSections(VEKASUIImportContext* context);
void ImportWayCat(VEKASUIImportContext* context);
void ImportWayClass(VEKASUIImportContext* context);
