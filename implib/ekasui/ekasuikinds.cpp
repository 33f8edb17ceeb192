#include "implib/ekasui/ekasuikinds.h"

#include "implib/ekasui/ekasuiadmworker.h"
#include "implib/ekasui/ekasuicheckworkers.h"
#include "implib/ekasui/ekasuicurveworker.h"
#include "implib/ekasui/ekasuijointworkers.h"
#include "implib/ekasui/ekasuilineclassworker.h"
#include "implib/ekasui/ekasuiparkworker.h"
#include "implib/ekasui/ekasuiplanworkers.h"
#include "implib/ekasui/ekasuirailworkers.h"
#include "implib/ekasui/ekasuirepairworkers.h"
#include "implib/ekasui/ekasuispeedworkers.h"
#include "implib/ekasui/ekasuistationworker.h"
#include "implib/ekasui/ekasuistructureworkers.h"
#include "implib/ekasui/ekasuiswitchworkers.h"
#include "implib/ekasui/ekasuiwayattributeworkers.h"
#include "implib/ekasui/ekasuiwaycodeworker.h"
#include "implib/common/kmimport.h"
#include "implib/common/pointimport.h"
#include "implib/common/sectiontypeimport.h"

const VEKASUIKindTable& EKASUIKinds() {
    static const VEKASUIKindTable kinds = {{
        {{{L"Подготовка к загрузке нестандартных километров...", L"Импорт нестандартных километров: ", ImportKm}}},
        {{{L"Подготовка к загрузке административной структуры...", L"Импорт административной структуры: ",
           ImportAdm}}},
        {{{L"Подготовка к загрузке искусственных сооружений...", L"Импорт искусственных сооружений: ", ImportISSO}}},
        {{{L"Подготовка к загрузке границ станций...", L"Импорт границ станций: ", ImportStationsSW}}},
        {{{L"Подготовка к загрузке стрелок...", L"Импорт стрелок: ", ImportSwitches}}},
        {{{L"Подготовка к загрузке уравнительных приборов...", L"Импорт уравнительных приборов: ", ImportChamferedJoints}}},
        {{{L"Подготовка к загрузке скоростей...", L"Импорт скоростей: ", ImportSpeeds}}},
        {{{L"Подготовка к загрузке типов шпал...", L"Импорт типов шпал: ", ImportCrosstie}}},
        {{{L"Подготовка к загрузке контрольных участков...", L"Импорт контрольных участков: ", ImportCheckSections}}},
        {{{L"Подготовка к загрузке временных ограничений...", L"Импорт временных ограничений: ", ImportTempSpeed}}},
        {{{L"Подготовка к загрузке участков с левой рихтовочной нитью...",
           L"Импорт участков с левой рихтовочной нитью: ", ImportLSide}}},
        {{{L"Подготовка к загрузке земляного полотна...", L"Импорт земляного полотна: ", ImportSubgrade}}},
        {{{L"Подготовка к загрузке изостыков...", L"Импорт изостыков: ", ImportInsJoints}}},
        {{{L"Подготовка к загрузке категорий путей...", L"Импорт категорий путей: ", ImportWayCat}}},
        {{{L"Подготовка к загрузке типов скреплений...", L"Импорт типов скреплений: ", ImportRailsBrace}}},
        {{{L"Подготовка к загрузке диаметра отверстий в рельсах...", L"Импорт диаметра отверстий в рельсах: ",
           ImportBoltslot}}},
        {{{L"Подготовка к загрузке бесстыкового пути...", L"Импорт бесстыкового пути: ", ImportLongRails}}},
        {{{L"Подготовка к загрузке типов рельсов...", L"Импорт типов рельсов: ", ImportRailsSections}}},
        {{{L"Подготовка к загрузке ремонтов...", L"Импорт ремонтов: ", ImportRepairs}}},
        {{{L"Подготовка к загрузке RFID-меток...", L"Импорт RFID-меток: ", ImportRFID}}},
        {{{L"Подготовка к загрузке ГНСС...", L"Импорт ГНСС: ", ImportGNSS}}},
        {{{L"Подготовка к загрузке точек излома кривых...", L"Импорт точек излома кривых: ", ImportCrvPoints},
          {L"Подготовка к загрузке норм уровня...", L"Импорт норм уровня", ImportNormaLevel, VProgressForm::TextOnly}}},
        {{{L"Подготовка к загрузке классов путей...", L"Импорт классов путей: ", ImportWayClass}}},
        {{{L"Подготовка к загрузке идентификаторов путей ЕКАСУИ...", L"Импорт идентификаторов путей ЕКАСУИ: ",
           ImportEkasuiCode}}},
        {{{L"Подготовка к загрузке кривых ЕКАСУИ...", L"Импорт кривых ЕКАСУИ: ", ImportCurves}}},
        {{{L"Подготовка к загрузке классов линии...", L"Импорт классов линии: ", ImportLineClass}}},
        {{{L"Подготовка к загрузке парков...", L"", ImportPark, VProgressForm::Phases}}},
    }};
    return kinds;
}
