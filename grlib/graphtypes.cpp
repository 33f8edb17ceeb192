/*
 * Translates between the codes of graph types and the labels shown for them. One constant list of
 * pairs is copied into two parallel vectors, where a linear search in one gives the index into the
 * other. Unknown texts give `default_`, and answers are references into the table.
 */
#include "grlib/graphtypes.h"

#include <algorithm>

namespace {

const struct {
    const wchar_t* code;
    const wchar_t* label;
} kGraphTypes[] = {
    {L"CONSTANT", L"Константа"},
    {L"RANGE", L"Диапазон"},
    {L"LINE", L"Линия"},
    {L"SPLINE", L"Сплайн"},
    {L"POINT", L"Точки"},
    {L"POINT_LINE", L"Точки соединенные линиями"},
    {L"PICTURES", L"Изображения"},
    {L"BARCHART", L"Гистограмма"},
    {L"SQUARE", L"Прямоугольная область"},
    {L"STICK", L"Вертикальные линии"},
    {L"POINT_STICK", L"Вертикальные линии с точками"},
    {L"XMARK", L"Метки"},
    {L"XLINE", L"Границы"},
    {L"XTEXT", L"Текст на оси X"},
    {L"SECTION", L"Участки"},
    {L"PROF_OBJECTS", L"Объекты на профиле"},
    {L"SLOPE", L"Уклоны"},
    {L"KM", L"Значки километров"},
    {L"BRIDGES", L"Мосты"},
    {L"TUNNELS", L"Тоннели"},
    {L"CROSSINGS", L"Переезды"},
    {L"BUTTSTRAP", L"Накладки"},
    {L"LONG_RAILS", L"Плети бесстыкового пути"},
};

// Built during static initialisation; the pairs above are plain pointers to literals and ready
// before it.
const VGraphTypeTable kGraphTypeTable;

}  // namespace

VGraphTypeTable::VGraphTypeTable() {
    for (const auto& type : kGraphTypes) {
        // Both vectors grow in the same step, which keeps a code and its label at one index:
        // "SPLINE" and "Сплайн" are both at 3.
        codes_.emplace_back(type.code);
        labels_.emplace_back(type.label);
    }
}

const std::wstring& VGraphTypeTable::GetCode(const std::wstring& label) const {
    const auto at = std::find(labels_.begin(), labels_.end(), label);
    const size_t index = size_t(at - labels_.begin());
    // A label not found gives the size of the list as index, which fails this test.
    return index < codes_.size() ? codes_[index] : default_;
}

const std::wstring& VGraphTypeTable::GetLabel(const std::wstring& code) const {
    const auto at = std::find(codes_.begin(), codes_.end(), code);
    return at == codes_.end() ? default_ : labels_[size_t(at - codes_.begin())];
}

const VGraphTypeTable& GetGraphTypeTable() { return kGraphTypeTable; }
