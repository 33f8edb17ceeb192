/*
 * Builds the progress and result texts of an import and scales row totals to a gauge's range.
 */
#include "implib/common/progresstexts.h"

#include "baselib/vtime.h"

std::wstring FormatRowProgress(std::uint32_t current, std::uint32_t total) {
    // 64 bits, so that a count beyond 42 million rows still gives its percentage.
    const std::uint64_t percent = total == 0 ? 0 : std::uint64_t(current) * 100 / total;
    // The division rounds down: 999 of 1000 gives 99%, and 100% appears only once current reaches
    // total.
    return std::to_wstring(percent) + L"% (" + std::to_wstring(current) + L" из " + std::to_wstring(total) + L")";
}

std::uint32_t FitRange(std::uint32_t total, unsigned& shift) {
    shift = 0;
    // A total of 5000 goes 2500, 1250, 625 with shift 3; 1000 stays as it is with shift 0.
    while (total > kMaxProgressRange) {
        total >>= 1;
        ++shift;
    }
    return total;
}

std::wstring ElapsedText(std::chrono::seconds elapsed) {
    return L"Импорт выполнен за " + DurationText(elapsed);
}

std::wstring WorkerNotStartedText(const std::wstring& kind, bool ended) {
    return L"Вид данных \"" + kind + L"\" не загружен: " +
           (ended ? L"поточная функция импорта остановлена при попытке запуска"
                  : L"не удалось запустить поточную функцию импорта") +
           L". Импорт прерван, следующие виды данных не загружались.";
}
