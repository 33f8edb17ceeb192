/*
 * Supplies one table macro that other code expands with two row macros of its own, so a
 * parameter's number, stored block type and texts are written in one place. Here the table becomes
 * an enum of code names; the registry source expands the same table into rows and builds its map
 * from them. Both row macros must accept the argument order of the table, and a change to that
 * order has to reach each pair of them. The table is one logical line joined by backslashes, so a
 * // comment inside it would swallow the entries that follow. The table macro stays defined after
 * this header, because the registry needs it.
 */
#pragma once
// Every parameter code a ride's data set can hold, by the name of its
// registry identifier, with its block type (0: not stored), description and
// unit: the one list that the registry (parameterregistry.*) is built from
// and that code numbers are named by. X(name, code, block type,
// description, unit) takes the identifier from the name; N(name,
// identifier, code, ...) gives one of its own where the name cannot be it:
// entry 0 has none, and the files name both additional corrupt blocks
// CORRUPT_EXT_BLOCK. The texts are kept as the files and programs that
// read them know them: block type 20 stored under both UGON codes, the KN
// descriptions naming the opposite rail, "м/c2" with a Latin c but "м/с2"
// with a Cyrillic one for code 51, "°C" with a Latin C.
#include <cstdint>

// clang-format off
#define TRELVIK_PARAMETER_CODES(X, N) \
    N(UNKNOWN, L"", 0, 0, L"Неизвестный параметр", L"") \
    X(APRINFO, 1, 10, L"Априорная информация", L"") \
    X(APRINFO_2, 2, 229, L"Априорная информация - новый формат", L"") \
    X(SITUATION, 3, 0, L"Ситуация", L"") \
    X(ABS_COORD, 4, 11, L"Абсолютная координата", L"м") \
    X(WAY_COORD, 5, 12, L"Путевая координата", L"км+м") \
    X(CORRUPT, 6, 0, L"Сбои измерений", L"") \
    X(SPEED, 7, 100, L"Скорость вагона", L"км/ч") \
    X(COMMENT, 8, 133, L"Комментарии", L"") \
    X(OPTIONS, 9, 221, L"Настройки", L"") \
    X(DPP, 10, 211, L"Счетчик импульсов ДПП", L"") \
    X(KADR_COUNT, 11, 209, L"Счетчик кадров", L"") \
    X(OVRS2, 12, 16, L"Отступления (v.2)", L"") \
    X(OVRS3, 13, 210, L"Отступления", L"") \
    X(OP_MARKS, 14, 21, L"Метки оператора", L"") \
    X(MAG_ZAZOR, 15, 130, L"Магнитные зазоры", L"") \
    X(UGON_LEFT, 16, 20, L"Угон левого рельса", L"мм") \
    X(UGON_RIGHT, 17, 20, L"Угон правого рельса", L"мм") \
    X(RFID, 18, 159, L"Метки шпал", L"") \
    X(LINE_MARKS, 19, 22, L"Разметка прямых", L"") \
    X(SIDEWAYS, 20, 131, L"Боковые пути", L"") \
    X(HISTORY, 21, 132, L"История операций", L"") \
    X(CURVE_MARKS, 22, 15, L"Кривые", L"") \
    X(MODEL_CURVES, 23, 154, L"Модельные кривые", L"") \
    X(PROF_MARKS, 24, 17, L"Метки профиля", L"") \
    X(CONTROL_AREA, 25, 157, L"Контрольные участки", L"") \
    X(KURS, 26, 101, L"Курсовой угол", L"рад") \
    X(KURS_BACKUP, 27, 156, L"Резервная копия курсового угла", L"рад") \
    X(GRADIENT, 28, 102, L"Уклон", L"‰") \
    X(LEVEL, 29, 103, L"Возвышение", L"мм") \
    X(CURV, 30, 107, L"Кривизна", L"мм") \
    X(WIDTH, 31, 104, L"ШК (стандарт)", L"мм") \
    X(WIDTH_FRONT, 32, 135, L"ШК (спереди/салон)", L"мм") \
    X(WIDTH_BACK, 33, 136, L"ШК (сзади/дизель)", L"мм") \
    X(PIT_LEFT, 34, 106, L"Просадка левая", L"мм") \
    X(PIT_RIGHT, 35, 105, L"Просадка правая", L"мм") \
    X(DIST_SHORT, 36, 108, L"Перекос короткий", L"мм") \
    X(DIST_LONG, 37, 109, L"Перекос длинный", L"мм") \
    X(RICH_LEFT, 38, 111, L"Рихтовка левая", L"мм") \
    X(RICH_RIGHT, 39, 110, L"Рихтовка правая", L"мм") \
    X(TEMP_LEFT, 40, 112, L"Температура левого рельса", L"°C") \
    X(TEMP_RIGHT, 41, 116, L"Температура правого рельса", L"°C") \
    X(ZAZOR_LEFT, 42, 113, L"Зазор левый", L"мм") \
    X(ZAZOR_RIGHT, 43, 117, L"Зазор правый", L"мм") \
    X(MAG_ZAZOR_LEFT, 44, 205, L"Зазор левый (Магнитный датчик)", L"мм") \
    X(MAG_ZAZOR_RIGHT, 45, 206, L"Зазор правый (Магнитный датчик)", L"мм") \
    X(WEAR_LEFT, 46, 114, L"Износ левый", L"мм") \
    X(WEAR_RIGHT, 47, 118, L"Износ правый", L"мм") \
    X(UNI_WEAR_SENSOR, 48, 137, L"Объединенный износ (ПЭВМ-1)", L"мм") \
    X(USK_VERT, 49, 129, L"Ускорение вертикальное", L"м/c2") \
    X(USK_HOR, 50, 128, L"Ускорение горизонтальное", L"м/c2") \
    X(USK_LINEAR, 51, 220, L"Ускорение продольное", L"м/с2") \
    X(LATITUDE, 52, 145, L"Широта", L"") \
    X(LONGITUDE, 53, 146, L"Долгота", L"") \
    X(SHORT_GRADIENT, 54, 127, L"Короткий уклон", L"") \
    X(KN_LEFT, 55, 115, L"Короткие неровности правые", L"") \
    X(KN_RIGHT, 56, 119, L"Короткие неровности левые", L"") \
    X(GPS_TIME, 57, 147, L"Время GPS", L"") \
    X(GPS_LATITUDE, 58, 202, L"Широта GPS", L"") \
    X(GPS_LONGITUDE, 59, 201, L"Долгота GPS", L"") \
    X(GPS_ALTITUDE, 60, 203, L"Возвышение GPS", L"") \
    X(TEST_4, 61, 204, L"Отладочный №4", L"") \
    X(TEST_7, 62, 207, L"Отладочный №7", L"") \
    X(TEST_8, 63, 208, L"Отладочный №8", L"") \
    X(PPR_WAY, 64, 160, L"ППР: Пройденный путь", L"") \
    X(PPR_WIDTH, 65, 161, L"ППР: ШК", L"мм") \
    X(PPR_NAK_LEFT, 66, 162, L"ППР: Наклон левый", L"рад*100") \
    X(PPR_NAK_RIGHT, 67, 163, L"ППР: Наклон правый", L"рад*100") \
    X(PPR_POD_LEFT, 68, 164, L"ППР: Подуклонка левая", L"рад*100") \
    X(PPR_POD_RIGHT, 69, 165, L"ППР: Подуклонка правая", L"рад*100") \
    X(PPR_IZN_LEFT, 70, 166, L"ППР: Износ левый", L"мм") \
    X(PPR_IZN_RIGHT, 71, 167, L"ППР: Износ правый", L"мм") \
    X(PPR_IZN_EXT_LEFT, 72, 212, L"ППР: Износ нерабочей грани левый", L"мм") \
    X(PPR_IZN_EXT_RIGHT, 73, 213, L"ППР: Износ нерабочей грани правый", L"мм") \
    X(PPR_IZN_INT_LEFT, 74, 214, L"ППР: Износ рабочей грани левый", L"мм") \
    X(PPR_IZN_INT_RIGHT, 75, 215, L"ППР: Износ рабочей грани правый", L"мм") \
    X(PPR_IZN_VERT_LEFT, 76, 218, L"ППР: Износ вертикальный левый", L"мм") \
    X(PPR_IZN_VERT_RIGHT, 77, 219, L"ППР: Износ вертикальный правый", L"мм") \
    X(MID_LEVEL, 78, 0, L"Среднее возвышение", L"мм") \
    X(MID_CURV, 79, 0, L"Средняя кривизна", L"мм") \
    X(MID_WIDTH, 80, 0, L"Среднее ШК", L"мм") \
    X(MID_RICH_LEFT, 81, 0, L"Средняя рихтовка левая", L"мм") \
    X(MID_RICH_RIGHT, 82, 0, L"Средняя рихтовка правая", L"мм") \
    X(PROFILE, 83, 0, L"Профиль", L"см") \
    X(UNI_WEAR, 84, 0, L"Износ по упорной нити", L"мм") \
    X(UNI_WEAR_UNLOADED, 85, 0, L"Износ по неупорной нити", L"мм") \
    X(SUM_WEAR, 86, 0, L"Суммарный износ по упорной нити", L"мм") \
    X(EXT_WEAR, 87, 0, L"Износ нерабочей грани по упорной нити", L"мм") \
    X(WIDTH_CORRECTION_WEAR, 88, 0, L"Износ для вычисления поправки ШК", L"мм") \
    X(REDUCED_WEAR_LEFT, 89, 0, L"Приведенный износ левый", L"мм") \
    X(REDUCED_WEAR_RIGHT, 90, 0, L"Приведенный износ правый", L"мм") \
    X(STATISTICS, 91, 0, L"Статистика", L"") \
    X(PLAN, 92, 0, L"План", L"") \
    X(IDEAL_PLAN, 93, 0, L"Идеальный план", L"") \
    X(PLAN_ELEM_LIST, 94, 0, L"Элементы плана", L"") \
    X(DIFF_PROFILE, 95, 0, L"Отклонения от идеального профиля", L"см") \
    X(MODEL_IDEAL_PLAN, 96, 0, L"Идеальный план по модельной разметке", L"") \
    X(PLAN_OFFSET, 97, 0, L"Отклонения от идеального плана", L"см") \
    X(MODEL_PLAN_ELEM_LIST, 98, 0, L"Элементы плана по модельной разметке", L"") \
    X(ANP_REAL, 99, 0, L"Непогашенное ускорение", L"") \
    X(ANP_MODEL_PSP, 100, 0, L"Непогашенное ускорение модель пасп.", L"") \
    X(JAGGY_ACCELERATION_HORIZONTAL, 101, 0, L"Ускорение горизонтальное (по неровностям)", L"") \
    X(JAGGY_ACCELERATION_VERTICAL, 102, 0, L"Ускорение вертикальное (по неровностям)", L"") \
    X(JAGGY_PROFILE, 103, 0, L"Неровности профиля", L"см") \
    X(LEVEL_ZLINE, 104, 0, L"Нулевая линия по уровню", L"") \
    X(PROFILE_SLOPE_ELEMENT, 105, 0, L"Уклон на элементе", L"") \
    X(PROFILE_SLOPE_KM, 106, 0, L"Уклон на километре", L"") \
    X(PROFILE_SLOPE_PK, 107, 0, L"Уклон на пикете", L"") \
    X(PROFILE_SLOPE_HPK, 108, 0, L"Уклон на половине пикета", L"") \
    X(PROFILE_SLOPE_FICTION, 109, 0, L"Уклон для вычисления неровностей", L"") \
    X(MODEL_PLAN_OFFSET, 110, 0, L"Отклонения от идеального плана (пасп.)", L"см") \
    X(LINES, 111, 0, L"Прямые", L"") \
    X(JAGGY_PLAN, 112, 0, L"Неровности плана", L"мм") \
    X(APROX_PROFILE, 113, 0, L"Идеальный профиль", L"") \
    X(COURSE, 114, 0, L"Курс (скорректированный)", L"") \
    X(COURSE_LEFT, 115, 0, L"Курс (по левой рихтовке)", L"") \
    X(COURSE_RIGHT, 116, 0, L"Курс (по правой рихтовке)", L"") \
    X(IDEAL_COURSE, 117, 0, L"Курс (идеальный)", L"") \
    X(CURV_FROM_KURS, 118, 0, L"Кривизна из курса", L"") \
    X(MID_CURV_FROM_KURS, 119, 0, L"Среднее кривизны из курса", L"") \
    X(AWMA_CURV, 120, 0, L"AWMA кривизны", L"") \
    X(AWMA_LEVEL, 121, 0, L"AWMA уровня", L"") \
    X(AWMA_CURV_LOW, 122, 0, L"AWMA кривизны без учета скоростных поездов", L"") \
    X(AWMA_LEVEL_LOW, 123, 0, L"AWMA уровня без учета скоростных поездов", L"") \
    X(DIFF_LEVEL, 124, 0, L"Отклонения уровня от разметки", L"") \
    X(DIFF_LEVEL_MODEL, 125, 0, L"Отклонения уровня от разметки модели", L"") \
    X(JAGGY_PROFILE_OVERSTEP, 126, 0, L"Сверхнормативные неровности профиля", L"") \
    X(JAGGY_PLAN_OVERSTEP, 127, 0, L"Сверхнормативные неровности плана", L"") \
    X(ACCELERATION_HORIZONTAL_OVERSTEP, 128, 0, L"Горизонтальные ускорения вызванные неровностями", L"") \
    X(ACCELERATION_VERTICAL_OVERSTEP, 129, 0, L"Вертикальные ускорения вызванные неровностями", L"") \
    X(DIFF_WIDTH_OVERSTEP, 130, 0, L"Ослабленные скрепления", L"") \
    X(DIFF_WIDTH, 131, 0, L"РШК", L"") \
    X(NSHAB_SDMI, 132, 0, L"Параметр Nshab для СДМИ", L"") \
    X(ZSHP_SDMI, 133, 0, L"Параметр Zshp для СДМИ", L"") \
    X(KRIV_L_SDMI, 134, 0, L"Параметр Kriv_l для СДМИ", L"") \
    X(KRIV_R_SDMI, 135, 0, L"Параметр Kriv_r для СДМИ", L"") \
    X(KRIV_L_F_SDMI, 136, 0, L"Параметр Kriv_l_f для СДМИ", L"") \
    X(KRIV_R_F_SDMI, 137, 0, L"Параметр Kriv_r_f для СДМИ", L"") \
    X(BALLAST_DEPTH_PERCENT, 138, 0, L"Процент заполнения шпальных ящиков", L"") \
    X(CURVE_SECTIONS, 139, 0, L"Участки кривых", L"") \
    X(LEVEL_WEIGHT, 140, 0, L"Весовой коэффициент для разметки уровня", L"") \
    X(WEIGHTED_LEVEL, 141, 0, L"Взвешенный уровень", L"") \
    X(CANTING_LEFT_OVERSTEPS, 142, 0, L"Подуклонка левая (отступления)", L"") \
    X(CANTING_RIGHT_OVERSTEPS, 143, 0, L"Подуклонка правая (отступления)", L"") \
    X(EQUIVALENT_CONICITY_OVERSTEP, 144, 0, L"Эквивалентная конусность (отступления)", L"") \
    X(PR_NGR_AREAS, 145, 0, L"Характеристики ПР/НПК по участкам пути", L"") \
    X(CLIMBING_SPEED, 146, 0, L"Скорость подъема колеса", L"") \
    X(PSI_REAL, 147, 0, L"Скорость нарастания непогашенного ускорения", L"") \
    X(WAY_MARKERS, 148, 0, L"Метки на пути", L"") \
    X(WAY_MARKERS_DEVIATION, 149, 0, L"Оклонения метки от априорного положения", L"") \
    X(EXT_WEAR_LEFT_OVERSTEPS, 150, 0, L"Боковой износ нерабочей грани левый (отступления)", L"") \
    X(EXT_WEAR_RIGHT_OVERSTEPS, 151, 0, L"Боковой износ нерабочей грани правый (отступления)", L"") \
    X(BALLAST_ARM_LEFT_OVERSTEPS, 152, 0, L"Плечо балластной призмы левое (отступления)", L"") \
    X(BALLAST_ARM_RIGHT_OVERSTEPS, 153, 0, L"Плечо балластной призмы правое (отступления)", L"") \
    X(BALLAST_DEPTH_OVERSTEP, 154, 0, L"Глубина заполнения шпальных ящиков (отступления)", L"") \
    X(CONTROL_SECTION_OVERSTEP, 155, 0, L"Контрольные участки", L"") \
    X(CORRUPT_BLOCK, 156, 13, L"Основной блок отбраковок", L"") \
    X(HAND_CORRUPT_BLOCK, 157, 158, L"Основной блок ручных отбраковок", L"") \
    X(CORRUPT_EXT_BLOCK, 158, 216, L"Дополнительный блок отбраковок", L"") \
    N(HAND_CORRUPT_EXT_BLOCK, L"CORRUPT_EXT_BLOCK", 159, 217, L"Дополнительный блок ручных отбраковок", L"") \
    X(SHNL02, 160, 222, L"Короткие неровности левого рельса на базе 0.2м", L"мм") \
    X(SHNR02, 161, 223, L"Короткие неровности правого рельса на базе 0.2м", L"мм") \
    X(SHNL07, 162, 224, L"Короткие неровности левого рельса на базе 0.7м", L"мм") \
    X(SHNR07, 163, 225, L"Короткие неровности правого рельса на базе 0.7м", L"мм") \
    X(SHNL15, 164, 226, L"Короткие неровности левого рельса на базе 1.5м", L"мм") \
    X(SHNR15, 165, 227, L"Короткие неровности правого рельса на базе 1.5м", L"мм") \
    X(PICTURES, 166, 228, L"Изображения подвагонных камер", L"") \
    X(PPR_GRAPH, 167, 285, L"Диаграммы поперечных сечений рельса", L"") \
    X(PPR_FILE_CODE, 168, 230, L"ППР: Код файла", L"") \
    X(PPR_KADR_CODE, 169, 231, L"ППР: Код кадра", L"") \
    X(PPR_DPP, 170, 232, L"ППР: ДПП", L"") \
    X(RAIL_SWITCHES, 171, 0, L"Стрелки (износ рамного рельса)", L"") \
    X(RAIL_LEN_LEFT, 172, 233, L"Длина рельса (левая нить)", L"м") \
    X(RAIL_LEN_RIGHT, 173, 234, L"Длина рельса (правая нить)", L"м") \
    X(RAILS_LEFT, 174, 0, L"Рельсы (левая нить)", L"") \
    X(RAILS_RIGHT, 175, 0, L"Рельсы (правая нить)", L"") \
    X(COMPLEX_JOINTS, 176, 237, L"Комплексная оценка стыка", L"") \
    X(SLEEPER_LIST, 177, 0, L"Состояние балласта", L"") \
    X(GPS_STATUS, 178, 235, L"Статус СНС", L"") \
    X(TIMESTAMP, 179, 0, L"Отметки времени", L"с") \
    X(TILT, 180, 0, L"Крен тележки", L"") \
    X(USK_SUMMARY, 181, 0, L"Модуль суммарного ускорения кузова", L"м/c2") \
    X(SUMMARY_ACCELERATION_OVERSTEPS, 182, 0, L"Превышения порога модуля суммарного ускорения кузова", L"") \
    X(USK_INTEGRAL, 183, 0, L"Полное ускорение кузова", L"м/c2") \
    X(COMFORT_INDICATOR_DISCRETE, 184, 0, L"Показатель комфорта при дискретных событиях", L"") \
    X(COMFORT_INDICATOR_DISCRETE_OVERSTEPS, 185, 0, L"Превышения порога показателя комфорта при дискретных событиях", L"") \
    X(KREN, 186, 236, L"Гироскопный крен", L"рад") \
    X(TANGAGE, 187, 282, L"Гироскопный тангаж", L"рад") \
    X(MID_LEVEL_HS, 188, 0, L"Среднее возвышение для скоростных поездов", L"мм") \
    X(MID_CURV_HS, 189, 0, L"Средняя кривизна для скоростных поездов", L"мм") \
    X(JOINT_DEFECTS, 190, 238, L"Дефекты стыков", L"") \
    X(HEADER_ADDON, 191, 239, L"Дополнительный блок строковых параметров", L"") \
    X(USK_BUKS_X_LEFT, 192, 240, L"Ускорения на буксе по оси X (левая нить)", L"м/c2") \
    X(USK_BUKS_Y_LEFT, 193, 241, L"Ускорения на буксе по оси Y (левая нить)", L"м/c2") \
    X(USK_BUKS_Z_LEFT, 194, 242, L"Ускорения на буксе по оси Z (левая нить)", L"м/c2") \
    X(USK_BUKS_X_RIGHT, 195, 243, L"Ускорения на буксе по оси X (правая нить)", L"м/c2") \
    X(USK_BUKS_Y_RIGHT, 196, 244, L"Ускорения на буксе по оси Y (правая нить)", L"м/c2") \
    X(USK_BUKS_Z_RIGHT, 197, 245, L"Ускорения на буксе по оси Z (правая нить)", L"м/c2") \
    X(USK_BUKS_SUM_LEFT, 198, 0, L"Ускорение на буксе лев. рельса, приведенное", L"м/c2") \
    X(USK_BUKS_SUM_RIGHT, 199, 0, L"Ускорение на буксе прав. рельса, приведенное", L"м/c2") \
    X(IMPULSE_LEFT_OVERSTEP02, 200, 0, L"Импульсные неровности левые 0.2 м", L"мм") \
    X(IMPULSE_RIGHT_OVERSTEP02, 201, 0, L"Импульсные неровности правые 0.2 м", L"мм") \
    X(IMPULSE_LEFT_OVERSTEP07, 202, 0, L"Импульсные неровности левые 0.7 м", L"мм") \
    X(IMPULSE_RIGHT_OVERSTEP07, 203, 0, L"Импульсные неровности правые 0.7 м", L"мм") \
    X(IMPULSE_LEFT_OVERSTEP10, 204, 0, L"Импульсные неровности левые 1.0 м", L"мм") \
    X(IMPULSE_RIGHT_OVERSTEP10, 205, 0, L"Импульсные неровности правые 1.0 м", L"мм") \
    X(IMPULSE_LEFT_OVERSTEP15, 206, 0, L"Импульсные неровности левые 1.5 м", L"мм") \
    X(IMPULSE_RIGHT_OVERSTEP15, 207, 0, L"Импульсные неровности правые 1.5 м", L"мм") \
    X(RAIL_JAGGY_KM_LIST, 208, 0, L"Покилометровые характеристики коротких неровностей", L"") \
    X(TRACKMEASURE, 209, 246, L"Путеизмерительная лента", L"") \
    X(STEP_VERTICAL_LEFT, 210, 247, L"Ступенька вертикальная левая", L"мм") \
    X(STEP_VERTICAL_RIGHT, 211, 248, L"Ступенька вертикальная правая", L"мм") \
    X(STEP_HORIZONTAL_LEFT, 212, 249, L"Ступенька горизонтальная левая", L"мм") \
    X(STEP_HORIZONTAL_RIGHT, 213, 250, L"Ступенька горизонтальная правая", L"мм") \
    X(NER_SHORT_LEFT, 214, 251, L"Короткие неровности на левой нити", L"мм") \
    X(NER_SHORT_RIGHT, 215, 252, L"Короткие неровности на правой нити", L"мм") \
    X(NER_MID_LEFT, 216, 253, L"Средние неровности на левой нити", L"мм") \
    X(NER_MID_RIGHT, 217, 254, L"Средние неровности на правой нити", L"мм") \
    X(NER_LONG_LEFT, 218, 255, L"Длинные неровности на левой нити", L"мм") \
    X(NER_LONG_RIGHT, 219, 256, L"Длинные неровности на правой нити", L"мм") \
    X(LSF_NAME_LEFT, 220, 257, L"Код lsf для левого борта", L"") \
    X(LSF_INDEX_LEFT, 221, 259, L"Номер кадра lsf для левого борта", L"") \
    X(LSF_NAME_RIGHT, 222, 260, L"Код lsf для правого борта", L"") \
    X(LSF_INDEX_RIGHT, 223, 261, L"Номер кадра lsf для правого борта", L"") \
    X(ZEROLINE_PLAN, 224, 262, L"Нулевая линия на плане", L"") \
    X(ZEROLINE_LEVEL, 225, 263, L"Нулевая линия на уровне", L"") \
    X(ZEROLINE_RICH_LEFT, 226, 264, L"Нулевая линия на левой рихтовке", L"") \
    X(ZEROLINE_RICH_RIGHT, 227, 265, L"Нулевая линия на правой рихтовке", L"") \
    X(REPAIR_ESTIMATION, 228, 266, L"Результат оценки ремонта", L"") \
    X(BALLAST_ARM_LEFT, 229, 267, L"Плечо балластной призмы, левый канал", L"") \
    X(BALLAST_ARM_RIGHT, 230, 268, L"Плечо балластной призмы, правый канал", L"") \
    X(SLEEPER_BOX_DEPTH_LEFT, 231, 269, L"Глубина заполнения шпальных ящиков, левый канал", L"") \
    X(SLEEPER_BOX_DEPTH_RIGHT, 232, 270, L"Глубина заполнения шпальных ящиков, правый канал", L"") \
    X(RKV_LEFT, 233, 271, L"Датчик РК, вертикальная составляющая, левый", L"") \
    X(RKV_RIGHT, 234, 272, L"Датчик РК, вертикальная составляющая, правый", L"") \
    X(BK_LEFT, 235, 273, L"Датчик БК, левый", L"") \
    X(BK_RIGHT, 236, 274, L"Датчик БК, правый", L"") \
    X(BEACONS_LEFT, 237, 275, L"Сдвижка маячных меток, левый канал", L"") \
    X(BEACONS_RIGHT, 238, 276, L"Сдвижка маячных меток, правый канал", L"") \
    X(SLEEPERS, 239, 277, L"Шпалы", L"") \
    X(ACTIVE_WIDTH, 240, 0, L"Ширина колеи", L"мм") \
    X(RA_SYSCOORD, 241, 278, L"Системная координата МДК", L"") \
    X(PPR_ZAZOR_LEFT, 242, 279, L"Зазор левый (ППР)", L"мм") \
    X(PPR_ZAZOR_RIGHT, 243, 280, L"Зазор правый (ППР)", L"мм") \
    X(EQUIVALENT_CONICITY, 244, 281, L"Эквивалентная конусность", L"") \
    X(LOCAL_TIME, 245, 283, L"Время импорта измерения", L"") \
    X(RIDE_TIME, 246, 284, L"Время в кадре (от ПЭВМ-1)", L"") \
    X(AXIOM_AX, 247, 286, L"Аксиома (AX)", L"") \
    X(AXIOM_AY, 248, 287, L"Аксиома (AY)", L"") \
    X(AXIOM_AZ, 249, 288, L"Аксиома (AZ)", L"") \
    X(AXIOM_SDAX, 250, 289, L"Аксиома (SDAX)", L"") \
    X(AXIOM_SDAY, 251, 290, L"Аксиома (SDAY)", L"") \
    X(AXIOM_SDAZ, 252, 291, L"Аксиома (SDAZ)", L"") \
    X(AXIOM_SPEED, 253, 292, L"Аксиома (скорость)", L"") \
    X(PPR_TEMP_LEFT, 254, 293, L"Температура левого рельса (ППР)", L"°C") \
    X(PPR_TEMP_RIGHT, 255, 294, L"Температура правого рельса (ППР)", L"°C") \
    X(RAIL_MOVEMENT, 256, 0, L"Угон плетей бесстыкового пути (по обеим нитям)", L"") \
    X(RA_ZAZOR_LEFT, 257, 295, L"Зазор Радиоавионика, левая нить", L"мм") \
    X(RA_ZAZOR_RIGHT, 258, 296, L"Зазор Радиоавионика, правая нить", L"мм") \
    X(RA_TEMP_LEFT, 259, 297, L"Температура Радиоавионика, левая нить", L"°C") \
    X(RA_TEMP_RIGHT, 260, 298, L"Температура Радиоавионика, правая нить", L"°C") \
    X(RA_PICTURES, 261, 299, L"Изображения подвагонных камер (Радиоавионика)", L"") \
    X(JOINTS_LEFT, 262, 0, L"Стыки, левая нить", L"мм") \
    X(JOINTS_RIGHT, 263, 0, L"Стыки, правая нить", L"мм") \
    X(RA_RAILGAP, 264, 300, L"Стыки (Радиоавионика)", L"") \
    X(ZAZOR_LEFT_FROM_CONFIG, 265, 0, L"Зазор левый, по настройкам комплекса", L"мм") \
    X(ZAZOR_RIGHT_FROM_CONFIG, 266, 0, L"Зазор правый, по настройкам комплекса", L"мм")
