#pragma once
// The current-period rule of every import on a given date: a period is
// current from its first day to its last day, both included, so that a
// period another import created today counts as current today.
#include <string>

// "<prefix>start_date <= ? and <prefix>end_date >= ?": both markers take
// the date ("YYYY-MM-DD"). The prefix is a table name or alias with its full
// stop, or empty.
std::string CurrentPeriodOnDateSql(const std::string& prefix);
