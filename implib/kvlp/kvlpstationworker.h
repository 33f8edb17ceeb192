#pragma once
// The station bounds of a KVL-P package: every station of table STANKM is
// found or created in ADM_STATION of the package's road, and gets one
// TPL_STATION_SECTION row per way of its direction, from its lowest to its
// highest switch on that way (table STR), with the station's axis. A way
// with a single switch of the station gets the switch mirrored across the
// axis as its other end; those sections are written last.
#include "implib/kvlp/kvlpworker.h"

void KVLP_ImportStationsSW(VKVLPImportContext& context, VKVLPWorkerCells& cells);
