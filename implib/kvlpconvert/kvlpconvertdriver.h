#pragma once
// The KVL-P table conversion: the chosen main ways one after another, and
// for each the chosen data kinds in their fixed order, under a progress
// window of two lines (ways, kinds). Every statement runs in the context's
// user-interface transaction, started when none is open; nothing is
// committed or rolled back (a transaction holding no changes may be begun
// anew to take a road). The roads of the ways (of their distance sections)
// are locked in that transaction first, as every import holds its roads; a
// way on a road another import holds past the patience is left out, told in
// the log. An exception of a loader (a file that does not parse, a failing
// delete) ends the conversion and reaches the caller; what ran before stays
// pending in the transaction.
class VKVLPConvertContext;

void KVLP_ConvertTables(VKVLPConvertContext& context);
