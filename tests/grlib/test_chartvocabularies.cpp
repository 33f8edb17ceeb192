// The chart settings dialog's vocabularies: the graph types and the parameter
// choices, compared with tables written out here, byte for byte.
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "baselib/text.h"
#include "grlib/graphtypes.h"
#include "grlib/parameterchoices.h"

namespace {

// Label first, code second, the reverse of the list's own pairs, where first is the code and
// second the label. The comparisons below cross the two for that reason. The pointers refer to
// string literals, which live as long as the program.
struct Pair {
    const wchar_t* first;
    const wchar_t* second;
};

// Label, code. Latin p (U+0070) in the temperature, gap and wear labels of
// rows 18 to 33, 36 and 37; Latin c in "м/c2" of row 47 and of the axle-box
// rows, Cyrillic с in rows 48 and 49; Latin "Co" in rows 101 and 102.
const Pair kExpectedChoices[] = {
    {L"ШК (стандарт) [мм]", L"PARAMETER(WIDTH)"},
    {L"ШК (спереди/салон) [мм]", L"PARAMETER(WIDTH_FRONT)"},
    {L"ШК (сзади/дизель) [мм]", L"PARAMETER(WIDTH_BACK)"},
    {L"Курс [рад]", L"PARAMETER(KURS)"},
    {L"Уклон [‰]", L"PARAMETER(GRADIENT)"},
    {L"Уровень [мм]", L"PARAMETER(LEVEL)"},
    {L"Ср. уровень [мм]", L"PARAMETER(MID_LEVEL)"},
    {L"Просадка левая [мм]", L"PARAMETER(PIT_LEFT)"},
    {L"Просадка правая [мм]", L"PARAMETER(PIT_RIGHT)"},
    {L"Кривизна (ПЭВМ-1) [мм]", L"PARAMETER(CURV)"},
    {L"Кривизна [мм]", L"PARAMETER(CURV_FROM_KURS)"},
    {L"Ср. кривизна (ПЭВМ-1) [мм]", L"PARAMETER(MID_CURV)"},
    {L"Ср. кривизна [мм]", L"PARAMETER(MID_CURV_FROM_KURS)"},
    {L"Перекос длинный [мм]", L"PARAMETER(DIST_LONG)"},
    {L"Рихтовка левая [мм]", L"PARAMETER(RICH_LEFT)"},
    {L"Рихтовка правая [мм]", L"PARAMETER(RICH_RIGHT)"},
    {L"Скорость ВПС [км/ч]", L"PARAMETER(SPEED)"},
    {L"Темпеpатуpа левого pельса [°C]", L"PARAMETER(TEMP_LEFT)"},
    {L"Темпеpатуpа правого pельса [°C]", L"PARAMETER(TEMP_RIGHT)"},
    {L"Темпеpатуpа левого pельса (ППР) [°C]", L"PARAMETER(PPR_TEMP_LEFT)"},
    {L"Темпеpатуpа правого pельса (ППР) [°C]", L"PARAMETER(PPR_TEMP_RIGHT)"},
    {L"Темпеpатуpа левого pельса (РА) [°C]", L"PARAMETER(RA_TEMP_LEFT)"},
    {L"Темпеpатуpа правого pельса (РА) [°C]", L"PARAMETER(RA_TEMP_RIGHT)"},
    {L"Зазоp левого pельса (опт.) [мм]", L"PARAMETER(ZAZOR_LEFT)"},
    {L"Зазоp правого pельса (опт.) [мм]", L"PARAMETER(ZAZOR_RIGHT)"},
    {L"Зазоp левого рельса (магн.) [мм]", L"PARAMETER(MAG_ZAZOR_LEFT)"},
    {L"Зазоp правого рельса (магн.) [мм]", L"PARAMETER(MAG_ZAZOR_RIGHT)"},
    {L"Зазоp левого рельса (ППР) [мм]", L"PARAMETER(PPR_ZAZOR_LEFT)"},
    {L"Зазоp правого рельса (ППР) [мм]", L"PARAMETER(PPR_ZAZOR_RIGHT)"},
    {L"Зазоp левого рельса (РА) [мм]", L"PARAMETER(RA_ZAZOR_LEFT)"},
    {L"Зазоp правого рельса (РА) [мм]", L"PARAMETER(RA_ZAZOR_RIGHT)"},
    {L"Зазоp левого рельса [мм]", L"PARAMETER(JOINTS_LEFT)"},
    {L"Зазоp правого рельса [мм]", L"PARAMETER(JOINTS_RIGHT)"},
    {L"Длина рельса (левая нить)", L"PARAMETER(RAIL_LEN_LEFT)"},
    {L"Длина рельса (правая нить)", L"PARAMETER(RAIL_LEN_RIGHT)"},
    {L"Износ левого pельса [мм]", L"PARAMETER(WEAR_LEFT)"},
    {L"Износ правого pельса [мм]", L"PARAMETER(WEAR_RIGHT)"},
    {L"Объединенный износ по нагруженной нити [мм]", L"PARAMETER(UNI_WEAR)"},
    {L"Объединенный износ по ненагруженной нити [мм]", L"PARAMETER(UNI_WEAR_UNLOADED)"},
    {L"Износ учитываемый при оценке ШК [мм]", L"PARAMETER(WIDTH_CORRECTION_WEAR)"},
    {L"Угон левого рельса [мм]", L"PARAMETER(UGON_LEFT)"},
    {L"Угон правого рельса [мм]", L"PARAMETER(UGON_RIGHT)"},
    {L"Шпалы", L"PARAMETER(SLEEPERS)"},
    {L"Сдвижки маячных меток (левая нить) [мм]", L"PARAMETER(BEACONS_LEFT)"},
    {L"Сдвижки маячных меток (правая нить) [мм]", L"PARAMETER(BEACONS_RIGHT)"},
    {L"Объединенный износ (ПЭВМ-1) [мм]", L"PARAMETER(UNI_WEAR_SENSOR)"},
    {L"Вертикальное ускорение [м/c2]", L"PARAMETER(USK_VERT)"},
    {L"Горизонтальное ускорение [м/с2]", L"PARAMETER(USK_HOR)"},
    {L"Продольное ускорение [м/с2]", L"PARAMETER(USK_LINEAR)"},
    {L"Гироскопный крен [рад]", L"PARAMETER(KREN)"},
    {L"Гироскопный тангаж [рад]", L"PARAMETER(TANGAGE)"},
    {L"Анп Пасс.", L"ANP_REAL(0)"},
    {L"Анп Сапсан", L"ANP_REAL(4)"},
    {L"Анп Стриж", L"ANP_REAL(5)"},
    {L"Анп Ласточка", L"ANP_REAL(6)"},
    {L"Анп Аллегро", L"ANP_REAL(7)"},
    {L"Анп Аллегро с наклоном кузова", L"ANP_REAL(8)"},
    {L"Анп Невский экспресс", L"ANP_REAL(9)"},
    {L"Пси Пасс.", L"PSI_REAL(0)"},
    {L"Пси Сапсан", L"PSI_REAL(4)"},
    {L"Пси Стриж", L"PSI_REAL(5)"},
    {L"Пси Ласточка", L"PSI_REAL(6)"},
    {L"Пси Аллегро", L"PSI_REAL(7)"},
    {L"Пси Аллегро с наклоном кузова", L"PSI_REAL(8)"},
    {L"Пси Невский экспресс", L"PSI_REAL(9)"},
    {L"Скорость подъема колеса", L"PARAMETER(CLIMBING_SPEED)"},
    {L"ППР: ШК [мм]", L"PARAMETER(PPR_WIDTH)"},
    {L"ППР: Наклон левый [рад*100]", L"PARAMETER(PPR_NAK_LEFT)"},
    {L"ППР: Наклон правый [рад*100]", L"PARAMETER(PPR_NAK_RIGHT)"},
    {L"ППР: Подуклонка левая [рад*100]", L"PARAMETER(PPR_POD_LEFT)"},
    {L"ППР: Подуклонка правая [рад*100]", L"PARAMETER(PPR_POD_RIGHT)"},
    {L"ППР: Износ левый [мм]", L"PARAMETER(PPR_IZN_LEFT)"},
    {L"ППР: Износ правый [мм]", L"PARAMETER(PPR_IZN_RIGHT)"},
    {L"ППР: Износ левый по рабочей грани [мм]", L"PARAMETER(PPR_IZN_INT_LEFT)"},
    {L"ППР: Износ правый по рабочей грани [мм]", L"PARAMETER(PPR_IZN_INT_RIGHT)"},
    {L"ППР: Износ левый по нерабочей грани [мм]", L"PARAMETER(PPR_IZN_EXT_LEFT)"},
    {L"ППР: Износ правый по нерабочей грани [мм]", L"PARAMETER(PPR_IZN_EXT_RIGHT)"},
    {L"ППР: Износ левый вертикальный [мм]", L"PARAMETER(PPR_IZN_VERT_LEFT)"},
    {L"ППР: Износ правый вертикальный [мм]", L"PARAMETER(PPR_IZN_VERT_RIGHT)"},
    {L"ППР: Зазор левый [мм]", L"PARAMETER(PPR_ZAZOR_LEFT)"},
    {L"ППР: Зазор правый [мм]", L"PARAMETER(PPR_ZAZOR_RIGHT)"},
    {L"ППР: Эквивалентная конусность", L"PARAMETER(EQUIVALENT_CONICITY)"},
    {L"RFID метки", L"SPALA_MARKER"},
    {L"Все отметки", L"MARK(0xFFFF)"},
    {L"Метки оператора", L"MARK(0x00FC)"},
    {L"Стрелки левые (ППР)", L"MARK(0x0900)"},
    {L"Стрелки правые (ППР)", L"MARK(0x0600)"},
    {L"Отметки стрелок", L"MARK(0x0F03)"},
    {L"Отметки километров", L"MARK(0x0040)"},
    {L"Накладки", L"MARK(0x9000)"},
    {L"Накладки левые", L"MARK(0x8000)"},
    {L"Накладки правые", L"MARK(0x1000)"},
    {L"Ширина колеи [мм]", L"PARAMETER(ACTIVE_WIDTH)"},
    {L"Профиль [см]", L"PARAMETER(PROFILE)"},
    {L"Отклонения профиля от паспортного положения [мм]", L"PARAMETER(DIFF_PROFILE)"},
    {L"Вертикальные неровности [мм]", L"PARAMETER(JAGGY_PROFILE)"},
    {L"Отклонения плана от паспортного положения [м]", L"PARAMETER(PLAN_OFFSET)"},
    {L"Горизонтальные неровности [мм]", L"PARAMETER(JAGGY_PLAN)"},
    {L"СССП по километрам [км/ч]", L"TRAIL_QUERY(SSSP_KM)"},
    {L"СССП по пикетам [км/ч]", L"TRAIL_QUERY(SSSP_PK)"},
    {L"Co по километрам", L"TRAIL_QUERY(Co_KM)"},
    {L"Co по пикетам", L"TRAIL_QUERY(Co_PK)"},
    {L"Участки скоростей по приказу [км/ч]", L"APRINFO_SPEED_SECTIONS"},
    {L"Границы кривых", L"APRINFO_CURVE_SECTIONS"},
    {L"Радиусы кривых", L"APRINFO_RADIUS_SECTIONS"},
    {L"Паспортные линии (план)", L"APRINFO_CURVES"},
    {L"Паспортные линии (уровень)", L"APRINFO_LEVEL"},
    {L"Мосты", L"APRINFO_BRIDGE_SECTIONS"},
    {L"Тоннели", L"APRINFO_TUNNEL_SECTIONS"},
    {L"Переезды", L"APRINFO_CROSSING_SECTIONS"},
    {L"Участки скоростей по приказу из БД [км/ч]", L"QUERY(SPEED_SECTIONS)"},
    {L"Норма возвышения из БД [мм]", L"QUERY(NORMA_LEVEL)"},
    {L"Участки дистанций из БД", L"QUERY(DISTANTION_SECTIONS)"},
    {L"Класс/категория/груз-ть из БД", L"QUERY(CLASSIFICATION)"},
    {L"Участки станций из БД", L"QUERY(STATION_SECTIONS)"},
    {L"Перегоны из БД", L"QUERY(PEREGON_SECTIONS)"},
    {L"Участки мостов из БД", L"QUERY(BRIDGE_SECTIONS)"},
    {L"Участки тоннелей из БД", L"QUERY(TUNNEL_SECTIONS)"},
    {L"Переезды из БД", L"QUERY(CROSSINGS)"},
    {L"Стрелки из БД", L"QUERY(SWITCHES)"},
    {L"Уравнительные приборы из БД", L"QUERY(CHAMFERED_JOINTS)"},
    {L"Изолирующие стыки из БД", L"QUERY(INSULATED_JOINTS)"},
    {L"Тип шпал из БД", L"QUERY(CROSSTIE_TYPE)"},
    {L"Тип рельсов из БД", L"QUERY(RAIL_TYPE)"},
    {L"Тип скреплений из БД", L"QUERY(BRACE_TYPE)"},
    {L"Диаметр отверстий в рельсах из БД", L"QUERY(BOLTSLOT)"},
    {L"Плети бесстыкового пути (левые) из БД", L"QUERY(LONG_RAILS_LEFT)"},
    {L"Плети бесстыкового пути (правые) из БД", L"QUERY(LONG_RAILS_RIGHT)"},
    {L"Короткие неровности левого рельса на базе 0.2м [мм]", L"PARAMETER(SHNL02)"},
    {L"Короткие неровности левого рельса на базе 0.7м [мм]", L"PARAMETER(SHNL07)"},
    {L"Короткие неровности левого рельса на базе 1.5м [мм]", L"PARAMETER(SHNL15)"},
    {L"Короткие неровности правого рельса на базе 0.2м [мм]", L"PARAMETER(SHNR02)"},
    {L"Короткие неровности правого рельса на базе 0.7м [мм]", L"PARAMETER(SHNR07)"},
    {L"Короткие неровности правого рельса на базе 1.5м [мм]", L"PARAMETER(SHNR15)"},
    {L"ППР: Короткие неровности левого рельса на базе 0.2м [мм]", L"PARAMETER(NER_SHORT_LEFT)"},
    {L"ППР: Короткие неровности левого рельса на базе 0.7м [мм]", L"PARAMETER(NER_MID_LEFT)"},
    {L"ППР: Короткие неровности левого рельса на базе 1.5м [мм]", L"PARAMETER(NER_LONG_LEFT)"},
    {L"ППР: Короткие неровности правого рельса на базе 0.2м [мм]", L"PARAMETER(NER_SHORT_RIGHT)"},
    {L"ППР: Короткие неровности правого рельса на базе 0.7м [мм]", L"PARAMETER(NER_MID_RIGHT)"},
    {L"ППР: Короткие неровности правого рельса на базе 1.5м [мм]", L"PARAMETER(NER_LONG_RIGHT)"},
    {L"Ступеньки вертикальные левые [мм]", L"PARAMETER(STEP_VERTICAL_LEFT)"},
    {L"Ступеньки горизонтальные левые [мм]", L"PARAMETER(STEP_HORIZONTAL_LEFT)"},
    {L"Ступеньки вертикальные правые [мм]", L"PARAMETER(STEP_VERTICAL_RIGHT)"},
    {L"Ступеньки горизонтальные правые [мм]", L"PARAMETER(STEP_HORIZONTAL_RIGHT)"},
    {L"Ускорения на буксе по оси X (левая нить) [м/c2]", L"PARAMETER(USK_BUKS_X_LEFT)"},
    {L"Ускорения на буксе по оси Y (левая нить) [м/c2]", L"PARAMETER(USK_BUKS_Y_LEFT)"},
    {L"Ускорения на буксе по оси Z (левая нить) [м/c2]", L"PARAMETER(USK_BUKS_Z_LEFT)"},
    {L"Ускорения на буксе по оси X (правая нить) [м/c2]", L"PARAMETER(USK_BUKS_X_RIGHT)"},
    {L"Ускорения на буксе по оси Y (правая нить) [м/c2]", L"PARAMETER(USK_BUKS_Y_RIGHT)"},
    {L"Ускорения на буксе по оси Z (правая нить) [м/c2]", L"PARAMETER(USK_BUKS_Z_RIGHT)"},
    {L"Подвагонная камера (левая)", L"CAMERA_UNDERCARRIAGE_LEFT"},
    {L"Подвагонная камера (правая)", L"CAMERA_UNDERCARRIAGE_RIGHT"},
};

// Walks the list and the table above in step, so a moved, missing or changed row shows up. A new
// choice has to be entered in the table at the same place, and the count of 152 raised here and in
// the thread test.
TEST(ParameterChoiceList, HoldsEveryChoiceInOrderByteForByte) {
    const VParameterChoiceList& list = GetParameterChoiceList();
    // Has to stop the test on a difference, because the loop indexes the list by the table's size.
    ASSERT_EQ(list.GetChoices().size(), std::size(kExpectedChoices));
    // Pins the table itself: without this, a row dropped from both the list and the table would go
    // unnoticed.
    ASSERT_EQ(std::size(kExpectedChoices), 152u);
    for (size_t i = 0; i < std::size(kExpectedChoices); ++i) {
        // Rows are counted from 1, as in the note above the table, so index 17 is reported as row
        // 18.
        SCOPED_TRACE("row " + std::to_string(i + 1));
        // As UTF-8 the look-alike letters differ in length as well as in value: Latin p is the one
        // byte 70, Cyrillic р the two bytes D1 80. A failure also prints as readable text.
        EXPECT_EQ(WStringToUTF8(list.GetChoices()[i].second), WStringToUTF8(kExpectedChoices[i].first));
        EXPECT_EQ(list.GetChoices()[i].first, kExpectedChoices[i].second);
    }
    EXPECT_EQ(list.GetTitle(), L"");
    // The letters that look alike are what they are.
    EXPECT_EQ(list.GetChoices()[17].second.substr(0, 12), L"Темпе\x70ату\x70а ");
    // The literal is split because a \x escape takes in as many hexadecimal digits as follow:
    // unsplit, \x63 and the 2 would be read as the one character 0x632.
    EXPECT_EQ(list.GetChoices()[46].second, L"Вертикальное ускорение [м/\x63" L"2]");
    EXPECT_EQ(list.GetChoices()[47].second, L"Горизонтальное ускорение [м/\u0441" L"2]");
    // This one looks at the code, not the label. No split is needed, as the backslash and the
    // underscore that follow the escapes are not hexadecimal digits.
    EXPECT_EQ(list.GetChoices()[100].first, L"TRAIL_QUERY(\x43\x6f_KM)");
}

// Checks both directions of lookup. Labels are unique in the cases tried, but a code may belong to
// two rows, so going from a label to its code and back can end at a different label. A text that
// isn't found gives an empty string and no error.
TEST(ParameterChoiceList, LookupsTakeTheFirstExactMatch) {
    const VParameterChoiceList& list = GetParameterChoiceList();
    // Rows 28 and 80 share a code: the label found for it is row 28's.
    EXPECT_EQ(list.FindCode(L"ППР: Зазор левый [мм]"), L"PARAMETER(PPR_ZAZOR_LEFT)");
    // The label used just above comes back as another one: row 80 gives the code, and the search
    // by code stops at row 28. Changing the order of these two rows would change the label found.
    EXPECT_EQ(list.FindLabel(L"PARAMETER(PPR_ZAZOR_LEFT)"), L"Зазоp левого рельса (ППР) [мм]");
    // The same holds for the right rail, where rows 29 and 81 share the code.
    EXPECT_EQ(list.FindLabel(L"PARAMETER(PPR_ZAZOR_RIGHT)"), L"Зазоp правого рельса (ППР) [мм]");
    EXPECT_EQ(list.FindCode(L"ШК (стандарт) [мм]"), L"PARAMETER(WIDTH)");
    EXPECT_EQ(list.FindLabel(L"MARK(0x0040)"), L"Отметки километров");
    // A Cyrillic р where the label has a Latin p, other case, or unknown texts.
    EXPECT_EQ(list.FindCode(L"Темпе\u0440ату\u0440а левого \u0440ельса [°C]"), L"");
    // Only the case of the first word differs from the code in row 1, which is enough to miss it.
    EXPECT_EQ(list.FindLabel(L"parameter(WIDTH)"), L"");
    // An empty label is treated as unknown and doesn't match the first row or any other.
    EXPECT_EQ(list.FindCode(L""), L"");
    // "Мосты" is a choice and a graph type; the vocabularies are apart.
    EXPECT_EQ(list.FindCode(L"Мосты"), L"APRINFO_BRIDGE_SECTIONS");
    // The same label leads to a different code here, so the code depends on which vocabulary is
    // asked.
    EXPECT_EQ(GetGraphTypeTable().GetCode(L"Мосты"), L"BRIDGES");
}

// Compares addresses, not contents: two lists built separately would hold equal choices but lie at
// different places. The test asks from two threads and then from its own.
TEST(ParameterChoiceList, BuiltOnceUnderTwoThreads) {
    // Returns the address of the shared list, which outlives the thread that asked for it.
    auto ask = [] { return &GetParameterChoiceList(); };
    // The launch policy makes the call run on a thread of its own. Under the default policy it
    // might be put off until get(), and both calls would then run one after the other on the
    // test's thread.
    auto first = std::async(std::launch::async, ask);
    auto second = std::async(std::launch::async, ask);
    const VParameterChoiceList* a = first.get();
    // get() waits for the second thread, so both have finished before the list is asked for again
    // below.
    EXPECT_EQ(a, second.get());
    EXPECT_EQ(a, &GetParameterChoiceList());
    // The size is read through the pointer from the first thread, which shows that the list it got
    // was completely filled.
    EXPECT_EQ(a->GetChoices().size(), 152u);
    // A list built afresh equals it.
    EXPECT_EQ(BuildParameterChoiceList().GetChoices(), a->GetChoices());
}

// Compares the two columns of the table whole and then tries lookups both ways. Since the columns
// are compared apart from each other, the lookups are what shows that a label and its code belong
// together.
TEST(GraphTypeTable, TypesInOrderAndBothLookups) {
    // Parallel to the labels below: the same index in both is the same graph type, so index 7 is
    // BARCHART and its Russian label. A new type goes in at the same place in both.
    const std::vector<std::wstring> codes = {
        L"CONSTANT", L"RANGE", L"LINE", L"SPLINE", L"POINT", L"POINT_LINE", L"PICTURES", L"BARCHART",
        L"SQUARE", L"STICK", L"POINT_STICK", L"XMARK", L"XLINE", L"XTEXT", L"SECTION", L"PROF_OBJECTS",
        L"SLOPE", L"KM", L"BRIDGES", L"TUNNELS", L"CROSSINGS", L"BUTTSTRAP", L"LONG_RAILS"};
    const std::vector<std::wstring> labels = {
        L"Константа", L"Диапазон", L"Линия", L"Сплайн", L"Точки", L"Точки соединенные линиями",
        L"Изображения", L"Гистограмма", L"Прямоугольная область", L"Вертикальные линии",
        L"Вертикальные линии с точками", L"Метки", L"Границы", L"Текст на оси X", L"Участки",
        L"Объекты на профиле", L"Уклоны", L"Значки километров", L"Мосты", L"Тоннели", L"Переезды",
        L"Накладки", L"Плети бесстыкового пути"};
    const VGraphTypeTable& table = GetGraphTypeTable();
    // Vectors compare by length, order and content, so a type that only moved fails as well.
    EXPECT_EQ(table.GetCodes(), codes);
    EXPECT_EQ(table.GetLabels(), labels);
    // After two labels that are found come those that must not be: a label in another case, a code
    // given as a label in either case, and the empty text. All of them give an empty code.
    const struct {
        const wchar_t* label;
        const wchar_t* code;
    } toCode[] = {{L"Прямоугольная область", L"SQUARE"}, {L"Линия", L"LINE"}, {L"линия", L""},
                  {L"line", L""}, {L"LINE", L""}, {L"", L""}};
    for (const auto& c : toCode) EXPECT_EQ(table.GetCode(c.label), c.code) << WStringToUTF8(c.label);
    // The reverse direction with the same kinds of misses: a code in lower case, a label given as
    // a code, and the empty text. LONG_RAILS is the last entry, so the search is shown to reach
    // the end of the table.
    const struct {
        const wchar_t* code;
        const wchar_t* label;
    } toLabel[] = {{L"LINE", L"Линия"}, {L"line", L""}, {L"LONG_RAILS", L"Плети бесстыкового пути"},
                   {L"Линия", L""}, {L"", L""}};
    // The message names the text that was looked up, since the cases share one line and the line
    // number alone wouldn't tell them apart.
    for (const auto& c : toLabel) EXPECT_EQ(table.GetLabel(c.code), c.label) << WStringToUTF8(c.code);
}

}  // namespace
