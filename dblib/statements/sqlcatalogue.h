#pragma once
// The statement texts the program holds, gathered so that one test can
// prepare every one of them against a passport database. Each layer keeps
// its own list; a text is defined once, where it is used, and listed here by
// reference to that definition.
#include <string>
#include <vector>

struct VSqlText {
    // Where the text is used, for the messages of the test.
    std::string name;
    // As the program prepares it: "?" markers in place of every value.
    std::wstring text;
};
using VSqlTexts = std::vector<VSqlText>;

// Appends the texts of one list to another.
inline void AppendSqlTexts(VSqlTexts& to, const VSqlTexts& from) { to.insert(to.end(), from.begin(), from.end()); }

// The database layer's own statements.
VSqlTexts DbStatementTexts();
