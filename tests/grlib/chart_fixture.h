#pragma once
// The charts the tests draw from a passport database.
#include <memory>

#include "dblib/dblib.h"
#include "grlib/dbchart.h"

namespace charttest {

constexpr double kWidth = 800;
constexpr double kHeight = 600;
// The report builder's colours of a graph without colour attributes.
constexpr std::uint32_t kGreen = 0x00FF00FF;
constexpr std::uint32_t kGreenFill = 0x00FF0050;

// Bars of the train types with their names as labels, and a line over them;
// grid lines and value labels on, a title, a legend for both series.
std::unique_ptr<VDBChart> MakeTrainTypesChart(std::shared_ptr<VIBDatabase> database,
                                              std::shared_ptr<VIBTransaction> transaction);

}  // namespace charttest
