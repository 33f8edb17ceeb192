#pragma once
// Standard base64 (RFC 4648) of byte strings, without line breaks.
#include <string>

std::string Base64Encode(const std::string& bytes);

// White space anywhere is skipped. Any other character outside the alphabet,
// a "=" before the end, or a last group of a single character throws
// VSimpleException "Неверный текст base64." with the position in the text.
// The last group may come with or without its "=" padding.
std::string Base64Decode(const std::string& text);
