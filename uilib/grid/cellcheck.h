#pragma once
// What a grid cell's text must be to go into its column, judged on this side
// before a row is sent: a number where the column holds numbers, one that fits
// the column's integer storage, and a text no longer than the column. What
// only the server knows (keys, references, triggers) stays the server's.
#include <cstdint>
#include <optional>
#include <string>

// The type of a result column as the server describes it.
struct VCellType {
    // SQL type code with its nullable bit.
    std::int16_t sqltype = 0;
    std::int16_t sqlscale = 0;
    // The character set of a text column.
    std::int16_t sqlsubtype = 0;
    // Bytes of the column in the connection's character set.
    std::int16_t sqllen = 0;
};

// Why the text cannot be stored in a column of this type, as a Russian
// sentence naming the column by its caption; nothing when it can, as far as
// this side can tell. An empty text (NULL) always passes.
std::optional<std::wstring> CheckCellText(const VCellType& type, const std::wstring& caption,
                                          const std::wstring& text);
