#pragma once
// The EKASUI control sections (CTRLUCH.xml): measured stretches of a way
// with the gauge and level statistics and 24 further measures, into
// APR_CHECK_SECTIONS on the way's current period.
#include "implib/ekasui/ekasuiworker.h"

void ImportCheckSections(VEKASUIImportContext* context);

// The statement texts of these workers.
VSqlTexts CheckWorkerStatementTexts();
