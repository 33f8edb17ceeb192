/*
 * Converts between the database's Windows-1251 bytes and wide text, replacing what has no
 * counterpart by a question mark.
 */
#include "dblib/dbtext.h"

#include "baselib/text.h"

std::wstring DbTextToWString(const std::string& bytes) { return CP1251ToWString(bytes, L'?'); }

std::string WStringToDbText(const std::wstring& text) { return WStringToCP1251(text); }

std::string DbTextForServer(std::string text) {
    for (char& c : text)
        if (static_cast<unsigned char>(c) == 0x98) c = '?';
    return text;
}
