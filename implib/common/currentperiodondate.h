#pragma once
// The current-period rule of every import on a given date: a period is
// current from its first day to its last day, both included, so that a
// period another import created today counts as current today.
#include <string>

// "<prefix>start_date <= 'D' and <prefix>end_date >= 'D'". The prefix is a
// table name or alias with its full stop, or empty; the date ("YYYY-MM-DD")
// is quoted with its apostrophes doubled.
std::string CurrentPeriodOnDate(const std::string& prefix, const std::string& date);
// The same with a "?" marker in each place of the date: both take the date.
std::string CurrentPeriodOnDateSql(const std::string& prefix);
