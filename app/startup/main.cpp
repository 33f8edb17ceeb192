// The program's entry: toolkit diagnostics off, a command-line command before
// and without the toolkit's main loop, otherwise libxml2 and libxslt set up for
// the whole run and the toolkit's own entry.
#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

#include "app/commands/installcommand.h"
#include "app/startup/trelvikapp.h"
#include "baselib/platform.h"
#include "baselib/xmllibrary.h"

int main(int argc, char** argv) {
    wxSetAssertHandler(nullptr);
    wxLog::SetLogLevel(5);
    platform::SetProgramLocale();
    if (const std::optional<int> code = RunCommandLineCommand(argc, argv)) return *code;
    const VXmlLibrary xml;
    const int result = wxEntry(argc, argv);
    const int requested = GetRequestedExitCode();
    return requested >= 0 ? requested : result;
}
