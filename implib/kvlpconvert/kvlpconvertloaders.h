#pragma once
// The loaders of the KVL-P table conversion, one a data kind: each merges
// the rows of its rowset files that belong to one main way (its PUTGL_ID)
// into the way's current period of its tables (test runs: into the way's
// rows). Missing files, periods that cannot be had and files without rows
// leave the tables alone; a file that does not parse throws VSimpleException
// "Ошибка разбора XML"; a failing delete throws the database's error.
#include <string>

class VKVLPConvertContext;

// TPL_NST_KM from "kv_kmnest.xml" and "kv_nesykm.xml".
void KVLP_LoadKm(VKVLPConvertContext& context, const std::wstring& putglId, const std::wstring& wayText);
// TPL_SWITCH from "kv_str.xml".
void KVLP_LoadSwitches(VKVLPConvertContext& context, const std::wstring& putglId, const std::wstring& wayText);
// APR_ZLINE_PLAN from "kv_p_kriv.xml", APR_ZLINE_LEVEL from "kv_u_kriv.xml".
void KVLP_LoadCurves(VKVLPConvertContext& context, const std::wstring& putglId, const std::wstring& wayText);
// APR_SPEED from "kv_vus.xml".
void KVLP_LoadSpeeds(VKVLPConvertContext& context, const std::wstring& putglId, const std::wstring& wayText);
// APR_CROSSTIE from "kv_gb.xml".
void KVLP_LoadCrossties(VKVLPConvertContext& context, const std::wstring& putglId, const std::wstring& wayText);
// APR_CHECK_SECTIONS from "kv_ku.xml".
void KVLP_LoadCheckSections(VKVLPConvertContext& context, const std::wstring& putglId, const std::wstring& wayText);
// APR_CHAM_JOINT from "kv_ups.xml".
void KVLP_LoadChamJoints(VKVLPConvertContext& context, const std::wstring& putglId, const std::wstring& wayText);
// TPL_STATION_SECTION from "kv_stankm.xml", "kv_stan.xml" and "kv_str.xml".
void KVLP_LoadStationBounds(VKVLPConvertContext& context, const std::wstring& putglId, const std::wstring& wayText);
// APR_TESTRUN from "kv_pko.xml" and "kv_predupr_spr.xml".
void KVLP_LoadTestRuns(VKVLPConvertContext& context, const std::wstring& putglId, const std::wstring& wayText);
// BLD_BRIDGE_SECTION, BLD_TUNNEL_SECTION and APR_CROSSINGS from "kv_most.xml".
void KVLP_LoadBridgesTunnels(VKVLPConvertContext& context, const std::wstring& putglId, const std::wstring& wayText);
// APR_NORMA_WIDTH from "kv_nsk.xml".
void KVLP_LoadNormaWidth(VKVLPConvertContext& context, const std::wstring& putglId, const std::wstring& wayText);
// APR_NORMA_LEVEL from "kv_uvn.xml".
void KVLP_LoadNormaLevel(VKVLPConvertContext& context, const std::wstring& putglId, const std::wstring& wayText);
// APR_STRAIGHT_SIDE from "kv_ril.xml".
void KVLP_LoadLeftSide(VKVLPConvertContext& context, const std::wstring& putglId, const std::wstring& wayText);
