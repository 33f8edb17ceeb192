/*
 * Hands the library progress windows that draw nothing and write what they are told into a record,
 * which window and recorder share so that a test can still read it after the window is gone.
 */
#include "progressrecorder.h"

namespace dbtest {

namespace {

class RecordingWindow : public VProgressInterface {
public:
    explicit RecordingWindow(std::shared_ptr<RecordedWindow> record) : record_(std::move(record)) {}
    ~RecordingWindow() override { record_->deleted = true; }
    void SetRange(uint64_t line, uint64_t max) override {
        if (line == 0) record_->range = max;
    }
    void SetPosition(uint64_t line, uint64_t position) override {
        ++record_->pulses;
        if (line == 0) record_->position = position;
    }
    void Step(uint64_t line) override {
        ++record_->steps;
        if (line == 0) ++record_->position;
    }
    void SetMessage(uint64_t line, const wchar_t* text) override {
        // Null is recorded as an empty text, since std::wstring must not be built from it.
        if (line == 0) record_->messages.push_back(text ? text : L"");
    }
    void SetTitle(const wchar_t* text) override { record_->title = text ? text : L""; }
    bool IsCancelled() override { return false; }
    void Update() override { ++record_->updates; }

private:
    std::shared_ptr<RecordedWindow> record_;
};

}  // namespace

ProgressRecorder::ProgressRecorder() {
    SetProgressWindowFactory([this](uint64_t gauges, const wchar_t* title, bool cancellable) -> VProgressInterface* {
        auto record = std::make_shared<RecordedWindow>();
        record->title = title ? title : L"";
        record->gauges = gauges;
        record->cancellable = cancellable;
        windows_.push_back(record);
        return new RecordingWindow(record);
    });
}

// The factory captured this, so it is replaced before windows_ is destroyed.
ProgressRecorder::~ProgressRecorder() { SetProgressWindowFactory({}); }

}  // namespace dbtest
