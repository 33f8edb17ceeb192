/*
 * Runs one XSLT transformation from text to text and turns library failures into exceptions that
 * carry the reasons. TransformXslt sets up an XsltMessages first, so that messages from parsing,
 * compiling and applying are all collected. They arrive by two ways: libxml2's structured errors
 * through Take, and libxslt's generic ones through XsltErrorSink, which finds the collector by the
 * thread-local pointer. After a success the collected text is dropped.
 */
#include "replib/xslt.h"

#include <libxml/parser.h>
#include <libxslt/transform.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>
#include <boost/algorithm/string/trim.hpp>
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
    // The length parameter of xmlReadMemory is an int. This refusal leaves no library message, so
    // the failure text then has no reason from here.
    if (text.size() > size_t(INT_MAX)) return nullptr;
    return Doc(xmlReadMemory(text.data(), int(text.size()), nullptr, nullptr, XML_PARSE_NOENT));
}

const wchar_t* const kNotMade = L"Не удалось сформировать html-документ.";

// The messages of the libraries during one transformation, on this thread.
thread_local std::string* transformMessages = nullptr;

void KeepMessage(const std::string& text) {
    // Outside a transformation the pointer is null and the text is not kept; XsltErrorSink still
    // logs it.
    if (transformMessages) *transformMessages += text;
}

// Collects what libxml2 and libxslt say while it lives; libxml2's messages
// still go on to the handler it found.
class XsltMessages {
public:
    // The handler and its context are saved as a pair for the destructor to restore. Keep one
    // instance at a time on a thread, since the destructor clears transformMessages instead of
    // restoring an earlier value.
    XsltMessages() : previous_(xmlStructuredError), previousContext_(xmlStructuredErrorContext) {
        transformMessages = &text_;
        xmlSetStructuredErrorFunc(this, &XsltMessages::Take);
    }
    ~XsltMessages() {
        xmlSetStructuredErrorFunc(previousContext_, previous_);
        transformMessages = nullptr;
    }
    // Not copyable, because libxml2 holds this object's address and transformMessages points at
    // its text.
    XsltMessages(const XsltMessages&) = delete;
    XsltMessages& operator=(const XsltMessages&) = delete;

    // The given message, then the libraries' reasons, one a sentence, in
    // the order they came, then the values of the data in expressions.
    std::wstring Failure(const wchar_t* message, const std::vector<std::wstring>& values = {}) const {
        std::wstring text = message;
        std::vector<std::string> lines;
        // Cut at line ends and not by call, as one message may come in several calls. Collected
        // lines a, an empty one and b give the reasons "a; b".
        boost::algorithm::split(lines, text_, boost::algorithm::is_any_of("\n"));
        std::wstring reasons;
        for (std::string& line : lines) {
            boost::algorithm::trim(line);
            if (line.empty()) continue;
            reasons += (reasons.empty() ? L"" : L"; ") + UTF8ToWString(line);
        }
        if (!reasons.empty()) text += L" Причина: " + reasons;
        if (values.empty()) return text;
        text += values.size() == 1 ? L" Значение из данных в выражении шаблона:"
                                   : L" Значения из данных в выражениях шаблона:";
        for (size_t i = 0; i < values.size(); ++i) text += (i ? L", \"" : L" \"") + values[i] + L"\"";
        return text + L".";
    }

private:
    static void Take(void* self, xmlErrorPtr error) {
        auto* messages = static_cast<XsltMessages*>(self);
        // The added line end separates messages that bring none; where one was there already,
        // Failure skips the empty line.
        if (error && error->message) messages->text_ += std::string(error->message) + "\n";
        if (messages->previous_) messages->previous_(messages->previousContext_, error);
    }

    std::string text_;
    xmlStructuredErrorFunc previous_;
    void* previousContext_;
};

}  // namespace

std::string TransformXslt(const std::string& xml, const std::string& stylesheet,
                          const std::vector<std::wstring>& valuesInExpressions) {
    // This libxslt handler is shared by the whole process, so it gets no context and each thread's
    // messages are sorted out by the thread-local pointer.
    xsltSetGenericErrorFunc(nullptr, XsltErrorSink);
    const XsltMessages messages;
    Doc document = Parse(xml);
    Doc styleDocument = Parse(stylesheet);
    // The values in expressions are left out here, since no expression has been read yet.
    if (!document || !styleDocument) throw V_RUNTIME_ERROR(messages.Failure(kNotMade));
    // The compiled stylesheet owns its document; a failed compile leaves it with us.
    Stylesheet style(xsltParseStylesheetDoc(styleDocument.get()));
    if (!style) throw V_RUNTIME_ERROR(messages.Failure(kNotMade, valuesInExpressions));
    // Only after the check above: released earlier, the document would leak on a failed compile;
    // not released, it would be freed twice.
    styleDocument.release();
    Doc result(xsltApplyStylesheet(style.get(), document.get(), nullptr));
    if (!result) throw V_RUNTIME_ERROR(messages.Failure(kNotMade, valuesInExpressions));
    xmlChar* bytes = nullptr;
    int length = 0;
    // The stylesheet is passed along because its xsl:output settings decide how the result is
    // written.
    const int written = xsltSaveResultToString(&bytes, &length, result.get(), style.get());
    std::string text;
    if (bytes && written >= 0) text.assign(reinterpret_cast<const char*>(bytes), size_t(length > 0 ? length : 0));
    xmlFree(bytes);
    // An empty result ends here as well as a failed save, so a returned text is never empty.
    if (text.empty()) throw V_RUNTIME_ERROR(L"Не удалось сохранить html-документ.");
    return text;
}

void XsltErrorSink(void*, const char* format, ...) {
    if (!format) return;
    va_list args;
    va_start(args, format);
    va_list measure;
    va_copy(measure, args);
    // Formatting uses up a va_list, so the length is measured on a copy and the original is kept
    // for the real pass.
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    std::string text;
    if (length > 0) {
        // The measured length leaves out the terminating zero: a text of 4 characters needs a
        // buffer of 5, and 4 are then copied. A length of zero or below, as on a format error,
        // leaves the text empty.
        std::vector<char> buffer(size_t(length) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        text.assign(buffer.data(), size_t(length));
    }
    va_end(args);
    KeepMessage(text);
    if (!text.empty()) VLogStream(1) << UTF8ToWString(text);
}
