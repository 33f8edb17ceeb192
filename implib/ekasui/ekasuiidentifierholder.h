#pragma once
// An EKASUI way identifier belongs to one way: what a row that gives it to
// another way is told.
#include <string>

// "строка не занесена: этот идентификатор уже принадлежит пути W направления
// D" + `where` (after the row's place); "… другого пути" + `where` when the
// holder's codes are not known (both empty).
std::wstring IdentifierHeldText(const std::wstring& way, const std::wstring& direction, const std::wstring& where);
