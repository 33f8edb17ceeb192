/*
 * Holds the settings of a ride's evaluation as one constant table and answers a few questions
 * about them. Each row gives an option's name, default, dialog group and label, plus a
 * semicolon-separated list of choices where the value is not free. Both constructors add the table
 * first; the one with a path then loads the file over it, and the destructor writes the set back.
 * The norm document is looked up and compared by hash, the coordinate corrections by name and
 * text. Renaming an option or a choice therefore means changing its row and the query that reads
 * it together.
 */
#include "baselib/detectoptions.h"

namespace detect_options {
// The groups, as the settings dialog titles its pages.
constexpr const wchar_t* kModes = L"Режимы расшифровки";
// The two rows of this group differ in their choices: ENABLE_PRJ takes yes or no, while
// ENABLE_TPLUS starts at "авто", so code that reads it has a third value to handle.
constexpr const wchar_t* kModesKz = L"Режимы расшифровки (Казахстан)";
// PASSPORT and PASSPORT_PRIORITY each offer a "нет" of their own, with a small letter, next to
// three yes/no rows. Code that compares a value has to use the spelling of the row it asks.
constexpr const wchar_t* kZeroLines = L"Нулевые линии";
// Two spellings of "no" meet in this group: the band policies take "нет" from kBandPolicies,
// whereas yes/no rows such as SAVE_POLICY_R4E use "Нет". A default has to be spelled as its own
// list spells it.
constexpr const wchar_t* kDiagram = L"Графическая диаграмма";
// None of these rows is a yes/no switch: each picks one source or channel by its text. The choices
// are not the same for all: WIDTH_SOURCE offers "авто" and starts there, while ZAZOR_SOURCE has no
// such choice and starts at "стандарт".
constexpr const wchar_t* kSources = L"Источники данных";
// Every row of this group is a yes/no switch that starts at "Да", so a set without a file has all
// of them on. The sources of one quantity are switched separately: USE_ZAZOR_LEFT,
// USE_ZAZOR_LEFT_PPR and USE_ZAZOR_LEFT_RA are three independent options, and turning one off
// leaves the values of the other two as they were.
constexpr const wchar_t* kChannels = L"Каналы измерений";
// ENABLE_COORDINATES_CORRECTION starts at "Да", but the RFID and GPS rows both start at "Нет", so
// by default the correction is enabled with neither of these two sources chosen.
// MAX_SWITCH_CORRECTION_DISTANCE has no list of choices; its value is a number of metres kept as
// text.
constexpr const wchar_t* kBinding = L"Привязка пикетажа";
// These four rows hold numbers as text, with a point before the decimals and no list of choices.
// The widening threshold has to stay above the narrowing one: with the defaults, a width of 1520
// lies between 1510.0 and 1548.0 and so passes neither.
constexpr const wchar_t* kExpress = L"Экспресс оценка";
// The two RA_COORD_OFFSET rows keep one offset for each sign of the speed. Both start at 0 and
// have no list, so a value for one direction has to be entered apart from the other.
constexpr const wchar_t* kMeasuring = L"Измерения";
// Five rows of this group start empty, since their values belong to one car or one shift: VPS,
// VPS_NUMBER, VPS_EKASUI, CHIEF and ACCOMPANIED. Readers must expect empty text there; for
// instance APPEND_VPS_TO_FILENAME starts at "Да" while the name to append is still empty.
constexpr const wchar_t* kCar = L"Параметры ДС";
// Being in this group does not mean being off: FORCE_SUMMARY_WEAR, JOINT_CALCULATOR and
// EXPAND_VISIBLE_RANGE start at "Да", the other six rows at "Нет".
constexpr const wchar_t* kExperimental = L"Экспериментальные";
// Which bands of the diagram are saved or printed.
constexpr const wchar_t* kBandPolicies =
    L"все;с отступлениями;с неудовлетворительной оценкой;с ограничениями скорости;нет";
// Shared by ZAZOR_SOURCE and TEMPERATURE_SOURCE, so a choice added here appears for both.
// PICTURE_SOURCE has a shorter list of its own because it does not offer "ППР".
constexpr const wchar_t* kStandardPprRa = L"стандарт;ППР;Радиоавионика";

// One row an option, in the order of the file and of the dialog.
constexpr VOptionRow kRows[] = {
    {L"INSTRUCTION", L"ЦДИ-436/р", kModes, L"Инструкция", L"ЦДИ-436/р;ЦП-617"},
    {L"SHOW_PASSPORT_WARNINGS", L"Да", kModes, L"Выводить предупреждение об ошибках в паспорте", kYesNo},
    {L"DISABLE_ALL_DETECTORS", L"Нет", kModes, L"Отключить оценку всех отступлений", kYesNo},
    {L"DETECT_ZERO_ZAZOR", L"Да", kModes, L"Оценка слитых зазоров", kYesNo},
    {L"SHOW_WEAR_OVER_15MM", L"Да", kModes, L"Выводить износ более 15 мм как близкий к предельному", kYesNo},
    {L"APPLY_PLAN_PROFILE_OVERSTEPS", L"Нет", kModes, L"Учитывать ускорения, вызванные длинными неровностями", kYesNo},
    {L"JAGGY_PLAN_ON_CURVES", L"Нет", kModes, L"Вычислять длинные неровности в плане на кривых", kYesNo},
    {L"USE_PDB", L"Да", kModes, L"Учитывать участки ПДБ", kYesNo},
    {L"LST_ANP_NORMA", L"0.7", kModes,
     L"Норматив Анп для поездов типа Ласточка на кривых радиусом более 400 м (482/р)", L"0.7;0.9"},
    {L"ENABLE_1291", L"Да", kModes, L"Учитывать распоряжение 1291/р", kYesNo},
    {L"KM_WEIGHT_KVLP_STYLE", L"Нет", kModes, L"Приводить первый и последний километр к стандартной длине", kYesNo},
    {L"ENABLE_PRJ", L"Да", kModesKz, L"Ограничения ПРЖ", kYesNo},
    {L"ENABLE_TPLUS", L"авто", kModesKz, L"Ограничения рихтовки в летний период", kYesNoAuto},
    {L"PASSPORT", L"автоматический выбор", kZeroLines,
     L"Паспорт", L"кривые ДИ;кривые ЕКАСУИ;кривые ЗЕМТ-7;автоматический выбор;нет"},
    {L"PASSPORT_PRIORITY", L"средний", kZeroLines, L"Приоритет паспорта", L"нет;низкий;средний;высокий;безусловный"},
    {L"ZERO_LINE_CHECK_ANGLE", L"Да", kZeroLines, L"Контроль угла поворота", kYesNo},
    {L"ZERO_LINE_CHECK_RADIUS_FOR_LEVEL", L"Да", kZeroLines,
     L"Контроль радиусов на смежных участках постоянного возвышения", kYesNo},
    {L"ZERO_LINE_CHECK_DIFF_LEVEL", L"Да", kZeroLines, L"Контроль площади под графиком уровня", kYesNo},
    {L"SAVE_POLICY_GEOMETRY", L"все", kDiagram, L"Сохранять ленты ГРК", kBandPolicies},
    {L"SAVE_POLICY_EXTRA", L"все", kDiagram, L"Сохранять ленты доп. параметров", kBandPolicies},
    {L"SAVE_POLICY_EXTRA_2330", L"все", kDiagram, L"Сохранять ленты доп. параметров (ИСХ-2330)", kBandPolicies},
    {L"SAVE_POLICY_EXTRA_EXPERIMENT", L"нет", kDiagram,
     L"Сохранять ленты доп. параметров (эксперимент)", kBandPolicies},
    {L"SAVE_POLICY_R4E", L"Нет", kDiagram, L"Сохранять ленты в r4e", kYesNo},
    {L"PRINT_POLICY_GEOMETRY", L"все", kDiagram, L"Печатать ленты ГРК", kBandPolicies},
    {L"PRINT_POLICY_EXTRA", L"все", kDiagram, L"Печатать ленты доп. параметров", kBandPolicies},
    {L"PRINT_POLICY_EXTRA_2330", L"все", kDiagram, L"Печатать ленты доп. параметров (ИСХ-2330)", kBandPolicies},
    {L"PRINT_POLICY_EXTRA_EXPERIMENT", L"нет", kDiagram,
     L"Печатать ленты доп. параметров (эксперимент)", kBandPolicies},
    {L"FORCE_GREYSCALE_PRINTING", L"Да", kDiagram, L"Печать в оттенках серого", kYesNo},
    {L"SCALE", L"основной", kDiagram, L"Масштаб", L"основной;дополнительный 1;дополнительный 2"},
    {L"SHOW_OPERATOR_MARKS", L"Нет", kDiagram, L"Отображать метки оператора", kYesNo},
    {L"SHOW_DEGREE1_GEOMETRY", L"Нет", kDiagram, L"Отображать отступления 1-й степени на диаграмме ГРК", kYesNo},
    {L"INVERSE_CANTING", L"Нет", kDiagram, L"Инвертировать ось Y на графике подуклонки", kYesNo},
    {L"SHOW_INVALID_COORD", L"Нет", kDiagram, L"Показывать участки выходящие за пределы направления", kYesNo},
    {L"PORTRAIT_ORIENTATION_SPLITTED_PDF", L"Нет", kDiagram, L"Портретная ориентация ГД (по километрам)", kYesNo},
    {L"PORTRAIT_ORIENTATION_SINGLE_PDF", L"Нет", kDiagram, L"Портретная ориентация ГД (объединенная)", kYesNo},
    {L"PORTRAIT_ORIENTATION_TMP", L"Да", kDiagram, L"Портретная ориентация ГД (в r4e)", kYesNo},
    {L"SHOW_PK_CORRUPT", L"Нет", kDiagram,
     L"Выводить сообщения о сбоях на пикете (если сбойных кадров более 50%)", kYesNo},
    {L"SHOW_CONTROL_SECTION_VALUES", L"Да", kDiagram, L"Показывать значения на контрольных участках", kYesNo},
    {L"SHOW_CONTROL_SECTION_SKO", L"Нет", kDiagram, L"Выводить СКО шаблона и уровня на контрольных участках", kYesNo},
    {L"SHOW_EXCLUDED_ANP_HORIZONTAL", L"Нет", kDiagram,
     L"Выводить Аг не включенные в оценку из-за наличия Анп с более строгим ограничением", kYesNo},
    {L"SHOW_ACCELERATION_HORIZONTAL_GRAPH", L"Да", kDiagram,
     L"Выводить график горизонтальных ускорений, вызванных длинными неровностями", kYesNo},
    {L"SHOW_FALLBACK_OVERSTEPS", L"Нет", kDiagram, L"Выводить информацию об отключённых каналах измерений", kYesNo},
    {L"SHOW_CORRUPT_GRAPH", L"Да", kDiagram, L"Отображать график на участках сбоев", kYesNo},
    {L"SHOW_SECONDARY_WEAR", L"по нерабочей грани", kDiagram,
     L"Отображать дополнительный график износа", L"суммарный;по нерабочей грани;Нет"},
    {L"MARK_AS_DUPLICATE", L"Нет", kDiagram, L"Помечать как дубликат", kYesNo},
    {L"SHOW_EXTRA_PENALTY", L"Да", kDiagram, L"Выводить баллы за дополнительные параметры на основной ГД", kYesNo},
    {L"PAGE_SORTING", L"на нарастание пикетажа", kDiagram,
     L"Сортировка страниц в едином документе PDF", L"без сортировки;на нарастание пикетажа;на убывание пикетажа"},
    {L"LARGE_LEFT_MARGIN", L"Нет", kDiagram, L"Оставлять пустое место слева", kYesNo},
    {L"WIDTH_SOURCE", L"авто", kSources, L"ШК", L"стандарт;спереди;сзади;ППР;авто"},
    {L"WEAR_SOURCE", L"ППР по рабочей грани", kSources, L"Износ", kWearSources},
    {L"ZAZOR_SOURCE", L"стандарт", kSources, L"Зазоры", kStandardPprRa},
    {L"TEMPERATURE_SOURCE", L"стандарт", kSources, L"Температура", kStandardPprRa},
    {L"PICTURE_SOURCE", L"стандарт", kSources, L"Изображения подвагонной камеры", L"стандарт;Радиоавионика"},
    {L"PLAN_TRUSTED_DATA", L"кривизна", kSources,
     L"Опорный канал для измерений параметров в плане", L"кривизна;уровень;рихтовка левая;рихтовка правая"},
    {L"USE_CURV", L"Да", kChannels, L"Кривизна", kYesNo},
    {L"USE_COURSE", L"Да", kChannels, L"Курс", kYesNo},
    {L"USE_PIT_LEFT", L"Да", kChannels, L"Просадка левая", kYesNo},
    {L"USE_PIT_RIGHT", L"Да", kChannels, L"Просадка правая", kYesNo},
    {L"USE_WIDTH", L"Да", kChannels, L"ШК", kYesNo},
    {L"USE_WIDTH_FRONT", L"Да", kChannels, L"ШК спереди", kYesNo},
    {L"USE_WIDTH_BACK", L"Да", kChannels, L"ШК сзади", kYesNo},
    {L"USE_WIDTH_PPR", L"Да", kChannels, L"ШК ППР", kYesNo},
    {L"USE_RICH_LEFT", L"Да", kChannels, L"Рихтовка левая", kYesNo},
    {L"USE_RICH_RIGHT", L"Да", kChannels, L"Рихтовка правая", kYesNo},
    {L"USE_LEVEL", L"Да", kChannels, L"Уровень", kYesNo},
    {L"USE_WEAR_LEFT", L"Да", kChannels, L"Износ левый", kYesNo},
    {L"USE_WEAR_RIGHT", L"Да", kChannels, L"Износ правый", kYesNo},
    {L"USE_WEAR_LEFT_PPR", L"Да", kChannels, L"Износ левый ППР", kYesNo},
    {L"USE_WEAR_RIGHT_PPR", L"Да", kChannels, L"Износ правый ППР", kYesNo},
    {L"USE_WEAR_INT_LEFT_PPR", L"Да", kChannels, L"Износ рабочей грани левый ППР", kYesNo},
    {L"USE_WEAR_INT_RIGHT_PPR", L"Да", kChannels, L"Износ рабочей грани правый ППР", kYesNo},
    {L"USE_WEAR_EXT_LEFT_PPR", L"Да", kChannels, L"Износ нерабочей грани левый ППР", kYesNo},
    {L"USE_WEAR_EXT_RIGHT_PPR", L"Да", kChannels, L"Износ нерабочей грани правый ППР", kYesNo},
    {L"USE_CANTING_LEFT_PPR", L"Да", kChannels, L"Подуклонка левая ППР", kYesNo},
    {L"USE_CANTING_RIGHT_PPR", L"Да", kChannels, L"Подуклонка правая ППР", kYesNo},
    {L"USE_NPK_LEFT_PPR", L"Да", kChannels, L"Наклон поверхности катания левый ППР", kYesNo},
    {L"USE_NPK_RIGHT_PPR", L"Да", kChannels, L"Наклон поверхности катания правый ППР", kYesNo},
    {L"USE_ZAZOR_LEFT_PPR", L"Да", kChannels, L"Зазор левый ППР", kYesNo},
    {L"USE_ZAZOR_RIGHT_PPR", L"Да", kChannels, L"Зазор правый ППР", kYesNo},
    {L"USE_ZAZOR_LEFT", L"Да", kChannels, L"Зазор левый", kYesNo},
    {L"USE_ZAZOR_RIGHT", L"Да", kChannels, L"Зазор правый", kYesNo},
    {L"USE_MAG_ZAZOR_LEFT", L"Да", kChannels, L"Зазор левый (магнитный)", kYesNo},
    {L"USE_MAG_ZAZOR_RIGHT", L"Да", kChannels, L"Зазор правый (магнитный)", kYesNo},
    {L"USE_ZAZOR_LEFT_RA", L"Да", kChannels, L"Зазор левый РА", kYesNo},
    {L"USE_ZAZOR_RIGHT_RA", L"Да", kChannels, L"Зазор правый РА", kYesNo},
    {L"USE_TEMP_LEFT", L"Да", kChannels, L"Температура левая", kYesNo},
    {L"USE_TEMP_RIGHT", L"Да", kChannels, L"Температура правая", kYesNo},
    {L"USE_PPR_TEMP_LEFT", L"Да", kChannels, L"Температура левая (ППР)", kYesNo},
    {L"USE_PPR_TEMP_RIGHT", L"Да", kChannels, L"Температура правая (ППР)", kYesNo},
    {L"USE_RA_TEMP_LEFT", L"Да", kChannels, L"Температура левая (РА)", kYesNo},
    {L"USE_RA_TEMP_RIGHT", L"Да", kChannels, L"Температура правая (РА)", kYesNo},
    {L"USE_RAIL_LENGTH_LEFT", L"Да", kChannels, L"Длина рельса левая", kYesNo},
    {L"USE_RAIL_LENGTH_RIGHT", L"Да", kChannels, L"Длина рельса правая", kYesNo},
    {L"USE_RFID", L"Да", kChannels, L"RFID метки", kYesNo},
    {L"USE_SWITCHES_LEFT", L"Да", kChannels, L"Стрелки левые", kYesNo},
    {L"USE_SWITCHES_RIGHT", L"Да", kChannels, L"Стрелки правые", kYesNo},
    {L"USE_SWITCHES_LEFT_PPR", L"Да", kChannels, L"Стрелки левые ППР", kYesNo},
    {L"USE_SWITCHES_RIGHT_PPR", L"Да", kChannels, L"Стрелки правые ППР", kYesNo},
    {L"USE_BUTT_STRAP_LEFT", L"Да", kChannels, L"Накладки левые ППР", kYesNo},
    {L"USE_BUTT_STRAP_RIGHT", L"Да", kChannels, L"Накладки правые ППР", kYesNo},
    {L"USE_GRADIENT", L"Да", kChannels, L"Уклон", kYesNo},
    {L"USE_GPS", L"Да", kChannels, L"Координаты GPS", kYesNo},
    {L"ENABLE_COORDINATES_CORRECTION", L"Да", kBinding, L"Включить привязку пикетажа", kYesNo},
    {L"COORDINATES_CORRECTION_RFID", L"Нет", kBinding, L"Метки RFID", kYesNo},
    {L"COORDINATES_CORRECTION_GPS", L"Нет", kBinding, L"Географические координаты", kYesNo},
    {L"COORDINATES_CORRECTION_SOURCE", L"GPS", kBinding, L"Источник географических координат", kCoordinateSources},
    {L"MAX_SWITCH_CORRECTION_DISTANCE", L"30", kBinding, L"Порог идентификации стрелки (м)"},
    {L"SWITCH_SIDE_CORRECTION", L"Да", kBinding, L"Корректировать сторону стрелки", kYesNo},
    {L"SAVE_CORRECTED_COORDINATE", L"Нет", kBinding, L"Сохранять скорректированную координату (в файл r4e)", kYesNo},
    {L"NO_CORRECTION_DELAY", L"Да", kBinding, L"Без задержки в начале поездки", kYesNo},
    {L"NO_ALL_MARKERS", L"Да", kBinding, L"Скользящая коррекция", kYesNo},
    {L"IDENTIFY_KM_BY_GPS", L"авто", kBinding, L"Идентификация километров по GPS", kYesNoAuto},
    {L"EXPRESS_WIDEN_THRESHOLD", L"1548.0", kExpress, L"Порог уширений"},
    {L"EXPRESS_NARROW_THRESHOLD", L"1510.0", kExpress, L"Порог сужений"},
    {L"EXPRESS_WEAR_THRESHOLD", L"18.0", kExpress, L"Порог износа"},
    {L"EXPRESS_ZAZOR_THRESHOLD", L"26.0", kExpress, L"Порог зазора"},
    {L"ZAZOR_CORRUPT_DETECTION", L"Да", kMeasuring, L"Анализ оптических и магнитных зазоров", kYesNo},
    {L"PPR_SOURCE", L"ПЭВМ-1", kMeasuring, L"Источник ППР", L"ПЭВМ-1;ПЭВМ-ППР"},
    {L"USE_TRASH_FILTER", L"Да", kMeasuring, L"Фильтр измерений входного потока", kYesNo},
    {L"SHOW_CONTROL_SECTION_EXTRA", L"Нет", kMeasuring,
     L"Оценивать дополнительные параметры на контрольных участках", kYesNo},
    {L"USE_P50_CORRECTION", L"Да", kMeasuring, L"Вносить поправку в величину износа на рельсах р50", kYesNo},
    {L"GPS_TIME_INTERPOLATION", L"Да", kMeasuring, L"Интерполяция отметок времени GPS", kYesNo},
    {L"DATE_TIME_SOURCE", L"авто", kMeasuring,
     L"Источник времени проезда", L"системное время;системное время ПЭВМ-1;время GPS;время начала проезда;авто"},
    {L"VERIFY_TIME", L"Да", kMeasuring, L"Проверка отметок времени ПЭВМ-1 и GPS", kYesNo},
    {L"RA_COORD_OFFSET_POSITIVE_SPEED", L"0", kMeasuring, L"Смещение системной координаты для положительной скорости"},
    {L"RA_COORD_OFFSET_NEGATIVE_SPEED", L"0", kMeasuring, L"Смещение системной координаты для отрицательной скорости"},
    {L"SAVE_CURVE_MARKS", L"Да", kMeasuring, L"Сохранять разметку кривых после поездки", kYesNo},
    {L"SAVE_MODEL_CURVES", L"Нет", kMeasuring, L"Сохранять также разметку моделей кривых после поездки", kYesNo},
    {L"VPS", L"", kCar, L"Название ДС"},
    {L"VPS_VENDOR", L"ВЕЛОРН", kCar, L"Производитель ДС", L"ВЕЛОРН;РАДИОАВИОНИКА"},
    {L"VPS_MODEL", L"ЗЕМТ-7", kCar, L"Модель ДС", L"ЗЕМТ-7;МДК;СВДПС"},
    {L"VPS_NUMBER", L"", kCar, L"Бортовой номер вагона"},
    {L"VPS_EKASUI", L"", kCar, L"Идентификатор ЕКАСУИ"},
    {L"CHIEF", L"", kCar, L"Начальник смены"},
    {L"ACCOMPANIED", L"", kCar, L"Сопровождающие"},
    {L"APPEND_VPS_TO_FILENAME", L"Да", kCar, L"Добавлять название ДС к имени файла", kYesNo},
    {L"ENABLE_RST_SIDEWAY_DETECTION", L"Нет", kExperimental, L"Оценивать Рст при съезде на боковой путь", kYesNo},
    {L"ENABLE_RST_BOTH_SIDES_DETECTION", L"Нет", kExperimental, L"Оценивать Рст по обеим нитям", kYesNo},
    {L"APPLY_DIFF_WIDTH_OVERSTEPS", L"Нет", kExperimental, L"Вычислять оценку отжатий", kYesNo},
    {L"FORCE_SUMMARY_WEAR", L"Да", kExperimental, L"Оценивать суммарный износ более 20 мм (2804/р)", kYesNo},
    {L"JOINT_CALCULATOR", L"Да", kExperimental, L"Экспериментальная фазировка стыков", kYesNo},
    {L"REQUEST_PPR_DATA", L"Нет", kExperimental, L"Запрос данных с машины ППР", kYesNo},
    {L"DETECT_LEVEL_ON_STRAIGHT", L"Нет", kExperimental, L"Поиск возвышения на прямых", kYesNo},
    {L"DETECT_TAP_MISMATCH", L"Нет", kExperimental, L"Оценка несовпадений отводов", kYesNo},
    {L"EXPAND_VISIBLE_RANGE", L"Да", kExperimental, L"Выводить на ГД участки за границей километра", kYesNo},
};
// The rows are constexpr, so the table is checked while compiling: a row that breaks the rules of
// IsSoundOptionTable stops the build instead of failing when the first set is made. The check sees
// the rows alone; it cannot tell whether the names used by the queries below still match them.
static_assert(IsSoundOptionTable(kRows));
}  // namespace detect_options

