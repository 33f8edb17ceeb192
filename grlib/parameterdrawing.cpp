// The parameter drawing: settings, range, position, pages, layout and the
// saving of changed ride data (the file outputs are in
// parameterdrawingoutput.cpp).
#include "grlib/parameterdrawing.h"

#include <cfloat>
#include <cmath>

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "baselib/text.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/dataset/dataset.h"
#include "dblib/dblib.h"

// The transaction record exists from construction on, so the destructor, IsModified and SaveData
// read transaction_ without testing it for null.
VParameterDrawing::VParameterDrawing() : transaction_(std::make_shared<VIBTransaction>()) {}

VParameterDrawing::~VParameterDrawing() {
    if (!transaction_->IsActive()) return;
    // A destructor must not throw: a commit that fails is logged, and the
    // connection rolls the transaction back when it disconnects.
    try {
        // Thrown inside the try, so a missing database ends up in the log like a failed commit and
        // does not leave the destructor.
        if (!database_) throw V_NULL_POINTER();
        database_->Commit(*transaction_);
    } catch (const VException& e) {
        VLogStream(1) << L"Не удалось подтвердить транзакцию графика: " << e.GetFullText();
    } catch (const std::exception& e) {
        VLogStream(1) << L"Не удалось подтвердить транзакцию графика: " << e.what();
    } catch (...) {
        VLogStream(1) << L"Не удалось подтвердить транзакцию графика";
    }
}

void VParameterDrawing::LoadSettings(const std::wstring& path) {
    // Stored before loading, so GetSettingsPath returns the new path even when Load throws.
    settingsPath_ = path;
    settings_.Load(path);
}

std::wstring VParameterDrawing::GetGroup() const {
    return settings_.group.empty() ? std::wstring(kDefaultChartGroup) : settings_.group;
}

void VParameterDrawing::AddAreaLayout(std::shared_ptr<VAreaLayout> layout) {
    if (!layout) throw V_NULL_POINTER();
    layouts_.push_back(std::move(layout));
}

void VParameterDrawing::AddAxes(std::shared_ptr<VAxes> axes) {
    if (!axes) throw V_NULL_POINTER();
    axes_.push_back(std::move(axes));
}

void VParameterDrawing::SetAxesObjects(const std::shared_ptr<VAxes>& axes, std::vector<std::shared_ptr<void>> objects) {
    if (!axes) throw V_NULL_POINTER();
    // Replaces any earlier list for these axes. The objects reach items_ only at the next Rebuild,
    // and only if the same axes were also given to AddAxes.
    axesObjects_[axes] = std::move(objects);
}

void VParameterDrawing::AddDataSet(std::shared_ptr<VDataSet> dataSet) {
    if (!dataSet) throw V_NULL_POINTER();
    dataSets_.push_back(std::move(dataSet));
}

// --- Range and position -----------------------------------------------------

const VAprinfo& VParameterDrawing::Aprinfo() const {
    if (!aprinfo_) throw V_NULL_POINTER();
    return *aprinfo_;
}

double VParameterDrawing::GetBareStart() const {
    // A margin setting of 1 selects the section's bounds even when data sets exist. There, an
    // empty direction code gives the base coordinate of the a-priori data; otherwise the start of
    // the source's range is converted to an absolute coordinate. GetBareEnd must choose by the
    // same conditions, or the two ends would come from different sources.
    if (settings_.abscoord_margins == 1 || dataSets_.empty()) {
        if (dataSource_.direction_code.empty()) return Aprinfo().absCoordBase;
        return Aprinfo().GetAbsCoord(dataSource_.range.start, false);
    }
    return GetDataStart();
}

double VParameterDrawing::GetBareEnd() const {
    if (settings_.abscoord_margins == 1 || dataSets_.empty()) {
        if (dataSource_.direction_code.empty()) return Aprinfo().absCoordEnd;
        return Aprinfo().GetAbsCoord(dataSource_.range.end, false);
    }
    return GetDataEnd();
}

double VParameterDrawing::GetStart() const { return GetBareStart() - kChartRangeMargin; }

double VParameterDrawing::GetEnd() const { return GetBareEnd() + kChartRangeMargin; }

double VParameterDrawing::GetDataStart() const {
    if (dataSets_.empty()) return 0;
    // Data sets without coordinates are skipped. If none has any, DBL_MAX is returned here and
    // -DBL_MAX by GetDataEnd, so the end lies below the start and GetPageCount gives 0.
    double start = DBL_MAX;
    for (const auto& dataSet : dataSets_) {
        const auto& coords = dataSet->GetAbsCoord().GetValues();
        // Taking front() as the smallest, and back() as the largest in GetDataEnd, relies on
        // coordinates that ascend within each data set.
        if (!coords.empty()) start = std::min(start, coords.front());
    }
    return start;
}

double VParameterDrawing::GetDataEnd() const {
    if (dataSets_.empty()) return 0;
    double end = -DBL_MAX;
    for (const auto& dataSet : dataSets_) {
        const auto& coords = dataSet->GetAbsCoord().GetValues();
        if (!coords.empty()) end = std::max(end, coords.back());
    }
    return end;
}

