#pragma once
// The saved page list of the objects notebook (the ".trelvik" key
// "Notebook"): each open page's caption between apostrophes and followed by
// a semicolon, in tab order, as in 'Участки ПЧУ';'Стрелки';.
#include <string>
#include <vector>

// The list of the captions, in their order; no captions give an empty text.
std::wstring MakeNotebookPageList(const std::vector<std::wstring>& captions);

// Whether the list names the page. A page is named by its caption between
// apostrophes, so that "Скорости по приказу" is not found inside
// "Скорости по приказу (скоростные поезда)"; the two compound pages
// ("Бесстыковые пути", "Ремонты") are found by their bare caption.
bool IsPageListed(const std::wstring& list, const std::wstring& caption, bool compound);

// The list that "Показать все" restores: every page in the fixed order but
// "Глухие пересечения".
std::wstring MakeShowAllPageList();
