#pragma once
// The EKASUI station parks: in five phases, the parks of the road's stations
// (UP.xml, and one fictitious park "00" per station), their station ways
// (WAY.xml), and the switches (STR.xml), insulated joints (ISO.xml) and
// structures (ISSOEXT.xml) on those ways, as STW_OBJECT rows linked to their
// ways through STW_POINT_TO_OBJECT.
#include "implib/ekasui/ekasuiworker.h"

void ImportPark(VEKASUIImportContext* context);

// The statement texts of this worker.
VSqlTexts ParkWorkerStatementTexts();
