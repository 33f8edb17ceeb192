#pragma once
// The EKASUI speed workers: the permitted speeds of a way's sections
// (VUS.xml), ordinary ones into APR_SPEED and those of the fast train kinds
// into APR_SPEED_TR, each on the way's current period; the temporary speed
// restrictions (WRN.xml) into APR_TEMPSPEED on periods of their own dates.
#include "implib/ekasui/ekasuiworker.h"

void ImportSpeeds(VEKASUIImportContext* context);
void ImportTempSpeed(VEKASUIImportContext* context);

// The statement texts of these workers.
VSqlTexts SpeedWorkerStatementTexts();
