/*
 * Runs the program under test as a child process with a chosen environment and watches it from
 * outside, through the X server and waitpid. Window queries open their own display connection,
 * walk the root's direct children and keep the viewable ones that carry the child's process id.
 * The end of the child is collected once and latched in exited_, which guards later signals and
 * waits. Waits that run out leave a note, which the diagnostics put before the windows, the
 * standard error and the logs.
 */
#include "app/program_runner.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/filesystem.hpp>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "common/test_support.h"
#include "common/waits.h"

extern char** environ;

namespace app_testing {

namespace {

struct WindowInfo {
    Window id;
    std::string title;
};

// Reads at most 1024 units of 32 bits, so a text is cut after 4096 bytes. A property that is
// missing or of another type gives an empty text.
std::string ReadUtf8Property(Display* display, Window window, const char* name) {
    Atom property = XInternAtom(display, name, False);
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    std::string text;
    if (XGetWindowProperty(display, window, property, 0, 1024, False, utf8, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        if (type == utf8 && format == 8) text.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
    }
    return text;
}

long ReadPid(Display* display, Window window) {
    Atom property = XInternAtom(display, "_NET_WM_PID", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(display, window, property, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        // Xlib hands out items of format 32 as an array of long, even where a long has 64 bits, so
        // the cast must not be to a 32-bit type.
        if (count == 1 && format == 32) pid = *reinterpret_cast<long*>(data);
        XFree(data);
    }
    return pid;
}

// The shown windows directly below the root that belong to the process.
std::vector<WindowInfo> FindWindows(Display* display, pid_t pid) {
    std::vector<WindowInfo> found;
    Window root = DefaultRootWindow(display), parent, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count)) return found;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        // A window can be destroyed between the tree query and this call; it then fails, and the
        // window is passed over.
        if (!XGetWindowAttributes(display, children[i], &attributes)) continue;
        if (attributes.map_state != IsViewable) continue;
        if (ReadPid(display, children[i]) != pid) continue;
        found.push_back({children[i], ReadUtf8Property(display, children[i], "_NET_WM_NAME")});
    }
    if (children) XFree(children);
    return found;
}

// Xlib's default handler ends the process on a protocol error. With this one, a call on a window
// that has just gone merely returns its failure value to the caller.
int IgnoreXErrors(Display*, XErrorEvent*) {
    return 0;
}

class DisplayConnection {
public:
    // The error handler belongs to the whole process, not to this connection, and stays set after
    // the connection closes.
    DisplayConnection() : display_(XOpenDisplay(nullptr)) { XSetErrorHandler(IgnoreXErrors); }
    ~DisplayConnection() {
        if (display_) XCloseDisplay(display_);
    }
    Display* get() const { return display_; }

private:
    Display* display_;
};

}  // namespace

bool HaveDisplay() {
    // Held open for the whole run: the X server of xvfb-run resets when its
    // last client goes, and a program that starts during the reset cannot
    // open its display.
    static DisplayConnection keeper;
    return keeper.get() != nullptr;
}

ProgramRun::ProgramRun(const std::string& home, const std::vector<std::string>& args,
                       const std::map<std::string, std::string>& extra, const std::set<std::string>& removed)
    : home_(home) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        const std::string name = entry.substr(0, entry.find('='));
        // Inherited entries that are set anew below are dropped here, so that the old value does
        // not stand beside the new one. The removed names affect inherited entries only: a name
        // that is also in extra is still set.
        if (name == "HOME" || name == "USERPROFILE" || extra.count(name) || removed.count(name)) continue;
        env.push_back(entry);
    }
    env.push_back("HOME=" + home);
    env.push_back("USERPROFILE=" + home);
    for (const auto& [name, value] : extra) env.push_back(name + "=" + value);

    std::vector<std::string> argv{TRELVIK_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    // These arrays point into the strings of argv and env, which must not change or go until the
    // spawn call has returned.
    std::vector<char*> argp, envp;
    for (auto& a : argv) argp.push_back(a.data());
    argp.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    // The number is that of the test process, as the child has none yet. A later run with the same
    // home in this process therefore empties and reuses the file.
    errorFile_ = home + "/.stderr-" + std::to_string(getpid());
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errorFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // A failed spawn leaves pid_ unspecified, so it is set to a value that the checks for pid_ > 0
    // turn away.
    if (posix_spawn(&pid_, argp[0], &actions, nullptr, argp.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
}

// A child that still runs is killed and then waited for, so that neither it nor a zombie outlives
// this object.
ProgramRun::~ProgramRun() {
    if (pid_ > 0 && !Poll()) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status_, 0);
    }
}

// True once the child has ended, and also when it never started. The status can be collected only
// once, so exited_ is tested before waitpid is called again.
bool ProgramRun::Poll() {
    if (exited_) return true;
    if (pid_ <= 0) return true;
    if (waitpid(pid_, &status_, WNOHANG) == pid_) exited_ = true;
    return exited_;
}

std::vector<std::string> ProgramRun::WindowTitles() {
    std::vector<std::string> titles;
    DisplayConnection display;
    if (!display.get()) return titles;
    for (const auto& w : FindWindows(display.get(), pid_)) titles.push_back(w.title);
    return titles;
}

std::string ProgramRun::TitlesText() {
    std::string text;
    for (const auto& title : WindowTitles()) text += " \"" + title + "\"";
    return text.empty() ? " (none)" : text;
}

