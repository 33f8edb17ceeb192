#include "implib/xmllibrary.h"

#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <atomic>
#include <stdexcept>

#include "implib/xmlmessages.h"

namespace {

// 0 before the set-up, 1 while the library is ready, 2 after the clean-up.
std::atomic<int> state{0};

// Package files are read whole by the readers; nothing else is ever loaded.
xmlParserInputPtr RefuseExternalResource(const char* url, const char*, xmlParserCtxtPtr) {
    RaiseXmlMessage(std::string("external resource refused: ") + (url ? url : ""), "");
    return nullptr;
}

}  // namespace

VXmlLibrary::VXmlLibrary() {
    int expected = 0;
    if (!state.compare_exchange_strong(expected, 1))
        throw std::logic_error("VXmlLibrary: libxml2 is set up once per process");
    xmlInitParser();
    xmlSetExternalEntityLoader(RefuseExternalResource);
    // The handler of this thread, and the one every later thread starts with.
    xmlThrDefSetStructuredErrorFunc(nullptr, LogXmlMessage);
    xmlSetStructuredErrorFunc(nullptr, LogXmlMessage);
}

VXmlLibrary::~VXmlLibrary() {
    xmlCleanupParser();
    state = 2;
}

bool VXmlLibrary::IsReady() { return state == 1; }
