/*
 * Builds and searches the page list as plain text; it is never split back into captions, so a
 * lookup is a substring search.
 */
#include "app/mainwindow/pagelist.h"

#include "app/mainwindow/mainlayout.h"

namespace {

const wchar_t* const kLeftOutByShowAll = L"Глухие пересечения";

}  // namespace

std::wstring MakeNotebookPageList(const std::vector<std::wstring>& captions) {
    std::wstring list;
    for (const auto& caption : captions) list += L"'" + caption + L"';";
    return list;
}

bool IsPageListed(const std::wstring& list, const std::wstring& caption, bool compound) {
    // With compound set, "Ремонты" would also match inside any longer caption that contains it.
    return list.find(compound ? caption : L"'" + caption + L"'") != std::wstring::npos;
}

std::wstring MakeShowAllPageList() {
    std::vector<std::wstring> captions;
    for (const auto& page : GetPageSpecs()) {
        if (std::wstring(page.caption) != kLeftOutByShowAll) captions.push_back(page.caption);
    }
    return MakeNotebookPageList(captions);
}
