#include "baselib/xmllibrary.h"

#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxml/uri.h>
#include <libxml/xmlerror.h>
#include <libxslt/documents.h>
#include <libxslt/xslt.h>

#include <atomic>
#include <climits>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "baselib/xmlmessages.h"

namespace {

// 0 before the set-up, 1 while the library is ready, 2 after the clean-up.
std::atomic<int> state{0};

// Package files are read whole by the readers; nothing else is ever loaded.
xmlParserInputPtr RefuseExternalResource(const char* url, const char*, xmlParserCtxtPtr) {
    RaiseXmlMessage(std::string("external resource refused: ") + (url ? url : ""), "");
    return nullptr;
}

// The local path of a stylesheet's reference: a plain path or a "file:" URI;
// empty for any other scheme.
std::string LocalPath(const std::string& uri) {
    const std::string scheme = "file://";
    if (uri.compare(0, scheme.size(), scheme) == 0) {
        char* unescaped = xmlURIUnescapeString(uri.c_str() + scheme.size(), 0, nullptr);
        const std::string path = unescaped ? unescaped : "";
        xmlFree(unescaped);
        return path;
    }
    return uri.find("://") == std::string::npos ? uri : std::string();
}

// What libxslt reads for xsl:import, xsl:include and document(): a local file,
// parsed with the stylesheet's dictionary and options. The external entity
// refusal above still holds inside it.
xmlDocPtr LoadLocalDocument(const xmlChar* uri, xmlDictPtr dict, int options, void*, xsltLoadType) {
    const std::string reference = uri ? reinterpret_cast<const char*>(uri) : "";
    const std::string path = LocalPath(reference);
    if (path.empty()) {
        RaiseXmlMessage("external resource refused: " + reference, "");
        return nullptr;
    }
    std::ifstream in(path, std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    if (!in.good() && !in.eof()) {
        RaiseXmlMessage("cannot read the file", path);
        return nullptr;
    }
    if (bytes.size() > size_t(INT_MAX)) {
        RaiseXmlMessage("the file is too large", path);
        return nullptr;
    }
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    if (!context) return nullptr;
    if (dict) {
        xmlDictFree(context->dict);
        context->dict = dict;
        xmlDictReference(dict);
    }
    xmlDocPtr doc = xmlCtxtReadMemory(context, bytes.data(), int(bytes.size()), reference.c_str(), nullptr, options);
    xmlFreeParserCtxt(context);
    return doc;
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
    xsltInit();
    xsltSetLoaderFunc(LoadLocalDocument);
}

VXmlLibrary::~VXmlLibrary() {
    xsltCleanupGlobals();
    xmlCleanupParser();
    state = 2;
}

bool VXmlLibrary::IsReady() { return state == 1; }
