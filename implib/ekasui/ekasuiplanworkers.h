#pragma once
// The EKASUI plan (PLAN.xml): the break points of the curves, held by the
// way itself rather than by one of its periods, and the level norm sections
// that its points of level 6 and -6 mark.
#include "implib/ekasui/ekasuiworker.h"

void ImportCrvPoints(VEKASUIImportContext* context);
void ImportNormaLevel(VEKASUIImportContext* context);

// The statement texts of these workers.
VSqlTexts PlanWorkerStatementTexts();
