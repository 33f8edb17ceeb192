#pragma once
// The drawing of a parameter chart: a chart template with the ride data sets
// it shows along the track, a position that moves every axes at once, paging
// of the chart's range, PDF and SVG page output, and saving of changed data
// sets with the drawing's own transaction.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "grlib/area.h"
#include "grlib/axes.h"
#include "grlib/datasourcelist.h"
#include "grlib/drawing.h"
#include "grlib/graphsettings.h"

class VAprinfo;
class VDataSet;
class VIBDatabase;
class VIBTransaction;

// The names of the layers the drawing handles itself.
inline constexpr const wchar_t* kDynamicLayer = L"Dynamic";
inline constexpr const wchar_t* kPageNumbersLayer = L"PageNumbers";
// The group of a chart whose settings name none.
inline constexpr const wchar_t* kDefaultChartGroup = L"Прочие";
// The track added on each side of the chart's range, metres.
constexpr double kChartRangeMargin = 100.0;

class VParameterDrawing : public VDrawing {
public:
    // Default settings, no data sets, no database; a transaction record with
    // handle 0; the data source {20, 0, 0, 0, 0} with empty codes.
    VParameterDrawing();
    // Commits the transaction when it is open; a failing commit is logged.
    ~VParameterDrawing() override;

    // --- Settings -----------------------------------------------------------
    // Remembers the path, then loads the settings from it (what the file
    // reader throws passes through).
    void LoadSettings(const std::wstring& path);
    const std::wstring& GetSettingsPath() const { return settingsPath_; }
    VGraphSettings& GetSettings() { return settings_; }
    const VGraphSettings& GetSettings() const { return settings_; }
    std::wstring GetFilter() const { return settings_.filter; }
    // kDefaultChartGroup when the settings have no group.
    std::wstring GetGroup() const;
    // The settings' name, whatever SetName gave the drawing.
    std::wstring GetName() const override { return settings_.name; }

    // --- What the chart is made of (filled by its owner) -------------------
    void SetDataSource(const VDataSourceEntry& source) { dataSource_ = source; }
    const VDataSourceEntry& GetDataSource() const { return dataSource_; }
    void AddAreaLayout(std::shared_ptr<VAreaLayout> layout);
    // The first axes gives the position and the page length.
    void AddAxes(std::shared_ptr<VAxes> axes);
    const std::vector<std::shared_ptr<VAxes>>& GetAxes() const { return axes_; }
    void SetHeaderArea(std::shared_ptr<VArea> area) { header_ = std::move(area); }
    void SetFooterArea(std::shared_ptr<VArea> area) { footer_ = std::move(area); }
    // The objects drawn for the axes while it is active (Rebuild).
    void SetAxesObjects(const std::shared_ptr<VAxes>& axes, std::vector<std::shared_ptr<void>> objects);
    void AddFixedItem(std::shared_ptr<void> item) { fixedItems_.push_back(std::move(item)); }
    // Receives the number, from 1, of the page being drawn.
    void SetPageNumber(std::shared_ptr<std::uint64_t> number) { pageNumber_ = std::move(number); }
    void AddDataSet(std::shared_ptr<VDataSet> dataSet);
    void SetAprinfo(std::shared_ptr<VAprinfo> aprinfo) { aprinfo_ = std::move(aprinfo); }
    void SetDatabase(std::shared_ptr<VIBDatabase> database) { database_ = std::move(database); }
    // The drawing's own transaction; SaveData renews it in this record.
    const std::shared_ptr<VIBTransaction>& GetTransaction() const { return transaction_; }

    // --- Range and position -------------------------------------------------
    // From the a-priori data when the settings bound the chart by the section
    // or there is no data set, else from the data sets; widened by
    // kChartRangeMargin on each side. Without a-priori data where they are
    // needed, throws "Null pointer".
    double GetStart() const override;
    double GetEnd() const override;
    // The smallest first and the largest last absolute coordinate of the data
    // sets; 0 without data sets.
    double GetDataStart() const;
    double GetDataEnd() const;
    // The origin of the first axes; 0 without axes.
    double GetPosition() const override;
    // Inside [start, end] moves every axes there and sets the repaint flag;
    // outside moves nothing and clears it.
    void SetPosition(double x) override;

    // --- Pages --------------------------------------------------------------
    // The track across the first axes' area; 0 without axes.
    double GetPageLength() const override;
    // Pages of the page length that cover the range; 0 without axes, for a
    // page length that is not positive and for a range whose end is not above
    // its start.
    std::uint64_t GetPageCount() const override;
    // Moves to the page's start (counted from 0) and stores the page's number
    // from 1 when the drawing has a page-number value.
    void SetPage(int page) override;

    // --- Layout and contents ------------------------------------------------
    // Places the area layouts in the settings' margins, then the header and
    // footer bands in the top and bottom margins.
    void OnResize(double width, double height) override;
    // Fits every axes with a fixed Y range to it.
    void UpdateScales() override;
    // The fixed items, then the objects of every active axes.
    void Rebuild() override;

    // --- Output -------------------------------------------------------------
    // VDrawing::Save with the layer "Dynamic" hidden; its visibility comes
    // back also when writing fails. Throws "Слой не найден" without the layer.
    void Save(const char* fileName, int format) override;
    // kFormatSVG one long picture, kFormatPDF a page each; the same hiding of
    // "Dynamic". Any other format writes nothing.
    void SavePages(const char* fileName, int format) override;
    // The whole range as one picture at the page's scale. Writes nothing when
    // there are no pages. Throws with cairo's status text; position and size
    // come back in any case.
    void SaveSVGPages(const char* fileName);
    // One PDF page per page with "PageNumbers" visible, which is hidden again
    // afterwards. Needs that layer before anything is written; writes nothing
    // when there are no pages. Throws with cairo's status text; the position
    // comes back in any case.
    void SavePDFPages(const char* fileName);

    // --- Changes ------------------------------------------------------------
    // A data set has changed parameters, or the transaction changed data.
    bool IsModified() const override;
    // Saves every changed data set into its file, then commits the
    // transaction and starts a new one in the same record when it changed
    // data. A data set that cannot be saved throws with its error text; the
    // data sets after it and the transaction are left as they are.
    void SaveData() override;

private:
    // SetPage for every page a count can give.
    void GoToPage(std::int64_t page);
    // Sets the origin of every axes, without the range check of SetPosition.
    void MoveAxes(double x);
    // The range before its margins.
    double GetBareStart() const;
    double GetBareEnd() const;
    const VAprinfo& Aprinfo() const;

    VDataSourceEntry dataSource_;
    std::vector<std::shared_ptr<VAreaLayout>> layouts_;
    std::vector<std::shared_ptr<VAxes>> axes_;
    std::shared_ptr<VArea> header_;
    std::shared_ptr<VArea> footer_;
    std::map<std::shared_ptr<VAxes>, std::vector<std::shared_ptr<void>>, std::owner_less<std::shared_ptr<VAxes>>>
        axesObjects_;
    std::shared_ptr<std::uint64_t> pageNumber_;
    std::wstring settingsPath_;
    VGraphSettings settings_;
    std::vector<std::shared_ptr<VDataSet>> dataSets_;
    std::shared_ptr<VIBDatabase> database_;
    std::shared_ptr<VIBTransaction> transaction_;
    std::shared_ptr<VAprinfo> aprinfo_;
};
