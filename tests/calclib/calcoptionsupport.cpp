/*
 * Overrides one option for an object's lifetime. The old value is read before the new one is set,
 * so overrides of the same key must end in reverse order.
 */
#include "calcoptionsupport.h"

#include "baselib/calcoptions.h"

namespace calctest {

CalcOption::CalcOption(const std::wstring& key, const std::wstring& value)
    : key_(key), before_(GetCalcOptions().GetOption(key).GetValue()) {
    SetInitialized<VCalcOptions>();
    GetCalcOptions().GetOption(key).SetValue(value);
}

CalcOption::~CalcOption() { GetCalcOptions().GetOption(key_).SetValue(before_); }

}  // namespace calctest
