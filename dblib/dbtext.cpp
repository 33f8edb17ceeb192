#include "dblib/dbtext.h"

#include "baselib/text.h"

std::wstring DbTextToWString(const std::string& bytes) { return CP1251ToWString(bytes, L'?'); }

std::string WStringToDbText(const std::wstring& text) { return WStringToCP1251(text); }
