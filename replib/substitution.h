#pragma once
// Placeholders of report templates: a name between two percent signs
// (%NAME%), matched in any letter case. They are filled in attribute values of
// elements, in text and in processing instructions, never in element or
// attribute names, CDATA sections or comments. A replacement is not searched
// again for the placeholder. Values go into attributes as data marks
// (valuemarks.h), so that a stylesheet never reads them as expressions.
#include <locale>
#include <string>

#include "dblib/dblib.h"
#include "replib/valuemarks.h"
#include "replib/xmlnodes.h"

class VIBValue;

// How a text goes into the `sql` attribute of a QUERY or graph element (and
// into the value of a PARAMETER, which may carry it on into one).
enum class VSqlQuoting {
    // As written: a text of the template itself, which may hold SQL; the
    // values marked in it stay data.
    AsWritten,
    // A value of the caller (a report parameter the user chose): data, held
    // as a mark that the query binds to a marker.
    CallerValue,
    // A value of a database row: data, held as a mark like a caller value.
    RowValue,
    // A text of the program (a system variable, a picture's reference): as
    // written into queries, data everywhere else.
    ProgramText,
};

// A query text with its marked values made "?" markers: a mark inside a
// literal makes the literal a text marker; a bare mark must be a number, the
// word null or one whole SQL literal, else the text is refused with
// VRuntimeError.
VBoundSql BindMarkedValues(const std::wstring& sql);
// The caller's value as a mark.
std::wstring MarkCallerValue(const std::wstring& value);

// Replaces every occurrence of the placeholder (the whole "%NAME%" or
// "%#NAME%" text) in the subtree of the node, the node itself included.
void ReplacePlaceholder(VXmlNodePtr node, const std::wstring& placeholder, const std::wstring& text,
                        VSqlQuoting quoting);
// %name% by the text of the template, as written; marks in it stay marks.
void SubstituteText(VXmlNodePtr node, const std::wstring& name, const std::wstring& text);
// %name% by a text of the program: as written into queries, data elsewhere.
void SubstituteData(VXmlNodePtr node, const std::wstring& name, const std::wstring& text);
// %name% by the caller's value: marked where SQL may take it, else as written.
void SubstituteCallerValue(VXmlNodePtr node, const std::wstring& name, const std::wstring& text);
// %name% by the column value written under the value locale, then, when the
// user's form is asked for (not null), %#name% by the value written under it.
// Both go into nested queries as row values.
void SubstituteValue(VXmlNodePtr node, const std::wstring& name, const VIBValue& value,
                     const std::locale& valueLocale, const std::locale* userLocale);
