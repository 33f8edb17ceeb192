#pragma once
// The ";"-separated lists of report templates: key-value lists (a parameter's
// substitution list, a query's preview columns) and choice lists.
#include <map>
#include <string>
#include <vector>

// Orders texts by their letters in any case (UpperCase).
struct VNoCaseLess {
    bool operator()(const std::wstring& a, const std::wstring& b) const;
};

using VKeyValueList = std::map<std::wstring, std::wstring, VNoCaseLess>;

// Items "key=value" separated by ";" (empty items skipped); key and value are
// trimmed of blanks and the first of two equal keys counts. An item with no
// "=" or with more than one throws the runtime error "Ошибка разбора строки:
// %1%" (the whole text) in the "%1% [%2%:%3%]" form.
VKeyValueList ParseKeyValueList(const std::wstring& text);

// The pieces between the ";" of the text, each trimmed of blanks; adjacent
// separators give empty pieces, an empty text gives one empty piece.
std::vector<std::wstring> SplitChoiceList(const std::wstring& text);

// The text without white space at either end.
std::wstring TrimBlanks(const std::wstring& text);
