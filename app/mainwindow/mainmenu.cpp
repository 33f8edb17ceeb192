/*
 * Describes the menus as data: the menu bar, the submenu of object pages and the ids whose items
 * take part in UI updates. The bar holds just an entry for the submenu, whose items come from a
 * separate function that draws them from the page table, so a new page row gets its menu item
 * without a change here. Each table is built once, on first call, and handed out by const
 * reference. Nothing here creates a menu or handles a command.
 */
#include "app/mainwindow/mainmenu.h"

#include "app/mainwindow/mainlayout.h"
#include "uilib/dialogs/ids.h"

namespace {

VMenuItemSpec Item(int id, const wchar_t* caption) { return {VMenuItemSpec::Normal, id, caption}; }
VMenuItemSpec Check(int id, const wchar_t* caption) { return {VMenuItemSpec::Check, id, caption}; }
// A separator sends no command, so it carries -1 in place of an id and an empty caption.
VMenuItemSpec Separator() { return {VMenuItemSpec::Separator, -1, L""}; }

}  // namespace

// The submenu entry has an id of its own because SwitchPerspective enables it for the main ways
// and disables it for the station ways. The keys in brackets in the view captions are plain text:
// wx makes an accelerator only from what follows a tab character, so changing the text does not
// change a key.
const std::vector<VMenuSpec>& GetMenuBarSpec() {
    static const std::vector<VMenuSpec> menus{
        {L"Файл",
         {Item(ID_CONNECT_DATABASE, L"Подключить БД"), Item(ID_CREATE_DATABASE, L"Создать и подключить БД"),
          Item(ID_CREATE_DATABASE_FROM_BACKUP, L"Создать БД из резервной копии"),
          Item(ID_DISCONNECT_DATABASE, L"Отключить БД"), Separator(), Item(ID_EXPORT_XML, L"Экспорт в XML"),
          Item(ID_IMPORT_XML, L"Импорт из XML"), Separator(), Item(ID_COMMIT, L"Сохранить изменения"),
          Item(ID_ROLLBACK, L"Отменить изменения"), Separator(), Item(ID_DATABASE_INFO, L"Информация о базе"),
          Item(ID_DATABASE_SETTINGS, L"Настройка базы"), Separator(), Item(ID_QUIT, L"Выход")}},
        {L"Вид",
         {Check(ID_MAIN_WAYS_VIEW, L"Главные пути (Alt+A)"), Check(ID_STATION_WAYS_VIEW, L"Станционные пути (Alt+S)"),
          Separator(), {VMenuItemSpec::Submenu, ID_OBJECTS_SUBMENU, L"Объекты главных путей"}, Separator(),
          Check(ID_TOGGLE_LOG, L"Журнал")}},
        {L"Инструменты",
         {Item(ID_REPORTS, L"Отчетные формы"), Separator(),
          Item(ID_SHOW_QUERY_WINDOW, L"Выполнить произвольный запрос"),
          Item(ID_RUN_SQL_FILE, L"Выполнить запрос из файла"), Separator(),
          Item(ID_FILL_APR_CURVES, L"Заполнить таблицу априорных кривых"),
          Item(ID_UPDATE_APR_CURVE_WEAR, L"Обновить износ априорных кривых"),
          Item(ID_CONVERT_APR_CURVES_TO_POINTS,
               L"Перенести данные из таблицы априорных кривых в таблицу точек перелома нулевой линии"),
          Separator(),
          Item(ID_CONVERT_KVLP_ADMIN_SECTIONS, L"Конвертировать административную структуру из БД КВЛ-П (таблицы XML)"),
          Item(ID_CONVERT_KVLP_TABLES, L"Конвертировать из БД КВЛ-П (таблицы XML)"),
          Item(ID_IMPORT_KVLP_CSV, L"Конвертировать из БД КВЛ-П (таблицы CSV)"), Separator(),
          Item(ID_IMPORT_EKASUI_CODES_CSV, L"Конвертировать из CSV идентификаторы путей ЕКАСУИ"),
          Item(ID_IMPORT_EKASUI, L"Импортировать из ЕКАСУИ"),
          Item(ID_IMPORT_EKASUI_ZIP, L"Импортировать из ЕКАСУИ (из ZIP-архива)"), Separator(),
          Item(ID_COMPARE_WITH_EKASUI, L"Сравнить БД ЗЕМТ-7 с БПД ЕКАСУИ"), Separator(),
          Item(ID_IMPORT_KVLP_PACKAGE, L"Импортировать из БПД КВЛП"), Separator(),
          Item(ID_BACKUP_DATABASE, L"Создать резервную копию БД"),
          Item(ID_RESTORE_DATABASE, L"Восстановить БД из резервной копии"), Separator(),
          Item(ID_CHECK_DATABASE, L"Проверить БД"), Item(ID_REPAIR_DATABASE, L"Исправить ошибки БД"),
          Item(ID_FIREBIRD_FILE_INFO, L"Информация о файле Firebird"), Separator(),
          Item(ID_UPDATE_INDEX_STATISTICS, L"Обновить статистику индексов БД"),
          Item(ID_UPDATE_NST_KM_CACHE, L"Обновить кэш таблицы нестандартных километров"),
          Item(ID_CLEAR_NST_KM_CACHE, L"Очистить кэш таблицы нестандартных километров")}},
        {L"Настройки", {Item(ID_OPTIONS, L"Настройка системы")}},
        {L"Справка", {Item(ID_ABOUT, L"О программе")}},
    };
    return menus;
}

// Two commands and a separator come before the forty page toggles, which makes 43 entries. The
// captions are pointers into the static page table and so remain valid.
const std::vector<VMenuItemSpec>& GetObjectsSubmenuSpec() {
    static const std::vector<VMenuItemSpec> items = [] {
        std::vector<VMenuItemSpec> list{Item(ID_SHOW_ALL_PAGES, L"Показать все"),
                                        Item(ID_HIDE_ALL_PAGES, L"Убрать все"), Separator()};
        // The page's menuId serves directly as the item id, and TogglePage uses it to find the
        // page again. The check mark is display only, since the toggle asks the notebook whether
        // the page is present.
        for (const auto& page : GetPageSpecs()) list.push_back(Check(page.menuId, page.caption));
        return list;
    }();
    return items;
}

// Collects the ids in three steps: the fixed commands and view toggles, the page toggles as a
// range, and a few single ids.
const std::vector<int>& GetUpdateUIIds() {
    static const std::vector<int> ids = [] {
        std::vector<int> list{ID_COMMIT, ID_ROLLBACK, ID_MAIN_WAYS_VIEW, ID_STATION_WAYS_VIEW, ID_TOGGLE_LOG};
        // Both ends are included. The range is taken from the id constants and not from the page
        // table, so a page whose id lies outside it would be left out of this list.
        for (int id = ID_FIRST_PAGE; id <= ID_LAST_PAGE; ++id) list.push_back(id);
        // The casts give the braced list a single element type, which the range-based loop needs
        // in order to deduce it.
        for (const int id : {int(ID_FILL_APR_CURVES), int(ID_UPDATE_APR_CURVE_WEAR), int(ID_UNUSED_UPDATE_58),
                             int(ID_UNUSED_UPDATE_59)}) {
            list.push_back(id);
        }
        return list;
    }();
    return ids;
}