// Without a call of Open the set has no path, so it keeps the defaults until someone changes them,
// and its destructor has no file to write.
VDetectOptions::VDetectOptions() { AddRows(detect_options::kRows); }

// Adds the same table as the default constructor, so both kinds of set know the same options and
// differ only in the file behind them.
VDetectOptions::VDetectOptions(const std::wstring& path) {
    // The rows come before the file because they define the options and the defaults that the
    // file's values replace. An option that the file does not mention, such as SCALE, can then
    // still answer with its default, "основной".
    AddRows(detect_options::kRows);
    // If this throws, the object was never fully constructed, so ~VDetectOptions does not run and
    // a set that failed to load is not written back by it.
    Open(path);
}

// Saving happens at the end of the set's life, so changed values reach the file without a separate
// call. The variant that does not throw is needed here: a destructor is noexcept by default, and
// an exception leaving it would end the process.
VDetectOptions::~VDetectOptions() { WriteOwnFileNoThrow(); }

// Defines what V_DECLARE_OPTIONS_INSTANCE announces in the header, so the class and accessor names
// must agree in both places. The shared instance is made without a path and therefore starts from
// the defaults in kRows.
V_DEFINE_OPTIONS_INSTANCE(VDetectOptions, GetDetectOptions)

namespace {
// The hash of an option's name: it selects the row. The two hashes below belong to values of that
// row, so they go to ValueHashIs and not to GetOptionByHash.
constexpr uint64_t INSTRUCTION_HASH = 0xf6f7a4369a808c3fULL;
// Stands for the second choice in the INSTRUCTION row. It is compared with the hash of the current
// value, so the text in the row must match the hashed one to the letter.
constexpr uint64_t CP617_HASH = 0x344eee1d88e06625ULL;
// The choice that INSTRUCTION starts with, so in a set without changes this is the hash that
// matches. The literal fits a signed 64-bit number and converts to uint64_t unchanged, even
// without the suffix the others carry.
constexpr uint64_t CDI436_HASH = 0x0b6a243b802a8ede;
// These three checks tie each number to the text it was computed from: editing one without the
// other stops the build. They do not look at kRows, so a name or choice respelled there has to be
// changed here as well, and the hashes computed anew.
static_assert(HashFNV1a(L"INSTRUCTION") == INSTRUCTION_HASH);
static_assert(HashFNV1a(L"ЦП-617") == CP617_HASH);
static_assert(HashFNV1a(L"ЦДИ-436/р") == CDI436_HASH);
}  // namespace

