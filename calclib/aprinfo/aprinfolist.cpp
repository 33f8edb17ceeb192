/*
 * Throws the two access failures of the lists out of line, so the templates in the header only
 * test and call.
 */
#include "calclib/aprinfo/aprinfolist.h"

#include "baselib/exceptions.h"

namespace {
// The place the list failures name.
const wchar_t kListSource[] = L"VAprinfoParameter";
}  // namespace

void ThrowListIndexError(int line) { throw VSimpleException(L"Выход за пределы массива", L"", kListSource, line); }

void ThrowListEmptyError(int line) { throw VSimpleException(L"Список пуст", L"", kListSource, line); }
