#pragma once
// The non-standard kilometres of a KVL-P package (table KM) into TPL_NST_KM,
// each under the current period of its way, with the trigger
// TRG_AFTERINS_NON_STD_KM off while they load; it is on again after every
// run that turned it off.
#include "implib/kvlp/kvlpworker.h"

// The columns of the kilometres' insert.
void DeclareKvlpKmColumns(VIBStatement& insert);

void KVLP_ImportKm(VKVLPImportContext& context, VKVLPWorkerCells& cells);
