#pragma once
// The statements of the EKASUI import: the list of their texts, and the
// one-value look-ups that the workers run with bound values.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "dblib/dblib.h"

// Every statement text of the EKASUI import.
VSqlTexts EkasuiStatementTexts();

// The road's id by its code, as the package gives the code.
inline constexpr const wchar_t* kEkasuiRoadIdSql = L"select ID from ADM_ROAD where CODE = ?";
// The road's regional unit "По умолчанию".
inline constexpr const wchar_t* kEkasuiDefaultNodSql =
    L"select id from adm_nod where name='По умолчанию' and adm_road_id = ?";
