#pragma once
// The side of the track: -1 left, 1 right, anything else undefined.
#include <string>

// "левая", "правая" or "не определено".
std::wstring SideText(int side);
int OppositeSide(int side);
// True exactly when one is -1 and the other 1.
bool IsOppositeSide(int a, int b);
