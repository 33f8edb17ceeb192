/*
 * Creates chart areas and places them along a scale of 100, each by a start and a size. Appending
 * reads only the last list entry to find the used space, so list order must follow position.
 * Adding several empty areas goes through the single append, one area at a time.
 */
#include "uilib/charts/chartareas.h"


const wchar_t* const kNoRoomForAreas = L"Недостаточно места для добавления областей";
const wchar_t* const kBadAreaCount = L"Необходимо ввести целое положительное число";

namespace {
const wchar_t kNewAreaName[] = L"Область";
const wchar_t kNewGraphName[] = L"График";
}  // namespace

VAreaSettings MakeNewArea() {
    VAreaSettings area(kNewAreaName);
    area.axes = VAxesSettings(kNewAreaName);
    return area;
}

VAreaGraphSettings MakeNewGraph() { return VAreaGraphSettings(kNewGraphName); }

int UsedAreaSpace(const VGraphSettings& settings) {
    if (settings.areas.empty()) return 0;
    const VAreaSettings& last = settings.areas.back();
    return last.rel_pos + last.rel_size;
}

int AppendNewArea(VGraphSettings& settings) {
    VAreaSettings area = MakeNewArea();
    if (!settings.areas.empty()) area.rel_pos = UsedAreaSpace(settings);
    settings.areas.push_back(area);
    return int(settings.areas.size()) - 1;
}

int InsertNewAreaAfter(VGraphSettings& settings, int k) {
    // A k outside the list appends instead, so the result is then not k + 1.
    if (k < 0 || size_t(k) >= settings.areas.size()) return AppendNewArea(settings);
    VAreaSettings area = MakeNewArea();
    area.rel_pos = settings.areas[size_t(k)].rel_pos + settings.areas[size_t(k)].rel_size;
    settings.areas.insert(settings.areas.begin() + k + 1, area);
    return k + 1;
}

std::optional<int> ParseAreaCount(const std::wstring& text) {
    size_t at = 0;
    if (at < text.size() && (text[at] == L'+' || text[at] == L'-')) ++at;
    // Refuses an empty text and a lone sign, which also makes text[0] below valid.
    if (at == text.size()) return std::nullopt;
    const bool negative = text[0] == L'-';
    long long value = 0;
    for (; at < text.size(); ++at) {
        if (text[at] < L'0' || text[at] > L'9') return std::nullopt;
        value = value * 10 + (text[at] - L'0');
        // Checked after every digit, so the value never passes 1009 and long input cannot
        // overflow.
        if (value > kMaxEmptyAreas) return std::nullopt;
    }
    // "-0" is accepted as 0, "-5" is not.
    if (negative && value != 0) return std::nullopt;
    return int(value);
}

int AppendEmptyAreas(VGraphSettings& settings, int count) {
    const int first = int(settings.areas.size());
    if (count <= 0) return first;
    // With 40 used and 7 areas, 60 / 7 gives 8 each and 4 stay free.
    const int size = (100 - UsedAreaSpace(settings)) / count;
    for (int i = 0; i < count; ++i) {
        VAreaSettings& area = settings.areas[size_t(AppendNewArea(settings))];
        // Must be set before the next pass, which starts its area at this one's end. The reference
        // is taken anew each pass because appending may move the elements.
        area.rel_size = size;
        area.axes.show_y_scale = true;
        const bool last = i == count - 1;
        area.axes.show_x_coord = last ? area.axes.show_x_coord : false;
        area.axes.show_x_scale = last;
    }
    return first;
}
