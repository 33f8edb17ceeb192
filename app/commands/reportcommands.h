#pragma once
// What the main window's report and XML commands give every template and say.
#include <cstddef>
#include <string>
#include <vector>

class VXMLReportBuilder;

// The query of every main way's sections of its latest distance period,
// handed to report templates as SQL_WAY_SECTIONS.
extern const wchar_t* const SQL_WAY_SECTIONS;

// The five values every report template gets: PART_NUMBER (empty),
// SQL_WAY_SECTIONS, WAY_SECTIONS_DESCRIPTION ("БД"), START_DATE
// ("1970-01-01") and END_DATE ("9999-12-31").
void SetReportSystemValues(VXMLReportBuilder& report);

// The export's box: "Экспорт записан в файл:" (or "файлы:") and each path on
// a line of its own.
std::wstring MakeExportWrittenText(const std::vector<std::wstring>& paths);

// "Не выполнено команд: %1%. Подробности в журнале."
std::wstring MakeCommandFailuresText(size_t failures);