// clang-format on

// The codes by name: pcode::ABS_COORD is 4.
namespace pcode {
// Keeps the first two arguments of an X entry and lets the variadic part absorb block type,
// description and unit, so X(SPEED, 7, 100, ...) leaves "SPEED = 7,". The comma belongs to the
// expansion because the table puts none between its entries; the one left after the last entry is
// allowed in an enum. Since name is used here without #, a macro of the same spelling defined
// before this header would be expanded first and change or break the enumerator.
#define TRELVIK_PARAMETER_CODE_NAME(name, code, ...) name = code,
// The N form has the registry identifier between name and code, so it needs its own parameter here
// to be dropped; with the X macro the string would land in the place of the code.
// N(HAND_CORRUPT_EXT_BLOCK, L"CORRUPT_EXT_BLOCK", 159, ...) thus gives HAND_CORRUPT_EXT_BLOCK =
// 159, a name distinct from CORRUPT_EXT_BLOCK = 158 even though both carry the same identifier
// text.
#define TRELVIK_PARAMETER_CODE_OWN_NAME(name, identifier, code, ...) name = code,
// The enum is unscoped with a fixed 32-bit type, so its names convert without a cast to the
// std::int32_t codes that the registry functions take, and the namespace keeps short names such as
// LINES or PLAN out of the global scope. Two entries of one name fail to compile here, but two
// entries of one number do not: both names would get the same value and the registry would hold
// just the earlier row. A new entry therefore needs a number not yet used in the table. Each
// number is written out, so moving an entry does not renumber the others.
enum : std::int32_t { TRELVIK_PARAMETER_CODES(TRELVIK_PARAMETER_CODE_NAME, TRELVIK_PARAMETER_CODE_OWN_NAME) };
#undef TRELVIK_PARAMETER_CODE_NAME
#undef TRELVIK_PARAMETER_CODE_OWN_NAME
}  // namespace pcode
