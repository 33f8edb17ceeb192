#pragma once
// HTML reports: a built report applied to itself as an XSLT stylesheet.
// libxml2 and libxslt must be set up (VXmlLibrary); one transformation runs
// at a time.
#include <string>
#include <vector>

// Applies the stylesheet text to the XML text (both parsed from memory with
// entities substituted) without parameters and answers the result as the
// stylesheet's output settings write it. Throws the runtime error "Не удалось
// сформировать html-документ." when a text does not parse, the stylesheet
// does not compile or the transformation gives no result, and "Не удалось
// сохранить html-документ." when the result writes as nothing; both in the
// "%1% [%2%:%3%]" form; the first names the reasons libxml2 and libxslt gave
// after "Причина: ", then the values of the data that stand in the
// stylesheet's expressions, when there are any. The libraries' messages go
// to the log as well.
std::string TransformXslt(const std::string& xml, const std::string& stylesheet,
                          const std::vector<std::wstring>& valuesInExpressions = {});

// libxslt's generic error function: the printf-style message, formatted by
// the C library, as one record at error level (and kept as a reason while a
// transformation runs on this thread).
void XsltErrorSink(void* context, const char* format, ...);