double VParameterDrawing::GetPosition() const { return axes_.empty() ? 0.0 : axes_.front()->GetOriginX(); }

void VParameterDrawing::MoveAxes(double x) {
    for (const auto& axes : axes_) axes->SetOriginX(x);
}

void VParameterDrawing::SetPosition(double x) {
    // Both limits count as inside and include the margins, so page 0, which begins exactly at
    // GetStart, is accepted.
    if (GetStart() <= x && x <= GetEnd()) {
        MoveAxes(x);
        SetRepaint(true);
    } else {
        SetRepaint(false);
    }
}

// --- Pages ------------------------------------------------------------------

double VParameterDrawing::GetPageLength() const {
    if (axes_.empty()) return 0.0;
    const auto& axes = *axes_.front();
    // The track coordinate at the area's right edge minus the one at its left edge, so the result
    // follows the current scale and area width and changes after a resize.
    return axes.DeviceToX(axes.GetArea()->GetWidth()) - axes.DeviceToX(0);
}

std::uint64_t VParameterDrawing::GetPageCount() const {
    const double length = GetPageLength();
    // Written as a negated comparison so that a NaN length is refused too; the tests below use the
    // same form.
    if (!(length > 0)) return 0;
    const double start = GetStart();
    const double end = GetEnd();
    if (!(end > start)) return 0;
    // Rounded up so that the last page covers the rest of the range. Data from 1000 to 3000 is
    // widened to 900 to 3100; with a page length of 500 that is 2200 / 500 = 4.4, so 5 pages.
    const double pages = std::ceil((end - start) / length);
    // Beyond what a count can hold there is no sensible paging either.
    if (!(pages < 9223372036854775808.0)) return 0;
    // The bound above is 2 to the power 63, so every page index below the count also fits the
    // signed parameter of GoToPage.
    return static_cast<std::uint64_t>(pages);
}

void VParameterDrawing::SetPage(int page) { GoToPage(page); }

void VParameterDrawing::GoToPage(std::int64_t page) {
    // With a start of 900 and a page length of 500, page 2 moves to 1900 and the stored number is
    // 3.
    SetPosition(GetStart() + GetPageLength() * double(page));
    if (pageNumber_) *pageNumber_ = static_cast<std::uint64_t>(page + 1);
}

// --- Layout and contents ------------------------------------------------------

void VParameterDrawing::OnResize(double width, double height) {
    // The settings hold margins in millimetres and the layouts take centimetres: 15 becomes 1.5.
    const double top = settings_.top_margin / 10;
    const double left = settings_.left_margin / 10;
    const double bottom = settings_.bottom_margin / 10;
    const double right = settings_.right_margin / 10;
    const auto& device = GetDevice();
    for (const auto& layout : layouts_) layout->Place(top, left, bottom, right, width, height, device);
    // Pixels per centimetre are taken separately for each direction, as the device may differ in
    // them. Horizontal margins must use px and vertical ones py.
    const double px = device->CmToPixelsX(1);
    const double py = device->CmToPixelsY(1);
    if (header_) {
        header_->SetPosition(left * px, 0);
        header_->SetSize(width - left * px - right * px, top * py);
    }
    if (footer_) {
        footer_->SetPosition(left * px, height - bottom * py);
        footer_->SetSize(width - left * px - right * px, bottom * py);
    }
}

void VParameterDrawing::UpdateScales() {
    for (const auto& axes : axes_)
        if (axes->HasYRange()) axes->FitYToFixedRange();
}

void VParameterDrawing::Rebuild() {
    // The list is built anew each time, so repeated calls add no duplicates. The objects follow in
    // the order in which the axes were added, and axes without an entry in axesObjects_ add
    // nothing.
    items_.assign(fixedItems_.begin(), fixedItems_.end());
    for (const auto& axes : axes_) {
        if (!axes->IsActive()) continue;
        const auto found = axesObjects_.find(axes);
        if (found != axesObjects_.end()) items_.insert(items_.end(), found->second.begin(), found->second.end());
    }
}

// --- Changes ----------------------------------------------------------------

bool VParameterDrawing::IsModified() const {
    for (const auto& dataSet : dataSets_)
        if (!dataSet->GetChangedCodes().empty()) return true;
    // Covers changes made through the transaction itself, which no data set reports.
    return transaction_->changed;
}

void VParameterDrawing::SaveData() {
    for (const auto& dataSet : dataSets_) {
        if (dataSet->GetChangedCodes().empty()) continue;
        // A ride that cannot be written stops the save before the commit;
        // its unwritten codes stay changed.
        if (!dataSet->Save(L"")) throw V_RUNTIME_ERROR(dataSet->GetErrorText());
    }
    // Returns before the database is needed, so a drawing without one can still save its data
    // sets.
    if (!transaction_->changed) return;
    if (!database_) throw V_NULL_POINTER();
    // The ride files are already written here. If the commit throws, they stay saved and no new
    // transaction is started.
    database_->Commit(*transaction_);
    *transaction_ = database_->StartTransaction();
}
