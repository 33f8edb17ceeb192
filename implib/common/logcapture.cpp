/*
 * Both classes save libxml2's structured handler together with its context before installing their
 * own, and their destructors restore that pair.
 */
#include "implib/common/logcapture.h"

#include <libxml/globals.h>
#include <libxml/xmlerror.h>

#include "baselib/xmlmessages.h"

namespace {
void Drop(void*, xmlErrorPtr) {}
}  // namespace

VLogCapture::VLogCapture() : previous_(xmlStructuredError), previousContext_(xmlStructuredErrorContext) {
    // The object itself is the context, which is how the static Take reaches its stream.
    xmlSetStructuredErrorFunc(this, &VLogCapture::Take);
}

VLogCapture::~VLogCapture() { xmlSetStructuredErrorFunc(previousContext_, previous_); }

void VLogCapture::Take(void* capture, _xmlError* error) {
    static_cast<VLogCapture*>(capture)->stream_ << FormatXmlMessage(error) << "\n";
}

VXmlSilence::VXmlSilence() : previous_(xmlStructuredError), previousContext_(xmlStructuredErrorContext) {
    // A null handler would not silence libxml2, which then falls back to its generic error output;
    // hence the empty function.
    xmlSetStructuredErrorFunc(nullptr, Drop);
}

VXmlSilence::~VXmlSilence() { xmlSetStructuredErrorFunc(previousContext_, previous_); }
