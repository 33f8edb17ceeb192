#include "baselib/detectoptions.h"

VDetectOptions::VDetectOptions() { InitTable(); }

VDetectOptions::VDetectOptions(const std::wstring& path) {
    InitTable();
    Open(path);
}

VDetectOptions::~VDetectOptions() { WriteOwnFileNoThrow(); }

V_DEFINE_OPTIONS_INSTANCE(VDetectOptions, GetDetectOptions)

namespace {
constexpr uint64_t INSTRUCTION_HASH = 0xf6f7a4369a808c3fULL;
constexpr uint64_t CP617_HASH = 0x344eee1d88e06625ULL;
constexpr uint64_t CDI436_HASH = 0x0b6a243b802a8ede;
static_assert(HashFNV1a(L"INSTRUCTION") == INSTRUCTION_HASH);
static_assert(HashFNV1a(L"ЦП-617") == CP617_HASH);
static_assert(HashFNV1a(L"ЦДИ-436/р") == CDI436_HASH);
}  // namespace

bool VDetectOptions::IsCP617() const { return GetOptionByHash(INSTRUCTION_HASH).ValueHashIs(CP617_HASH); }
bool VDetectOptions::IsCDI436() const { return GetOptionByHash(INSTRUCTION_HASH).ValueHashIs(CDI436_HASH); }
bool VDetectOptions::UseGPSCorrection() const { return !GetOption(L"COORDINATES_CORRECTION_GPS").ValueIs(L"Нет"); }
bool VDetectOptions::UseRFIDCorrection() const { return !GetOption(L"COORDINATES_CORRECTION_RFID").ValueIs(L"Нет"); }

