#include "calclib/computedcodes.h"

#include <map>

#include "calclib/dataset.h"

namespace {

// The gap channel that the options choose for the side of a joint or gap
// alias: 262 and 265 the left, 263 and 266 the right.
int SideOf(std::int32_t code) { return code == 262 || code == 265 ? -1 : 1; }

// 262, 263: the chosen channel is loaded, and the alias itself never counts
// as loaded.
bool LoadJoints(VDataSet& data, std::int32_t code, std::uint16_t) {
    data.Load(GetZazorParameterCode(SideOf(code)), 0);
    return false;
}

// 265, 266: the result of loading the chosen channel with the category.
bool LoadChosenGaps(VDataSet& data, std::int32_t code, std::uint16_t category) {
    return data.Load(GetZazorParameterCode(SideOf(code)), category);
}

std::optional<std::wstring> KeepText(VDataSet&, std::int32_t) { return std::nullopt; }

const std::map<std::int32_t, VComputedCode>& Table() {
    static const std::map<std::int32_t, VComputedCode> table = [] {
        const VComputedCode rows[] = {
            {262, {}, {}, LoadJoints, KeepText, false},
            {263, {}, {}, LoadJoints, KeepText, false},
            {265, {}, {}, LoadChosenGaps, KeepText, false},
            {266, {}, {}, LoadChosenGaps, KeepText, false},
        };
        std::map<std::int32_t, VComputedCode> byCode;
        for (const VComputedCode& row : rows) byCode.emplace(row.code, row);
        return byCode;
    }();
    return table;
}

}  // namespace

const VComputedCode* FindComputedCode(std::int32_t code) {
    const auto it = Table().find(code);
    return it != Table().end() ? &it->second : nullptr;
}
