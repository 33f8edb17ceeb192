#pragma once
// Stretch attributes of the main ways from a KVL-P package: permitted speeds
// (table VUS into APR_SPEED, with the fast-train speeds into APR_SPEED_TR),
// crosstie types (GB into APR_CROSSTIE), stretches whose alignment rail is
// the left one (LRR into APR_STRAIGHT_SIDE) and way categories (CAT into
// APR_WAYCAT).
#include "dblib/dblib.h"
#include "implib/kvlp/kvlpworker.h"

void KVLP_ImportSpeeds(VKVLPImportContext& context, VKVLPWorkerCells& cells);
void KVLP_ImportCrossstie(VKVLPImportContext& context, VKVLPWorkerCells& cells);
void KVLP_ImportLSide(VKVLPImportContext& context, VKVLPWorkerCells& cells);
void KVLP_ImportWayCat(VKVLPImportContext& context, VKVLPWorkerCells& cells);

// The statement texts of these kinds.
VSqlTexts KvlpSectionStatementTexts();
