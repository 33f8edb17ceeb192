#pragma once
// The EKASUI plan (PLAN.xml): the break points of the curves, held by the
// way itself rather than by one of its periods.
#include "implib/ekasuiworker.h"

void ImportCrvPoints(VEKASUIImportContext* context);
