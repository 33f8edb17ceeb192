#pragma once
// The EKASUI line classes (CLASS_LINE.xml): sections of a way with their
// line class and line group, held by the way itself in APR_LINECLASS.
#include <cstdint>
#include <optional>
#include <string>

#include "implib/ekasui/ekasuiworker.h"

// The line group of a GROUP_CODE text: one letter, upper-cased, of "ВCПГОТМ"
// (the second a Latin C) gives 1 to 7; none for anything else.
std::optional<std::int32_t> LineGroup(const std::wstring& code);

void ImportLineClass(VEKASUIImportContext* context);

// The statement texts of these workers.
VSqlTexts LineClassWorkerStatementTexts();
