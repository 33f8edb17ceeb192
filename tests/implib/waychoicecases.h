#pragma once
// The way choice of an import context, checked item by item.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

#include "implib/common/importcontext.h"

namespace implibtest {

// An item of the way choice, whether the context takes it, and the mode,
// direction and way the context holds after it.
struct WayItemCase {
    int item;
    bool selected;
    std::int32_t mode;
    const wchar_t* direction;
    const wchar_t* way;
};

// Selects the items in turn, each on what the ones before it left.
inline void ExpectWayItems(VImportContext& context, std::initializer_list<WayItemCase> cases) {
    for (const WayItemCase& c : cases) {
        SCOPED_TRACE(c.item);
        EXPECT_EQ(context.SelectWayItem(c.item), c.selected);
        EXPECT_EQ(context.m_wayMode, c.mode);
        EXPECT_EQ(context.m_chosenDirection, c.direction);
        EXPECT_EQ(context.m_chosenWay, c.way);
    }
}

}  // namespace implibtest
