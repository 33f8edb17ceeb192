#pragma once
// Narrow database text: the attachment's character set is WIN1251, so SQL
// texts, parameters and fetched texts are Windows-1251 bytes.
#include <string>

// A byte that Windows-1251 leaves undefined becomes "?".
std::wstring DbTextToWString(const std::string& bytes);
// A character outside Windows-1251 becomes "?".
std::string WStringToDbText(const std::wstring& text);

// The text as it goes to the server: each byte that Windows-1251 leaves
// undefined (0x98) becomes "?", which the server would otherwise store as
// U+0000 and so cut the text there.
std::string DbTextForServer(std::string text);
