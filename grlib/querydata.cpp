/*
 * Runs one bound SQL query and turns each row of its result into a point. A table pairs column
 * names with small readers, and Load walks it for each row, so a new column needs a field and a
 * table entry. Load runs in the constructor and again on request; it also gathers the bounds that
 * the getters return. GetVisibleRange then searches the loaded points by x.
 */
#include "grlib/querydata.h"

#include <algorithm>
#include <iterator>
#include <locale>

#include "baselib/exceptions.h"
#include "dblib/dblib.h"

namespace {

// How a column of the result fills a point.
struct VPointColumn {
    const wchar_t* name;
    // Receives null when the result lacks the column, so each reader must cope with that.
    void (*read)(VQueryPoint& point, const VIBValue* value);
};

double Number(const VIBValue* value) { return value ? value->AsDouble() : 0.0; }
// The classic locale keeps numbers turned into text independent of the user's regional settings.
std::wstring ValueText(const VIBValue* value) { return value ? value->AsString(std::locale::classic()) : std::wstring(); }

const VPointColumn kPointColumns[] = {
    {L"x", [](VQueryPoint& p, const VIBValue* v) { p.x = Number(v); }},
    {L"y", [](VQueryPoint& p, const VIBValue* v) { p.y = Number(v); }},
    {L"size_x", [](VQueryPoint& p, const VIBValue* v) { p.size_x = Number(v); }},
    {L"size_y", [](VQueryPoint& p, const VIBValue* v) { p.size_y = Number(v); }},
    {L"label", [](VQueryPoint& p, const VIBValue* v) { p.label = ValueText(v); }},
    {L"short_label", [](VQueryPoint& p, const VIBValue* v) { p.short_label = ValueText(v); }},
    {L"label_x", [](VQueryPoint& p, const VIBValue* v) { p.label_x = ValueText(v); }},
    {L"label_y", [](VQueryPoint& p, const VIBValue* v) { p.label_y = ValueText(v); }},
    {L"flags", [](VQueryPoint& p, const VIBValue* v) { p.flags = v ? v->AsInt64() : 0; }},
};

}  // namespace

VQueryData::VQueryData(std::shared_ptr<VIBDatabase> database, std::shared_ptr<VIBTransaction> transaction,
                       VBoundSql query)
    : database_(std::move(database)), transaction_(std::move(transaction)), query_(std::move(query)) {
    Load();
}

void VQueryData::Load() {
    if (!database_ || !transaction_) throw V_NULL_POINTER();
    VIBDataHandlerParameter result;
    QueryBoundSql(*database_, *transaction_, query_, result);
    if (result.GetColumnCount() < 2) throw V_RUNTIME_ERROR(L"Ошибка в запросе: " + query_.text);

    // Column names are looked up once per load instead of once per row; present runs parallel to
    // kPointColumns.
    bool present[std::size(kPointColumns)];
    for (size_t c = 0; c < std::size(kPointColumns); ++c) present[c] = result.HasColumn(kPointColumns[c].name);

    // On a reload resize keeps old points, but every reader writes its field even for an absent
    // column, so no old value remains.
    points_.resize(result.GetRowCount());
    minX_ = minY_ = DBL_MAX;
    maxX_ = maxY_ = -DBL_MAX;
    for (size_t row = 0; row < points_.size(); ++row) {
        VQueryPoint& point = points_[row];
        for (size_t c = 0; c < std::size(kPointColumns); ++c) {
            const VPointColumn& column = kPointColumns[c];
            column.read(point, present[c] ? &result.GetValueByName(row, column.name) : nullptr);
        }
        // Both ends are compared because a size may be negative: x 10 with size_x -4 gives a
        // minimum of 6 and a maximum of 10.
        minX_ = std::min({minX_, point.x, point.x + point.size_x});
        maxX_ = std::max({maxX_, point.x, point.x + point.size_x});
        minY_ = std::min({minY_, point.y, point.y + point.size_y});
        maxY_ = std::max({maxY_, point.y, point.y + point.size_y});
    }
}

const VQueryPoint& VQueryData::Point(size_t index) const {
    if (index >= points_.size()) throw V_OUT_OF_BOUNDS();
    return points_[index];
}

void VQueryData::GetVisibleRange(std::vector<size_t>& indexes, double minX, double maxY, double maxX,
                                 double minY) const {
    indexes.clear();
    if (points_.empty()) return;
    const auto firstNotBelow = [this](double x) {
        return size_t(std::lower_bound(points_.begin(), points_.end(), x,
                                       [](const VQueryPoint& p, double v) { return p.x < v; }) -
                      points_.begin());
    };
    const size_t a = firstNotBelow(minX);
    const size_t b = firstNotBelow(maxX);
    // The two indexes are the first and last point, both inclusive. For x values 0, 10, 20, 30 and
    // a window from 12 to 18, a and b are both 2, giving 1 and 2. With all points left of the
    // window, both are the last index.
    indexes.push_back(a == 0 ? 0 : a - 1);
    indexes.push_back(b == points_.size() ? b - 1 : b);
}
