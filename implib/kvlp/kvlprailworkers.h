#pragma once
// Rail track attributes of the main ways from a KVL-P package: bolt-hole
// diameters (NAKL rows whose type is not "2", into APR_BOLTSLOT),
// continuous welded rail (NAKL rows of type "2", one APR_LONG_RAILS row per
// rail), fastening types (SCR into APR_RAILS_BRACE) and rail types (RLT
// into APR_RAILS_SECTIONS). Package type codes map to the enumerations'
// ids by fixed tables.
#include "dblib/dblib.h"
#include "implib/kvlp/kvlpworker.h"

void KVLP_ImportBoltslot(VKVLPImportContext& context, VKVLPWorkerCells& cells);
void KVLP_ImportLongRails(VKVLPImportContext& context, VKVLPWorkerCells& cells);
void KVLP_ImportRailsBrace(VKVLPImportContext& context, VKVLPWorkerCells& cells);
void KVLP_ImportRailsSections(VKVLPImportContext& context, VKVLPWorkerCells& cells);

// The statement texts of these kinds.
VSqlTexts KvlpRailStatementTexts();
