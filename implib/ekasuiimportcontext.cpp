/*
 * Builds the state an EKASUI import works from. The constructor marks the data kinds as chosen,
 * then reads the default kilometre length and the known direction-way pairs from the database,
 * handing the caller's error sink to both reads. SelectWayItem later checks a picked item against
 * those pairs and turns it into mode, direction and way.
 */
#include "implib/ekasuiimportcontext.h"

#include <locale>

#include "baselib/log.h"
#include "dblib/datahandler.h"
#include "implib/importvalues.h"
#include "implib/knownways.h"

// The array takes its size from kEKASUIDataKindCount: one name too many does not compile, while
// one too few leaves a null pointer at the end.
const wchar_t* const kEKASUIDataKinds[kEKASUIDataKindCount] = {
    L"Нестандартные километры",
    L"Административная структура",
    L"Искусственные сооружения",
    L"Станции",
    L"Стрелки",
    L"Уравнительные приборы",
    L"Скорости",
    L"Тип шпал",
    L"Контрольные участки",
    L"Временные ограничения",
    L"Участки с левой рихтовочной нитью",
    L"Деформация земляного полотна",
    L"Изолирующие стыковые зазоры",
    L"Категория пути",
    L"Тип скреплений",
    L"Диаметр отверстий в рельсах",
    L"Бесстыковой путь",
    L"Тип рельсов",
    L"Ремонты",
    L"RFID-метки",
    L"ГНСС",
    L"Точки излома кривых",
    L"Класс пути",
    L"Идентификаторы путей ЕКАСУИ",
    L"Кривые",
    L"Класс линии",
    L"Парки",
};

void VEKASUIImportContext::LogError(const VException& error) {
    GetLog().Write(VLogRecord(error.GetFullText(), 1));
}

// Both pointers are moved into members, so the body must use m_database: the parameter is empty by
// then.
VEKASUIImportContext::VEKASUIImportContext(std::shared_ptr<VIBDatabase> database,
                                           std::shared_ptr<VIBTransaction> uiTransaction,
                                           const std::wstring& packageFolder, const std::wstring& packageName,
                                           const ErrorSink& onError)
    : m_roads{{1, L"Октябрьская"},     {10, L"Калининградская"},    {17, L"Московская"},
              {24, L"Горьковская"},    {28, L"Северная"},           {51, L"Северо-Кавказская"},
              {58, L"Юго-Восточная"},  {61, L"Приволжская"},        {63, L"Куйбышевская"},
              {76, L"Свердловская"},   {80, L"Южно-Уральская"},     {83, L"Западно-Сибирская"},
              {88, L"Красноярская"},   {92, L"Восточно-Сибирская"}, {94, L"Забайкальская"},
              {96, L"Дальневосточная"}},
      m_packageFolder(packageFolder),
      m_packageName(packageName),
      m_database(std::move(database)),
      m_uiTransaction(std::move(uiTransaction)) {
    m_dataKinds.fill(true);
    const std::locale classic = std::locale::classic();

    // Set before the query, so that an empty srv_options leaves a length in place.
    m_defaultKmLength = kDefaultKmLength;
    ReadInTransaction(*m_database, onError, [&](VIBTransaction& t) {
        VIBDataHandlerParameter rows;
        m_database->Query(t, "select default_km_length from srv_options", rows);
        if (rows.GetRowCount() > 0) {
            // The classic locale keeps the user's digit grouping and decimal sign out of the
            // stored text.
            m_defaultKmLength = rows.GetValue(0, 0).AsString(classic);
        } else {
            GetLog().Write(VLogRecord(std::wstring(L"В настройках БД отсутствует длина километра по-умолчанию. "
                                                   L"Установлено значение ") +
                                          kDefaultKmLength + L" м.",
                                      1));
        }
    });

    VKnownWays known = ReadKnownWays(*m_database, m_packageFolder, onError);
    m_directionWayChoices = std::move(known.pairs);
    m_directionKinds = std::move(known.directionKinds);
}

// Works on a copy of the three fields and writes them back together once the item is accepted; a
// refused item leaves the earlier choice untouched.
bool VEKASUIImportContext::SelectWayItem(int item) {
    VWayChoice choice{m_wayMode, m_chosenDirection, m_chosenWay};
    if (!choice.Select(item, m_directionWayChoices)) return false;
    m_wayMode = choice.mode;
    m_chosenDirection = choice.direction;
    m_chosenWay = choice.way;
    return true;
}

bool VEKASUIImportContext::HasChosenDataKind() const {
    for (bool chosen : m_dataKinds)
        if (chosen) return true;
    return false;
}
