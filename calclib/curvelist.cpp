#include "calclib/curvelist.h"

#include "z7flib/instruction.h"

VCurve::VCurve() : instruction(GetInstructionCode(L"INSTRUCTION")) {
    spd.Set(0, 100);
    spd.Set(1, 80);
    spd.Set(3, 60);
}
