#pragma once
// A built report as the two documents of its transformation: the data that
// the stylesheet reads, where every value is plain text, and the stylesheet
// itself, where a value inside an attribute value template has its braces
// doubled, so that it stays text however it is written.
#include <string>
#include <vector>

#include "replib/xmlnodes.h"

// A document whose root is an XSLT stylesheet: xsl:stylesheet,
// xsl:transform, or a literal result element with xsl:version.
bool IsXsltStylesheet(const VXmlDoc& doc);
// Every value marked in the attributes of the document made plain text.
void UnmarkAttributes(const VXmlDoc& doc);
// The values marked in the attributes of the stylesheet made plain text,
// their braces doubled where the attribute is an attribute value template.
// Answers the values that stand in the expressions of XSLT instructions
// (select, test and the like), which the stylesheet reads as XPath.
std::vector<std::wstring> PrepareStylesheetValues(const VXmlDoc& doc);
