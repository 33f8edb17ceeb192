#pragma once
// Default texts of the a-priori records, in Cyrillic letters: "р65" begins
// with U+0440, "К2" with U+041A, "ПЧ" is U+041F U+0427.

// The rail type of the default rail-type record.
inline constexpr wchar_t TEXT_R65[] = L"\u0440" L"65";
// The rail fastening of the default rail-fastening record.
inline constexpr wchar_t TEXT_K2[] = L"\u041a" L"2";
// The distance type of a new distance or division record.
inline constexpr wchar_t TEXT_PCH[] = L"\u041f\u0427";
// Nothing reads it.
inline constexpr wchar_t TEXT_PCH_0[] = L"\u041f\u0427-0";
