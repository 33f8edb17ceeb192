#pragma once
// libxml2's and libxslt's process-wide state. One VXmlLibrary lives for the
// whole run: the program and every test main make it on the main thread
// before any thread parses or transforms, and it cleans both libraries up when
// it goes at exit, never in between.
//
// While it lives, libxml2 loads no external resource (entities, DTDs,
// network), and a parser message that no VLogCapture or VXmlSilence of its
// thread takes goes to the program log at error level. Stylesheets read the
// documents they import, include or open with document() from local files
// only.
class VXmlLibrary {
public:
    // Throws std::logic_error when another one exists or one existed before.
    VXmlLibrary();
    ~VXmlLibrary();
    VXmlLibrary(const VXmlLibrary&) = delete;
    VXmlLibrary& operator=(const VXmlLibrary&) = delete;

    // True between the set-up and the clean-up.
    static bool IsReady();
};
