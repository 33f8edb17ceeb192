#pragma once
// What the import drivers show of their progress: a worker's row counts, the
// range of a gauge for a row total, and the time the import took.
#include <chrono>
#include <cstdint>
#include <string>

// A gauge has at most this many steps: a larger total is halved until it fits.
constexpr std::uint32_t kMaxProgressRange = 1000;

// "42% (420 из 1000)": current × 100 / total, then the counts.
std::wstring FormatRowProgress(std::uint32_t current, std::uint32_t total);

// The range of a gauge for a row total: the total halved until it is at most
// kMaxProgressRange; `shift` is the number of halvings, by which the gauge's
// positions are shifted too.
std::uint32_t FitRange(std::uint32_t total, unsigned& shift);

// "Импорт выполнен за ЧЧ:ММ:СС".
std::wstring ElapsedText(std::chrono::seconds elapsed);

// The line of an import's results that tells why it ended before its time:
// the worker of the kind ended before it started (`ended`) or its thread
// could not be made.
std::wstring WorkerNotStartedText(const std::wstring& kind, bool ended);
