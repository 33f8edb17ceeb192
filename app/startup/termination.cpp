#include "app/startup/termination.h"

#include <fcntl.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <unistd.h>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/window.h>

#include <atomic>
#include <cerrno>
#include <cstddef>

#include "dblib/dblib.h"

namespace {

constexpr int kWatchedSignals[] = {SIGTERM, SIGINT};
constexpr size_t kWatchedCount = sizeof(kWatchedSignals) / sizeof(kWatchedSignals[0]);

static_assert(std::atomic<int>::is_always_lock_free, "the signal count is used inside the handler");

// What the handler touches is set before it is installed and cleared after it
// is gone.
std::atomic<int> signalCount{0};
int pipeRead = -1;
int pipeWrite = -1;
struct sigaction previousActions[kWatchedCount];
guint pipeSource = 0;
guint retrySource = 0;

void OnTerminationSignal(int signal) {
    if (signalCount.fetch_add(1) == 0) {
        const int savedErrno = errno;
        const char byte = 1;
        // A full pipe already holds a wake-up.
        [[maybe_unused]] const ssize_t written = write(pipeWrite, &byte, 1);
        errno = savedErrno;
        return;
    }
    // The first one is still being handled: the default action, at once. The
    // signal is blocked while its handler runs and strikes when it returns.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    raise(signal);
}

// The pipe is read by whichever loop runs, also where the window must not go
// yet: in the loop of a modal dialog (a question, an error box) and while a
// long operation lets the events through from inside itself to show its
// progress. The window then closes once that is over.
bool BusyElsewhere() {
    const wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    if (loop && loop->IsYielding()) return true;
    GList* windows = gtk_window_list_toplevels();
    bool modal = false;
    for (GList* item = windows; item && !modal; item = item->next) {
        GtkWindow* window = GTK_WINDOW(item->data);
        modal = gtk_window_get_modal(window) && gtk_widget_get_visible(GTK_WIDGET(window));
    }
    g_list_free(windows);
    return modal;
}

void CloseTopWindow() {
    if (!wxTheApp) return;
    if (wxWindow* top = wxTheApp->GetTopWindow()) {
        top->Close(true);
        // The window goes at the next idle time, which only the toolkit's own
        // events would bring otherwise.
        wxTheApp->WakeUpIdle();
    } else {
        wxTheApp->ExitMainLoop();
    }
}

gboolean RetryClose(gpointer) {
    if (BusyElsewhere()) return G_SOURCE_CONTINUE;
    retrySource = 0;
    CloseTopWindow();
    return G_SOURCE_REMOVE;
}

gboolean OnPipeReadable(gint fd, GIOCondition, gpointer) {
    char bytes[16];
    while (read(fd, bytes, sizeof(bytes)) > 0) {
    }
    if (retrySource != 0) return G_SOURCE_CONTINUE;
    if (BusyElsewhere()) {
        retrySource = g_timeout_add(100, RetryClose, nullptr);
    } else {
        CloseTopWindow();
    }
    return G_SOURCE_CONTINUE;
}

void ClosePipe() {
    if (pipeRead >= 0) close(pipeRead);
    if (pipeWrite >= 0) close(pipeWrite);
    pipeRead = pipeWrite = -1;
}

}  // namespace

bool StartTerminationWatch() {
    if (pipeSource != 0) return true;
    // The client's set-up would otherwise replace the handlers below at the
    // first attachment.
    PrepareClientLibrary();

    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    pipeRead = ends[0];
    pipeWrite = ends[1];
    signalCount = 0;

    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < kWatchedCount; ++i) {
        if (sigaction(kWatchedSignals[i], &action, &previousActions[i]) != 0) {
            while (i-- > 0) sigaction(kWatchedSignals[i], &previousActions[i], nullptr);
            ClosePipe();
            return false;
        }
    }
    pipeSource = g_unix_fd_add(pipeRead, G_IO_IN, OnPipeReadable, nullptr);
    return true;
}

void StopTerminationWatch() {
    if (pipeSource == 0) return;
    for (size_t i = 0; i < kWatchedCount; ++i) sigaction(kWatchedSignals[i], &previousActions[i], nullptr);
    g_source_remove(pipeSource);
    pipeSource = 0;
    if (retrySource != 0) g_source_remove(retrySource);
    retrySource = 0;
    ClosePipe();
    signalCount = 0;
}
