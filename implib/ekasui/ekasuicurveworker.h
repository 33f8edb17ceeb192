#pragma once
// The EKASUI curves (CURVES.xml): the package's curve list in
// APR_EKASUI_CURVE, each curve tied to its way through the way's EKASUI
// identifier (ADM_EKASUI_CODE of the package's road).
#include "implib/ekasui/ekasuiworker.h"

void ImportCurves(VEKASUIImportContext* context);

// The statement texts of this worker.
VSqlTexts CurveWorkerStatementTexts();
