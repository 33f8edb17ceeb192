/*
 * Joins the stored and the computed row tables into one index by code, which serves the lookup and
 * the ascending list. The order of writing is taken from the tables themselves, because their own
 * order counts there. Each result is built on first use and points into the tables, so their
 * vectors must stay alive and unchanged.
 */
#include "calclib/coderows/coderows.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

#include "calclib/dataset/dataset.h"

namespace {

// The highest code a row may have.
constexpr std::int32_t kLastRowCode = 266;

// The rows of both tables by code; building it refuses a code given twice.
const std::array<const VCodeRow*, kLastRowCode + 1>& RowsByCode() {
    static const std::array<const VCodeRow*, kLastRowCode + 1> byCode = [] {
        std::array<const VCodeRow*, kLastRowCode + 1> rows{};
        for (const auto* table : {&StoredCodeRows(), &ComputedCodeRows()})
            for (const VCodeRow& row : *table) {
                // Slot 0 stays null, as codes start at 1. A throw leaves the static unbuilt, so
                // the next call tries again.
                if (row.code < 1 || row.code > kLastRowCode || rows[static_cast<std::size_t>(row.code)])
                    throw std::logic_error("code row " + std::to_string(row.code) + " given twice or out of range");
                rows[static_cast<std::size_t>(row.code)] = &row;
            }
        return rows;
    }();
    return byCode;
}

}  // namespace

void EmptyFloatMember(VDataSet& data, std::int32_t code) {
    VParameter& p = data.GetParameter(code);
    p.Unload();
    p.ResetCache();
}

bool WriteNothing(VDataSet&, std::int32_t, std::uint32_t) { return true; }

const VCodeRow* FindCodeRow(std::int32_t code) {
    // A code in range without a row also gives null, from its empty slot.
    return code >= 0 && code <= kLastRowCode ? RowsByCode()[static_cast<std::size_t>(code)] : nullptr;
}

const std::vector<const VCodeRow*>& GetCodeRows() {
    static const std::vector<const VCodeRow*> rows = [] {
        std::vector<const VCodeRow*> all;
        // The index runs by code, so no sort is needed.
        for (const VCodeRow* row : RowsByCode())
            if (row) all.push_back(row);
        return all;
    }();
    return rows;
}

const std::vector<const VCodeRow*>& GetSaveRows() {
    static const std::vector<const VCodeRow*> rows = [] {
        // Within a step, the order of the tables.
        std::vector<const VCodeRow*> writing;
        for (const auto* table : {&StoredCodeRows(), &ComputedCodeRows()})
            for (const VCodeRow& row : *table)
                if (row.saveStep != 0) writing.push_back(&row);
        // Stability keeps a stored row ahead of a computed one of equal step.
        std::stable_sort(writing.begin(), writing.end(),
                         [](const VCodeRow* a, const VCodeRow* b) { return a->saveStep < b->saveStep; });
        return writing;
    }();
    return rows;
}
