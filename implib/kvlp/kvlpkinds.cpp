/*
 * Ties each data kind of a package to the function that imports it and to its two progress texts.
 * The table is built once and handed out as a constant reference, so its callers share one copy;
 * to run other workers, a caller gives the driver a table of its own.
 */
#include "implib/kvlp/kvlpkinds.h"

#include "implib/kvlp/kvlpadmworker.h"
#include "implib/kvlp/kvlpdirectionworkers.h"
#include "implib/kvlp/kvlpkmworker.h"
#include "implib/kvlp/kvlppointworkers.h"
#include "implib/kvlp/kvlprailworkers.h"
#include "implib/kvlp/kvlpsectionworkers.h"
#include "implib/kvlp/kvlpstationworker.h"

// The static is built on the first call, once even if threads call together, and the reference
// holds until the program ends.
const VKVLPKindTable& KVLPKinds() {
    // The row's position picks the kind, so the rows follow kKVLPDataKinds and the index
    // constants: row 1 is the ways, 2 the kilometres, 3 the administrative structure, 5 the
    // stations. Two swapped rows would still compile but run the wrong worker for a choice, and a
    // row left out would shift those after it and leave the last with null texts and a null
    // worker.
    static const VKVLPKindTable kinds = {{
        {L"Подготовка к загрузке направлений...", L"Импорт направлений: ", KVLP_ImportDir},
        {L"Подготовка к загрузке путей...", L"Импорт путей: ", KVLP_ImportWay},
        {L"Подготовка к загрузке нестандартных километров...", L"Импорт нестандартных километров: ", KVLP_ImportKm},
        {L"Подготовка к загрузке административной структуры...", L"Импорт административной структуры: ",
         KVLP_ImportAdm},
        {L"Подготовка к загрузке искусственных сооружений...", L"Импорт искусственных сооржуений: ", KVLP_ImportISSO},
        {L"Подготовка к загрузке границ станций...", L"Импорт границ станций: ", KVLP_ImportStationsSW},
        {L"Подготовка к загрузке стрелок...", L"Импорт стрелок: ", KVLP_ImportSwitches},
        {L"Подготовка к загрузке скоростей...", L"Импорт скоростей: ", KVLP_ImportSpeeds},
        {L"Подготовка к загрузке типов шпал...", L"Импорт типов шпал: ", KVLP_ImportCrossstie},
        {L"Подготовка к загрузке участков с левой рихтовочной нитью...",
         L"Импорт участков с левой рихтовочной нитью: ", KVLP_ImportLSide},
        {L"Подготовка к загрузке категорий пути...", L"Импорт категорий пути: ", KVLP_ImportWayCat},
        {L"Подготовка к загрузке типов скреплений...", L"Импорт типов скреплений: ", KVLP_ImportRailsBrace},
        {L"Подготовка к загрузке диаметров отверстий в рельсах...", L"Импорт диаметров отверстий в рельсах: ",
         KVLP_ImportBoltslot},
        {L"Подготовка к загрузке бесстыкового пути...", L"Импорт бесстыкового пути: ", KVLP_ImportLongRails},
        {L"Подготовка к загрузке типов рельсов...", L"Импорт типов рельсов: ", KVLP_ImportRailsSections},
        {L"Подготовка к загрузке ремонтов...", L"Импорт ремонтов: ", KVLP_ImportRepairs},
        {L"Подготовка к загрузке точек излома кривых...", L"Импорт точек излома кривых: ", KVLP_ImportCrvPoints},
    }};
    return kinds;
}
