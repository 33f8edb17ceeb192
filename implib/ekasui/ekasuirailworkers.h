#pragma once
// The EKASUI rail sections of NAKL.xml, split by TYPE: the bolt-hole
// diameter norms (TYPE 0 and 1) into APR_BOLTSLOT, the jointless track
// (TYPE 2) into APR_LONG_RAILS, one record for each rail.
#include <cstdint>
#include <optional>
#include <string>

#include "implib/ekasui/ekasuiworker.h"

// The diameter norm id of a TYPE text: "0" gives 2, "1" gives 1.
std::optional<std::int32_t> BoltslotDiameter(const std::wstring& text);

void ImportBoltslot(VEKASUIImportContext* context);
void ImportLongRails(VEKASUIImportContext* context);

// The statement texts of these workers.
VSqlTexts RailWorkerStatementTexts();
