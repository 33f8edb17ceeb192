#pragma once
// The EKASUI track repairs (REM.xml): one repair of a stretch on one day,
// held by the way itself in REPAIR_PROJECT.
#include <cstdint>
#include <optional>

#include "implib/ekasui/ekasuiworker.h"

// The repair type id of a package TYPE from 0 to 13; none outside.
std::optional<std::int32_t> RepairType(std::int32_t type);

void ImportRepairs(VEKASUIImportContext* context);

// The statement texts of these workers.
VSqlTexts RepairWorkerStatementTexts();