// The wait stops at the window or at the program's end, whichever is seen first; exited tells the
// two apart afterwards.
testing::AssertionResult ProgramRun::WaitForWindow(const std::string& title) {
    const auto bound = testing_support::EventWaitBound();
    bool exited = false;
    const bool shown = testing_support::WaitUntil(
        [&] {
            for (const auto& t : WindowTitles()) {
                if (t == title) return true;
            }
            exited = Poll();
            return exited;
        },
        std::chrono::milliseconds(100));
    if (shown && !exited) return testing::AssertionSuccess();
    const std::string failure =
        exited ? "the program ended before it showed the window \"" + title + "\"\n"
               : "the program showed no window \"" + title + "\" within " + std::to_string(bound.count() / 1000) +
                     " s\n";
    // Collected before the failure joins waitsRanOut_, or this message would hold the same text
    // twice.
    const std::string diagnostics = Diagnostics();
    if (!exited) waitsRanOut_ += failure;
    return testing::AssertionFailure() << failure << diagnostics;
}

// Asks the first window with this title to close, as a window manager does. True means that the
// request was sent, not that the window has gone.
bool ProgramRun::CloseWindow(const std::string& title) {
    DisplayConnection display;
    if (!display.get()) return false;
    for (const auto& w : FindWindows(display.get(), pid_)) {
        if (w.title != title) continue;
        XEvent event;
        std::memset(&event, 0, sizeof event);
        event.xclient.type = ClientMessage;
        event.xclient.window = w.id;
        event.xclient.message_type = XInternAtom(display.get(), "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(display.get(), "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display.get(), w.id, False, NoEventMask, &event);
        XFlush(display.get());
        return true;
    }
    return false;
}

// The mean of the red, green and blue values, 0 to 255, over every fourth pixel of every fourth
// row; -1 when the window or its image cannot be had.
int ProgramRun::WindowBrightness(const std::string& title) {
    DisplayConnection display;
    if (!display.get()) return -1;
    for (const auto& w : FindWindows(display.get(), pid_)) {
        if (w.title != title) continue;
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display.get(), w.id, &attributes)) return -1;
        // The X server refuses this for a window that lies partly off the screen; the ignored
        // error then shows up as a null image.
        XImage* image = XGetImage(display.get(), w.id, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
        if (!image) return -1;
        unsigned long long sum = 0, count = 0;
        for (int y = 0; y < attributes.height; y += 4) {
            for (int x = 0; x < attributes.width; x += 4) {
                const unsigned long pixel = XGetPixel(image, x, y);
                // Takes eight bits per colour in the low 24 bits: 0x204060 adds 32 + 64 + 96 = 192
                // to the sum and 3 to the count, a mean of 64.
                sum += ((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF);
                count += 3;
            }
        }
        XDestroyImage(image);
        return count ? static_cast<int>(sum / count) : -1;
    }
    return -1;
}

bool ProgramRun::Signal(int signal) {
    // Poll comes before kill, because the number of a child already collected may belong to
    // another process.
    return pid_ > 0 && !Poll() && kill(pid_, signal) == 0;
}

// Does not poll by itself: it stays 0 until Poll or WaitForExit has seen the end, and also after
// an ordinary exit.
int ProgramRun::EndingSignal() const {
    return exited_ && WIFSIGNALED(status_) ? WTERMSIG(status_) : 0;
}

// Gives the exit code, -1 when a signal ended the program, or kNotEnded when it had to be killed
// here.
int ProgramRun::WaitForExit() {
    const auto bound = testing_support::EventWaitBound();
    if (!testing_support::WaitUntil([this] { return Poll(); }, std::chrono::milliseconds(50))) {
        // The titles are read before the kill, as the windows vanish with the program.
        waitsRanOut_ += "the program had not ended after " + std::to_string(bound.count() / 1000) +
                        " s, with the windows" + TitlesText() + ": killed\n";
        kill(pid_, SIGKILL);
        waitpid(pid_, &status_, 0);
        // Set by hand since waitpid was called directly; Poll and the destructor then leave the
        // collected process alone.
        exited_ = true;
        return kNotEnded;
    }
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
}

std::string ProgramRun::ErrorOutput() const {
    return testing_support::ReadBytes(errorFile_);
}

std::string ProgramRun::Diagnostics() {
    std::string text = waitsRanOut_;
    text += "windows of the program:" + (Poll() ? std::string(" none, it has ended") : TitlesText());
    text += "\nits standard error:\n" + ErrorOutput();
    // The program's log files are named "trelvik[<date>.<time>.<pid>].log".
    const std::string ending = "." + std::to_string(pid_) + "].log";
    boost::system::error_code ec;
    // A missing log folder sets ec, and the loop is then skipped without an exception.
    for (boost::filesystem::directory_iterator entry(home_ + "/Quarvex3/log", ec), end; !ec && entry != end;
         entry.increment(ec)) {
        const std::string name = entry->path().filename().string();
        // Compares the end of the name. The dot in front matters: for process 123 the ending is
        // ".123].log", which a log of process 4123 does not match.
        if (name.size() < ending.size() || name.compare(name.size() - ending.size(), ending.size(), ending) != 0)
            continue;
        text += "its log " + entry->path().string() + ":\n" + testing_support::ReadBytes(entry->path().string());
    }
    return text;
}

}  // namespace app_testing
