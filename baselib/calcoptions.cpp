/*
 * Defines the calculation settings as one compile-time table and loads it into an option set. Each
 * row gives a key, a default as text, a group and a label, and where needed a list of choices and
 * a type. Both constructors add the same table, and only the one with a path goes on to open a
 * file; the destructor writes the set back. Other code reaches the shared set through
 * GetCalcOptions, or through GetLoadedCalcOption when it must not run on settings that were never
 * loaded.
 */
#include "baselib/calcoptions.h"

namespace calc_options {
// The groups, as the settings dialog titles its pages.
constexpr const wchar_t* kPlan = L"План";
// The constants stand in the order in which their groups first appear in kRows, and the rows of a
// group are adjacent there. This group has a single row, whose default repeats one of its two
// choices word for word.
constexpr const wchar_t* kCurvePassports = L"Паспортизация кривых";
// Four yes/no switches and the image format of the graphs.
constexpr const wchar_t* kCurveCards = L"Карточки кривых";
// Units differ within this group: element length and mark distance are in metres (200 and 5000),
// while the greatest offset is in millimetres (150).
constexpr const wchar_t* kProfile = L"Профиль";
// The choices for MAX_DIFF_WIDTH mix a document name, which is the default, with the numbers 0 to
// 10. Code that reads the option must handle the name before treating the value as a number.
constexpr const wchar_t* kGaugeSpread = L"Отжатия";
// The threshold is free text without a choice list; the data source is picked from kWearSources.
constexpr const wchar_t* kWear = L"Износ";
// One threshold, in millimetres.
constexpr const wchar_t* kBallast = L"Балласт";
// Both thresholds are written with a decimal point, "0.4" and "5.0", not with the comma usual in
// Russian text.
constexpr const wchar_t* kConicity = L"Эквивалентная конусность";
// Holds two separate source choices, one for the measured data and one for joint coordinates. Both
// numeric rows are in millimetres.
constexpr const wchar_t* kRollingSurface = L"Неровности на поверхности катания";
// A single yes/no switch.
constexpr const wchar_t* kJoints = L"Комплексная оценка стыка";
// Yes/no switches, except for EXPAND_STATION_WAY_RANGE, a length in metres.
constexpr const wchar_t* kStationWays = L"Станционные пути";
// The address and port of one server come first, then the switches for loading diagrams and for
// correcting the frame binding.
constexpr const wchar_t* kRailProfile = L"Полный профиль рельса";
// The left and right side each have their own address and port. Their defaults are equal, so both
// sides name the same server until one is changed.
constexpr const wchar_t* kLineVideo = L"Линейное видео";
// The left and right camera have matching sets of six rows: address, port, a shift for each sign,
// scale and orientation. A row added for one side normally needs its twin for the other.
constexpr const wchar_t* kGapPhotos = L"Привязка фото зазоров";
// The step of the track is in metres; the coordinate source comes from kCoordinateSources.
constexpr const wchar_t* kGpx = L"Экспорт в GPX";
// The folder rows have no choices, so they pass nullptr in that place to reach the type that
// follows. Their defaults end with a backslash; the doubled ones in the source are single in the
// value.
constexpr const wchar_t* kRadioavionica = L"Импорт от Радиоавионики";
// Two yes/no switches and a coordinate spread, whose label gives no unit.
constexpr const wchar_t* kRepairs = L"Оценка ремонтов";
// Address and port are separate rows here too; the default address is the local machine.
constexpr const wchar_t* kAvikon = L"Импорт от AVIKON";
// Two of these keys begin with RA_ like those of an import group above, yet they belong here: the
// group is set by the row's third field, not by the key's prefix.
constexpr const wchar_t* kCharts = L"Графики";

// How a gap camera stands.
constexpr const wchar_t* kCameraOrientations = L"Вертикальная;Горизонтальная";

// One row an option, in the order of the file and of the dialog.
constexpr VOptionRow kRows[] = {
    {L"MIN_CURVE_ANGLE", L"30", kPlan, L"минимальный угол поворота кривой (мин.)"},
    {L"MIN_CURVE_LENGTH", L"25", kPlan, L"минимальная длина кривой (м)"},
    {L"MAX_PLAN_OFFSET", L"15", kPlan, L"максимальное отклонение от паспорта (см)"},
    {L"INSERTION_LENGTH_TOLERANCE", L"0", kPlan, L"допуск на длину прямой вставки (мм)"},
    {L"USE_CONVERGENCE", L"Нет", kPlan, L"азимутальная поправка", kYesNo},
    {L"PRESERVE_PASSPORT", L"Да", kPlan, L"сохранять число радиусов при разметке по паспорту", kYesNo},
    {L"INITIAL_SPEEDS", L"минимальная на кривой", kCurvePassports,
     L"скорости по умолчанию", L"минимальная на кривой;максимальная на кривой"},
    {L"SHOW_CURV_AND_LEVEL", L"Да", kCurveCards, L"выводить кривизну и уровень", kYesNo},
    {L"SHOW_MARKS", L"Да", kCurveCards, L"выводить разметку", kYesNo},
    {L"SHOW_PASSPORT_CURVES", L"Да", kCurveCards, L"выводить паспорт/проект", kYesNo},
    {L"SHOW_PLAN_OFFSET", L"Нет", kCurveCards, L"всегда выводить отклонения в плане", kYesNo},
    {L"CURVE_IMAGE_FORMAT", L"PNG", kCurveCards, L"формат графиков", kImageFormats},
    {L"USE_TANGAGE", L"Нет", kProfile, L"использовать тангаж для расчета профиля", kYesNo},
    {L"USE_GPS_ALTITUDE", L"Да", kProfile, L"корректировать профиль по данным GPS", kYesNo},
    {L"USE_GNSS_ALTITUDE", L"Да", kProfile, L"корректировать профиль по данным ГНСС из БПД", kYesNo},
    {L"USE_PROFILE_REFERENCE_POINTS", L"Да", kProfile, L"корректировать профиль по опорным точкам", kYesNo},
    {L"BIND_PROFILE", L"Нет", kProfile, L"привязывать профиль к опорным точкам", kYesNo},
    {L"MIN_PROFILE_ELEMENT_LENGTH", L"200", kProfile, L"минимальная длина элемента (м)"},
    {L"MAX_PROFILE_OFFSET", L"150", kProfile, L"максимальное отклонение от спрямленного профиля (мм)"},
    {L"DROP_MARKS_ON_PROFILE", L"Да", kProfile, L"привязывать метки к профилю", kYesNo},
    {L"MAX_DISTANCE_BTW_MARKS", L"5000", kProfile, L"максимальное расстояние между опорными отметками профиля (м)"},
    {L"AUTOMARK_VERTICAL_CURVES", L"Нет", kProfile, L"автоматическая разметка вертикальных кривых", kYesNo},
    {L"PROFILE_TYPE", L"по средней линии", kProfile, L"тип расчета профиля", L"по средней линии;по нижней нити"},
    {L"MAX_DIFF_WIDTH", L"ЦДИ-436/р", kGaugeSpread,
     L"максимальная разность ШК с нагрузкой и без (мм)", L"ЦДИ-436/р;0;1;2;3;4;5;6;7;8;9;10"},
    {L"DIFF_WIDTH_USE_PPR", L"Да", kGaugeSpread, L"использовать канал ППР", kYesNo},
    {L"EXT_WEAR_THRESHOLD", L"15", kWear, L"Порог износа нерабочей грани рельса"},
    {L"WIDTH_CORRECTION_WEAR_SOURCE", L"ППР по рабочей грани", kWear,
     L"Источник данных для ведомости ДФ-ИЗ", kWearSources},
    {L"BALLAST_ARM_THRESHOLD", L"400", kBallast, L"Порог плеча балластной призмы (мм)"},
    {L"EQUIVALENT_CONICITY_THRESHOLD", L"0.4", kConicity, L"Порог эквивалентной конусности"},
    {L"EQUIVALENT_CONICITY_LENGTH", L"5.0", kConicity, L"Порог длины (м)"},
    {L"IMPULSE_SOURCE", L"ППР", kRollingSurface, L"Источник данных", L"ППР;БК"},
    {L"JOINT_COORDINATE_SOURCE", L"накладки", kRollingSurface,
     L"Источник данных для определения координат стыков", L"КОС;накладки"},
    {L"IMPULSE_THRESHOLD10", L"2", kRollingSurface, L"Порог неровностей в диапазоне 1.0 м (мм)"},
    {L"CUT_PER_RUN", L"0.2", kRollingSurface, L"Глубина съёма металла за проход рельсошлифовальной машины (мм)"},
    {L"JOINT_APR_COORD_PRORITY", L"Да", kJoints, L"Приоритет координат изолирующих стыков из БПД", kYesNo},
    {L"STATION_PROFILE_SHOW_STOLBIK_NAME", L"Нет", kStationWays, L"Показывать названия предельных столбиков", kYesNo},
    {L"STATION_PROFILE_SHOW_IZOSTYK_NAME", L"Нет", kStationWays, L"Показывать названия изостыков", kYesNo},
    {L"SHOW_STATION_OBJECTS_HEIGHT", L"Да", kStationWays, L"Показывать высоту объектов на профиле", kYesNo},
    {L"SHOW_ALL_LENGTH", L"Да", kStationWays, L"Показывать длину всех уклонов", kYesNo},
    {L"PRECISE_COORDINATES", L"Да", kStationWays, L"Координаты объектов с точностью до сантиметра", kYesNo},
    {L"PRECISE_DISTANCES", L"Да", kStationWays, L"Расстояния до оси с точностью до сантиметра", kYesNo},
    {L"EXPAND_STATION_WAY_RANGE", L"100.0", kStationWays, L"Запас за границами пути при экспорте для ИСУЖТ (м)"},
    {L"EXPORT_PROFILE_PRECISION_CM", L"Да", kStationWays,
     L"Сохранять профиль для ИСУЖТ с точностью до сантиметра", kYesNo},
    {L"ZIP_EXPORTED_STATION_WAY", L"Да", kStationWays, L"Сохранять данные для ИСУЖТ в zip-архиве", kYesNo},
    {L"PPR_SERVER_ADDRESS", L"localhost", kRailProfile, L"Адрес сервера"},
    {L"PPR_SERVER_PORT", L"7000", kRailProfile, L"Порт сервера"},
    {L"LOAD_PPR_GRAPHICS_OVERSTEP", L"Нет", kRailProfile,
     L"Загружать диаграммы в местах отступлений по боковому износу", kYesNo},
    {L"LOAD_PPR_GRAPHICS_RADIUS", L"Нет", kRailProfile,
     L"Загружать диаграммы в точках максимального износа на кривой", kYesNo},
    {L"LOAD_PPR_GRAPHICS_PK", L"Да", kRailProfile,
     L"Загружать диаграммы в точках максимального износа на пикете", kYesNo},
    {L"SHIFT_ZAZOR_PPR", L"Да", kRailProfile, L"Корректировать привязку к номеру кадра", kYesNo},
    {L"LEFT_LV_SERVER_ADDRESS", L"localhost", kLineVideo, L"Адрес сервера (левый борт)"},
    {L"LEFT_LV_SERVER_PORT", L"7000", kLineVideo, L"Порт сервера (левый борт)"},
    {L"RIGHT_LV_SERVER_ADDRESS", L"localhost", kLineVideo, L"Адрес сервера (правый борт)"},
    {L"RIGHT_LV_SERVER_PORT", L"7000", kLineVideo, L"Порт сервера (правый борт)"},
    {L"USE_DPP_PPR", L"Нет", kGapPhotos, L"Использовать ДПП ППР", kYesNo},
    {L"UPDATE_CAMERA_SHIFT", L"Нет", kGapPhotos, L"Обновлять смещение ДПП при просмотре", kYesNo},
    {L"ENABLE_RAILVIEW_SERVER_DISCOVERY", L"Да", kGapPhotos, L"Автоматический поиск служб подвагонного видео", kYesNo},
    {L"LEFT_CAMERA_SERVER_ADDRESS", L"localhost", kGapPhotos, L"Адрес камеры левого борта"},
    {L"LEFT_CAMERA_SERVER_PORT", L"12600", kGapPhotos, L"Порт камеры левого борта"},
    {L"LEFT_CAMERA_SHIFT_POSITIVE", L"0", kGapPhotos, L"Смещение ДПП для левого борта (+)"},
    {L"LEFT_CAMERA_SHIFT_NEGATIVE", L"0", kGapPhotos, L"Смещение ДПП для левого борта (-)"},
    {L"LEFT_CAMERA_SCALE", L"0.8", kGapPhotos, L"Масштаб камеры левого борта"},
    {L"LEFT_CAMERA_ORIENTATION", L"Вертикальная", kGapPhotos, L"Ориентация камеры левого борта", kCameraOrientations},
    {L"RIGHT_CAMERA_SERVER_ADDRESS", L"localhost", kGapPhotos, L"Адрес камеры правого борта"},
    {L"RIGHT_CAMERA_SERVER_PORT", L"12600", kGapPhotos, L"Порт камеры правого борта"},
    {L"RIGHT_CAMERA_SHIFT_POSITIVE", L"0", kGapPhotos, L"Смещение ДПП для правого борта (+)"},
    {L"RIGHT_CAMERA_SHIFT_NEGATIVE", L"0", kGapPhotos, L"Смещение ДПП для правого борта (-)"},
    {L"RIGHT_CAMERA_SCALE", L"0.8", kGapPhotos, L"Масштаб камеры правого борта"},
    {L"RIGHT_CAMERA_ORIENTATION", L"Вертикальная", kGapPhotos, L"Ориентация камеры правого борта", kCameraOrientations},
    {L"GPX_COORDINATES_SOURCE", L"GPS", kGpx, L"Источник координат объектов", kCoordinateSources},
    {L"GPX_COORDINATES_STEP", L"5", kGpx, L"Шаг записи трека (м)"},
    {L"RA_ZAZ_XML_FOLDER", L"D:\\EKASUI\\DATA\\ZAZOR\\", kRadioavionica,
     L"Путь к папке c XML (зазоры)", nullptr, OPTION_TYPE_FOLDER},
    {L"RA_SLEEPERS_XML_FOLDER", L"D:\\EKASUI\\DATA\\SLEEPERS\\", kRadioavionica,
     L"Путь к папке c XML (шпалы)", nullptr, OPTION_TYPE_FOLDER},
    {L"RA_BEACONS_XML_FOLDER", L"D:\\EKASUI\\DATA\\BEACONS\\", kRadioavionica,
     L"Путь к папке c XML (сдвижки маячных меток)", nullptr, OPTION_TYPE_FOLDER},
    {L"RA_EXPORT_ZAZPPR_FOLDER", L"D:\\EKASUI\\DATA\\EXPORT\\", kRadioavionica,
     L"Путь к папке экспорта зазоров ППР", nullptr, OPTION_TYPE_FOLDER},
    {L"RA_XMLNAME_GUID", L"Да", kRadioavionica, L"Имя XML соответствует GUID", kYesNo},
    {L"RA_COORD_TYPE", L"Путевая координата", kRadioavionica,
     L"Тип привязки координат", L"Путевая координата;Системная координата;Системная координата после 120 м"},
    {L"RA_COORD_OFFSET_POSITIVE_SPEED", L"0", kRadioavionica,
     L"Смещение системной координаты для положительной скорости"},
    {L"RA_COORD_OFFSET_NEGATIVE_SPEED", L"0", kRadioavionica,
     L"Смещение системной координаты для отрицательной скорости"},
    {L"ENABLE_REPAIR_2888", L"Да", kRepairs, L"Оценка по 2888р", kYesNo},
    {L"REPAIR_GEOMETRY_AFTER_REPAIR", L"Да", kRepairs, L"Оценка ГРК по файлу после ремонта", kYesNo},
    {L"REPAIR_COORD_DELTA", L"100", kRepairs, L"Разбег координат"},
    {L"AVIKON_SERVER_ADDRESS", L"127.0.0.1", kAvikon, L"Адрес сервера AVIKON"},
    {L"AVIKON_SERVER_PORT", L"17750", kAvikon, L"Порт сервера AVIKON"},
    {L"SHOW_UNDEFINED_VALUES", L"Нет", kCharts, L"Отображать участки, где значения не определены", kYesNo},
    {L"RA_VIDEO_NOTIFICATIONS", L"Да", kCharts, L"Уведомления для обзорного видео (МДК)", kYesNo},
    {L"RA_VIDEO_PORT", L"1777", kCharts, L"Порт обзорного видео (МДК)"},
};
// Checked while compiling, so a table that IsSoundOptionTable rejects stops the build instead of
// failing at run time. This is also why the table and the texts it uses must stay constexpr.
static_assert(IsSoundOptionTable(kRows));
}  // namespace calc_options

