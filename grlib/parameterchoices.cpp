/*
 * Builds an ordered list of code and label pairs and looks it up in both directions.
 * BuildParameterChoiceList joins three runs: the leading table, the rows whose texts are formatted
 * from the parameter registry, and the trailing camera rows. GetParameterChoiceList keeps one such
 * list and hands it out for reading. FindCode and FindLabel scan from the front, so the order of
 * the rows decides which one wins when a code or a label occurs twice.
 */
#include "grlib/parameterchoices.h"

#include <boost/format.hpp>

#include "z7flib/parameterregistry.h"

namespace {

// A row of the fixed tables. Both pointers refer to string literals, which live as long as the
// program, so the tables own no memory; Add turns a row into a pair of strings. A code may carry
// an argument in brackets, as MARK(0x00FC) does, or stand alone, as SPALA_MARKER does. Here it is
// plain text that is stored and compared but not taken apart.
struct Choice {
    const wchar_t* code;
    const wchar_t* label;
};

// The choices before the registry's rows, character for character.
const Choice kLeadingChoices[] = {
    {L"PARAMETER(WIDTH)", L"ШК (стандарт) [мм]"},
    {L"PARAMETER(WIDTH_FRONT)", L"ШК (спереди/салон) [мм]"},
    {L"PARAMETER(WIDTH_BACK)", L"ШК (сзади/дизель) [мм]"},
    {L"PARAMETER(KURS)", L"Курс [рад]"},
    {L"PARAMETER(GRADIENT)", L"Уклон [‰]"},
    {L"PARAMETER(LEVEL)", L"Уровень [мм]"},
    {L"PARAMETER(MID_LEVEL)", L"Ср. уровень [мм]"},
    {L"PARAMETER(PIT_LEFT)", L"Просадка левая [мм]"},
    {L"PARAMETER(PIT_RIGHT)", L"Просадка правая [мм]"},
    {L"PARAMETER(CURV)", L"Кривизна (ПЭВМ-1) [мм]"},
    {L"PARAMETER(CURV_FROM_KURS)", L"Кривизна [мм]"},
    {L"PARAMETER(MID_CURV)", L"Ср. кривизна (ПЭВМ-1) [мм]"},
    {L"PARAMETER(MID_CURV_FROM_KURS)", L"Ср. кривизна [мм]"},
    {L"PARAMETER(DIST_LONG)", L"Перекос длинный [мм]"},
    {L"PARAMETER(RICH_LEFT)", L"Рихтовка левая [мм]"},
    {L"PARAMETER(RICH_RIGHT)", L"Рихтовка правая [мм]"},
    {L"PARAMETER(SPEED)", L"Скорость ВПС [км/ч]"},
    {L"PARAMETER(TEMP_LEFT)", L"Темпеpатуpа левого pельса [°C]"},
    {L"PARAMETER(TEMP_RIGHT)", L"Темпеpатуpа правого pельса [°C]"},
    {L"PARAMETER(PPR_TEMP_LEFT)", L"Темпеpатуpа левого pельса (ППР) [°C]"},
    {L"PARAMETER(PPR_TEMP_RIGHT)", L"Темпеpатуpа правого pельса (ППР) [°C]"},
    {L"PARAMETER(RA_TEMP_LEFT)", L"Темпеpатуpа левого pельса (РА) [°C]"},
    {L"PARAMETER(RA_TEMP_RIGHT)", L"Темпеpатуpа правого pельса (РА) [°C]"},
    {L"PARAMETER(ZAZOR_LEFT)", L"Зазоp левого pельса (опт.) [мм]"},
    {L"PARAMETER(ZAZOR_RIGHT)", L"Зазоp правого pельса (опт.) [мм]"},
    {L"PARAMETER(MAG_ZAZOR_LEFT)", L"Зазоp левого рельса (магн.) [мм]"},
    {L"PARAMETER(MAG_ZAZOR_RIGHT)", L"Зазоp правого рельса (магн.) [мм]"},
    {L"PARAMETER(PPR_ZAZOR_LEFT)", L"Зазоp левого рельса (ППР) [мм]"},
    {L"PARAMETER(PPR_ZAZOR_RIGHT)", L"Зазоp правого рельса (ППР) [мм]"},
    {L"PARAMETER(RA_ZAZOR_LEFT)", L"Зазоp левого рельса (РА) [мм]"},
    {L"PARAMETER(RA_ZAZOR_RIGHT)", L"Зазоp правого рельса (РА) [мм]"},
    {L"PARAMETER(JOINTS_LEFT)", L"Зазоp левого рельса [мм]"},
    {L"PARAMETER(JOINTS_RIGHT)", L"Зазоp правого рельса [мм]"},
    {L"PARAMETER(RAIL_LEN_LEFT)", L"Длина рельса (левая нить)"},
    {L"PARAMETER(RAIL_LEN_RIGHT)", L"Длина рельса (правая нить)"},
    {L"PARAMETER(WEAR_LEFT)", L"Износ левого pельса [мм]"},
    {L"PARAMETER(WEAR_RIGHT)", L"Износ правого pельса [мм]"},
    {L"PARAMETER(UNI_WEAR)", L"Объединенный износ по нагруженной нити [мм]"},
    {L"PARAMETER(UNI_WEAR_UNLOADED)", L"Объединенный износ по ненагруженной нити [мм]"},
    {L"PARAMETER(WIDTH_CORRECTION_WEAR)", L"Износ учитываемый при оценке ШК [мм]"},
    {L"PARAMETER(UGON_LEFT)", L"Угон левого рельса [мм]"},
    {L"PARAMETER(UGON_RIGHT)", L"Угон правого рельса [мм]"},
    {L"PARAMETER(SLEEPERS)", L"Шпалы"},
    {L"PARAMETER(BEACONS_LEFT)", L"Сдвижки маячных меток (левая нить) [мм]"},
    {L"PARAMETER(BEACONS_RIGHT)", L"Сдвижки маячных меток (правая нить) [мм]"},
    {L"PARAMETER(UNI_WEAR_SENSOR)", L"Объединенный износ (ПЭВМ-1) [мм]"},
    {L"PARAMETER(USK_VERT)", L"Вертикальное ускорение [м/c2]"},
    {L"PARAMETER(USK_HOR)", L"Горизонтальное ускорение [м/с2]"},
    {L"PARAMETER(USK_LINEAR)", L"Продольное ускорение [м/с2]"},
    {L"PARAMETER(KREN)", L"Гироскопный крен [рад]"},
    {L"PARAMETER(TANGAGE)", L"Гироскопный тангаж [рад]"},
    {L"ANP_REAL(0)", L"Анп Пасс."},
    {L"ANP_REAL(4)", L"Анп Сапсан"},
    {L"ANP_REAL(5)", L"Анп Стриж"},
    {L"ANP_REAL(6)", L"Анп Ласточка"},
    {L"ANP_REAL(7)", L"Анп Аллегро"},
    {L"ANP_REAL(8)", L"Анп Аллегро с наклоном кузова"},
    {L"ANP_REAL(9)", L"Анп Невский экспресс"},
    {L"PSI_REAL(0)", L"Пси Пасс."},
    {L"PSI_REAL(4)", L"Пси Сапсан"},
    {L"PSI_REAL(5)", L"Пси Стриж"},
    {L"PSI_REAL(6)", L"Пси Ласточка"},
    {L"PSI_REAL(7)", L"Пси Аллегро"},
    {L"PSI_REAL(8)", L"Пси Аллегро с наклоном кузова"},
    {L"PSI_REAL(9)", L"Пси Невский экспресс"},
    {L"PARAMETER(CLIMBING_SPEED)", L"Скорость подъема колеса"},
    {L"PARAMETER(PPR_WIDTH)", L"ППР: ШК [мм]"},
    {L"PARAMETER(PPR_NAK_LEFT)", L"ППР: Наклон левый [рад*100]"},
    {L"PARAMETER(PPR_NAK_RIGHT)", L"ППР: Наклон правый [рад*100]"},
    {L"PARAMETER(PPR_POD_LEFT)", L"ППР: Подуклонка левая [рад*100]"},
    {L"PARAMETER(PPR_POD_RIGHT)", L"ППР: Подуклонка правая [рад*100]"},
    {L"PARAMETER(PPR_IZN_LEFT)", L"ППР: Износ левый [мм]"},
    {L"PARAMETER(PPR_IZN_RIGHT)", L"ППР: Износ правый [мм]"},
    {L"PARAMETER(PPR_IZN_INT_LEFT)", L"ППР: Износ левый по рабочей грани [мм]"},
    {L"PARAMETER(PPR_IZN_INT_RIGHT)", L"ППР: Износ правый по рабочей грани [мм]"},
    {L"PARAMETER(PPR_IZN_EXT_LEFT)", L"ППР: Износ левый по нерабочей грани [мм]"},
    {L"PARAMETER(PPR_IZN_EXT_RIGHT)", L"ППР: Износ правый по нерабочей грани [мм]"},
    {L"PARAMETER(PPR_IZN_VERT_LEFT)", L"ППР: Износ левый вертикальный [мм]"},
    {L"PARAMETER(PPR_IZN_VERT_RIGHT)", L"ППР: Износ правый вертикальный [мм]"},
    {L"PARAMETER(PPR_ZAZOR_LEFT)", L"ППР: Зазор левый [мм]"},
    {L"PARAMETER(PPR_ZAZOR_RIGHT)", L"ППР: Зазор правый [мм]"},
    {L"PARAMETER(EQUIVALENT_CONICITY)", L"ППР: Эквивалентная конусность"},
    {L"SPALA_MARKER", L"RFID метки"},
    {L"MARK(0xFFFF)", L"Все отметки"},
    {L"MARK(0x00FC)", L"Метки оператора"},
    {L"MARK(0x0900)", L"Стрелки левые (ППР)"},
    {L"MARK(0x0600)", L"Стрелки правые (ППР)"},
    {L"MARK(0x0F03)", L"Отметки стрелок"},
    {L"MARK(0x0040)", L"Отметки километров"},
    {L"MARK(0x9000)", L"Накладки"},
    {L"MARK(0x8000)", L"Накладки левые"},
    {L"MARK(0x1000)", L"Накладки правые"},
    {L"PARAMETER(ACTIVE_WIDTH)", L"Ширина колеи [мм]"},
    {L"PARAMETER(PROFILE)", L"Профиль [см]"},
    {L"PARAMETER(DIFF_PROFILE)", L"Отклонения профиля от паспортного положения [мм]"},
    {L"PARAMETER(JAGGY_PROFILE)", L"Вертикальные неровности [мм]"},
    {L"PARAMETER(PLAN_OFFSET)", L"Отклонения плана от паспортного положения [м]"},
    {L"PARAMETER(JAGGY_PLAN)", L"Горизонтальные неровности [мм]"},
    {L"TRAIL_QUERY(SSSP_KM)", L"СССП по километрам [км/ч]"},
    {L"TRAIL_QUERY(SSSP_PK)", L"СССП по пикетам [км/ч]"},
    {L"TRAIL_QUERY(Co_KM)", L"Co по километрам"},
    {L"TRAIL_QUERY(Co_PK)", L"Co по пикетам"},
    {L"APRINFO_SPEED_SECTIONS", L"Участки скоростей по приказу [км/ч]"},
    {L"APRINFO_CURVE_SECTIONS", L"Границы кривых"},
    {L"APRINFO_RADIUS_SECTIONS", L"Радиусы кривых"},
    {L"APRINFO_CURVES", L"Паспортные линии (план)"},
    {L"APRINFO_LEVEL", L"Паспортные линии (уровень)"},
    {L"APRINFO_BRIDGE_SECTIONS", L"Мосты"},
    {L"APRINFO_TUNNEL_SECTIONS", L"Тоннели"},
    {L"APRINFO_CROSSING_SECTIONS", L"Переезды"},
    {L"QUERY(SPEED_SECTIONS)", L"Участки скоростей по приказу из БД [км/ч]"},
    {L"QUERY(NORMA_LEVEL)", L"Норма возвышения из БД [мм]"},
    {L"QUERY(DISTANTION_SECTIONS)", L"Участки дистанций из БД"},
    {L"QUERY(CLASSIFICATION)", L"Класс/категория/груз-ть из БД"},
    {L"QUERY(STATION_SECTIONS)", L"Участки станций из БД"},
    {L"QUERY(PEREGON_SECTIONS)", L"Перегоны из БД"},
    {L"QUERY(BRIDGE_SECTIONS)", L"Участки мостов из БД"},
    {L"QUERY(TUNNEL_SECTIONS)", L"Участки тоннелей из БД"},
    {L"QUERY(CROSSINGS)", L"Переезды из БД"},
    {L"QUERY(SWITCHES)", L"Стрелки из БД"},
    {L"QUERY(CHAMFERED_JOINTS)", L"Уравнительные приборы из БД"},
    {L"QUERY(INSULATED_JOINTS)", L"Изолирующие стыки из БД"},
    {L"QUERY(CROSSTIE_TYPE)", L"Тип шпал из БД"},
    {L"QUERY(RAIL_TYPE)", L"Тип рельсов из БД"},
    {L"QUERY(BRACE_TYPE)", L"Тип скреплений из БД"},
    {L"QUERY(BOLTSLOT)", L"Диаметр отверстий в рельсах из БД"},
    {L"QUERY(LONG_RAILS_LEFT)", L"Плети бесстыкового пути (левые) из БД"},
    {L"QUERY(LONG_RAILS_RIGHT)", L"Плети бесстыкового пути (правые) из БД"},
    {L"PARAMETER(SHNL02)", L"Короткие неровности левого рельса на базе 0.2м [мм]"},
    {L"PARAMETER(SHNL07)", L"Короткие неровности левого рельса на базе 0.7м [мм]"},
    {L"PARAMETER(SHNL15)", L"Короткие неровности левого рельса на базе 1.5м [мм]"},
    {L"PARAMETER(SHNR02)", L"Короткие неровности правого рельса на базе 0.2м [мм]"},
    {L"PARAMETER(SHNR07)", L"Короткие неровности правого рельса на базе 0.7м [мм]"},
    {L"PARAMETER(SHNR15)", L"Короткие неровности правого рельса на базе 1.5м [мм]"},
    {L"PARAMETER(NER_SHORT_LEFT)", L"ППР: Короткие неровности левого рельса на базе 0.2м [мм]"},
    {L"PARAMETER(NER_MID_LEFT)", L"ППР: Короткие неровности левого рельса на базе 0.7м [мм]"},
    {L"PARAMETER(NER_LONG_LEFT)", L"ППР: Короткие неровности левого рельса на базе 1.5м [мм]"},
    {L"PARAMETER(NER_SHORT_RIGHT)", L"ППР: Короткие неровности правого рельса на базе 0.2м [мм]"},
    {L"PARAMETER(NER_MID_RIGHT)", L"ППР: Короткие неровности правого рельса на базе 0.7м [мм]"},
    {L"PARAMETER(NER_LONG_RIGHT)", L"ППР: Короткие неровности правого рельса на базе 1.5м [мм]"},
    {L"PARAMETER(STEP_VERTICAL_LEFT)", L"Ступеньки вертикальные левые [мм]"},
    {L"PARAMETER(STEP_HORIZONTAL_LEFT)", L"Ступеньки горизонтальные левые [мм]"},
    {L"PARAMETER(STEP_VERTICAL_RIGHT)", L"Ступеньки вертикальные правые [мм]"},
    {L"PARAMETER(STEP_HORIZONTAL_RIGHT)", L"Ступеньки горизонтальные правые [мм]"},
};

// The axle-box accelerations, labelled and named by the registry.
const std::int32_t kRegistryCodes[] = {192, 193, 194, 195, 196, 197};

// These rows have a table of their own since the registry rows come between them and the leading
// ones. A row added here lands at the end of the list, behind the one for code 197.
const Choice kTrailingChoices[] = {
    {L"CAMERA_UNDERCARRIAGE_LEFT", L"Подвагонная камера (левая)"},
    {L"CAMERA_UNDERCARRIAGE_RIGHT", L"Подвагонная камера (правая)"},
};

}  // namespace

