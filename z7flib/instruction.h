#pragma once
// The railway instruction whose norms apply, as the number that overstep
// records store: 0 none, 1 "ЦП-515", 2 "ЦДИ-436/р", 3 "ЦП-617".
#include <cstdint>
#include <string>

enum : std::int32_t {
    INSTRUCTION_NONE = 0,
    INSTRUCTION_CP515 = 1,
    INSTRUCTION_CDI436 = 2,
    INSTRUCTION_CP617 = 3
};

// The number of the instruction that the option of the process-wide
// detection options names (the callers pass "INSTRUCTION"); 0 for any other
// text. Throws the options' runtime errors when they were not loaded or the
// key is not an option.
std::int32_t GetInstructionCode(const std::wstring& key);
// 1, 2 and 3 unchanged, anything else 0: a number read from a stored record.
std::int32_t CheckInstructionCode(std::int32_t code);
// The number that a record stores for the instruction: 1, 2 and 3
// unchanged, anything else 0.
std::int32_t InstructionCodeValue(std::int32_t code);
