/*
 * Defines the keys of a rail-gap record as wide-string constants and gathers them in one array in
 * the order of their definitions. Being inline, each constant is a single object shared by all
 * sources that include the header. Nothing ties the array to the constants, so a new key has to be
 * entered in both places.
 */
#pragma once
// The field keys of a rail-gap record, plain lower-case ASCII. Nothing in the
// program reads them yet.

inline constexpr wchar_t GAP_KEY_SYSKOOR[] = L"syskoor";
inline constexpr wchar_t GAP_KEY_KADR[] = L"kadr";
inline constexpr wchar_t GAP_KEY_GAPID[] = L"gapid";
inline constexpr wchar_t GAP_KEY_GAPTYPE[] = L"gaptype";
inline constexpr wchar_t GAP_KEY_TEMP[] = L"temp";
inline constexpr wchar_t GAP_KEY_LEFT[] = L"left";
// Compare keys whole, not by prefix or substring: "km" ends with the separate key "m".
inline constexpr wchar_t GAP_KEY_KM[] = L"km";
inline constexpr wchar_t GAP_KEY_M[] = L"m";
inline constexpr wchar_t GAP_KEY_STPROS[] = L"stpros";
// This key is also the tail of "stpros", so a substring search would confuse the two.
inline constexpr wchar_t GAP_KEY_PROS[] = L"pros";
inline constexpr wchar_t GAP_KEY_ZAZOR[] = L"zazor";
inline constexpr wchar_t GAP_KEY_VSTUP[] = L"vstup";
inline constexpr wchar_t GAP_KEY_GSTUP[] = L"gstup";
inline constexpr wchar_t GAP_KEY_SMATIE[] = L"smatie";
// Also the beginning of "nakltype"; a prefix test would take one for the other.
inline constexpr wchar_t GAP_KEY_NAKL[] = L"nakl";
inline constexpr wchar_t GAP_KEY_BOLT[] = L"bolt";
inline constexpr wchar_t GAP_KEY_VIPLESK[] = L"viplesk";
inline constexpr wchar_t GAP_KEY_SKREPL[] = L"skrepl";
inline constexpr wchar_t GAP_KEY_PODKL[] = L"podkl";
inline constexpr wchar_t GAP_KEY_SHPAL[] = L"shpal";
inline constexpr wchar_t GAP_KEY_EPUR[] = L"epur";
inline constexpr wchar_t GAP_KEY_BALLAST[] = L"ballast";
inline constexpr wchar_t GAP_KEY_SNEG[] = L"sneg";
inline constexpr wchar_t GAP_KEY_PIC[] = L"pic";
inline constexpr wchar_t GAP_KEY_ALTITUDE[] = L"altitude";
inline constexpr wchar_t GAP_KEY_DIFFELASTICITY[] = L"diffelasticity";
inline constexpr wchar_t GAP_KEY_LATITUDE[] = L"latitude";
inline constexpr wchar_t GAP_KEY_LONGITUDE[] = L"longitude";
inline constexpr wchar_t GAP_KEY_NAKLTYPE[] = L"nakltype";
// Last in the array, at index 29, with "syskoor" at 0. Inserting a key earlier would shift the
// indexes of those behind it.
inline constexpr wchar_t GAP_KEY_SPEEDLIMIT[] = L"speedlimit";

// The thirty keys above.
inline constexpr const wchar_t* GAP_FIELD_KEYS[] = {
    GAP_KEY_SYSKOOR, GAP_KEY_KADR,   GAP_KEY_GAPID,   GAP_KEY_GAPTYPE,  GAP_KEY_TEMP,
    GAP_KEY_LEFT,    GAP_KEY_KM,     GAP_KEY_M,       GAP_KEY_STPROS,   GAP_KEY_PROS,
    GAP_KEY_ZAZOR,   GAP_KEY_VSTUP,  GAP_KEY_GSTUP,   GAP_KEY_SMATIE,   GAP_KEY_NAKL,
    GAP_KEY_BOLT,    GAP_KEY_VIPLESK, GAP_KEY_SKREPL, GAP_KEY_PODKL,    GAP_KEY_SHPAL,
    GAP_KEY_EPUR,    GAP_KEY_BALLAST, GAP_KEY_SNEG,   GAP_KEY_PIC,      GAP_KEY_ALTITUDE,
    GAP_KEY_DIFFELASTICITY, GAP_KEY_LATITUDE, GAP_KEY_LONGITUDE, GAP_KEY_NAKLTYPE, GAP_KEY_SPEEDLIMIT};
