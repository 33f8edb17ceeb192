// The rows of the ride data set's codes, walked: each served code loads,
// unloads and, when stored, saves by its row; prerequisites load first; and
// on a ride that holds every block, every row's member empties and writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "baselib/text.h"
#include "calclib/coderows/coderows.h"
#include "calclib/dataset/dataset.h"
#include "common/ridegenerator.h"
#include "common/test_support.h"
#include "calclib/overstepsupport.h"
#include "calclib/profilefixture.h"
#include "z7flib/parametercodes.h"
#include "z7flib/parameterregistry.h"
#include "calclib/oversteps/overstepresults.h"

namespace {

// The codes of the registry that no code of the data set reads or computes.
const std::set<std::int32_t> kUnserved = {5, 11, 12, 54, 55, 56, 64, 188, 189, 259, 260};

TEST(CodeRows, EveryRegistryCodeHasOneRowAndItsNameIsTheIdentifier) {
    for (const auto& [code, info] : GetParameterRegistry()) {
        if (code == 0) continue;
        SCOPED_TRACE(code);
        const VCodeRow* row = FindCodeRow(code);
        if (kUnserved.count(code)) {
            EXPECT_TRUE(row == nullptr || !row->IsServed());
            continue;
        }
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->code, code);
        EXPECT_TRUE(row->IsServed());
        // Read or computed, not both.
        EXPECT_NE(row->source != VStoredSource::kNone, row->calculate != nullptr);
        EXPECT_EQ(row->calculate != nullptr, row->failure != nullptr);
    }
    EXPECT_EQ(FindCodeRow(0), nullptr);
    EXPECT_EQ(FindCodeRow(VDataSet::kAllCodes), nullptr);
    // The names are the registry's identifiers, kept once.
    EXPECT_EQ(pcode::RAILS_LEFT, 174);
    EXPECT_STREQ(GetParameterName(pcode::RAILS_LEFT), L"RAILS_LEFT");
    EXPECT_STREQ(GetParameterName(pcode::HAND_CORRUPT_EXT_BLOCK), L"CORRUPT_EXT_BLOCK");
    EXPECT_STREQ(GetParameterName(pcode::UNKNOWN), L"");
}

// Every member can be emptied; every member read from a block is written
// back at a step of its own in the order of writing; the float members are
// those of the data set's code lists.
TEST(CodeRows, EveryMemberUnloadsAndEveryStoredMemberSaves) {
    std::set<std::int32_t> floats(std::begin(VDataSet::kFloatCodes), std::end(VDataSet::kFloatCodes));
    floats.insert(std::begin(VDataSet::kFixedFloatCodes), std::end(VDataSet::kFixedFloatCodes));
    for (const VCodeRow* row : GetCodeRows()) {
        SCOPED_TRACE(row->code);
        EXPECT_NE(row->empty, nullptr);
        if (row->source != VStoredSource::kNone) {
            EXPECT_NE(row->saveStep, 0);
            EXPECT_NE(row->write, nullptr);
        }
        EXPECT_EQ(row->saveStep != 0, row->write != nullptr);
        const bool isFloat = row->member == VCodeMember::kFloat || row->member == VCodeMember::kPerCategory;
        EXPECT_EQ(isFloat && row->code != pcode::ANP_MODEL_PSP, floats.count(row->code) != 0);
    }
    // The order of writing goes step by step; the profile marks have one.
    const std::vector<const VCodeRow*>& saving = GetSaveRows();
    EXPECT_TRUE(std::is_sorted(saving.begin(), saving.end(),
                               [](const VCodeRow* a, const VCodeRow* b) { return a->saveStep < b->saveStep; }));
    EXPECT_EQ(FindCodeRow(pcode::PROF_MARKS)->saveStep, kSaveProfileMarks);
    EXPECT_EQ(FindCodeRow(pcode::PROF_MARKS)->block, 17u);
}

// Every prerequisite is a served code, and none needs itself, however far
// down: the prerequisites of a code can be loaded before it.
TEST(CodeRows, EveryPrerequisiteLoadsFirst) {
    std::map<std::int32_t, int> state;  // 1 on the way, 2 done
    std::vector<std::int32_t> order;
    std::function<void(std::int32_t)> visit = [&](std::int32_t code) {
        const VCodeRow* row = FindCodeRow(code);
        ASSERT_NE(row, nullptr) << code;
        ASSERT_TRUE(row->IsServed()) << code;
        if (state[code] == 2) return;
        ASSERT_NE(state[code], 1) << "a cycle through " << code;
        state[code] = 1;
        for (const auto* list : {&row->must, &row->also})
            for (std::int32_t first : *list) visit(first);
        state[code] = 2;
        order.push_back(code);
    };
    for (const VCodeRow* row : GetCodeRows())
        if (row->IsServed()) visit(row->code);
    for (const VCodeRow* row : GetCodeRows()) {
        if (!row->IsServed()) continue;
        const auto at = std::find(order.begin(), order.end(), row->code);
        for (const auto* list : {&row->must, &row->also})
            for (std::int32_t first : *list)
                EXPECT_LT(std::find(order.begin(), order.end(), first), at) << first << " before " << row->code;
    }
}

