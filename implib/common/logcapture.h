#pragma once
// Takers of libxml2's messages on the calling thread. libxml2 keeps one
// message handler per thread; each object below puts itself in place of the
// handler it finds and puts that one back when it goes, so they nest. Make
// and destroy them on the same thread, innermost first.
#include <sstream>
#include <string>

struct _xmlError;

// Collects the messages, one line each, while the EKASUI driver parses its
// key files, so that they can go into the import report.
class VLogCapture {
public:
    VLogCapture();
    ~VLogCapture();
    VLogCapture(const VLogCapture&) = delete;
    VLogCapture& operator=(const VLogCapture&) = delete;

    // The messages so far, each followed by "\n" (narrow text of the C
    // run-time locale).
    std::string GetText() const { return stream_.str(); }

private:
    static void Take(void* capture, _xmlError* error);

    std::ostringstream stream_;
    void (*previous_)(void*, _xmlError*) = nullptr;
    void* previousContext_ = nullptr;
};

// Drops every message while it lives (an import worker's whole run).
class VXmlSilence {
public:
    VXmlSilence();
    ~VXmlSilence();
    VXmlSilence(const VXmlSilence&) = delete;
    VXmlSilence& operator=(const VXmlSilence&) = delete;

private:
    void (*previous_)(void*, _xmlError*) = nullptr;
    void* previousContext_ = nullptr;
};
