/*
 * Brackets a benchmark's run between the start and the shutdown of wxWidgets, turning a caught
 * exception into a message and result 1.
 */
#include "toolkit.h"

#include <wx/app.h>
#include <wx/init.h>

#include <cstdio>
#include <exception>

#include "baselib/exceptions.h"

int RunWithToolkit(const char* program, char** argv, const std::function<int()>& run) {
    // wxEntryCleanup deletes this object, so it must come from new.
    wxApp::SetInstance(new wxApp);
    int toolkitArgc = 1;
    if (!wxEntryStart(toolkitArgc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "%s: the toolkit did not start; is there a display (xvfb-run)?\n", program);
        return 1;
    }
    // Stays 1 when run throws, since the assignment is then skipped.
    int result = 1;
    try {
        result = run();
    } catch (const VException& e) {
        std::fprintf(stderr, "%s: %ls\n", program, e.GetFullText().c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", program, e.what());
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
