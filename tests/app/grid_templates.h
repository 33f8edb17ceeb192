#pragma once
// The SQL texts that the grid links of the main window hand to their child
// grids: the SELECT, INSERT, UPDATE and DELETE templates of every child grid
// and its lookup queries, with the kinds of the keys that fill their "%s"
// slots. GridTemplates() takes them from the program's link table, and those
// of the links the program does not hold yet from a table of its own.
#include <string>
#include <vector>

namespace gridtemplates {

// What a "%s" slot takes: a cell text of a parent grid.
enum class Key {
    Date,            // a period's (or a repair project's) start date
    Way,             // main way code
    Direction,       // direction code
    Road,            // road code
    Nod,             // NOD code
    DistanceCode,    // track distance code
    DistanceName,    // track distance name
    Pchu,            // ПЧУ code
    Pd,              // ПД code
    Station,         // station code
    Park,            // park name
    StationWay,      // station way code
    ObjectText,      // object name, a blank and the object type
    Variant,         // speed project variant name
    ProjectStartKm,  // repair project start kilometre
    ProjectEndKm,    // repair project end kilometre
    TrainType,       // train type name
    CurveStartKm,    // curve start kilometre
    CurveStartM,     // curve start metre
};

struct Template {
    // The child grid's table; where two grids show one table, a slash and
    // the page ("TPL_SWITCH/switches").
    std::string grid;
    // "select", "insert", "update", "delete", or "lookup N" for column N.
    std::string kind;
    // One key per "%s" slot, in slot order.
    std::vector<Key> keys;
    std::wstring text;
    // Why the text cannot compile as it stands; empty when it should.
    std::string knownFault;
};

std::vector<Template> GridTemplates();

}  // namespace gridtemplates
