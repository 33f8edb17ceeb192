#pragma once
// The worker of the non-standard kilometres: KM.xml into TPL_NST_KM, each
// kilometre on the current period of its way. A full load switches the
// trigger TRG_AFTERINS_NON_STD_KM off for its rows.
#include "implib/ekasui/ekasuiworker.h"

extern const VEKASUIWorkerProfile kKmProfile;

void ImportKm(VEKASUIImportContext* context);
