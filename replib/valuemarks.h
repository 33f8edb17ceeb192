#pragma once
// Values held as marks in the texts of a report under build: an opening
// sign, the kind, the value's characters as eight hex digits each, a closing
// sign. Private-use signs and hex digits hold no apostrophe, quote, brace,
// "?" or percent sign, so neither the cutting of an SQL text, nor a later
// placeholder, nor an XSLT attribute value template reaches the value.
#include <functional>
#include <string>

enum class VMarkKind : wchar_t {
    // A value of the caller in a query text.
    Caller = L'C',
    // A value of a database row in a query text.
    Row = L'R',
    // A value in any other attribute: text for the page, never an expression.
    Data = L'D',
};

struct VMarkedValue {
    VMarkKind kind = VMarkKind::Caller;
    std::wstring value;
    size_t end = 0;  // past the closing sign
};

std::wstring MarkValue(const std::wstring& value, VMarkKind kind);
bool HasMarks(const std::wstring& text);
// The text with every mark replaced by what `write` makes of it.
std::wstring RewriteMarks(const std::wstring& text, const std::function<std::wstring(const VMarkedValue&)>& write);
// The text with its marks made the values' plain texts.
std::wstring UnmarkedText(const std::wstring& text);
// The text with its data marks made plain texts; query marks stay.
std::wstring UnmarkedData(const std::wstring& text);
