#pragma once
// Where libxml2's messages go. Each thread has one handler: the program log
// unless a VLogCapture or a VXmlSilence of that thread has taken its place.
#include <string>

struct _xmlError;

// "<file>:<line>: <message>", one line; without a line "<file>: <message>",
// without a file "<message>".
std::string FormatXmlMessage(const _xmlError* error);
// The default handler: the message to the program log, warnings at level 2,
// errors at level 1.
void LogXmlMessage(void* context, _xmlError* error);
// A message of the readers' own (a file that cannot be read) through the
// handler of the calling thread, as if libxml2 had raised it.
void RaiseXmlMessage(const std::string& text, const std::string& file);
