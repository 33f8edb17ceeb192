/*
 * Turns a libxml2 error record into one line of text and sends it to a handler. RaiseXmlMessage()
 * fills a record of its own and gives it to the calling thread's current handler, or to
 * LogXmlMessage() when none is set; the latter formats the record and writes it to the log.
 */
#include "baselib/xmlmessages.h"

#include <libxml/globals.h>
#include <libxml/xmlerror.h>

#include "baselib/log.h"
#include "baselib/text.h"

std::string FormatXmlMessage(const _xmlError* error) {
    if (!error) return "";
    std::string message = error->message ? error->message : "";
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
    if (!error->file || !*error->file) return message;
    const std::string line = error->line > 0 ? ":" + std::to_string(error->line) : "";
    return std::string(error->file) + line + ": " + message;
}

void LogXmlMessage(void*, _xmlError* error) {
    const int level = error && error->level == XML_ERR_WARNING ? 2 : 1;
    GetLog().Write(VLogRecord(UTF8ToWString(FormatXmlMessage(error)), level));
}

void RaiseXmlMessage(const std::string& text, const std::string& file) {
    xmlError error{};
    error.domain = XML_FROM_IO;
    error.code = XML_IO_LOAD_ERROR;
    error.level = XML_ERR_ERROR;
    std::string message = text;
    std::string name = file;
    // The record points into these local copies, so its texts last only until this function
    // returns.
    error.message = message.data();
    error.file = name.empty() ? nullptr : name.data();
    xmlStructuredErrorFunc handler = xmlStructuredError;
    if (handler)
        handler(xmlStructuredErrorContext, &error);
    else
        LogXmlMessage(nullptr, &error);
}
