// The grid links' SQL texts: the program's own link table, and for the links
// the program does not hold yet their texts written out as the links build
// them: texts that a link holds whole stand whole, texts that a family of
// links builds from shared pieces are built from the same pieces.
#include "grid_templates.h"

#include <stdexcept>

#include "app/gridlinks.h"
#include "grid_templates_build.h"

namespace gridtemplates {

namespace {

Key KeyOf(VLinkKey key) {
    switch (key) {
        case VLinkKey::Road: return Key::Road;
        case VLinkKey::Nod: return Key::Nod;
        case VLinkKey::DistanceCode: return Key::DistanceCode;
        case VLinkKey::DistanceName: return Key::DistanceName;
        case VLinkKey::Pchu: return Key::Pchu;
        case VLinkKey::Pd: return Key::Pd;
        case VLinkKey::Direction: return Key::Direction;
        case VLinkKey::Way: return Key::Way;
        case VLinkKey::PeriodStart: return Key::Date;
    }
    throw std::logic_error("a link key without a kind");
}

void Add(Table& table, const std::string& grid, const std::string& kind, const VLinkText& text) {
    Keys keys;
    for (const VLinkKey slot : text.slots) keys.push_back(KeyOf(slot));
    table.Add(grid, kind, keys, text.format);
}

void AddProgramLinks(Table& table) {
    for (const auto& [grid, queries] : {std::pair("ADM_ROAD", &GetRoadsQueries()),
                                        std::pair("ADM_DIRECTION", &GetDirectionsQueries())})
        table.Four(grid, {}, queries->select, queries->insert, queries->update, queries->remove);
    table.Lookup("ADM_DIRECTION", int(DIRECTION_TYPE_COLUMN), DIRECTION_TYPE_LOOKUP);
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
}

}  // namespace

std::vector<Template> GridTemplates() {
    Table table;
    AddProgramLinks(table);
    AddStationWays(table);
    AddTopology(table);
    AddStructures(table);
    AddSpeedAndRepair(table);
    AddCurves(table);
    AddPoints(table);
    AddSpeeds(table);
    AddCheckSections(table);
    return table.Take();
}

}  // namespace gridtemplates
