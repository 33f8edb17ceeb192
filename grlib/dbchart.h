#pragma once
// The chart of a report: series loaded by SQL queries, laid out on one page
// with a header, a framed graph area, grid lines and a legend.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dblib/dblib.h"
#include "grlib/drawing.h"

// One series of a chart.
struct VDBChartSeries {
    // Answers the columns that VQueryData reads.
    VBoundSql query;
    // "BARCHART", "SQUARE", "XTEXT", "LINE" or "STICK", in any letter case.
    std::wstring type;
    // Empty for a series without a legend entry.
    std::wstring legend;
    std::uint32_t color = 0;
    std::uint32_t fillColor = 0;
};

class VDBChart : public VDrawing {
public:
    VDBChart(std::shared_ptr<VIBDatabase> database, std::shared_ptr<VIBTransaction> transaction);
    ~VDBChart() override;

    // Grid lines and value labels along x and y; all on at creation. A label
    // switch without its grid-line switch shows nothing.
    void SetShowXLines(bool show) { showXLines_ = show; }
    void SetShowXCoord(bool show) { showXCoord_ = show; }
    void SetShowYLines(bool show) { showYLines_ = show; }
    void SetShowYCoord(bool show) { showYCoord_ = show; }

    void AddSeries(const VDBChartSeries& series) { series_.push_back(series); }
    // Throws std::out_of_range past the end.
    const VDBChartSeries& GetSeries(size_t index) const;

    // Lays the page out at 96 dots per inch, runs every series' query and fits
    // the scales to all data. Every graph is clipped to the graph area; the
    // band below the area grows to hold the texts of XTEXT series below the
    // x value labels (up to half the page under the header). A type outside the five throws "Тип графика %1%
    // не поддерживается" (the series before it are built); query errors pass
    // through.
    void Build(const std::wstring& title, double width, double height);

private:
    std::shared_ptr<VIBDatabase> database_;
    std::shared_ptr<VIBTransaction> transaction_;
    std::vector<VDBChartSeries> series_;
    bool showXLines_ = true;
    bool showXCoord_ = true;
    bool showYLines_ = true;
    bool showYCoord_ = true;
};
