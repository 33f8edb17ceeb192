/*
 * Builds the table an EKASUI import is driven by. An entry joins a dialog title and a role to the
 * worker functions of the other ekasui sources, so this is the place where those workers are tied
 * to their progress texts. The entries stand in import order, and a choice of kinds made elsewhere
 * goes by position in this order, so table and choice must keep the same length and sequence.
 * StepsTotal reads a role without looking at the table; the two meet in the caller, which takes an
 * entry's role and asks whether the total line moves on.
 */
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
#include "implib/ekasui/ekasuikmworker.h"
#include "implib/ekasui/ekasuipointworkers.h"
#include "implib/ekasui/ekasuisectiontypeworkers.h"

// Lists the roles that do not step, so a role added to the enum later counts as stepping until it
// is named here. Of the 27 kinds in the table below, 25 step the total: the line classes are
// Uncounted and the parks have the Park role. Whoever sets the range of that progress line must
// count with this same function, or the line ends short or runs over.
bool StepsTotal(VEKASUIKindRole role) {
    return role != VEKASUIKindRole::Uncounted && role != VEKASUIKindRole::Park;
}

// Returns a reference to one table for the whole program. The titles and texts are string
// literals, so the raw pointers in the entries stay valid as long as the program runs.
const VEKASUIKindTable& EKASUIKinds() {
    // Built on the first call and constant from then on; the language makes this initialisation
    // happen once even when several threads call at the same time. Members left out of an entry
    // take their defaults: a step without a form shows counts, and a kind without a file name has
    // a null stationsFile. Kinds and workers are not one to one: the curve break points run two
    // steps, ImportCrvPoints and then ImportNormaLevel, which makes 28 workers for 27 kinds. The
    // parks' progress text is empty because their step has the Phases form.
    static const VEKASUIKindTable kinds = {
        {L"Нестандартные километры", VEKASUIKindRole::Km,
         {{L"Подготовка к загрузке нестандартных километров...", L"Импорт нестандартных километров: ", ImportKm}}},
        {L"Административная структура", VEKASUIKindRole::Adm,
         {{L"Подготовка к загрузке административной структуры...", L"Импорт административной структуры: ",
           ImportAdm}}},
        {L"Искусственные сооружения", VEKASUIKindRole::Counted,
         {{L"Подготовка к загрузке искусственных сооружений...", L"Импорт искусственных сооружений: ", ImportISSO}}},
        {L"Станции", VEKASUIKindRole::Counted,
         {{L"Подготовка к загрузке границ станций...", L"Импорт границ станций: ", ImportStationsSW}},
         L"STANKM.xml"},
        {L"Стрелки", VEKASUIKindRole::Counted,
         {{L"Подготовка к загрузке стрелок...", L"Импорт стрелок: ", ImportSwitches}}},
        {L"Уравнительные приборы", VEKASUIKindRole::Counted,
         {{L"Подготовка к загрузке уравнительных приборов...", L"Импорт уравнительных приборов: ",
           ImportChamferedJoints}}},
        {L"Скорости", VEKASUIKindRole::Counted,
         {{L"Подготовка к загрузке скоростей...", L"Импорт скоростей: ", ImportSpeeds}}},
        {L"Тип шпал", VEKASUIKindRole::Counted,
         {{L"Подготовка к загрузке типов шпал...", L"Импорт типов шпал: ", ImportCrosstie}}},
        {L"Контрольные участки", VEKASUIKindRole::Counted,
         {{L"Подготовка к загрузке контрольных участков...", L"Импорт контрольных участков: ", ImportCheckSections}}},
        {L"Временные ограничения", VEKASUIKindRole::Counted,
         {{L"Подготовка к загрузке временных ограничений...", L"Импорт временных ограничений: ", ImportTempSpeed}}},
        {L"Участки с левой рихтовочной нитью", VEKASUIKindRole::Counted,
         {{L"Подготовка к загрузке участков с левой рихтовочной нитью...",
           L"Импорт участков с левой рихтовочной нитью: ", ImportLSide}}},
        {L"Деформация земляного полотна", VEKASUIKindRole::Counted,
         {{L"Подготовка к загрузке земляного полотна...", L"Импорт земляного полотна: ", ImportSubgrade}}},
        {L"Изолирующие стыковые зазоры", VEKASUIKindRole::Counted,
         {{L"Подготовка к загрузке изостыков...", L"Импорт изостыков: ", ImportInsJoints}}},
        {L"Категория пути", VEKASUIKindRole::Counted,
         {{L"Подготовка к загрузке категорий путей...", L"Импорт категорий путей: ", ImportWayCat}}},
        {L"Тип скреплений", VEKASUIKindRole::Counted,
         {{L"Подготовка к загрузке типов скреплений...", L"Импорт типов скреплений: ", ImportRailsBrace}}},
        {L"Диаметр отверстий в рельсах", VEKASUIKindRole::Counted,
         {{L"Подготовка к загрузке диаметра отверстий в рельсах...", L"Импорт диаметра отверстий в рельсах: ",
           ImportBoltslot}}},
        {L"Бесстыковой путь", VEKASUIKindRole::Counted,
         {{L"Подготовка к загрузке бесстыкового пути...", L"Импорт бесстыкового пути: ", ImportLongRails}}},
        {L"Тип рельсов", VEKASUIKindRole::Counted,
         {{L"Подготовка к загрузке типов рельсов...", L"Импорт типов рельсов: ", ImportRailsSections}}},
        {L"Ремонты", VEKASUIKindRole::Counted,
         {{L"Подготовка к загрузке ремонтов...", L"Импорт ремонтов: ", ImportRepairs}}},
        {L"RFID-метки", VEKASUIKindRole::Counted,
         {{L"Подготовка к загрузке RFID-меток...", L"Импорт RFID-меток: ", ImportRFID}}},
        {L"ГНСС", VEKASUIKindRole::Counted,
         {{L"Подготовка к загрузке ГНСС...", L"Импорт ГНСС: ", ImportGNSS}}},
        {L"Точки излома кривых", VEKASUIKindRole::Counted,
         {{L"Подготовка к загрузке точек излома кривых...", L"Импорт точек излома кривых: ", ImportCrvPoints},
          {L"Подготовка к загрузке норм уровня...", L"Импорт норм уровня", ImportNormaLevel, VProgressForm::TextOnly}}},
        {L"Класс пути", VEKASUIKindRole::Counted,
         {{L"Подготовка к загрузке классов путей...", L"Импорт классов путей: ", ImportWayClass}}},
        {L"Идентификаторы путей ЕКАСУИ", VEKASUIKindRole::Counted,
         {{L"Подготовка к загрузке идентификаторов путей ЕКАСУИ...", L"Импорт идентификаторов путей ЕКАСУИ: ",
           ImportEkasuiCode}}},
        {L"Кривые", VEKASUIKindRole::Counted,
         {{L"Подготовка к загрузке кривых ЕКАСУИ...", L"Импорт кривых ЕКАСУИ: ", ImportCurves}}},
        {L"Класс линии", VEKASUIKindRole::Uncounted,
         {{L"Подготовка к загрузке классов линии...", L"Импорт классов линии: ", ImportLineClass}}},
        {L"Парки", VEKASUIKindRole::Park,
         {{L"Подготовка к загрузке парков...", L"", ImportPark, VProgressForm::Phases}},
         L"UP.xml"},
    };
    // Callers may keep this reference or pointers to its entries, since the vector does not change
    // after it is built.
    return kinds;
}
