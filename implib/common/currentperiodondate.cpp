#include "implib/common/currentperiodondate.h"

#include "dblib/sqltext.h"

std::string CurrentPeriodOnDate(const std::string& prefix, const std::string& date) {
    const std::string literal = SqlTextLiteral(date);
    return prefix + "start_date <= " + literal + " and " + prefix + "end_date >= " + literal;
}

std::string CurrentPeriodOnDateSql(const std::string& prefix) {
    return prefix + "start_date <= ? and " + prefix + "end_date >= ?";
}
