/*
 * Keeps the main window's layout as tables of panes and pages, with the arithmetic for a new
 * window's size. Grid, Split and Notebook are nested in one another to write a page as a tree,
 * which the window code walks to create the real windows. The tables are built on first call and
 * live until the program ends, so references and pointers into them stay valid. Window ids and
 * captions are the keys by which other code finds the entries.
 */
#include "app/mainwindow/mainlayout.h"

namespace {

VPageWindowSpec Grid(int id) {
    VPageWindowSpec page;
    page.kind = VPageWindowSpec::Grid;
    page.id = id;
    return page;
}

// The order of the two arguments matters: the first becomes children[0], placed above or on the
// left. CreatePageWindow indexes both children without checking, so a splitter must have exactly
// two.
VPageWindowSpec Split(int id, VPageWindowSpec above, VPageWindowSpec below, bool vertical = false) {
    VPageWindowSpec page;
    page.kind = VPageWindowSpec::Splitter;
    page.id = id;
    page.children = {std::move(above), std::move(below)};
    page.vertical = vertical;
    return page;
}

// A period grid above the grid of the selected period's rows.
VPageWindowSpec Split(int id, int above, int below) { return Split(id, Grid(above), Grid(below)); }

VPageWindowSpec Notebook(int id, std::vector<std::pair<const wchar_t*, VPageWindowSpec>> pages) {
    VPageWindowSpec page;
    page.kind = VPageWindowSpec::Notebook;
    page.id = id;
    // Each pass adds one caption and one child, which keeps the two vectors equal in length as
    // CreatePageWindow needs.
    for (auto& [caption, window] : pages) {
        page.captions.push_back(caption);
        page.children.push_back(std::move(window));
    }
    return page;
}

}  // namespace

const std::vector<VPaneSpec>& GetPaneSpecs() {
    using D = VPaneDock;
    // Positions repeat between the perspectives without clashing: top position 2 belongs to pane
    // 96 in the main ways and to pane 97 in the station ways, and no pane is a default in both
    // there. The names of the objects and log panes are repeated as constants in the page toggle
    // code and must be changed together with these.
    static const std::vector<VPaneSpec> panes{
        {L"Дороги", 94, D::Top, 0, true, true},
        {L"НОД", 95, D::Top, 1, true, true},
        {L"Дистанции", 96, D::Top, 2, true, false},
        {L"ПЧУ", 203, D::Top, 3, true, false},
        {L"ПД", 204, D::Top, 4, true, false},
        {L"ПДБ", 205, D::Top, 5, true, false},
        {L"Направления", 98, D::Left, 0, true, false},
        {L"Главные пути", 99, D::Left, 1, true, false},
        {L"Объекты главных путей", ID_OBJECTS_NOTEBOOK, D::Centre, 0, true, false},
        {L"Станции", 97, D::Top, 2, false, true},
        {L"Парки", 190, D::Top, 3, false, true},
        {L"Объекты ст. путей", 192, D::Top, 4, false, true},
        {L"Станционные пути", 191, D::Left, 0, false, true},
        {L"Нестандартные пикеты", 209, D::Left, 1, false, true},
        {L"Привязки объектов ст. путей", 193, D::Centre, 0, false, true},
        {L"Функции привязки", 194, D::Centre, 1, false, true},
        {L"Журнал", 0, D::Bottom, 0, true, true},
    };
    return panes;
}

// Three panes are flagged for both perspectives and seven for each one alone, so either call
// returns ten names. The pointers refer to string literals and stay valid after the vector is
// gone.
std::vector<const wchar_t*> GetDefaultPaneNames(int perspective) {
    std::vector<const wchar_t*> names;
    for (const auto& pane : GetPaneSpecs()) {
        // Any perspective other than 0 is taken as the station ways.
        if (perspective == 0 ? pane.mainWays : pane.stationWays) names.push_back(pane.name);
    }
    return names;
}

