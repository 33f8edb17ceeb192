#pragma once
// The main window's menu bar as data: menus left to right, items top to
// bottom, each with its command id, caption and kind; and the ids whose
// items and tools the update-UI handler enables or marks.
#include <vector>

struct VMenuItemSpec {
    enum Kind { Normal, Check, Separator, Submenu };
    Kind kind = Normal;
    // The command id; the submenu's own id for a submenu; -1 for a separator.
    int id = -1;
    const wchar_t* caption = L"";
};

struct VMenuSpec {
    const wchar_t* title;
    std::vector<VMenuItemSpec> items;
};

// "Файл", "Вид", "Инструменты", "Настройки", "Справка". The View menu holds
// one submenu item, whose items are GetObjectsSubmenuSpec().
const std::vector<VMenuSpec>& GetMenuBarSpec();
// "Показать все", "Убрать все", a separator and the forty page toggles, each
// a check item with its page's id and caption, in page order.
const std::vector<VMenuItemSpec>& GetObjectsSubmenuSpec();

// The ids routed to the update-UI handler, in the order of the event table.
const std::vector<int>& GetUpdateUIIds();
