/*
 * Maps the text of a detection option to an instruction number, looked up anew on each call, and
 * reduces stored numbers to the known ones.
 */
#include "z7flib/instruction.h"

#include "baselib/detectoptions.h"

std::int32_t GetInstructionCode(const std::wstring& key) {
    const VOptionRecord& option = RequireInitialized(GetDetectOptions()).GetOption(key);
    if (option.ValueIs(L"ЦП-515")) return INSTRUCTION_CP515;
    if (option.ValueIs(L"ЦП-617")) return INSTRUCTION_CP617;
    if (option.ValueIs(L"ЦДИ-436/р")) return INSTRUCTION_CDI436;
    return INSTRUCTION_NONE;
}

// For example 3 stays 3, while 7 or -1 becomes INSTRUCTION_NONE.
std::int32_t CheckInstructionCode(std::int32_t code) {
    return code == INSTRUCTION_CP515 || code == INSTRUCTION_CDI436 || code == INSTRUCTION_CP617 ? code
                                                                                              : INSTRUCTION_NONE;
}

std::int32_t InstructionCodeValue(std::int32_t code) { return CheckInstructionCode(code); }
