/*
 * Sets up the state that an import's driver and workers share, and answers questions about it. The
 * constructor fills the default kilometre length from the database; SelectWayItem later turns the
 * user's choice into the mode, direction and way that ImportModeText words. HoldsDirection and
 * RowsNotLoadedText read the held and the unusable directions, so their answers depend on those
 * fields being filled first.
 */
#include "implib/common/importcontext.h"

#include <algorithm>
#include <locale>

#include "baselib/log.h"
#include "dblib/dblib.h"
#include "implib/common/directionlock.h"
#include "implib/common/importvalues.h"
#include "implib/common/knownways.h"

const char* const kDefaultKmLengthSql = "select default_km_length from srv_options";

void VImportContext::LogError(const VException& error) { GetLog().Write(VLogRecord(error.GetFullText(), 1)); }

VImportContext::VImportContext(std::shared_ptr<VIBDatabase> database, std::shared_ptr<VIBTransaction> uiTransaction,
                               const std::wstring& packageFolder, std::size_t dataKindCount,
                               std::chrono::milliseconds pollInterval, const ErrorSink& onError)
    : m_database(std::move(database)),
      m_uiTransaction(std::move(uiTransaction)),
      m_packageFolder(packageFolder),
      m_dataKinds(dataKindCount, true),
      m_defaultKmLength(kDefaultKmLength),
      m_pollInterval(pollInterval) {
    // Puts the default back before reporting, so an error that comes after the query's value was
    // assigned doesn't leave that value in place.
    const auto failed = [&](const VException& error) {
        m_defaultKmLength = kDefaultKmLength;
        onError(error);
    };
    ReadInTransaction(*m_database, failed, [&](VIBTransaction& transaction) {
        VIBDataHandlerParameter rows;
        m_database->Query(transaction, kDefaultKmLengthSql, rows);
        if (rows.GetRowCount() > 0) {
            m_defaultKmLength = rows.GetValue(0, 0).AsString(std::locale::classic());
            // Leaves only the lambda; the log line below is for an options table without a row.
            return;
        }
        GetLog().Write(VLogRecord(std::wstring(L"В настройках БД отсутствует длина километра по-умолчанию. "
                                               L"Установлено значение ") +
                                      kDefaultKmLength + L" м.",
                                  1));
    });
}

bool VImportContext::SelectWayItem(int item) {
    // Select works on a copy, and the members are assigned only once it accepts the item, so a
    // refused item changes none of them.
    VWayChoice choice{m_wayMode, m_chosenDirection, m_chosenWay};
    if (!choice.Select(item, m_wayChoices)) return false;
    m_wayMode = choice.mode;
    m_chosenDirection = choice.direction;
    m_chosenWay = choice.way;
    return true;
}

std::wstring ImportModeText(const VImportContext& context) {
    switch (context.m_wayMode) {
        case MAIN_WAYS: return L"Частичный импорт (только главные)";
        case STATION_WAYS: return L"Частичный импорт (только станционные)";
        case ONE_WAY:
            return L"Частичный импорт (" + context.m_chosenDirection + L" - " + context.m_chosenWay + L")";
        default: return L"Полный импорт";
    }
}

bool VImportContext::HoldsDirection(const std::wstring& directionCode) const {
    // An unset list holds every direction, whereas a set but empty one holds none.
    return !m_heldDirections || m_heldDirections->count(directionCode) != 0;
}

std::wstring VImportContext::RowsNotLoadedText(const std::wstring& directionCode, const std::wstring& otherwise) const {
    const auto unusable = m_unusableDirections.find(directionCode);
    // A reason recorded for the code takes precedence over `otherwise`.
    return L"строки направления " + TextStart(directionCode) + L" не загружены: " +
           (unusable == m_unusableDirections.end() ? otherwise : unusable->second);
}

std::optional<std::wstring> RoadRowsNotLoadedText(const std::wstring& roadCode) {
    const std::optional<std::wstring> why = UnusableRoadCode(roadCode);
    if (!why) return std::nullopt;
    return L"строки дороги " + TextStart(roadCode) + L" не загружены: " + *why;
}

bool VImportContext::HasChosenDataKind() const {
    // Also false when the import has no data kinds at all.
    return std::find(m_dataKinds.begin(), m_dataKinds.end(), true) != m_dataKinds.end();
}
