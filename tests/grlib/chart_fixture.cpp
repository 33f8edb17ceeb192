/*
 * Builds a chart of two series read by SQL from one table, bars first and then a line, on the
 * caller's database and transaction. Both series are added before Build is called with the title
 * and the page size.
 */
#include "chart_fixture.h"

namespace charttest {

std::unique_ptr<VDBChart> MakeTrainTypesChart(std::shared_ptr<VIBDatabase> database,
                                              std::shared_ptr<VIBTransaction> transaction) {
    auto chart = std::make_unique<VDBChart>(std::move(database), std::move(transaction));
    // The negative height brings the zero line, where the bars stand, into the scale.
    chart->AddSeries({L"select id as x, id * 10 as y, 0.8 as size_x, -id * 10 as size_y, name as label"
                      L" from enu_type_train order by id",
                      L"BARCHART", L"Типы поездов", kGreen, kGreenFill});
    // The line's points stand off the bars: id 2 gives x 2.4 and y 35 against the bar's 2 and 20.
    // Flags is 0 up to id 4 and 1 from id 5 on.
    chart->AddSeries({L"select id + 0.4 as x, id * 10 + 15 as y, iif(id > 4, 1, 0) as flags"
                      L" from enu_type_train order by id",
                      L"line", L"Скорость", 0xCC0000FF, 0x0000CCFF});
    chart->Build(L"Поезда по типам", kWidth, kHeight);
    return chart;
}

}  // namespace charttest
