#pragma once
// The EKASUI station bounds (STANKM.xml with STR.xml): the road's stations,
// found or created under its default regional unit, and per way of a
// station's direction one section of TPL_STATION_SECTION from the station's
// outermost switches, or from its one switch to the switch's mirror image
// about the station axis.
#include "implib/ekasui/ekasuiworker.h"

void ImportStationsSW(VEKASUIImportContext* context);

// The statement texts of this worker.
VSqlTexts StationWorkerStatementTexts();
