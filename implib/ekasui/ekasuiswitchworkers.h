#pragma once
// The EKASUI switch worker: STR.xml into TPL_SWITCH, one switch a row on the
// way's current period, its branch side and position turned into the side,
// the switch direction and the display kind.
#include "implib/ekasui/ekasuiworker.h"

void ImportSwitches(VEKASUIImportContext* context);

// The statement texts of these workers.
VSqlTexts SwitchWorkerStatementTexts();
