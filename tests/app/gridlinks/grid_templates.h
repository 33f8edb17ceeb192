#pragma once
// The SQL texts that the grid links of the main window hand to their child
// grids, taken from the program's own link table: the SELECT, INSERT, UPDATE
// and DELETE texts of every child grid and its lookup queries, with the keys
// that fill their "%s" slots, and the fixed texts of the two root grids.
#include <string>
#include <vector>

#include "app/gridlinks/gridlinks.h"

namespace gridtemplates {

struct Template {
    // The child grid's table; where two grids show one table, a slash and
    // the page ("TPL_SWITCH/switches").
    std::string grid;
    // "select", "insert", "update", "delete", or "lookup N" for column N.
    std::string kind;
    // One key per "%s" slot, in slot order.
    std::vector<VLinkKey> keys;
    std::wstring text;
};

std::vector<Template> GridTemplates();

}  // namespace gridtemplates
