#pragma once
// Builders for simple HTML documents holding tables. Nothing is escaped:
// callers pass texts that are already valid HTML.
#include <cstdint>
#include <string>

// Document start. Charset 1 declares utf-8, any other value windows-1251.
// An empty style gives the built-in table style sheet.
std::wstring MakeHtmlHeader(const std::wstring& title, const std::wstring& style, int charset);
// Opening tag of a cell; 0 spans and an empty class are left out.
std::wstring MakeHtmlCell(bool header, uint64_t colspan, uint64_t rowspan, const std::wstring& cssClass);
// Opening tag of a data cell with a class.
std::wstring MakeHtmlClassCell(const std::wstring& cssClass);
std::wstring MakeHtmlFooter();
