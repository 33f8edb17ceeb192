#pragma once
// Ways and current periods of the KVL-P table conversion, named by their
// direction-way texts ("<NHAPR> - <NPUT>"), and the reading of a kilometre
// and metre pair. Every statement runs in the context's user-interface
// transaction; database errors reach the caller.
#include <cstdint>
#include <optional>
#include <string>

class VKVLPConvertContext;
class VRowsetXmlReader;

// The way text "NHAPR - NPUT" of the current row of "kv_putgl.xml". The codes
// find the way and clear its data: none, after the log line that names the
// attribute and the file, when the database would alter one of them.
std::optional<std::wstring> KVLP_MainWayText(const VRowsetXmlReader& row);

// The direction code of a way text: what stands before its first " - ", the
// whole text when it holds none.
std::wstring KVLP_DirectionOfWay(const std::wstring& wayText);

// The statements of the way and its direction.
extern const wchar_t* const kKVLPWayIdQuery;
extern const wchar_t* const kKVLPDirectionIdQuery;
extern const wchar_t* const kKVLPDirectionInsert;
extern const wchar_t* const kKVLPWayInsert;

// The ADM_WAY id of the way, created when missing; its direction too, named
// by the way-name map. False, with the id empty, when the text holds no
// " - ", when a missing direction has no name there ("ADM_DIRECTION.CODE …
// не существует" in the log) or when the database does not give the way back.
bool KVLP_FindOrCreateWay(VKVLPConvertContext& context, std::wstring& wayId, const std::wstring& wayText);

// The id of the way's one current period in the period table, created (with
// the way) when missing: see FindOrCreateCurrentPeriod. Never true with an
// empty id.
bool KVLP_FindOrCreatePeriod(VKVLPConvertContext& context, std::wstring& periodId, const std::wstring& wayText,
                             const std::wstring& periodTable);

struct VKmM {
    std::int32_t km = 0;
    std::int32_t m = 0;
};
// The metre text, then the kilometre text, each a whole 32-bit number (an
// optional sign and decimal digits, nothing else). Throws
// boost::bad_lexical_cast, and leaves the pair alone, for any other text,
// "NULL" included.
void ParseKmM(VKmM& result, const std::wstring& km, const std::wstring& m);
