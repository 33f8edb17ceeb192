#pragma once
// The first two kinds of a KVL-P package import: the package's directions,
// stations and parks (table UP) into ADM_DIRECTION, and their main ways
// (table WAY) into ADM_WAY. Both empty their table first when the context
// clears directions and ways; a table that other data still refers to keeps
// its rows, and its kind writes nothing and says so.
#include <cstdint>
#include <string>

#include "implib/kvlp/kvlpworker.h"

// The columns of the direction and way inserts.
void DeclareKvlpDirectionColumns(VIBStatement& insert);
void DeclareKvlpWayColumns(VIBStatement& insert);

void KVLP_ImportDir(VKVLPImportContext& context, VKVLPWorkerCells& cells);
void KVLP_ImportWay(VKVLPImportContext& context, VKVLPWorkerCells& cells);

// The direction type of an UP row's type, in any letter case: "Направление"
// 0, "Станция" 1, "Парк" 2, anything else -1.
std::int32_t KVLPDirectionType(const std::wstring& type);
