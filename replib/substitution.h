#pragma once
// Placeholders of report templates: a name between two percent signs
// (%NAME%), matched in any letter case. They are filled in attribute values of
// elements, in text and in processing instructions, never in element or
// attribute names, CDATA sections or comments. A replacement is not searched
// again for the placeholder.
#include <locale>
#include <string>

#include "replib/xmlnodes.h"

class VIBValue;

// How a value goes into the `sql` attribute of a QUERY or graph element.
enum class VSqlQuoting {
    // As written: template texts and the caller's values may hold SQL.
    AsWritten,
    // With its apostrophes doubled, to sit between apostrophes: a value of a
    // database row is data, never SQL.
    RowValue,
};

// Replaces every occurrence of the placeholder (the whole "%NAME%" or
// "%#NAME%" text) in the subtree of the node, the node itself included.
void ReplacePlaceholder(VXmlNodePtr node, const std::wstring& placeholder, const std::wstring& text,
                        VSqlQuoting quoting);
// %name% by the text, as written.
void SubstituteText(VXmlNodePtr node, const std::wstring& name, const std::wstring& text);
// %name% by the column value written under the value locale, then, when the
// user's form is asked for (not null), %#name% by the value written under it.
// Both go into nested queries as row values.
void SubstituteValue(VXmlNodePtr node, const std::wstring& name, const VIBValue& value,
                     const std::locale& valueLocale, const std::locale* userLocale);