// Open is not called here, so a set made this way holds the table's values until someone opens a
// file for it. The shared instance starts in this state.
VCalcOptions::VCalcOptions() { AddRows(calc_options::kRows); }

VCalcOptions::VCalcOptions(const std::wstring& path) {
    // The rows come first so that the file is loaded into a set that already knows its options. In
    // the other order, the table would be added to a set that has already been loaded.
    AddRows(calc_options::kRows);
    Open(path);
}

// Destructors are noexcept by default, so an exception leaving this one would end the program;
// hence the variant that doesn't throw. Copies of a set are allowed and run this destructor as
// well.
VCalcOptions::~VCalcOptions() { WriteOwnFileNoThrow(); }

// Pairs with V_DECLARE_OPTIONS_INSTANCE in the header; the class name must be the same in both.
V_DEFINE_OPTIONS_INSTANCE(VCalcOptions, GetCalcOptions)

const VOptionRecord& GetLoadedCalcOption(const wchar_t* key) {
    // The check comes before the lookup, so reading an option too early raises an error instead of
    // quietly returning a default. The key should be spelled as in kRows.
    return RequireInitialized(GetCalcOptions()).GetOption(key);
}

// Gives one edge of a band of 10 on either side of the setting, in minutes of angle as the row's
// label says. With the default of 30, true gives 20 and false gives 40. The result is not limited
// to zero: a setting of 5 gives -5 and 15.
double VCalcOptions::GetMinCurveAngle(bool lower) const {
    return GetOption(L"MIN_CURVE_ANGLE").GetDouble() + (lower ? -10.0 : 10.0);
}
