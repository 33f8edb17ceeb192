// The look-up of a refused row that the decision about it makes of the
// insert's own text, whatever form the import writes its inserts in.
#include <gtest/gtest.h>

#include <string>

#include "implib/common/rowfate.h"

namespace {

TEST(RowFates, TheLookUpComparesEveryValueAsTheInsertWritesIt) {
    const struct {
        const char* insert;
        const char* match;
    } cases[] = {
        // A statement of named parameters, with what it returns.
        {"INSERT INTO APR_SPEED(apr_speed_period_id, start_km, speed1) values(?, ?, ?) RETURNING ID",
         "select first 1 1 from APR_SPEED where apr_speed_period_id is not distinct from ? and start_km is not "
         "distinct from ? and speed1 is not distinct from ? and ID + 0 <= ?"},
        // Sub-selects with commas and parentheses of their own, a literal
        // holding both, and the closing semicolon.
        {"insert into tpl_switch (tpl_switch_period_id, num, enu_cross_mark_id) values ((select id from p where a "
         "in (1, 2) and b = ?), 'x, (y''s)', (select id from m where mark=?));",
         "select first 1 1 from tpl_switch where tpl_switch_period_id is not distinct from (select id from p where a "
         "in (1, 2) and b = ?) and num is not distinct from 'x, (y''s)' and enu_cross_mark_id is not distinct from "
         "(select id from m where mark=?) and ID + 0 <= ?"},
        // No insert of columns and values.
        {"select id from APR_SPEED", ""},
        {"insert into T (a, b) values (?)", ""},
        {"insert into T (a, b) select 1, 2 from RDB$DATABASE", ""},
        {"insert into T (a, b) values (?, (select 1 from X)", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(RowMatchText(c.insert, "ID + 0 <= ?"), c.match) << c.insert;
}

}  // namespace
