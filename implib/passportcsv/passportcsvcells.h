#pragma once
// Checks and conversions of the cells of KVL-P passport CSV tables, and the
// texts their messages share.
#include <string>
#include <vector>

#include "baselib/text.h"
#include "baselib/vtime.h"

// Not empty and digits only.
bool IsDigitsOnly(const std::wstring& text);
// IsDigitsOnly and not exactly "0" ("00" passes).
bool IsNonZeroDigits(const std::wstring& text);

// A kilometre-metre text: digits, ".", digits, with an optional leading "-"
// that is accepted and dropped. On success the two digit texts go to the
// outputs that are given; a failed call changes no output.
bool SplitKmMText(const std::wstring& text, std::wstring* km = nullptr, std::wstring* m = nullptr);

// "DD.MM.YYYY" and anything after it: day 1..31, month 1..12, year
// 1900..2100 (the day is not checked against the month). On success only
// year, month and day of the output are set.
bool ParseDottedDate(const std::wstring& text, VTime* date = nullptr);
// The calendar day before the date's year, month and day (the other fields
// zero), by the calendar alone: no time zone or daylight saving shift.
VTime PreviousCalendarDay(const VTime& date);

// Digits only (a 32-bit integer), or an optional "-", digits, "," and
// digits. When a value is asked for, a digit run beyond the 32-bit signed
// range throws std::out_of_range ("stoi argument out of range"). On failure
// the output is left unchanged.
bool ParseCommaNumber(const std::wstring& text, double* value = nullptr);
// The value of ParseCommaNumber, or 0 when the text is no such number.
double CommaNumberValue(const std::wstring& text);

// The integer a cell spells as WStringToInt reads it (0 for no number, the
// nearest limit beyond the 32-bit range), read quickly when it is plain digits.
int CellToInt(const std::wstring& text);

// Each text followed by "; ", the last one too.
std::wstring JoinWithSemicolons(const std::vector<std::wstring>& texts);
// "Отсутствует участок ПЧ-<pch> на направлении <direction> путь <way>".
std::wstring MissingPchSectionText(const std::wstring& direction, const std::wstring& way, const std::wstring& pch);
