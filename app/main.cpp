// The program's entry: toolkit diagnostics off, libxml2 set up for the whole
// run, then the toolkit's own entry.
#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

#include "app/trelvikapp.h"
#include "implib/xmllibrary.h"

int main(int argc, char** argv) {
    wxSetAssertHandler(nullptr);
    wxLog::SetLogLevel(5);
    const VXmlLibrary xml;
    const int result = wxEntry(argc, argv);
    const int requested = GetRequestedExitCode();
    return requested >= 0 ? requested : result;
}