// Duplicates are accepted: a pair whose code or label is already present is stored, but a lookup
// by that text still finds the earlier pair. Appending to a deque leaves its other elements in
// place, so references returned by the lookups stay valid after later calls.
void VParameterChoiceList::Add(const std::wstring& code, const std::wstring& label) {
    choices_.emplace_back(code, label);
}

// A linear scan that stops at the first exact match; case, spaces and the unit in brackets all
// count. "Шпалы" gives PARAMETER(SLEEPERS), while the same word with a trailing space finds
// nothing. The result refers into the list and must not be used after the list is gone.
const std::wstring& VParameterChoiceList::FindCode(const std::wstring& label) const {
    for (const auto& [code, text] : choices_)
        if (text == label) return code;
    // The function returns a reference, so a miss needs a string that outlives the call; a local
    // empty one would not. The class gives title_ no other value, and a caller can tell a miss by
    // the empty text.
    return title_;
}

// The same scan by code. Two rows carry PARAMETER(PPR_ZAZOR_LEFT), and the code finds the earlier
// one. Going from the later label, "ППР: Зазор левый [мм]", to its code and back therefore ends at
// the earlier label. PARAMETER(PPR_ZAZOR_RIGHT) behaves in the same way.
const std::wstring& VParameterChoiceList::FindLabel(const std::wstring& code) const {
    for (const auto& [key, label] : choices_)
        if (key == code) return label;
    return title_;
}

