#pragma once
// Point objects and structures of a KVL-P package: artificial structures
// (table ISSOEXT: bridges, tunnels and level crossings by their type),
// switches (STR into TPL_SWITCH), repairs (REM into REPAIR_PROJECT, held by
// their way) and curve break points (PLAN into APR_CRV_POINTS, held by their
// way).
#include "dblib/dblib.h"
#include "implib/kvlp/kvlpworker.h"

void KVLP_ImportISSO(VKVLPImportContext& context, VKVLPWorkerCells& cells);
void KVLP_ImportSwitches(VKVLPImportContext& context, VKVLPWorkerCells& cells);
void KVLP_ImportRepairs(VKVLPImportContext& context, VKVLPWorkerCells& cells);
void KVLP_ImportCrvPoints(VKVLPImportContext& context, VKVLPWorkerCells& cells);

// The INSERT texts of these kinds.
VSqlTexts KvlpPointStatementTexts();
