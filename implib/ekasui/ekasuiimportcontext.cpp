/*
 * Fills the context of one package import in two steps: the base class takes the connection, the
 * transaction, the folder and the number of kinds, then the constructor body reads the known ways
 * through that base. Both steps report to the same `onError`.
 */
#include "implib/ekasui/ekasuiimportcontext.h"

#include <chrono>
#include <utility>

#include "implib/ekasui/ekasuikinds.h"
#include "implib/ekasui/ekasuiknownways.h"

VEKASUIImportContext::VEKASUIImportContext(std::shared_ptr<VIBDatabase> database,
                                           std::shared_ptr<VIBTransaction> uiTransaction,
                                           const std::wstring& packageFolder, const std::wstring& packageName,
                                           const ErrorSink& onError)
    : VImportContext(std::move(database), std::move(uiTransaction), packageFolder, EKASUIKinds().size(),
                     std::chrono::milliseconds(50), onError),
      m_roads{{1, L"Октябрьская"},     {10, L"Калининградская"},    {17, L"Московская"},
              {24, L"Горьковская"},    {28, L"Северная"},           {51, L"Северо-Кавказская"},
              {58, L"Юго-Восточная"},  {61, L"Приволжская"},        {63, L"Куйбышевская"},
              {76, L"Свердловская"},   {80, L"Южно-Уральская"},     {83, L"Западно-Сибирская"},
              {88, L"Красноярская"},   {92, L"Восточно-Сибирская"}, {94, L"Забайкальская"},
              {96, L"Дальневосточная"}},
      m_packageName(packageName) {
    // Uses the members, not the parameter: `database` was handed over with std::move above and may
    // be empty by now.
    VKnownWays known = ReadKnownWays(*m_database, m_packageFolder, onError);
    // `known` is a local that ends here, so its parts are moved out instead of copied.
    m_wayChoices = std::move(known.pairs);
    m_directionKinds = std::move(known.directionKinds);
}