void VDetectOptions::InitTable() {
    AddGroup(L"Режимы расшифровки");
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"INSTRUCTION", L"ЦДИ-436/р", L"Режимы расшифровки",
                            L"Инструкция")
                  .AddChoice(L"ЦДИ-436/р")
                  .AddChoice(L"ЦП-617"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"SHOW_PASSPORT_WARNINGS", L"Да", L"Режимы расшифровки",
                            L"Выводить предупреждение об ошибках в паспорте")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"DISABLE_ALL_DETECTORS", L"Нет", L"Режимы расшифровки",
                            L"Отключить оценку всех отступлений")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"DETECT_ZERO_ZAZOR", L"Да", L"Режимы расшифровки",
                            L"Оценка слитых зазоров")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"SHOW_WEAR_OVER_15MM", L"Да", L"Режимы расшифровки",
                            L"Выводить износ более 15 мм как близкий к предельному")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"APPLY_PLAN_PROFILE_OVERSTEPS", L"Нет", L"Режимы расшифровки",
                            L"Учитывать ускорения, вызванные длинными неровностями")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"JAGGY_PLAN_ON_CURVES", L"Нет", L"Режимы расшифровки",
                            L"Вычислять длинные неровности в плане на кривых")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"USE_PDB", L"Да", L"Режимы расшифровки",
                            L"Учитывать участки ПДБ")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"LST_ANP_NORMA", L"0.7", L"Режимы расшифровки",
                            L"Норматив Анп для поездов типа Ласточка на кривых радиусом более 400 м (482/р)")
                  .AddChoice(L"0.7")
                  .AddChoice(L"0.9"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"ENABLE_1291", L"Да", L"Режимы расшифровки",
                            L"Учитывать распоряжение 1291/р")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"KM_WEIGHT_KVLP_STYLE", L"Нет", L"Режимы расшифровки",
                            L"Приводить первый и последний километр к стандартной длине")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));

    AddGroup(L"Режимы расшифровки (Казахстан)");
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"ENABLE_PRJ", L"Да", L"Режимы расшифровки (Казахстан)",
                            L"Ограничения ПРЖ")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"ENABLE_TPLUS", L"авто", L"Режимы расшифровки (Казахстан)",
                            L"Ограничения рихтовки в летний период")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет")
                  .AddChoice(L"авто"));

    AddGroup(L"Нулевые линии");
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"PASSPORT", L"автоматический выбор", L"Нулевые линии",
                            L"Паспорт")
                  .AddChoice(L"кривые ДИ")
                  .AddChoice(L"кривые ЕКАСУИ")
                  .AddChoice(L"кривые ЗЕМТ-7")
                  .AddChoice(L"автоматический выбор")
                  .AddChoice(L"нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"PASSPORT_PRIORITY", L"средний", L"Нулевые линии",
                            L"Приоритет паспорта")
                  .AddChoice(L"нет")
                  .AddChoice(L"низкий")
                  .AddChoice(L"средний")
                  .AddChoice(L"высокий")
                  .AddChoice(L"безусловный"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"ZERO_LINE_CHECK_ANGLE", L"Да", L"Нулевые линии",
                            L"Контроль угла поворота")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"ZERO_LINE_CHECK_RADIUS_FOR_LEVEL", L"Да", L"Нулевые линии",
                            L"Контроль радиусов на смежных участках постоянного возвышения")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"ZERO_LINE_CHECK_DIFF_LEVEL", L"Да", L"Нулевые линии",
                            L"Контроль площади под графиком уровня")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));

    AddGroup(L"Графическая диаграмма");
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"SAVE_POLICY_GEOMETRY", L"все", L"Графическая диаграмма",
                            L"Сохранять ленты ГРК")
                  .AddChoice(L"все")
                  .AddChoice(L"с отступлениями")
                  .AddChoice(L"с неудовлетворительной оценкой")
                  .AddChoice(L"с ограничениями скорости")
                  .AddChoice(L"нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"SAVE_POLICY_EXTRA", L"все", L"Графическая диаграмма",
                            L"Сохранять ленты доп. параметров")
                  .AddChoice(L"все")
                  .AddChoice(L"с отступлениями")
                  .AddChoice(L"с неудовлетворительной оценкой")
                  .AddChoice(L"с ограничениями скорости")
                  .AddChoice(L"нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"SAVE_POLICY_EXTRA_2330", L"все", L"Графическая диаграмма",
                            L"Сохранять ленты доп. параметров (ИСХ-2330)")
                  .AddChoice(L"все")
                  .AddChoice(L"с отступлениями")
                  .AddChoice(L"с неудовлетворительной оценкой")
                  .AddChoice(L"с ограничениями скорости")
                  .AddChoice(L"нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"SAVE_POLICY_EXTRA_EXPERIMENT", L"нет", L"Графическая диаграмма",
                            L"Сохранять ленты доп. параметров (эксперимент)")
                  .AddChoice(L"все")
                  .AddChoice(L"с отступлениями")
                  .AddChoice(L"с неудовлетворительной оценкой")
                  .AddChoice(L"с ограничениями скорости")
                  .AddChoice(L"нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"SAVE_POLICY_R4E", L"Нет", L"Графическая диаграмма",
                            L"Сохранять ленты в r4e")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"PRINT_POLICY_GEOMETRY", L"все", L"Графическая диаграмма",
                            L"Печатать ленты ГРК")
                  .AddChoice(L"все")
                  .AddChoice(L"с отступлениями")
                  .AddChoice(L"с неудовлетворительной оценкой")
                  .AddChoice(L"с ограничениями скорости")
                  .AddChoice(L"нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"PRINT_POLICY_EXTRA", L"все", L"Графическая диаграмма",
                            L"Печатать ленты доп. параметров")
                  .AddChoice(L"все")
                  .AddChoice(L"с отступлениями")
                  .AddChoice(L"с неудовлетворительной оценкой")
                  .AddChoice(L"с ограничениями скорости")
                  .AddChoice(L"нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"PRINT_POLICY_EXTRA_2330", L"все", L"Графическая диаграмма",
                            L"Печатать ленты доп. параметров (ИСХ-2330)")
                  .AddChoice(L"все")
                  .AddChoice(L"с отступлениями")
                  .AddChoice(L"с неудовлетворительной оценкой")
                  .AddChoice(L"с ограничениями скорости")
                  .AddChoice(L"нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"PRINT_POLICY_EXTRA_EXPERIMENT", L"нет", L"Графическая диаграмма",
                            L"Печатать ленты доп. параметров (эксперимент)")
                  .AddChoice(L"все")
                  .AddChoice(L"с отступлениями")
                  .AddChoice(L"с неудовлетворительной оценкой")
                  .AddChoice(L"с ограничениями скорости")
                  .AddChoice(L"нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"FORCE_GREYSCALE_PRINTING", L"Да", L"Графическая диаграмма",
                            L"Печать в оттенках серого")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"SCALE", L"основной", L"Графическая диаграмма",
                            L"Масштаб")
                  .AddChoice(L"основной")
                  .AddChoice(L"дополнительный 1")
                  .AddChoice(L"дополнительный 2"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"SHOW_OPERATOR_MARKS", L"Нет", L"Графическая диаграмма",
                            L"Отображать метки оператора")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"SHOW_DEGREE1_GEOMETRY", L"Нет", L"Графическая диаграмма",
                            L"Отображать отступления 1-й степени на диаграмме ГРК")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"INVERSE_CANTING", L"Нет", L"Графическая диаграмма",
                            L"Инвертировать ось Y на графике подуклонки")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"SHOW_INVALID_COORD", L"Нет", L"Графическая диаграмма",
                            L"Показывать участки выходящие за пределы направления")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"PORTRAIT_ORIENTATION_SPLITTED_PDF", L"Нет", L"Графическая диаграмма",
                            L"Портретная ориентация ГД (по километрам)")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"PORTRAIT_ORIENTATION_SINGLE_PDF", L"Нет", L"Графическая диаграмма",
                            L"Портретная ориентация ГД (объединенная)")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"PORTRAIT_ORIENTATION_TMP", L"Да", L"Графическая диаграмма",
                            L"Портретная ориентация ГД (в r4e)")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"SHOW_PK_CORRUPT", L"Нет", L"Графическая диаграмма",
                            L"Выводить сообщения о сбоях на пикете (если сбойных кадров более 50%)")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"SHOW_CONTROL_SECTION_VALUES", L"Да", L"Графическая диаграмма",
                            L"Показывать значения на контрольных участках")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"SHOW_CONTROL_SECTION_SKO", L"Нет", L"Графическая диаграмма",
                            L"Выводить СКО шаблона и уровня на контрольных участках")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"SHOW_EXCLUDED_ANP_HORIZONTAL", L"Нет", L"Графическая диаграмма",
                            L"Выводить Аг не включенные в оценку из-за наличия Анп с более строгим ограничением")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"SHOW_ACCELERATION_HORIZONTAL_GRAPH", L"Да", L"Графическая диаграмма",
                            L"Выводить график горизонтальных ускорений, вызванных длинными неровностями")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"SHOW_FALLBACK_OVERSTEPS", L"Нет", L"Графическая диаграмма",
                            L"Выводить информацию об отключённых каналах измерений")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"SHOW_CORRUPT_GRAPH", L"Да", L"Графическая диаграмма",
                            L"Отображать график на участках сбоев")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"SHOW_SECONDARY_WEAR", L"по нерабочей грани", L"Графическая диаграмма",
                            L"Отображать дополнительный график износа")
                  .AddChoice(L"суммарный")
                  .AddChoice(L"по нерабочей грани")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"MARK_AS_DUPLICATE", L"Нет", L"Графическая диаграмма",
                            L"Помечать как дубликат")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"SHOW_EXTRA_PENALTY", L"Да", L"Графическая диаграмма",
                            L"Выводить баллы за дополнительные параметры на основной ГД")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"PAGE_SORTING", L"на нарастание пикетажа", L"Графическая диаграмма",
                            L"Сортировка страниц в едином документе PDF")
                  .AddChoice(L"без сортировки")
                  .AddChoice(L"на нарастание пикетажа")
                  .AddChoice(L"на убывание пикетажа"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"LARGE_LEFT_MARGIN", L"Нет", L"Графическая диаграмма",
                            L"Оставлять пустое место слева")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));

    AddGroup(L"Источники данных");
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"WIDTH_SOURCE", L"авто", L"Источники данных",
                            L"ШК")
                  .AddChoice(L"стандарт")
                  .AddChoice(L"спереди")
                  .AddChoice(L"сзади")
                  .AddChoice(L"ППР")
                  .AddChoice(L"авто"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"WEAR_SOURCE", L"ППР по рабочей грани", L"Источники данных",
                            L"Износ")
                  .AddChoice(L"ППР")
                  .AddChoice(L"ППР по рабочей грани"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"ZAZOR_SOURCE", L"стандарт", L"Источники данных",
                            L"Зазоры")
                  .AddChoice(L"стандарт")
                  .AddChoice(L"ППР")
                  .AddChoice(L"Радиоавионика"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"TEMPERATURE_SOURCE", L"стандарт", L"Источники данных",
                            L"Температура")
                  .AddChoice(L"стандарт")
                  .AddChoice(L"ППР")
                  .AddChoice(L"Радиоавионика"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"PICTURE_SOURCE", L"стандарт", L"Источники данных",
                            L"Изображения подвагонной камеры")
                  .AddChoice(L"стандарт")
                  .AddChoice(L"Радиоавионика"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"PLAN_TRUSTED_DATA", L"кривизна", L"Источники данных",
                            L"Опорный канал для измерений параметров в плане")
                  .AddChoice(L"кривизна")
                  .AddChoice(L"уровень")
                  .AddChoice(L"рихтовка левая")
                  .AddChoice(L"рихтовка правая"));

    AddGroup(L"Каналы измерений");
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"USE_CURV", L"Да", L"Каналы измерений",
                            L"Кривизна")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"USE_COURSE", L"Да", L"Каналы измерений",
                            L"Курс")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"USE_PIT_LEFT", L"Да", L"Каналы измерений",
                            L"Просадка левая")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"USE_PIT_RIGHT", L"Да", L"Каналы измерений",
                            L"Просадка правая")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"USE_WIDTH", L"Да", L"Каналы измерений",
                            L"ШК")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"USE_WIDTH_FRONT", L"Да", L"Каналы измерений",
                            L"ШК спереди")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"USE_WIDTH_BACK", L"Да", L"Каналы измерений",
                            L"ШК сзади")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"USE_WIDTH_PPR", L"Да", L"Каналы измерений",
                            L"ШК ППР")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"USE_RICH_LEFT", L"Да", L"Каналы измерений",
                            L"Рихтовка левая")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"USE_RICH_RIGHT", L"Да", L"Каналы измерений",
                            L"Рихтовка правая")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"USE_LEVEL", L"Да", L"Каналы измерений",
                            L"Уровень")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"USE_WEAR_LEFT", L"Да", L"Каналы измерений",
                            L"Износ левый")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"USE_WEAR_RIGHT", L"Да", L"Каналы измерений",
                            L"Износ правый")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"USE_WEAR_LEFT_PPR", L"Да", L"Каналы измерений",
                            L"Износ левый ППР")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"USE_WEAR_RIGHT_PPR", L"Да", L"Каналы измерений",
                            L"Износ правый ППР")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"USE_WEAR_INT_LEFT_PPR", L"Да", L"Каналы измерений",
                            L"Износ рабочей грани левый ППР")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"USE_WEAR_INT_RIGHT_PPR", L"Да", L"Каналы измерений",
                            L"Износ рабочей грани правый ППР")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"USE_WEAR_EXT_LEFT_PPR", L"Да", L"Каналы измерений",
                            L"Износ нерабочей грани левый ППР")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"USE_WEAR_EXT_RIGHT_PPR", L"Да", L"Каналы измерений",
                            L"Износ нерабочей грани правый ППР")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"USE_CANTING_LEFT_PPR", L"Да", L"Каналы измерений",
                            L"Подуклонка левая ППР")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"USE_CANTING_RIGHT_PPR", L"Да", L"Каналы измерений",
                            L"Подуклонка правая ППР")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"USE_NPK_LEFT_PPR", L"Да", L"Каналы измерений",
                            L"Наклон поверхности катания левый ППР")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"USE_NPK_RIGHT_PPR", L"Да", L"Каналы измерений",
                            L"Наклон поверхности катания правый ППР")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"USE_ZAZOR_LEFT_PPR", L"Да", L"Каналы измерений",
                            L"Зазор левый ППР")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"USE_ZAZOR_RIGHT_PPR", L"Да", L"Каналы измерений",
                            L"Зазор правый ППР")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"USE_ZAZOR_LEFT", L"Да", L"Каналы измерений",
                            L"Зазор левый")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"USE_ZAZOR_RIGHT", L"Да", L"Каналы измерений",
                            L"Зазор правый")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"USE_MAG_ZAZOR_LEFT", L"Да", L"Каналы измерений",
                            L"Зазор левый (магнитный)")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"USE_MAG_ZAZOR_RIGHT", L"Да", L"Каналы измерений",
                            L"Зазор правый (магнитный)")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"USE_ZAZOR_LEFT_RA", L"Да", L"Каналы измерений",
                            L"Зазор левый РА")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"USE_ZAZOR_RIGHT_RA", L"Да", L"Каналы измерений",
                            L"Зазор правый РА")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"USE_TEMP_LEFT", L"Да", L"Каналы измерений",
                            L"Температура левая")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"USE_TEMP_RIGHT", L"Да", L"Каналы измерений",
                            L"Температура правая")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"USE_PPR_TEMP_LEFT", L"Да", L"Каналы измерений",
                            L"Температура левая (ППР)")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"USE_PPR_TEMP_RIGHT", L"Да", L"Каналы измерений",
                            L"Температура правая (ППР)")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"USE_RA_TEMP_LEFT", L"Да", L"Каналы измерений",
                            L"Температура левая (РА)")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"USE_RA_TEMP_RIGHT", L"Да", L"Каналы измерений",
                            L"Температура правая (РА)")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"USE_RAIL_LENGTH_LEFT", L"Да", L"Каналы измерений",
                            L"Длина рельса левая")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"USE_RAIL_LENGTH_RIGHT", L"Да", L"Каналы измерений",
                            L"Длина рельса правая")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"USE_RFID", L"Да", L"Каналы измерений",
                            L"RFID метки")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"USE_SWITCHES_LEFT", L"Да", L"Каналы измерений",
                            L"Стрелки левые")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"USE_SWITCHES_RIGHT", L"Да", L"Каналы измерений",
                            L"Стрелки правые")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"USE_SWITCHES_LEFT_PPR", L"Да", L"Каналы измерений",
                            L"Стрелки левые ППР")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"USE_SWITCHES_RIGHT_PPR", L"Да", L"Каналы измерений",
                            L"Стрелки правые ППР")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"USE_BUTT_STRAP_LEFT", L"Да", L"Каналы измерений",
                            L"Накладки левые ППР")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"USE_BUTT_STRAP_RIGHT", L"Да", L"Каналы измерений",
                            L"Накладки правые ППР")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"USE_GRADIENT", L"Да", L"Каналы измерений",
                            L"Уклон")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"USE_GPS", L"Да", L"Каналы измерений",
                            L"Координаты GPS")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));

    AddGroup(L"Привязка пикетажа");
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"ENABLE_COORDINATES_CORRECTION", L"Да", L"Привязка пикетажа",
                            L"Включить привязку пикетажа")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"COORDINATES_CORRECTION_RFID", L"Нет", L"Привязка пикетажа",
                            L"Метки RFID")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"COORDINATES_CORRECTION_GPS", L"Нет", L"Привязка пикетажа",
                            L"Географические координаты")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"COORDINATES_CORRECTION_SOURCE", L"GPS", L"Привязка пикетажа",
                            L"Источник географических координат")
                  .AddChoice(L"GPS")
                  .AddChoice(L"БИНС"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"MAX_SWITCH_CORRECTION_DISTANCE", L"30", L"Привязка пикетажа",
                            L"Порог идентификации стрелки (м)"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"SWITCH_SIDE_CORRECTION", L"Да", L"Привязка пикетажа",
                            L"Корректировать сторону стрелки")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"SAVE_CORRECTED_COORDINATE", L"Нет", L"Привязка пикетажа",
                            L"Сохранять скорректированную координату (в файл r4e)")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"NO_CORRECTION_DELAY", L"Да", L"Привязка пикетажа",
                            L"Без задержки в начале поездки")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"NO_ALL_MARKERS", L"Да", L"Привязка пикетажа",
                            L"Скользящая коррекция")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"IDENTIFY_KM_BY_GPS", L"авто", L"Привязка пикетажа",
                            L"Идентификация километров по GPS")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет")
                  .AddChoice(L"авто"));

    AddGroup(L"Экспресс оценка");
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"EXPRESS_WIDEN_THRESHOLD", L"1548.0", L"Экспресс оценка",
                            L"Порог уширений"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"EXPRESS_NARROW_THRESHOLD", L"1510.0", L"Экспресс оценка",
                            L"Порог сужений"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"EXPRESS_WEAR_THRESHOLD", L"18.0", L"Экспресс оценка",
                            L"Порог износа"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"EXPRESS_ZAZOR_THRESHOLD", L"26.0", L"Экспресс оценка",
                            L"Порог зазора"));

    AddGroup(L"Измерения");
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"ZAZOR_CORRUPT_DETECTION", L"Да", L"Измерения",
                            L"Анализ оптических и магнитных зазоров")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"PPR_SOURCE", L"ПЭВМ-1", L"Измерения",
                            L"Источник ППР")
                  .AddChoice(L"ПЭВМ-1")
                  .AddChoice(L"ПЭВМ-ППР"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"USE_TRASH_FILTER", L"Да", L"Измерения",
                            L"Фильтр измерений входного потока")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"SHOW_CONTROL_SECTION_EXTRA", L"Нет", L"Измерения",
                            L"Оценивать дополнительные параметры на контрольных участках")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"USE_P50_CORRECTION", L"Да", L"Измерения",
                            L"Вносить поправку в величину износа на рельсах р50")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"GPS_TIME_INTERPOLATION", L"Да", L"Измерения",
                            L"Интерполяция отметок времени GPS")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"DATE_TIME_SOURCE", L"авто", L"Измерения",
                            L"Источник времени проезда")
                  .AddChoice(L"системное время")
                  .AddChoice(L"системное время ПЭВМ-1")
                  .AddChoice(L"время GPS")
                  .AddChoice(L"время начала проезда")
                  .AddChoice(L"авто"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"VERIFY_TIME", L"Да", L"Измерения",
                            L"Проверка отметок времени ПЭВМ-1 и GPS")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"RA_COORD_OFFSET_POSITIVE_SPEED", L"0", L"Измерения",
                            L"Смещение системной координаты для положительной скорости"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"RA_COORD_OFFSET_NEGATIVE_SPEED", L"0", L"Измерения",
                            L"Смещение системной координаты для отрицательной скорости"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"SAVE_CURVE_MARKS", L"Да", L"Измерения",
                            L"Сохранять разметку кривых после поездки")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"SAVE_MODEL_CURVES", L"Нет", L"Измерения",
                            L"Сохранять также разметку моделей кривых после поездки")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));

    AddGroup(L"Параметры ДС");
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"VPS", L"", L"Параметры ДС",
                            L"Название ДС"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"VPS_VENDOR", L"ВЕЛОРН", L"Параметры ДС",
                            L"Производитель ДС")
                  .AddChoice(L"ВЕЛОРН")
                  .AddChoice(L"РАДИОАВИОНИКА"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"VPS_MODEL", L"ЗЕМТ-7", L"Параметры ДС",
                            L"Модель ДС")
                  .AddChoice(L"ЗЕМТ-7")
                  .AddChoice(L"МДК")
                  .AddChoice(L"СВДПС"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"VPS_NUMBER", L"", L"Параметры ДС",
                            L"Бортовой номер вагона"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"VPS_EKASUI", L"", L"Параметры ДС",
                            L"Идентификатор ЕКАСУИ"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"CHIEF", L"", L"Параметры ДС",
                            L"Начальник смены"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"ACCOMPANIED", L"", L"Параметры ДС",
                            L"Сопровождающие"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"APPEND_VPS_TO_FILENAME", L"Да", L"Параметры ДС",
                            L"Добавлять название ДС к имени файла")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));

    AddGroup(L"Экспериментальные");
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"ENABLE_RST_SIDEWAY_DETECTION", L"Нет", L"Экспериментальные",
                            L"Оценивать Рст при съезде на боковой путь")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"ENABLE_RST_BOTH_SIDES_DETECTION", L"Нет", L"Экспериментальные",
                            L"Оценивать Рст по обеим нитям")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"APPLY_DIFF_WIDTH_OVERSTEPS", L"Нет", L"Экспериментальные",
                            L"Вычислять оценку отжатий")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"FORCE_SUMMARY_WEAR", L"Да", L"Экспериментальные",
                            L"Оценивать суммарный износ более 20 мм (2804/р)")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"JOINT_CALCULATOR", L"Да", L"Экспериментальные",
                            L"Экспериментальная фазировка стыков")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"REQUEST_PPR_DATA", L"Нет", L"Экспериментальные",
                            L"Запрос данных с машины ППР")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"DETECT_LEVEL_ON_STRAIGHT", L"Нет", L"Экспериментальные",
                            L"Поиск возвышения на прямых")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"DETECT_TAP_MISMATCH", L"Нет", L"Экспериментальные",
                            L"Оценка несовпадений отводов")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"EXPAND_VISIBLE_RANGE", L"Да", L"Экспериментальные",
                            L"Выводить на ГД участки за границей километра")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
}

