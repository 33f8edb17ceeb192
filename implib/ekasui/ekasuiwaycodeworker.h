#pragma once
// The EKASUI way identifiers (WAY.xml): the EKASUI identifier (ASSETNUM) of
// every way of the package in ADM_EKASUI_CODE, by which the EKASUI curves
// find their ways.
#include "implib/ekasui/ekasuiworker.h"

// The most bytes (Windows-1251) of an EKASUI way or curve identifier.
constexpr size_t kEKASUIIdentifierBytes = 40;

void ImportEkasuiCode(VEKASUIImportContext* context);

// The statement texts of these workers.
VSqlTexts WayCodeWorkerStatementTexts();
