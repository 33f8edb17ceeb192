#include "baselib/calcoptions.h"

VCalcOptions::VCalcOptions() { InitTable(); }

VCalcOptions::VCalcOptions(const std::wstring& path) {
    InitTable();
    Open(path);
}

VCalcOptions::~VCalcOptions() { WriteOwnFileNoThrow(); }

V_DEFINE_OPTIONS_INSTANCE(VCalcOptions, GetCalcOptions)

double VCalcOptions::GetMinCurveAngle(bool lower) const {
    return GetOption(L"MIN_CURVE_ANGLE").GetDouble() + (lower ? -10.0 : 10.0);
}

void VCalcOptions::InitTable() {
    AddGroup(L"План");
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"MIN_CURVE_ANGLE", L"30", L"План",
                            L"минимальный угол поворота кривой (мин.)"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"MIN_CURVE_LENGTH", L"25", L"План",
                            L"минимальная длина кривой (м)"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"MAX_PLAN_OFFSET", L"15", L"План",
                            L"максимальное отклонение от паспорта (см)"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"INSERTION_LENGTH_TOLERANCE", L"0", L"План",
                            L"допуск на длину прямой вставки (мм)"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"USE_CONVERGENCE", L"Нет", L"План",
                            L"азимутальная поправка")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"PRESERVE_PASSPORT", L"Да", L"План",
                            L"сохранять число радиусов при разметке по паспорту")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));

    AddGroup(L"Паспортизация кривых");
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"INITIAL_SPEEDS", L"минимальная на кривой", L"Паспортизация кривых",
                            L"скорости по умолчанию")
                  .AddChoice(L"минимальная на кривой")
                  .AddChoice(L"максимальная на кривой"));

    AddGroup(L"Карточки кривых");
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"SHOW_CURV_AND_LEVEL", L"Да", L"Карточки кривых",
                            L"выводить кривизну и уровень")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"SHOW_MARKS", L"Да", L"Карточки кривых",
                            L"выводить разметку")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"SHOW_PASSPORT_CURVES", L"Да", L"Карточки кривых",
                            L"выводить паспорт/проект")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"SHOW_PLAN_OFFSET", L"Нет", L"Карточки кривых",
                            L"всегда выводить отклонения в плане")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"CURVE_IMAGE_FORMAT", L"PNG", L"Карточки кривых",
                            L"формат графиков")
                  .AddChoice(L"SVG")
                  .AddChoice(L"PNG"));

    AddGroup(L"Профиль");
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"USE_TANGAGE", L"Нет", L"Профиль",
                            L"использовать тангаж для расчета профиля")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"USE_GPS_ALTITUDE", L"Да", L"Профиль",
                            L"корректировать профиль по данным GPS")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"USE_GNSS_ALTITUDE", L"Да", L"Профиль",
                            L"корректировать профиль по данным ГНСС из БПД")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"USE_PROFILE_REFERENCE_POINTS", L"Да", L"Профиль",
                            L"корректировать профиль по опорным точкам")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"BIND_PROFILE", L"Нет", L"Профиль",
                            L"привязывать профиль к опорным точкам")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"MIN_PROFILE_ELEMENT_LENGTH", L"200", L"Профиль",
                            L"минимальная длина элемента (м)"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"MAX_PROFILE_OFFSET", L"150", L"Профиль",
                            L"максимальное отклонение от спрямленного профиля (мм)"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"DROP_MARKS_ON_PROFILE", L"Да", L"Профиль",
                            L"привязывать метки к профилю")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"MAX_DISTANCE_BTW_MARKS", L"5000", L"Профиль",
                            L"максимальное расстояние между опорными отметками профиля (м)"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"AUTOMARK_VERTICAL_CURVES", L"Нет", L"Профиль",
                            L"автоматическая разметка вертикальных кривых")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"PROFILE_TYPE", L"по средней линии", L"Профиль",
                            L"тип расчета профиля")
                  .AddChoice(L"по средней линии")
                  .AddChoice(L"по нижней нити"));

    AddGroup(L"Отжатия");
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"MAX_DIFF_WIDTH", L"ЦДИ-436/р", L"Отжатия",
                            L"максимальная разность ШК с нагрузкой и без (мм)")
                  .AddChoice(L"ЦДИ-436/р")
                  .AddChoice(L"0")
                  .AddChoice(L"1")
                  .AddChoice(L"2")
                  .AddChoice(L"3")
                  .AddChoice(L"4")
                  .AddChoice(L"5")
                  .AddChoice(L"6")
                  .AddChoice(L"7")
                  .AddChoice(L"8")
                  .AddChoice(L"9")
                  .AddChoice(L"10"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"DIFF_WIDTH_USE_PPR", L"Да", L"Отжатия",
                            L"использовать канал ППР")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));

    AddGroup(L"Износ");
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"EXT_WEAR_THRESHOLD", L"15", L"Износ",
                            L"Порог износа нерабочей грани рельса"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"WIDTH_CORRECTION_WEAR_SOURCE", L"ППР по рабочей грани", L"Износ",
                            L"Источник данных для ведомости ДФ-ИЗ")
                  .AddChoice(L"ППР")
                  .AddChoice(L"ППР по рабочей грани"));

    AddGroup(L"Балласт");
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"BALLAST_ARM_THRESHOLD", L"400", L"Балласт",
                            L"Порог плеча балластной призмы (мм)"));

    AddGroup(L"Эквивалентная конусность");
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"EQUIVALENT_CONICITY_THRESHOLD", L"0.4", L"Эквивалентная конусность",
                            L"Порог эквивалентной конусности"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"EQUIVALENT_CONICITY_LENGTH", L"5.0", L"Эквивалентная конусность",
                            L"Порог длины (м)"));

    AddGroup(L"Неровности на поверхности катания");
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"IMPULSE_SOURCE", L"ППР", L"Неровности на поверхности катания",
                            L"Источник данных")
                  .AddChoice(L"ППР")
                  .AddChoice(L"БК"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"JOINT_COORDINATE_SOURCE", L"накладки", L"Неровности на поверхности катания",
                            L"Источник данных для определения координат стыков")
                  .AddChoice(L"КОС")
                  .AddChoice(L"накладки"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"IMPULSE_THRESHOLD10", L"2", L"Неровности на поверхности катания",
                            L"Порог неровностей в диапазоне 1.0 м (мм)"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"CUT_PER_RUN", L"0.2", L"Неровности на поверхности катания",
                            L"Глубина съёма металла за проход рельсошлифовальной машины (мм)"));

    AddGroup(L"Комплексная оценка стыка");
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"JOINT_APR_COORD_PRORITY", L"Да", L"Комплексная оценка стыка",
                            L"Приоритет координат изолирующих стыков из БПД")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));

    AddGroup(L"Станционные пути");
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"STATION_PROFILE_SHOW_STOLBIK_NAME", L"Нет", L"Станционные пути",
                            L"Показывать названия предельных столбиков")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"STATION_PROFILE_SHOW_IZOSTYK_NAME", L"Нет", L"Станционные пути",
                            L"Показывать названия изостыков")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"SHOW_STATION_OBJECTS_HEIGHT", L"Да", L"Станционные пути",
                            L"Показывать высоту объектов на профиле")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"SHOW_ALL_LENGTH", L"Да", L"Станционные пути",
                            L"Показывать длину всех уклонов")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"PRECISE_COORDINATES", L"Да", L"Станционные пути",
                            L"Координаты объектов с точностью до сантиметра")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"PRECISE_DISTANCES", L"Да", L"Станционные пути",
                            L"Расстояния до оси с точностью до сантиметра")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"EXPAND_STATION_WAY_RANGE", L"100.0", L"Станционные пути",
                            L"Запас за границами пути при экспорте для ИСУЖТ (м)"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"EXPORT_PROFILE_PRECISION_CM", L"Да", L"Станционные пути",
                            L"Сохранять профиль для ИСУЖТ с точностью до сантиметра")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"ZIP_EXPORTED_STATION_WAY", L"Да", L"Станционные пути",
                            L"Сохранять данные для ИСУЖТ в zip-архиве")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));

    AddGroup(L"Полный профиль рельса");
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"PPR_SERVER_ADDRESS", L"localhost", L"Полный профиль рельса",
                            L"Адрес сервера"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"PPR_SERVER_PORT", L"7000", L"Полный профиль рельса",
                            L"Порт сервера"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"LOAD_PPR_GRAPHICS_OVERSTEP", L"Нет", L"Полный профиль рельса",
                            L"Загружать диаграммы в местах отступлений по боковому износу")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"LOAD_PPR_GRAPHICS_RADIUS", L"Нет", L"Полный профиль рельса",
                            L"Загружать диаграммы в точках максимального износа на кривой")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"LOAD_PPR_GRAPHICS_PK", L"Да", L"Полный профиль рельса",
                            L"Загружать диаграммы в точках максимального износа на пикете")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"SHIFT_ZAZOR_PPR", L"Да", L"Полный профиль рельса",
                            L"Корректировать привязку к номеру кадра")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));

    AddGroup(L"Линейное видео");
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"LEFT_LV_SERVER_ADDRESS", L"localhost", L"Линейное видео",
                            L"Адрес сервера (левый борт)"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"LEFT_LV_SERVER_PORT", L"7000", L"Линейное видео",
                            L"Порт сервера (левый борт)"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"RIGHT_LV_SERVER_ADDRESS", L"localhost", L"Линейное видео",
                            L"Адрес сервера (правый борт)"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"RIGHT_LV_SERVER_PORT", L"7000", L"Линейное видео",
                            L"Порт сервера (правый борт)"));

    AddGroup(L"Привязка фото зазоров");
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"USE_DPP_PPR", L"Нет", L"Привязка фото зазоров",
                            L"Использовать ДПП ППР")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"UPDATE_CAMERA_SHIFT", L"Нет", L"Привязка фото зазоров",
                            L"Обновлять смещение ДПП при просмотре")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"ENABLE_RAILVIEW_SERVER_DISCOVERY", L"Да", L"Привязка фото зазоров",
                            L"Автоматический поиск служб подвагонного видео")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"LEFT_CAMERA_SERVER_ADDRESS", L"localhost", L"Привязка фото зазоров",
                            L"Адрес камеры левого борта"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"LEFT_CAMERA_SERVER_PORT", L"12600", L"Привязка фото зазоров",
                            L"Порт камеры левого борта"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"LEFT_CAMERA_SHIFT_POSITIVE", L"0", L"Привязка фото зазоров",
                            L"Смещение ДПП для левого борта (+)"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"LEFT_CAMERA_SHIFT_NEGATIVE", L"0", L"Привязка фото зазоров",
                            L"Смещение ДПП для левого борта (-)"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"LEFT_CAMERA_SCALE", L"0.8", L"Привязка фото зазоров",
                            L"Масштаб камеры левого борта"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"LEFT_CAMERA_ORIENTATION", L"Вертикальная", L"Привязка фото зазоров",
                            L"Ориентация камеры левого борта")
                  .AddChoice(L"Вертикальная")
                  .AddChoice(L"Горизонтальная"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"RIGHT_CAMERA_SERVER_ADDRESS", L"localhost", L"Привязка фото зазоров",
                            L"Адрес камеры правого борта"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"RIGHT_CAMERA_SERVER_PORT", L"12600", L"Привязка фото зазоров",
                            L"Порт камеры правого борта"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"RIGHT_CAMERA_SHIFT_POSITIVE", L"0", L"Привязка фото зазоров",
                            L"Смещение ДПП для правого борта (+)"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"RIGHT_CAMERA_SHIFT_NEGATIVE", L"0", L"Привязка фото зазоров",
                            L"Смещение ДПП для правого борта (-)"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"RIGHT_CAMERA_SCALE", L"0.8", L"Привязка фото зазоров",
                            L"Масштаб камеры правого борта"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"RIGHT_CAMERA_ORIENTATION", L"Вертикальная", L"Привязка фото зазоров",
                            L"Ориентация камеры правого борта")
                  .AddChoice(L"Вертикальная")
                  .AddChoice(L"Горизонтальная"));

    AddGroup(L"Экспорт в GPX");
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"GPX_COORDINATES_SOURCE", L"GPS", L"Экспорт в GPX",
                            L"Источник координат объектов")
                  .AddChoice(L"GPS")
                  .AddChoice(L"БИНС"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"GPX_COORDINATES_STEP", L"5", L"Экспорт в GPX",
                            L"Шаг записи трека (м)"));

    AddGroup(L"Импорт от Радиоавионики");
    AddOption(VOptionRecord(OPTION_TYPE_FOLDER, L"RA_ZAZ_XML_FOLDER", L"D:\\EKASUI\\DATA\\ZAZOR\\", L"Импорт от Радиоавионики",
                            L"Путь к папке c XML (зазоры)"));
    AddOption(VOptionRecord(OPTION_TYPE_FOLDER, L"RA_SLEEPERS_XML_FOLDER", L"D:\\EKASUI\\DATA\\SLEEPERS\\", L"Импорт от Радиоавионики",
                            L"Путь к папке c XML (шпалы)"));
    AddOption(VOptionRecord(OPTION_TYPE_FOLDER, L"RA_BEACONS_XML_FOLDER", L"D:\\EKASUI\\DATA\\BEACONS\\", L"Импорт от Радиоавионики",
                            L"Путь к папке c XML (сдвижки маячных меток)"));
    AddOption(VOptionRecord(OPTION_TYPE_FOLDER, L"RA_EXPORT_ZAZPPR_FOLDER", L"D:\\EKASUI\\DATA\\EXPORT\\", L"Импорт от Радиоавионики",
                            L"Путь к папке экспорта зазоров ППР"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"RA_XMLNAME_GUID", L"Да", L"Импорт от Радиоавионики",
                            L"Имя XML соответствует GUID")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"RA_COORD_TYPE", L"Путевая координата", L"Импорт от Радиоавионики",
                            L"Тип привязки координат")
                  .AddChoice(L"Путевая координата")
                  .AddChoice(L"Системная координата")
                  .AddChoice(L"Системная координата после 120 м"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"RA_COORD_OFFSET_POSITIVE_SPEED", L"0", L"Импорт от Радиоавионики",
                            L"Смещение системной координаты для положительной скорости"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"RA_COORD_OFFSET_NEGATIVE_SPEED", L"0", L"Импорт от Радиоавионики",
                            L"Смещение системной координаты для отрицательной скорости"));

    AddGroup(L"Оценка ремонтов");
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"ENABLE_REPAIR_2888", L"Да", L"Оценка ремонтов",
                            L"Оценка по 2888р")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"REPAIR_GEOMETRY_AFTER_REPAIR", L"Да", L"Оценка ремонтов",
                            L"Оценка ГРК по файлу после ремонта")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"REPAIR_COORD_DELTA", L"100", L"Оценка ремонтов",
                            L"Разбег координат"));

    AddGroup(L"Импорт от AVIKON");
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"AVIKON_SERVER_ADDRESS", L"127.0.0.1", L"Импорт от AVIKON",
                            L"Адрес сервера AVIKON"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"AVIKON_SERVER_PORT", L"17750", L"Импорт от AVIKON",
                            L"Порт сервера AVIKON"));

    AddGroup(L"Графики");
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"SHOW_UNDEFINED_VALUES", L"Нет", L"Графики",
                            L"Отображать участки, где значения не определены")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"RA_VIDEO_NOTIFICATIONS", L"Да", L"Графики",
                            L"Уведомления для обзорного видео (МДК)")
                  .AddChoice(L"Да")
                  .AddChoice(L"Нет"));
    AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"RA_VIDEO_PORT", L"1777", L"Графики",
                            L"Порт обзорного видео (МДК)"));
}

