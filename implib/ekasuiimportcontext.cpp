#include "implib/ekasuiimportcontext.h"

#include <locale>
#include <set>

#include "baselib/log.h"
#include "dblib/datahandler.h"
#include "implib/ekasuixmlreader.h"
#include "implib/packagefile.h"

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

namespace {

const wchar_t* const kDefaultKmLength = L"1000";

std::u16string ToUtf16(const std::wstring& text) {
    std::u16string units;
    for (wchar_t c : text) {
        const auto code = std::uint32_t(c);
        if (code >= 0x10000 && code <= 0x10FFFF) {
            units += char16_t(0xD800 + ((code - 0x10000) >> 10));
            units += char16_t(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            units += char16_t(code);
        }
    }
    return units;
}

struct Utf16PairLess {
    bool operator()(const std::pair<std::wstring, std::wstring>& a,
                    const std::pair<std::wstring, std::wstring>& b) const {
        const std::u16string a1 = ToUtf16(a.first), b1 = ToUtf16(b.first);
        if (a1 != b1) return a1 < b1;
        return ToUtf16(a.second) < ToUtf16(b.second);
    }
};
using PairSet = std::set<std::pair<std::wstring, std::wstring>, Utf16PairLess>;

// Runs the reading in a transaction of its own; a database error rolls it
// back and goes to the sink.
template <class F>
void InTransaction(VIBDatabase& database, const VEKASUIImportContext::ErrorSink& onError, F read) {
    VIBTransaction transaction;
    try {
        transaction = database.StartTransaction();
        read(transaction);
        database.Commit(transaction);
    } catch (const VException& e) {
        if (transaction.IsActive()) {
            try {
                database.Rollback(transaction);
            } catch (...) {
            }
        }
        onError(e);
    }
}

void ReadWayFile(const std::wstring& folder, PairSet& pairs) {
    const std::wstring path = FindPackageFile(folder, L"Way.xml");
    if (path.empty()) return;
    VEKASUIXmlReader reader(path, L"WAY_result", L"way", VEKASUIXmlReader::Attributes);
    if (!reader.IsLoaded()) return;
    do {
        pairs.emplace(reader.GetValue(L"UP_NOM", L"NULL"), reader.GetValue(L"NOM", L"NULL"));
    } while (reader.Next());
}

}  // namespace

void VEKASUIImportContext::LogError(const VException& error) {
    GetLog().Write(VLogRecord(error.GetFullText(), 1));
}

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

    m_defaultKmLength = kDefaultKmLength;
    InTransaction(*m_database, onError, [&](VIBTransaction& t) {
        VIBDataHandlerParameter rows;
        m_database->Query(t, "select default_km_length from srv_options", rows);
        if (rows.GetRowCount() > 0) {
            m_defaultKmLength = rows.GetValue(0, 0).AsString(classic);
        } else {
            GetLog().Write(VLogRecord(std::wstring(L"В настройках БД отсутствует длина километра по-умолчанию. "
                                                   L"Установлено значение ") +
                                          kDefaultKmLength + L" м.",
                                      1));
        }
    });

    PairSet pairs;
    ReadWayFile(m_packageFolder, pairs);
    InTransaction(*m_database, onError, [&](VIBTransaction& t) {
        VIBDataHandlerParameter ways;
        m_database->Query(
            t, "select d.code, w.code from ADM_WAY w left join ADM_DIRECTION d on w.ADM_DIRECTION_ID = d.id",
            ways);
        for (size_t row = 0; row < ways.GetRowCount(); ++row)
            pairs.emplace(ways.GetValue(row, 0).AsString(classic), ways.GetValue(row, 1).AsString(classic));
        VIBDataHandlerParameter directions;
        m_database->Query(t, "select d.code, d.enu_dir_type_id from ADM_DIRECTION d", directions);
        for (size_t row = 0; row < directions.GetRowCount(); ++row)
            m_directionKinds.emplace(directions.GetValue(row, 0).AsString(classic),
                                     std::int16_t(directions.GetValue(row, 1).AsInt64()));
    });
    m_directionWayChoices.assign(pairs.begin(), pairs.end());
}

bool VEKASUIImportContext::SelectWayItem(int item) {
    if (item < 0) return false;
    if (item < EKASUI_ONE_WAY) {
        m_wayMode = item;
        return true;
    }
    const size_t pair = size_t(item - EKASUI_ONE_WAY);
    if (pair >= m_directionWayChoices.size()) return false;
    m_wayMode = EKASUI_ONE_WAY;
    m_chosenDirection = m_directionWayChoices[pair].first;
    m_chosenWay = m_directionWayChoices[pair].second;
    return true;
}

bool VEKASUIImportContext::HasChosenDataKind() const {
    for (bool chosen : m_dataKinds)
        if (chosen) return true;
    return false;
}
