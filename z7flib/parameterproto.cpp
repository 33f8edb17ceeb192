/*
 * Holds the single definitions of the shared status texts and of the two functions that report a
 * bad index by exception.
 */
#include "z7flib/parameterproto.h"

#include <stdexcept>

// The header's extern declarations give these arrays external linkage; a const at namespace scope
// would otherwise be private to this source.
const wchar_t kNotLoadedText[] = L"Загрузка не производилась";
const wchar_t kBadRecordText[] = L"Некорректная запись в файле";
const wchar_t kNotWrittenText[] = L"Не удалось записать блок в файл";
const wchar_t kBadVersionText[] = L"Некорректная версия или размер записи";
const wchar_t kUnexpectedEndText[] = L"Неожиданный конец блока";

void ThrowInvalidSubscript() { throw std::out_of_range("invalid vector subscript"); }

void ThrowInvalidBitSubscript() { throw std::out_of_range("invalid vector<bool> subscript"); }