const std::vector<VPageSpec>& GetPageSpecs() {
    // The row order, not the id, sets the order of creation and of the menu items: id 29 stands
    // between 20 and 21. Captions also identify pages in the saved list, so each must be unique
    // among these rows, and changing one makes older lists miss the page. Captions of inner tabs
    // are not part of that list, which is why one of them may equal the caption of page 26.
    static const std::vector<VPageSpec> pages{
        {14, L"Участки дистанций", Split(127, 128, 129)},
        {15, L"Участки ПЧУ", Split(235, 236, 237)},
        {16, L"Участки ПД", Split(238, 239, 240)},
        {17, L"Участки ПДБ", Split(206, 207, 208)},
        {18, L"Участки станций", Split(130, 131, 132)},
        {19, L"Скорости по приказу", Split(102, 100, 101)},
        {20, L"Временные ограничения", Split(105, 103, 104)},
        {29, L"Планируемые скорости", Split(135, 133, 134)},
        {21, L"Ширина колеи в прямых", Split(106, 107, 108)},
        {22, L"Возвышение в прямых", Split(109, 110, 111)},
        {23, L"Категория", Split(112, 113, 114)},
        {24, L"Класс пути", Split(224, 225, 226)},
        {25, L"Нестандартные километры", Split(115, 116, 117)},
        {26, L"Опорные отметки профиля", Split(118, 119, 120)},
        {27, L"Контрольные участки", Split(121, 122, 123)},
        {28, L"Тип шпал", Split(124, 125, 126)},
        {30, L"Переезды", Split(138, 136, 137)},
        {31, L"Тип рельсов", Split(141, 139, 140)},
        {32, L"Тип скреплений", Split(144, 142, 143)},
        {33, L"Бесстыковые пути",
         Split(148, Grid(145),
               Notebook(ID_LONG_RAILS_NOTEBOOK, {{L"Левая нить", Grid(ID_LONG_RAILS_GRID)},
                                                 {L"Правая нить", Grid(ID_LONG_RAILS_GRID)}}))},
        {34, L"Ремонты",
         Split(157, Grid(150),
               Notebook(ID_REPAIRS_NOTEBOOK, {{L"Скорости пассажирские и грузовые", Grid(151)},
                                              {L"Скоростные поезда", Split(234, Grid(232), Grid(233), true)},
                                              {L"Отступления", Grid(152)},
                                              {L"Кривые", Grid(153)},
                                              {L"Уровень", Grid(154)},
                                              {L"Проектные отметки профиля", Grid(155)},
                                              {L"Опорные отметки профиля", Grid(156)}}))},
        {35, L"Класс линии", Grid(199)},
        {36, L"Участки мостов", Split(163, 161, 162)},
        {37, L"Участки туннелей", Split(166, 164, 165)},
        {38, L"Диаметр отверстий в рельсах", Split(169, 167, 168)},
        {39, L"Рихтовочная нить", Split(172, 170, 171)},
        {40, L"Грузонапряженность", Split(175, 173, 174)},
        {41, L"Стрелки", Split(178, 176, 177)},
        {42, L"Глухие пересечения", Split(181, 179, 180)},
        {43, L"Уравнительные приборы", Split(184, 182, 183)},
        {44, L"Изолирующие стыки", Split(217, 215, 216)},
        {45, L"Скорости по приказу (скоростные поезда)", Split(198, 196, 197)},
        {46, L"RFID метки", Split(220, 218, 219)},
        {47, L"Кривые ЗЕМТ-7", Split(188, Grid(185), Split(189, 186, 187))},
        {48, L"Кривые ДИ", Split(210, Grid(211), Split(212, 213, 214))},
        {49, L"Объекты на профиле", Split(202, 200, 201)},
        {50, L"Земляное полотно", Split(223, 221, 222)},
        {51, L"ГНСС", Split(229, 227, 228)},
        {52, L"Точки излома кривых (план)", Grid(230)},
        {53, L"Точки излома кривых (уровень)", Grid(231)},
    };
    return pages;
}

// The ids are the splitter of page 33 and both splitters of pages 47 and 48.
bool HasSplitter3DStyle(int splitterId) {
    for (const int id : {148, 188, 189, 210, 212}) {
        if (id == splitterId) return true;
    }
    return false;
}

// Sizes are cut to whole pixels and the remainder is halved for the margins. A work area of 1920
// by 1040 at the origin gives 1728 by 936 at 96, 52. Adding the area's own x and y keeps the
// window centred when the area does not start at zero.
VScreenRect NewMainWindowRect(const VScreenRect& workArea) {
    VScreenRect rect;
    rect.width = int(workArea.width * kNewWindowScreenShare);
    rect.height = int(workArea.height * kNewWindowScreenShare);
    rect.x = workArea.x + (workArea.width - rect.width) / 2;
    rect.y = workArea.y + (workArea.height - rect.height) / 2;
    return rect;
}

// Six rows of 20 under a header of 24 with a scroll bar of 17 need 24 + 120 + 17 + 4 = 165 pixels.
// A scroll bar height of 0 simply drops out.
int PaneHeightForRows(int rows, int rowHeight, int headerHeight, int scrollBarHeight) {
    return headerHeight + rows * rowHeight + scrollBarHeight + 4;
}
