#pragma once
// The EKASUI artificial structures (ISSOEXT.xml): by their TYPE, bridge
// sections, tunnel sections and level crossings, each on the way's current
// period of its own table, with fixed kind values.
#include "implib/ekasui/ekasuiworker.h"

void ImportISSO(VEKASUIImportContext* context);

// The statement texts of these workers.
VSqlTexts StructureWorkerStatementTexts();
