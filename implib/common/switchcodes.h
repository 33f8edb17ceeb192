#pragma once
// The codes of an EKASUI switch row: its branch side (OTB) and its position
// (POSH) as the passport's side, switch direction and display kind, shared
// by the way switches and the station switches.
#include <cstdint>
#include <optional>

// The side of a branch side code: 2 the left (-1), 3 the right (1), else 0.
inline std::int32_t SwitchSide(std::int32_t otb) { return otb == 2 ? -1 : otb == 3 ? 1 : 0; }

// The switch direction of a position: 1 gives -1, 2 gives 1; none for any other.
inline std::optional<std::int32_t> SwitchDirection(std::int32_t posh) {
    if (posh == 1) return -1;
    if (posh == 2) return 1;
    return std::nullopt;
}

// The display kind (ENU_POINT_OBJECT_TYPE) of a position on a side: position
// 1 gives 12, 14 and 10 on the sides -1, 1 and 0; position 2 gives 11, 13
// and 9; none for any other position.
inline std::optional<std::int32_t> SwitchPointType(std::int32_t posh, std::int32_t side) {
    if (posh != 1 && posh != 2) return std::nullopt;
    const std::int32_t base = posh == 1 ? 10 : 9;
    return side == -1 ? base + 2 : side == 1 ? base + 4 : base;
}