struct RowOptions {
    calctest::DetectOption instruction{L"INSTRUCTION", L"ЦДИ-436/р"};
    calctest::DetectOption width{L"WIDTH_SOURCE", L"стандарт"};
    calctest::DetectOption gaps{L"ZAZOR_SOURCE", L"стандарт"};
    calctest::UnboundProfileOptions profile;
};

// A generated ride of 1500 m with every block (long enough for a marked
// curve), opened by a data set, with the options its curves read.
struct EveryBlockRide {
    EveryBlockRide() {
        testing_support::GeneratedRideContent content;
        content.everyCode = true;
        testing_support::WriteGeneratedRide(path, 1500, content);
        EXPECT_TRUE(data.Open(VFilePath(StringToWString(path)), 1)) << WStringToUTF8(data.GetErrorText());
    }

    RowOptions options;
    testing_support::TempFolder folder;
    std::string path = folder.File("ride.z7f");
    VDataSet data;
};

// On a ride with every block: every code loaded, then everything unloaded:
// nothing stays loaded, and what was loaded loads again to the same values.
TEST(CodeRows, UnloadingEveryCodeLeavesNothingLoaded) {
    EveryBlockRide ride;
    VDataSet& data = ride.data;
    for (const VCodeRow* row : GetCodeRows()) data.Load(row->code);
    const std::vector<float> level = data.GetParameter(pcode::MID_LEVEL).GetValues();
    ASSERT_FALSE(level.empty());
    ASSERT_TRUE(data.GetAprinfo().IsLoaded());
    ASSERT_TRUE(data.GetSideOversteps(pcode::BALLAST_ARM_LEFT_OVERSTEPS).loaded);

    const std::set<std::int32_t> handled = data.Unload(VDataSet::kAllCodes);
    for (const VCodeRow* row : GetCodeRows()) EXPECT_EQ(handled.count(row->code), 1u) << row->code;
    EXPECT_EQ(data.GetLoadedCodes(), std::set<std::int32_t>());
    EXPECT_FALSE(data.GetAprinfo().IsLoaded());
    EXPECT_FALSE(data.GetParameter(pcode::MID_LEVEL).IsLoaded());
    EXPECT_FALSE(data.GetUlongParameter(pcode::DPP).IsLoaded());
    EXPECT_FALSE(data.GetSideOversteps(pcode::BALLAST_ARM_LEFT_OVERSTEPS).loaded);
    EXPECT_EQ(data.GetSideOversteps(pcode::BALLAST_ARM_LEFT_OVERSTEPS).side, -1);
    EXPECT_EQ(data.GetImpulseOversteps(pcode::IMPULSE_RIGHT_OVERSTEP15).baseCode, 15);

    ASSERT_TRUE(data.Load(pcode::MID_LEVEL)) << WStringToUTF8(data.GetErrorText());
    EXPECT_EQ(data.GetParameter(pcode::MID_LEVEL).GetValues(), level);
}

// Every member read from its block, loaded and changed, is written: the
// save leaves nothing in the changed set.
TEST(CodeRows, EveryChangedStoredMemberIsWritten) {
    EveryBlockRide ride;
    VDataSet& data = ride.data;
    std::set<std::int32_t> changed;
    for (const VCodeRow* row : GetCodeRows())
        if (row->source != VStoredSource::kNone && data.Load(row->code)) {
            data.SetChanged(row->code);
            changed.insert(row->code);
        }
    // The ride holds the blocks of the lists that matter here.
    for (std::int32_t code : {pcode::PROF_MARKS, pcode::CURVE_MARKS, pcode::OP_MARKS, pcode::LEVEL, pcode::APRINFO})
        EXPECT_EQ(changed.count(code), 1u) << code;
    testing_support::LogCapture log;
    EXPECT_TRUE(data.Save(L"")) << WStringToUTF8(data.GetErrorText());
    EXPECT_EQ(data.GetChangedCodes(), std::set<std::int32_t>());
    EXPECT_EQ(log.Lines(1), std::vector<std::wstring>());
}

}  // namespace
