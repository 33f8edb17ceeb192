#pragma once
// The option set that a ride data file carries in a block of its own (block
// 221 for the detection options): the text of an option file, applied over
// the set's current values.
#include <cstdint>

class VBaseDataFile;
class VOptions;

// Reads the first block of the type (an uncompressed one straight from the
// file's view), applies its text with the set's text form and unmaps the
// block. When the block does not load, the set's load status takes the
// block's status text ("Файл данных не загружен", "Отсутствует блок данных в
// файле", ...), the options keep their values and the result is false.
// Never throws for a closed file, a missing or a damaged block.
bool LoadFromDataFile(VOptions& options, VBaseDataFile& file, std::int32_t blockType);
