#pragma once
// The EKASUI rail joints: insulated joints (ISO.xml) at a point, chamfered
// joints (UPSEXT.xml) over a section, on the way's current period.
#include "implib/ekasui/ekasuiworker.h"

void ImportInsJoints(VEKASUIImportContext* context);
void ImportChamferedJoints(VEKASUIImportContext* context);

// The statement texts of these workers.
VSqlTexts JointWorkerStatementTexts();
