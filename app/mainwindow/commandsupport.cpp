/*
 * Holds notice texts shared by several commands. WithFirebird21Advice appends the advice directly,
 * so the head must end with its own line break.
 */
#include "app/mainwindow/commandsupport.h"

const wchar_t* const DISCONNECT_CAPTION = L"Отключение БД";
const wchar_t* const FIREBIRD21_CAPTION = L"Прекращение поддержки Firebird 2.1";
const wchar_t* const MAKER_SITE = L"https://quarvex.ru";

std::wstring WithFirebird21Advice(const std::wstring& head) {
    return head + L"Все используемые БД необходимо конвертировать в формат Firebird 3\nв соответствии с инструкцией, "
                  L"опубликованной на сайте " +
           MAKER_SITE;
}
