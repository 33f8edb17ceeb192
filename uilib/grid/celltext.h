#pragma once
// How the table editor grid writes fetched values and reads dates back: the
// cell locale and the date texts that go from the cells into SQL.
#include <locale>
#include <string>

// The short date pattern of the cells: the user's, with a four-digit year
// where the user's has two ("%m/%d/%y" becomes "%m/%d/%Y"), so that the
// server reads every date text of a cell as the date it was.
std::string MakeCellDatePattern(const std::string& userPattern);
std::string GetCellDatePattern();

// The user's locale (C.UTF-8, then the classic one, where the environment
// names none that is installed) with the classic number punctuation of both
// character types, and dates ("%x") in GetCellDatePattern.
std::locale MakeCellLocale();

// A date the row editor's date editor gives as "YYYY-MM-DD" becomes
// "DD.MM.YYYY"; any other text stays as it is.
std::wstring EditorDateToCellText(const std::wstring& text);