// Each call builds a separate list and asks the registry again. The order of the three loops is
// the order of the rows in GetChoices.
VParameterChoiceList BuildParameterChoiceList() {
    VParameterChoiceList list;
    for (const Choice& c : kLeadingChoices) list.Add(c.code, c.label);
    for (std::int32_t code : kRegistryCodes) {
        // The label takes the shape of most fixed rows, a text and then the unit in square
        // brackets: a description D and a unit U give "D [U]". The brackets are written even for
        // an empty unit.
        const std::wstring label =
            (boost::wformat(L"%1% [%2%]") % GetParameterDescription(code) % GetParameterUnit(code)).str();
        // The code holds the registry's name, not the number: a name N gives PARAMETER(N), as in
        // the fixed rows. A name changed in the registry therefore changes the code that FindCode
        // returns.
        list.Add((boost::wformat(L"PARAMETER(%1%)") % GetParameterName(code)).str(), label);
    }
    for (const Choice& c : kTrailingChoices) list.Add(c.code, c.label);
    return list;
}

// Repeated calls return the same object, so references obtained from its lookups stay valid until
// static objects are destroyed at program exit.
const VParameterChoiceList& GetParameterChoiceList() {
    // The registry is first asked when a caller needs the list, not as part of this file's static
    // initialisation. If the build throws, the list counts as not built and the next call tries
    // again.
    static const VParameterChoiceList list(BuildParameterChoiceList());
    return list;
}
