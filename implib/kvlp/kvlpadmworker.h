#pragma once
// The administrative structure of a KVL-P package's road: its units (table
// PODR: distances ИЧ and ПЧ, ПЧУ, ПД, ПДБ) into ADM_DISTANTION, ADM_PCHU,
// ADM_PD and ADM_PDB in the order of their hierarchy, under the road's
// default node, and their boundary sections (table PODRGR) into the four
// section tables under each way's current period. A full import replaces
// the road's units; a partial one finds the existing units by their keys and
// replaces their sections in the periods it writes.
#include "dblib/dblib.h"
#include "implib/kvlp/kvlpworker.h"

void KVLP_ImportAdm(VKVLPImportContext& context, VKVLPWorkerCells& cells);

// The statement texts of the structure's import.
VSqlTexts KvlpAdmStatementTexts();
