/*
 * Words the refusal for an identifier another way holds; `where` is appended with no separator, so
 * it must bring its own leading space or punctuation.
 */
#include "implib/ekasui/ekasuiidentifierholder.h"

std::wstring IdentifierHeldText(const std::wstring& way, const std::wstring& direction, const std::wstring& where) {
    // One known code is enough for the named form, which then shows a blank for the other.
    const std::wstring holder = way.empty() && direction.empty() ? L"другого пути"
                                                                 : L"пути " + way + L" направления " + direction;
    return L"строка не занесена: этот идентификатор уже принадлежит " + holder + where;
}
