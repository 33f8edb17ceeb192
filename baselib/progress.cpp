#include "baselib/progress.h"

#include <mutex>

namespace {

// Stands in for the window where no user interface is registered.
class VSilentProgress : public VProgressInterface {
public:
    void SetRange(uint64_t, uint64_t) override {}
    void SetPosition(uint64_t, uint64_t) override {}
    void Step(uint64_t) override {}
    void SetMessage(uint64_t, const wchar_t*) override {}
    void SetTitle(const wchar_t*) override {}
    bool IsCancelled() override { return false; }
    void Update() override {}
};

// Made on first use, so that registration works even from the initializer of another static
// object.
std::mutex& FactoryMutex() {
    static std::mutex mutex;
    return mutex;
}

VProgressWindowFactory& FactoryStorage() {
    static VProgressWindowFactory factory;
    return factory;
}

}  // namespace

void SetProgressWindowFactory(VProgressWindowFactory factory) {
    std::lock_guard<std::mutex> lock(FactoryMutex());
    FactoryStorage() = std::move(factory);
}

bool HasProgressWindowFactory() {
    std::lock_guard<std::mutex> lock(FactoryMutex());
    return static_cast<bool>(FactoryStorage());
}

VProgressInterface* CreateProgressWindow(uint64_t gauges, const wchar_t* title, bool cancellable) {
    VProgressWindowFactory factory;
    {
        std::lock_guard<std::mutex> lock(FactoryMutex());
        // The factory is copied under the lock but called after its release: it may take long, or
        // call back into these functions, which would deadlock on the held mutex.
        factory = FactoryStorage();
    }
    if (factory) {
        // A factory that returns null also leads to the silent window, so callers get a usable
        // object either way.
        if (VProgressInterface* window = factory(gauges, title ? title : L"", cancellable)) return window;
    }
    return new VSilentProgress;
}

VProgressPtr MakeProgressWindow(uint64_t gauges, const wchar_t* title, bool cancellable) {
    return VProgressPtr(CreateProgressWindow(gauges, title, cancellable));
}

void ProgressSetMessage(VProgressPtr& progress, uint64_t line, const std::wstring& text) {
    if (progress) progress->SetMessage(line, text.c_str());
}

void ProgressSetPosition(VProgressPtr& progress, uint64_t line, uint64_t position) {
    if (progress) progress->SetPosition(line, position);
}

void ProgressSetRange(VProgressPtr& progress, uint64_t line, uint64_t max) {
    if (progress) progress->SetRange(line, max);
}
