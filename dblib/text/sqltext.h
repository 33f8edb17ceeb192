#pragma once
// Texts put into SQL statements: a value goes between apostrophes with its own
// apostrophes doubled, so that no text can end the literal early.
#include <string>

// The text with each apostrophe doubled, for use between apostrophes.
std::wstring DoubleApostrophes(const std::wstring& text);
std::string DoubleApostrophes(const std::string& text);
// The text as an SQL text literal: between apostrophes, its own doubled.
std::wstring SqlTextLiteral(const std::wstring& text);
std::string SqlTextLiteral(const std::string& text);
