/*
 * Gives the Russian texts for the numeric codes of a joint's features, one constant table per
 * feature. Three of the tables are copies of a shared yes-or-no table, which has to stay above
 * them because objects of one source file are initialised in order of definition. Globals of other
 * source files have no such guarantee when they read these tables during their own initialisation.
 */
#include "calclib/track/jointtexts.h"

namespace {

// A change here reaches JOINT_DEFECT_TEXTS_A, B and C alike.
const VJointCodeTexts kDefectTexts = {{0, L"Дефект отсутствует"}, {1, L"Дефект присутствует"}};

}  // namespace

// Defined in the order the tables are built.
const VJointCodeTexts JOINT_MUD_SPLASH_TEXTS = {
    {0, L"Отсутствие выплеска"},
    {1, L"Длина выплеска менее 10 м"},
    {-1, L"Длина выплеска равна или более 10 м"},
};

// Code 1 is the Latin capital K and the digit 2.
const VJointCodeTexts JOINT_FASTENING_TEXTS = {
    {1, L"K2"},          {2, L"БП"},         {3, L"ЖБ"},        {4, L"ЖБР"},        {5, L"ЖБР-65"},
    {6, L"ЖБР-65Ш"},     {7, L"АРС"},        {8, L"Пандрол-350"}, {9, L"Д2"},        {10, L"Д4"},
    {11, L"КД"},         {12, L"КПП"},       {13, L"ФОССЛО"},   {14, L"ДО"},        {15, L"КБ"},
    {16, L"ЖБРшд"},      {17, L"СМ-1"},      {18, L"ЖБР-65ПШМ"}, {19, L"ЖБР-65ПШ"}, {20, L"КБ краб"},
    {21, L"СБ-3"},
};

// Cannot share kDefectTexts, since code 1 here means a tear or crack of one bar and two more codes
// follow.
const VJointCodeTexts JOINT_BAR_DEFECT_TEXTS = {
    {0, L"Дефект отсутствует"},
    {1, L"Надрыв или трещина одной накладки"},
    {2, L"Надрыв или трещина 2-х накладок"},
    {3, L"Излом хотя бы одной накладки"},
};

// Codes start at 1, so a lookup must cope with 0 having no text.
const VJointCodeTexts JOINT_SLEEPER_TYPE_TEXTS = {
    {1, L"ЖБ (до 96)"},
    {2, L"ЖБ"},
    {3, L"Дерев."},
    {4, L"Дерев. сост."},
    {5, L"Метал."},
    {6, L"Брусья м/д"},
    {7, L"Брусья м/жб"},
    {8, L"Метал. поперечины"},
    {9, L"Брусья п. дерев."},
    {10, L"Брусья п. дерев. клееные"},
    {11, L"Плиты и блоки жб для пути"},
    {12, L"Плиты безбал. мост. полотна"},
    {13, L"Плиты жб стрел."},
    {14, L"Брусья п. жб"},
    {15, L"Шпалы жб пж."},
    {16, L"Комб. решётка"},
    {17, L"ЖБ (до 2005)"},
};

const VJointCodeTexts JOINT_DEFECT_TEXTS_A = kDefectTexts;
const VJointCodeTexts JOINT_DEFECT_TEXTS_B = kDefectTexts;

// The codes are those of VJointSide::jointType; joints.cpp sets 1 near an insulated-joint label
// and tests for 2 as welded, so renumbering concerns both. The 12345678 stored for an absent rail
// has no text here.
const VJointCodeTexts JOINT_TYPE_TEXTS = {
    {-1, L"Не определено"},
    {1, L"Изолирующий"},
    {0, L"Болтовой"},
    {2, L"Сварной"},
};

const VJointCodeTexts JOINT_BALLAST_TEXTS = {
    {1, L"В нормативных параметрах"},
    {2, L"Недостаточное количество балласта"},
    {3, L"Избыточное количество балласта"},
};

// Code 4 begins with "6" and an en dash; code 5 has a hyphen.
const VJointCodeTexts JOINT_BOLT_TEXTS = {
    {1, L"Наличие всех болтов"},
    {2, L"Отсутствие 1 болта на конце рельса при 4-х дырных накладках"},
    {3, L"Отсутствие 2-х болтов на конце рельса при 6 дырных накладках"},
    {4, L"6\u2013дырные накладки: Отсутствие 3-х болтов на конце рельса"},
    {5, L"4-х дырные накладки: Отсутствие 2-х болтов на конце рельса"},
};

const VJointCodeTexts JOINT_BAR_TYPE_TEXTS = {
    {-1, L"Не определено"},
    {1, L"Шестидырная"},
    {2, L"Четырехдырная"},
};

const VJointCodeTexts JOINT_TURNED_SLEEPER_TEXTS = {
    {0, L"Отсутствие развернутых шпал"},
    {1, L"Наличие развернутых шпал"},
};

const VJointCodeTexts JOINT_DEFECT_TEXTS_C = kDefectTexts;
