#pragma once
// What the server's refusal of an insert says about the table's keys, and a
// table's name as the catalogue holds it.
#include <string>

class VException;

// Whether the server refused an insert into `table` because a stored row
// holds the value of a primary or unique key of that table. A key of another
// table (one a trigger writes) is no such refusal.
bool IsKeyClash(const VException& error, const std::string& table);

// A table's name as the catalogue holds it: in capitals.
std::string CatalogueName(const std::string& table);
