// The grid links' SQL texts, written out as the links build them: texts
// that a link holds whole stand whole, texts that a family of links builds
// from shared pieces are built from the same pieces.
#include "grid_templates.h"

#include "grid_templates_build.h"

namespace gridtemplates {

std::vector<Template> GridTemplates() {
    Table table;
    AddAdministrative(table);
    AddStationWays(table);
    AddWayPeriods(table);
    AddTopology(table);
    AddStructures(table);
    AddSpeedAndRepair(table);
    AddCurves(table);
    AddSections(table);
    AddPoints(table);
    AddSpeeds(table);
    AddCheckSections(table);
    return table.Take();
}

}  // namespace gridtemplates
