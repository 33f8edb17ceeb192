#include "progressrecorder.h"

namespace dbtest {

namespace {

class RecordingWindow : public VProgressInterface {
public:
    explicit RecordingWindow(std::shared_ptr<RecordedWindow> record) : record_(std::move(record)) {}
    ~RecordingWindow() override { record_->deleted = true; }
    void SetRange(uint64_t, uint64_t) override {}
    void SetPosition(uint64_t, uint64_t) override { ++record_->pulses; }
    void Step(uint64_t) override {}
    void SetMessage(uint64_t, const wchar_t*) override {}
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

ProgressRecorder::~ProgressRecorder() { SetProgressWindowFactory({}); }

}  // namespace dbtest
