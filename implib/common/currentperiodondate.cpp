/*
 * Puts the prefix before both columns: "p." gives "p.start_date <= ? and p.end_date >= ?".
 */
#include "implib/common/currentperiodondate.h"

std::string CurrentPeriodOnDateSql(const std::string& prefix) {
    return prefix + "start_date <= ? and " + prefix + "end_date >= ?";
}
