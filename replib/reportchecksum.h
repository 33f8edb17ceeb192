#pragma once
// The processing instructions that close a built report's prologue: "db_id",
// the database the report came from, and for protected reports "cs", a SHA-1
// checksum over a fixed key and the document's texts that tells whether the
// report was edited afterwards.
#include <string>

#include "replib/xmlnodes.h"

class VIBDatabase;
class VSha1;

// The report-checksum key: whatever checks a report uses the same 16 bytes.
extern const char* const kReportChecksumKey;

// Feeds the subtree in document order: each element's attribute values in
// attribute order, each text node's content (white space only included), as
// UTF-8 bytes without separators. Names, namespace declarations (which
// are not attributes), CDATA sections, comments and processing
// instructions add nothing.
void HashNodeTexts(VXmlNodePtr node, VSha1& hasher);
// The checksum of the document: the key, then the texts of its root element.
std::string ComputeReportChecksum(const VXmlDoc& doc);

// Appends "db_id" with the database's identifier to the prologue.
void AddDatabaseId(const VXmlDoc& doc, VIBDatabase& database);
// Appends "cs" with the document's checksum to the prologue.
void AddChecksum(const VXmlDoc& doc);
