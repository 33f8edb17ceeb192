#pragma once
// The values the passport tables cannot do without: the codes and names the
// schema refuses empty or of blanks (NOT NULL and a CHECK that the trimmed
// text is not empty), listed by table, column and constraint. The imports
// refuse a row that lacks one before its insert, in Russian, naming the
// row's field, file and line, instead of letting the server refuse it.
#include <cstdint>
#include <optional>
#include <string>

// Whether the table refuses the text in the column: the column is one of the
// list (table and column in any letter case) and the text is blank
// (IsBlankText): white space of any kind is refused, though the server's
// TRIM removes only the plain space.
bool IsMissingValue(const std::string& table, const std::string& column, const std::wstring& text);

// The refusal of such a text: "Поле «<field>», строка <line>: нет значения."
// (for spaces "значение «<text>» пусто.", for other white space "значение из
// одних пробельных знаков (U+0009) пусто.") and the constraint's sentence
// ("Код направления не должен быть пустым символом или пробелом"); line 0
// leaves the line out. None for a text the table takes.
std::optional<std::wstring> MissingValueRefusal(const std::string& table, const std::string& column,
                                                const std::wstring& text, const std::wstring& field,
                                                std::uint32_t line);
