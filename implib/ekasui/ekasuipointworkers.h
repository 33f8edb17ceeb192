#pragma once
// The workers of the EKASUI point objects with a decimal metre: RFID marks
// (RFID.xml into APR_RFID) and GNSS points (GNSS.xml into APR_GNSS), each on
// the current period of its way.
#include "implib/ekasui/ekasuiworker.h"

extern const VEKASUIWorkerProfile kRFIDProfile;
extern const VEKASUIWorkerProfile kGNSSProfile;

void ImportRFID(VEKASUIImportContext* context);
void ImportGNSS(VEKASUIImportContext* context);
