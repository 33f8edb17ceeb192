#pragma once
// EKASUI attributes of sections of a way on its current period: the
// stretches aligned by the left rail (LRR.xml) and the subgrade
// deformations (DZP.xml).
#include "implib/ekasui/ekasuiworker.h"

void ImportLSide(VEKASUIImportContext* context);
void ImportSubgrade(VEKASUIImportContext* context);

// The statement texts of these workers.
VSqlTexts WayAttributeWorkerStatementTexts();
