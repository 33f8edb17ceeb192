/*
 * Flattens the program's own query tables into one list of templates, so that they can be handled
 * as plain rows of grid, kind, keys and text. The two root grids come first, with empty key lists;
 * then each link is walked child by child, with a child's lookups following its four texts.
 */
#include "app/gridlinks/grid_templates.h"

namespace gridtemplates {

namespace {

void Add(std::vector<Template>& table, const std::string& grid, const std::string& kind, const VLinkText& text) {
    table.push_back({grid, kind, text.slots, text.format});
}

}  // namespace

std::vector<Template> GridTemplates() {
    std::vector<Template> table;
    // Pairs hold pointers, so no query set is copied; this relies on both getters returning
    // references to objects that outlive the loop.
    for (const auto& [grid, queries] : {std::pair("ADM_ROAD", &GetRoadsQueries()),
                                        std::pair("ADM_DIRECTION", &GetDirectionsQueries())}) {
        Add(table, grid, "select", {queries->select.text, {}});
        Add(table, grid, "insert", {queries->insert.text, {}});
        Add(table, grid, "update", {queries->update.text, {}});
        Add(table, grid, "delete", {queries->remove.text, {}});
    }
    Add(table, "ADM_DIRECTION", "lookup " + std::to_string(DIRECTION_TYPE_COLUMN), {DIRECTION_TYPE_LOOKUP, {}});
    for (const auto& link : GetGridLinks()) {
        for (const auto& child : link.children) {
            Add(table, child.name, "select", child.select);
            Add(table, child.name, "insert", child.insert);
            Add(table, child.name, "update", child.update);
            Add(table, child.name, "delete", child.remove);
            for (const auto& lookup : child.lookups)
                Add(table, child.name, "lookup " + std::to_string(lookup.column), lookup.query);
        }
    }
    return table;
}

}  // namespace gridtemplates