// False by default, as INSTRUCTION starts at the other document. Both queries read the same
// option, so they cannot both be true for one value.
bool VDetectOptions::IsCP617() const { return GetOptionByHash(INSTRUCTION_HASH).ValueHashIs(CP617_HASH); }
// Not simply the opposite of IsCP617: a value that is neither of the two documents makes both
// false. A third choice in the row would need a query of its own, and callers that treat "not one"
// as "the other" would have to change.
bool VDetectOptions::IsCDI436() const { return GetOptionByHash(INSTRUCTION_HASH).ValueHashIs(CDI436_HASH); }
// Tests for "not off" instead of "on", so any text other than "Нет" counts as yes. With the
// default "Нет" it returns false. It does not look at ENABLE_COORDINATES_CORRECTION, so a caller
// that needs the main switch has to ask for it separately.
bool VDetectOptions::UseGPSCorrection() const { return !GetOption(L"COORDINATES_CORRECTION_GPS").ValueIs(L"Нет"); }
// Works like the GPS query and is independent of it: both sources can be on at once. The option's
// name is a plain literal here, so renaming the row would not be noticed while compiling.
bool VDetectOptions::UseRFIDCorrection() const { return !GetOption(L"COORDINATES_CORRECTION_RFID").ValueIs(L"Нет"); }
