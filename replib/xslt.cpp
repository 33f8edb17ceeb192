#include "replib/xslt.h"

#include <libxml/parser.h>
#include <libxslt/transform.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <vector>

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "baselib/text.h"

namespace {

struct DocFree {
    void operator()(xmlDocPtr doc) const { xmlFreeDoc(doc); }
};
struct StylesheetFree {
    void operator()(xsltStylesheetPtr style) const { xsltFreeStylesheet(style); }
};
using Doc = std::unique_ptr<xmlDoc, DocFree>;
using Stylesheet = std::unique_ptr<xsltStylesheet, StylesheetFree>;

Doc Parse(const std::string& text) {
    if (text.size() > size_t(INT_MAX)) return nullptr;
    return Doc(xmlReadMemory(text.data(), int(text.size()), nullptr, nullptr, XML_PARSE_NOENT));
}

const wchar_t* const kNotMade = L"Не удалось сформировать html-документ.";

}  // namespace

std::string TransformXslt(const std::string& xml, const std::string& stylesheet) {
    xsltSetGenericErrorFunc(nullptr, XsltErrorSink);
    Doc document = Parse(xml);
    Doc styleDocument = Parse(stylesheet);
    if (!document || !styleDocument) throw V_RUNTIME_ERROR(kNotMade);
    // The compiled stylesheet owns its document; a failed compile leaves it with us.
    Stylesheet style(xsltParseStylesheetDoc(styleDocument.get()));
    if (!style) throw V_RUNTIME_ERROR(kNotMade);
    styleDocument.release();
    Doc result(xsltApplyStylesheet(style.get(), document.get(), nullptr));
    if (!result) throw V_RUNTIME_ERROR(kNotMade);
    xmlChar* bytes = nullptr;
    int length = 0;
    const int written = xsltSaveResultToString(&bytes, &length, result.get(), style.get());
    std::string text;
    if (bytes && written >= 0) text.assign(reinterpret_cast<const char*>(bytes), size_t(length > 0 ? length : 0));
    xmlFree(bytes);
    if (text.empty()) throw V_RUNTIME_ERROR(L"Не удалось сохранить html-документ.");
    return text;
}

void XsltErrorSink(void*, const char* format, ...) {
    if (!format) return;
    va_list args;
    va_start(args, format);
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    std::string text;
    if (length > 0) {
        std::vector<char> buffer(size_t(length) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        text.assign(buffer.data(), size_t(length));
    }
    va_end(args);
    if (!text.empty()) VLogStream(1) << UTF8ToWString(text);
}
