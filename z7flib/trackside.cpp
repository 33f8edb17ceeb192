/*
 * Names a track side and compares sides by sign, so negation swaps left and right and keeps 0.
 */
#include "z7flib/trackside.h"

std::wstring SideText(int side) {
    switch (side) {
        case -1: return L"левая";
        case 1: return L"правая";
        default: return L"не определено";
    }
}

int OppositeSide(int side) { return -side; }

bool IsOppositeSide(int a, int b) { return (a == -1 && b == 1) || (a == 1 && b == -1); }
