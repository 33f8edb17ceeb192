// The constraint names of the passport schema and the sentences shown for them.
#include "dblib/errortexts.h"

namespace {

// The prefix becomes a std::wstring first because + cannot join a wide literal and a pointer. The
// blanks around the gap are part of the two literals, so a fragment carries none of its own, and
// it has to be in the genitive case. With "стрелок" the sentence reads "Период действия стрелок
// должен быть уникален в пределах пути". Assigning through m[name] replaces a sentence already
// stored under the same name.
void PutA(ConstraintMap& m, const wchar_t* name, const wchar_t* fragment) {
    m[name] = std::wstring(L"Период действия ") + fragment +
              L" должен быть уникален в пределах пути";
}
// The verb agrees with "Дата" and not with the fragment, so singular and plural fragments both
// fit: "участка станции" and "стрелок" need no change to the rest. The sentence demands a strictly
// earlier start; a rule that lets both dates be equal needs its own text, as
// VALID_TEMPSPEED_PERIOD has.
void PutB(ConstraintMap& m, const wchar_t* name, const wchar_t* fragment) {
    m[name] = std::wstring(L"Дата начала периода действия ") + fragment +
              L" должна быть меньше даты окончания действия";
}
// Differs from PutB only in leaving out the word "периода". With "моста" it gives "Дата начала
// действия моста должна быть меньше даты окончания действия".
void PutC(ConstraintMap& m, const wchar_t* name, const wchar_t* fragment) {
    m[name] = std::wstring(L"Дата начала действия ") + fragment +
              L" должна быть меньше даты окончания действия";
}
// The word "участка" is already in the prefix, so the fragment names only what the section belongs
// to. Passing "станции" gives "Координаты начала участка станции должны быть меньше координат
// конца"; passing "участка станции", as PutA and PutB take it, would double the word.
void PutD(ConstraintMap& m, const wchar_t* name, const wchar_t* fragment) {
    m[name] = std::wstring(L"Координаты начала участка ") + fragment +
              L" должны быть меньше координат конца";
}
// Here the section itself must be unique within a period, whereas PutA speaks of the period being
// unique within a way. The prefix ends in "Участок", so the fragment again leaves that word out.
void PutE(ConstraintMap& m, const wchar_t* name, const wchar_t* fragment) {
    m[name] = std::wstring(L"Участок ") + fragment +
              L" должен быть уникальным в пределах периода действия";
}
// Covers both an empty code and a blank one in a single sentence, so the reader is not told which
// of the two was entered.
void PutF(ConstraintMap& m, const wchar_t* name, const wchar_t* fragment) {
    m[name] = std::wstring(L"Код ") + fragment +
              L" не должен быть пустым символом или пробелом";
}
// The same rule as PutF but for names. It is a separate helper because "Название" is neuter and
// needs "должно", where "Код" needs "должен".
void PutG(ConstraintMap& m, const wchar_t* name, const wchar_t* fragment) {
    m[name] = std::wstring(L"Название ") + fragment +
              L" не должно быть пустым символом или пробелом";
}
// Shares its opening with PutD but states uniqueness within the way, not the order of start and
// end. Mixing up the two helpers would still give a well-formed sentence with the wrong meaning.
void PutH(ConstraintMap& m, const wchar_t* name, const wchar_t* fragment) {
    m[name] = std::wstring(L"Координаты начала участка ") + fragment +
              L" должны быть уникальными в пределах пути";
}
// States uniqueness without naming a scope. A code that need only be unique inside a parent object
// gets a full sentence further down, such as UNQ_WAY_CODE, which is unique within its direction.
void PutI(ConstraintMap& m, const wchar_t* name, const wchar_t* fragment) {
    m[name] = std::wstring(L"Код ") + fragment +
              L" должен быть уникальным";
}

}  // namespace

// Builds a new map on each call and returns it by value; ConstraintMessages below keeps one copy
// for repeated use. To add a constraint, use a helper if the fragment reads correctly inside its
// sentence, and otherwise assign a whole sentence. A name entered twice raises no error: the later
// assignment wins.
ConstraintMap MakeConstraintMessages() {
    ConstraintMap m;
    // Период действия ... должен быть уникален в пределах пути
    PutA(m, L"UNQ_NON_STD_KM_PERIOD", L"длин нестандартных километров");
    // UNQ_STATION_SECTION_PERIOD is about the validity period, while UNQ_STATION_SECTION, near the
    // end of this function, is about the section. The keys differ only in the suffix, so both must
    // be kept and spelled in full.
    PutA(m, L"UNQ_STATION_SECTION_PERIOD", L"участка станции");
    PutA(m, L"UNQ_DISTANTION_SECTION_PERIOD", L"границ дистанции");
    PutA(m, L"UNQ_SWITCH_PERIOD", L"стрелок");
    PutA(m, L"UNQ_SPEED_PERIOD", L"скоростей по приказу");
    PutA(m, L"UNQ_WIDTH_PERIOD", L"норм ШК");
    PutA(m, L"UNQ_CATEGORY_PERIOD", L"категорий пути");
    PutA(m, L"UNQ_NLEVEL_PERIOD", L"нормы возвышения");
    // The matching VALID_TEMPSPEED_PERIOD is not in the PutB group, because its sentence lets the
    // start date equal the end date.
    PutA(m, L"UNQ_TEMPSPEED_PERIOD", L"временных скоростей по приказу");
    PutA(m, L"UNQ_BOLTSLOT_PERIOD", L"диаметра отверстий в рельсах");
    PutA(m, L"UNQ_CROSSINGS_PERIOD", L"переездов");
    PutA(m, L"UNQ_PROFMARKS_PERIOD", L"отметок профиля");
    PutA(m, L"UNQ_CROSSTIE_PERIOD", L"участков шпал");
    PutA(m, L"UNQ_STRAIGHT_SIDE_PERIOD", L"участков рихтовочных нитей");
    PutA(m, L"UNQ_CHECK_SECTIONS_PERIOD", L"контрольных участков");
    PutA(m, L"UNQ_LONG_RAILS_PERIOD", L"участков бесстыкового пути");
    PutA(m, L"UNQ_RAILS_SECTIONS_PERIOD", L"типов рельс");
    PutA(m, L"UNQ_BRIDGE_SECTION_PERIOD", L"участка моста");
    PutA(m, L"UNQ_TUNNEL_SECTION_PERIOD", L"участка тоннеля");
    PutA(m, L"UNQ_CURVE_PERIOD", L"априорных кривых");
    PutA(m, L"UNQ_PDB_SECTION_PERIOD", L"границ ПДБ");
    // The matching VALID_ZLINE_PERIOD has a full sentence of its own, since it also mentions the a
    // priori curves.
    PutA(m, L"UNQ_ZLINE_PERIOD", L"нулевых линий");
    PutA(m, L"UNQ_INSULATED_JOINT_PERIOD", L"изостыков");
    PutA(m, L"UNQ_CLASS_PERIOD", L"классов пути");
    PutA(m, L"UNQ_GNSS_PERIOD", L"меток ГНСС");
    PutA(m, L"UNQ_PCHU_SECTION_PERIOD", L"границ ПЧУ");
    PutA(m, L"UNQ_PD_SECTION_PERIOD", L"границ ПД");
    // Дата начала периода действия ... должна быть меньше даты окончания действия
    PutB(m, L"VALID_NON_STD_KM_PERIOD", L"нестандартных километров");
    // Several subjects appear in both this group and the one above, under UNQ_ and VALID_ keys
    // with the same ending. When a subject's wording changes, look for it in both groups and in
    // the section entries too.
    PutB(m, L"VALID_STATION_SECTION_PERIOD", L"участка станции");
    PutB(m, L"VALID_DISTANTION_SECTION_PERIOD", L"границ дистанций");
    PutB(m, L"VALID_SWITCH_PERIOD", L"стрелок");
    PutB(m, L"VALID_SPEED_PERIOD", L"скоростей по приказу");
    PutB(m, L"VALID_WIDTH_PERIOD", L"норм ШК");
    PutB(m, L"VALID_CATEGORY_PERIOD", L"категорий пути");
    PutB(m, L"VALID_NLEVEL_PERIOD", L"нормы возвышения");
    PutB(m, L"VALID_BOLTSLOT_PERIOD", L"диаметра отверстий в рельсах");
    PutB(m, L"VALID_CROSSINGS_PERIOD", L"переездов");
    PutB(m, L"VALID_PROFMARKS_PERIOD", L"отметок профиля");
    PutB(m, L"VALID_CROSSTIE_PERIOD", L"участков шпал");
    PutB(m, L"VALID_STRAIGHT_SIDE_PERIOD", L"участков рихтовочных нитей");
    PutB(m, L"VALID_CHECK_SECTIONS_PERIOD", L"контрольных участков");
    PutB(m, L"VALID_LONG_RAILS_PERIOD", L"участков бесстыкового пути");
    PutB(m, L"VALID_RAILS_SECTIONS_PERIOD", L"типов рельс");
    PutB(m, L"VALID_BRIDGE_SECTION_PERIOD", L"участка моста");
    PutB(m, L"VALID_TUNNEL_SECTION_PERIOD", L"участка тоннеля");
    PutB(m, L"VALID_CURVE_PERIOD", L"априорных кривых");
    PutB(m, L"VALID_PDB_SECTION_PERIOD", L"границ ПДБ");
    // Its partner UNQ_SPEED_TR_PERIOD has its own sentence, because uniqueness there also depends
    // on the type of rolling stock, which PutA has no room for.
    PutB(m, L"VALID_SPEED_TR_PERIOD", L"участков скоростей");
    PutB(m, L"VALID_INSULATED_JOINT_PERIOD", L"изостыков");
    PutB(m, L"VALID_CLASS_PERIOD", L"классов пути");
    PutB(m, L"VALID_GNSS_PERIOD", L"меток ГНСС");
    PutB(m, L"VALID_PCHU_SECTION_PERIOD", L"границ ПЧУ");
    PutB(m, L"VALID_PD_SECTION_PERIOD", L"границ ПД");
    // Дата начала действия ... должна быть меньше даты окончания действия
    PutC(m, L"VALID_ROAD_PERIOD", L"дороги");
    PutC(m, L"VALID_DIRECTION_PERIOD", L"направления");
    PutC(m, L"VALID_NOD_PERIOD", L"НОД");
    // This entry is about the distance itself, whereas VALID_DISTANTION_SECTION_PERIOD above is
    // about its borders. Stations, bridges and tunnels likewise have one key for the object and
    // one for its section, with different sentences.
    PutC(m, L"VALID_DISTANTION_PERIOD", L"дистанции");
    PutC(m, L"VALID_WAY_PERIOD", L"пути");
    PutC(m, L"VALID_STATION_PERIOD", L"станции");
    PutC(m, L"VALID_BRIDGE_PERIOD", L"моста");
    PutC(m, L"VALID_TUNNEL_PERIOD", L"тоннеля");
    PutC(m, L"VALID_TESTRUN_PERIOD", L"обкатки");
    // Координаты начала участка ... должны быть меньше координат конца
    PutD(m, L"CHECK_STATION_SECTION", L"станции");
    PutD(m, L"CHECK_DISTANTION_SECTION", L"дистанции");
    PutD(m, L"CHECK_SPEED_SECTION", L"скоростей по приказу");
    PutD(m, L"CHECK_WIDTH_SECTION", L"норм ШК");
    PutD(m, L"CHECK_CATEGORY_SECTION", L"категории пути");
    PutD(m, L"CHECK_NLEVEL_SECTION", L"нормы возвышения");
    PutD(m, L"CHECK_TEMPSPEED_SECTION", L"временных скоростей по приказу");
    PutD(m, L"CHECK_BOLTSLOT_SECTION", L"диаметра отверстий в рельсах");
    PutD(m, L"CHECK_CROSSTIE_SECTION", L"шпал");
    PutD(m, L"CHECK_STRAIGHT_SIDE_SECTION", L"рихтовочной нити");
    PutD(m, L"CHECK_LONG_RAILS_SECTION", L"бесстыкового пути");
    // The key endings vary: _SECTION, _SECTIONS, _SECT, or none as in CHECK_TESTRUN. A key
    // therefore has to be copied whole from the constraint's name and cannot be composed from the
    // subject.
    PutD(m, L"CHECK_RAILS_SECTIONS", L"типов рельс");
    PutD(m, L"CHECK_TUNNEL_SECTION", L"тоннеля");
    PutD(m, L"CHECK_REPAIR_SECTION", L"ремотна");
    PutD(m, L"CHECK_REPAIR_SPEEDS", L"скоростей ремотна");
    PutD(m, L"CHECK_CURVE_SECTION", L"априорной кривой");
    PutD(m, L"CHECK_ELCURVE_SECTION", L"априорной элементарной кривой");
    PutD(m, L"CHECK_TESTRUN", L"обкатки");
    // Gives the same sentence as CHECK_SPEED_SECTION. Repeated sentences are fine because only the
    // names have to differ.
    PutD(m, L"CHECK_KVLP_SPD_SECT", L"скоростей по приказу");
    PutD(m, L"CHECK_KVLP_CROSSTIE_SECT", L"шпал");
    PutD(m, L"CHECK_KVLP_WIDTH_SECT", L"норм ШК");
    PutD(m, L"CHECK_KVLP_NLEVEL_SECT", L"нормы возвышения");
    PutD(m, L"CHECK_KVLP_RIHT_L_SECT", L"левой рихтовочной нити");
    // This key, the next two and both CHECK_APR_ZLINE entries share the fragment "кривой" and so
    // one sentence. The text alone does not tell which of these constraints was broken; whoever
    // needs that must keep the constraint's name.
    PutD(m, L"CHECK_KVLP_CURVE_SECT", L"кривой");
    PutD(m, L"CHECK_KVLP_CRV_PLAN", L"кривой");
    PutD(m, L"CHECK_KVLP_CRV_LEVEL", L"кривой");
    PutD(m, L"CHECK_ISSO_SECTION", L"ИССО");
    PutD(m, L"CHECK_PDB_SECTION", L"ПДБ");
    PutD(m, L"CHECK_APR_SPEED_TR", L"скорости");
    PutD(m, L"CHECK_APR_ZLINE_PLAN", L"кривой");
    PutD(m, L"CHECK_APR_ZLINE_LEVEL", L"кривой");
    PutD(m, L"CHECK_CLASS_SECTION", L"классов пути");
    PutD(m, L"CHECK_REPAIR_SPEED_TR", L"высоких скоростей ремотна");
    PutD(m, L"CHECK_BRIDGE_SECTION", L"моста");
    PutD(m, L"CHECK_CROSSINGS_SECTION", L"переезда");
    PutD(m, L"CHECK_CLLINE_SECTION", L"класса линии");
    PutD(m, L"CHECK_PCHU_SECTION", L"ПЧУ");
    PutD(m, L"CHECK_PD_SECTION", L"ПД");
    // Участок ... должен быть уникальным в пределах периода действия
    PutE(m, L"UNQ_SPEED", L"скорости по приказу");
    // UNQ_WIDTH and UNQ_WIDTH_PERIOD are different rules: this one gives "Участок норм ШК должен
    // быть уникальным в пределах периода действия", the other speaks of the period within the way.
    PutE(m, L"UNQ_WIDTH", L"норм ШК");
    PutE(m, L"UNQ_CATEGORY", L"категории пути");
    PutE(m, L"UNQ_NLEVEL", L"нормы возвышения");
    PutE(m, L"UNQ_TEMPSPEED", L"временной скорости по приказу");
    PutE(m, L"UNQ_CROSSINGS", L"переезда");
    PutE(m, L"UNQ_PROFMARKS", L"отметки профиля");
    PutE(m, L"UNQ_CROSSTIE", L"шпал");
    PutE(m, L"UNQ_STRAIGHT_SIDE", L"рихтовочной нити");
    PutE(m, L"UNQ_LONG_RAILS", L"бесстыкового пути");
    PutE(m, L"UNQ_RAILS_SECTIONS", L"типов рельс");
    PutE(m, L"UNQ_CURVE", L"априорной кривой");
    PutE(m, L"UNQ_INSULATED_JOINT", L"изостыка");
    PutE(m, L"UNQ_CLASS", L"классов пути");
    // Код ... не должен быть пустым символом или пробелом
    PutF(m, L"RCODE_NOT_SPACE", L"дороги");
    // DCODE stands for the direction and DISTCODE, two lines down, for the distance. The name
    // entries below use the same split between DNAME and DISTNAME, so the first letter alone does
    // not identify the subject.
    PutF(m, L"DCODE_NOT_SPACE", L"направления");
    PutF(m, L"NCODE_NOT_SPACE", L"НОД");
    PutF(m, L"DISTCODE_NOT_SPACE", L"дистанции");
    PutF(m, L"WCODE_NOT_SPACE", L"пути");
    PutF(m, L"SCODE_NOT_SPACE", L"станции");
    PutF(m, L"PCHUCODE_NOT_SPACE", L"ПЧУ");
    PutF(m, L"PDCODE_NOT_SPACE", L"ПД");
    PutF(m, L"PDBCODE_NOT_SPACE", L"ПДБ");
    // Название ... не должно быть пустым символом или пробелом
    PutG(m, L"RNAME_NOT_SPACE", L"дороги");
    PutG(m, L"DNAME_NOT_SPACE", L"направления");
    PutG(m, L"NNAME_NOT_SPACE", L"НОД");
    PutG(m, L"DISTNAME_NOT_SPACE", L"дистанции");
    PutG(m, L"SNAME_NOT_SPACE", L"станции");
    // A second key for the station name, with the same sentence as SNAME_NOT_SPACE. A change to
    // one wording normally belongs in both.
    PutG(m, L"KVLP_SNAME_NOT_SPACE", L"станции");
    // Координаты начала участка ... должны быть уникальными в пределах пути
    PutH(m, L"UNQ_KVLP_SPEED", L"скоростей по приказу");
    // UNQ_CROSSTIE and UNQ_KVLP_CROSSTIE do not share a sentence: the first asks for a unique
    // section within a period, this one for unique start coordinates within a way.
    PutH(m, L"UNQ_KVLP_CROSSTIE", L"шпал");
    PutH(m, L"UNQ_KVLP_WIDTH", L"норм ШК");
    PutH(m, L"UNQ_KVLP_NLEVEL", L"нормы возвышения");
    PutH(m, L"UNQ_KVLP_RIHT_L", L"левой рихтовочной нити");
    PutH(m, L"UNQ_KVLP_CURVE", L"кривой");
    PutH(m, L"UNQ_KVLP_CRV_PLAN", L"кривой");
    PutH(m, L"UNQ_KVLP_CRV_LEVEL", L"кривой");
    PutH(m, L"UNQ_APR_ZLINE_PLAN", L"кривой");
    PutH(m, L"UNQ_APR_ZLINE_LEVEL", L"кривой");
    // Код ... должен быть уникальным
    PutI(m, L"UNQ_OBJECT_CODE", L"типа объекта");
    // Roads, directions and stations have codes described as unique without a scope, so the short
    // PutI sentence is enough for them.
    PutI(m, L"UNQ_ROAD_CODE", L"дороги");
    PutI(m, L"UNQ_DIRECTION_CODE", L"направления");
    PutI(m, L"UNQ_STATION_CODE", L"станции");
    // Messages of their own.
    m[L"UNQ_NOD_CODE"] = L"Код НОД должен быть уникальным в пределах одной дороги";
    // From here the sentences are stored whole, because each names a scope or condition that no
    // helper can express. They are complete as written: nothing is added before or after, so
    // agreement and punctuation must be right in the literal itself.
    m[L"UNQ_DISTANTION_CODE"] = L"Код дистанции должен быть уникальным в пределах дороги";
    m[L"UNQ_WAY_CODE"] = L"Код пути должен быть уникальным в пределах направления";
    // Speaks of the way's code within a park, while UNQ_WAY_CODE above speaks of it within a
    // direction. The scope is the only difference between the two sentences.
    m[L"UNQ_STATION_WAY"] = L"Код пути должен быть уникальным в пределах парка";
    // This entry and the next two form a chain of scopes: ПЧУ within ПЧ, ПД within ПЧУ, ПДБ within
    // ПД. The same code may thus occur again under another parent.
    m[L"UNQ_PCHU_CODE"] = L"Код ПЧУ должен быть уникальным в пределах ПЧ";
    m[L"UNQ_PD_CODE"] = L"Код ПД должен быть уникальным в пределах ПЧУ";
    m[L"UNQ_PDB_CODE"] = L"Код ПДБ должен быть уникальным в пределах ПД";
    // Despite the VALID_ prefix this is no date rule: it demands that the НОД and the distance
    // attached to it belong to the same road.
    m[L"VALID_DISTANTION_NOD_ID"] = L"НОД, к которому привязана дистанция, должен относиться к той же дороге";
    m[L"UNQ_VERSION_VERSION"] = L"Номер версии программы должен быть уникальным";
    m[L"UNQ_TRAIL"] = L"Поездка может быть добавлена только один раз";
    m[L"UNQ_COMPLETE_FILL"] = L"Имя таблицы (поля TABLE_NAME) должно быть уникально";
    // "Не больше" allows the start and end to be the same day, which the "меньше" of PutB would
    // forbid. The repair entry below differs from PutC in the same way.
    m[L"VALID_TEMPSPEED_PERIOD"] = L"Дата начала периода действия временных скоростей по приказу должна быть не больше даты окончания действия";
    m[L"VALID_REPAIR_PERIOD"] = L"Дата начала действия ремонта должна быть не больше даты окончания действия";
    m[L"VALID_ZLINE_PERIOD"] = L"Дата начала нулевых линий априорных кривых должна быть меньше даты окончания действия";
    m[L"UNQ_SPEED_TR_PERIOD"] = L"Период действия участков скоростей должен быть уникален в пределах пути и в пределах одного типа подвижного состава";
    // The limits in these sentences are plain text. Nothing here checks a value or takes the
    // numbers from the schema, so when a constraint's range changes, its sentence has to be edited
    // by hand.
    m[L"NON_STD_KM_VALUE"] = L"Длина нестандартного километра должна быть в пределах от 1 до 10000";
    // The lower limit is 0 here and 1 in NON_STD_KM_VALUE, so the two sentences must not be
    // merged, although the rest of the wording is the same.
    m[L"KVLP_NST_KM_VALUE"] = L"Длина нестандартного километра должна быть в пределах от 0 до 10000";
    m[L"NST_KM_START_M"] = L"Начальный метр нестандартного километра не должен быть меньше единицы";
    m[L"VALID_NST_KM"] = L"Конечный метр нестандартного километра должен быть больше начального";
    m[L"LEN_PK_VALUE"] = L"Длина нестандартного пикета должна быть в пределах от 0 до 1000";
    m[L"NON_STD_PK_VALUE"] = L"Номер нестандартного пикета может быть в пределах от 1 до 10";
    // "Включительно" makes both ends valid: 1500 and 1600 are accepted by this wording, 1499 and
    // 1601 are not. The KVLP entry repeats the text and has to be kept in step.
    m[L"AVG_WIDTH_VALUE"] = L"Значение ШК на контрольном участке должно быть в пределах от 1500 до 1600 включительно";
    m[L"KVLP_AVG_WIDTH_VALUE"] = L"Значение ШК на контрольном участке должно быть в пределах от 1500 до 1600 включительно";
    m[L"AVG_LEVEL_VALUE"] = L"Значение уровня на контрольном участке должно быть в пределах от -200 до 200 включительно";
    m[L"KVLP_AVG_LEVEL_VALUE"] = L"Значение уровня на контрольном участке должно быть в пределах от -200 до 200 включительно";
    // "Неотрицательным" admits zero, unlike the "положительным" used for the radii below. The
    // choice of word carries the limit, so the two are not interchangeable.
    m[L"SKO_WIDTH_VALUE"] = L"Значение ССКО ШК должно быть неотрицательным";
    m[L"KVLP_SKO_WIDTH_VALUE"] = L"Значение ССКО ШК должно быть неотрицательным";
    m[L"SKO_LEVEL_VALUE"] = L"Значение ССКО уровня должно быть неотрицательным";
    m[L"KVLP_SKO_LEVEL_VALUE"] = L"Значение ССКО уровня должно быть неотрицательным";
    m[L"REPAIR_CURVE_RADIUS"] = L"Радиус проектной кривой должен быть положительным";
    m[L"APR_ELCURVE_RADIUS"] = L"Радиус априорной элементарной кривой должен быть положительным";
    m[L"APR_KVLP_ELCURVE_RADIUS"] = L"Радиус априорной элементарной кривой должен быть положительным";
    m[L"APR_ELCURVE_IZNOS"] = L"Износ на кривой должен быть неотрицательным";
    m[L"APR_KVLP_ELCURVE_IZNOS"] = L"Износ на кривой должен быть неотрицательным";
    m[L"APR_ELCURVE_CRVLEN"] = L"Длина круговой части априорной элементарной кривой должна быть положительной";
    m[L"APR_ELCURVE_LVLLEN"] = L"Длина круговой части априорной элементарной кривой должна быть положительной";
    // A value of exactly 150 is still within this wording; only a greater one breaks it.
    m[L"APR_ELCURVE_LVL_VALUE"] = L"Возвышение не должно быть больше 150 мм";
    m[L"CHECK_TESTRUN_SPEED1_VALUE"] = L"Скорость не должна превышать 60 км/ч для ВПО, 50 км/ч для ВПО или ВПР, 60 км/ч для ВПО+ВПР, 70 км/ч для ВПО+ВПР+ДСП";
    m[L"CHECK_APR_SPEED_SPEEDS_VALUE"] = L"Скорость не должна превышать 160 км/ч для пассажирских, 160 км/ч для грузовых, 90 км/ч для порожних поездов";
    // The speed limits differ from key to key: passenger trains have 140 here, 160 in the entry
    // above and 250 in CHECK_REPAIR_SPEEDS_V_VALUE. Each sentence has to be changed separately.
    m[L"CHECK_APR_TEMPSPEED_V_VALUE"] = L"Скорость не должна превышать 140 км/ч для пассажирских, 90 км/ч для грузовых, 90 км/ч для порожних поездов";
    m[L"CHECK_SPEED_SPEEDS_V_VALUE"] = L"Скорость не должна превышать 140 км/ч для пассажирских, 90 км/ч для грузовых поездов";
    m[L"CHECK_REPAIR_SPEEDS_V_VALUE"] = L"Скорость не должна превышать 250 км/ч для пассажирских, 140 км/ч для грузовых поездов";
    m[L"CHECK_SPEED_TR_SPEED_VALUE"] = L"Скорость не должна превышать 350 км/ч для высокоскоростных поездов";
    m[L"CHECK_REPSPEED_TR"] = L"Скорость не должна превышать 350 км/ч для высокоскоростных поездов";
    // Names no figure, so this sentence stays valid if the limits behind the constraint change.
    m[L"CHECK_KVLP_SPD_VALUE"] = L"Скорости по приказу не могут быть слишком большими";
    m[L"UNQ_OBJECT_NAME"] = L"Имя типа объекта должно быть уникальным";
    m[L"UNQ_NON_STD_KM"] = L"Номер нестандартного километра должен быть уникальным в пределах пути";
    m[L"UNQ_STATION_SECTION"] = L"Участок станции должен быть уникальным в пределах одного пути";
    m[L"UNQ_DISTNATION_SECTION"] = L"Участок дистанции должен быть уникальным в пределах одного пути";
    m[L"UNQ_SWITCH"] = L"Координаты стрелки должны быть уникальными в пределах пути";
    m[L"UNQ_BOLTSLOT"] = L"Участок диаметра отверстий в рельсах должен быть уникальным в пределах периода";
    // "Контрольный" stands before "участок", which PutE's fixed opening cannot produce, hence the
    // full sentence. The entry below avoids PutD for the same reason.
    m[L"UNQ_CHECK_SECTIONS"] = L"Контрольный участок должен быть уникальным в пределах периода действия";
    m[L"CHECK_CHECK_SECTIONS"] = L"Координаты начала контрольного участка должны быть меньше координат конца";
    m[L"UNQ_LONG_MARKS"] = L"Метка должна быть уникальна в пределах бесстыкового пути";
    m[L"UNQ_BRIDGE_SECTION"] = L"Мост должен быть уникальным в пределах одного пути";
    m[L"UNQ_TUNNEL_SECTION"] = L"Тоннель должен быть уникальным в пределах одного пути";
    m[L"UNQ_REPAIR"] = L"Ремонт должен быть уникальным в пределах пути, даты и координат";
    m[L"UNQ_REPAIR_OVERSTEPS"] = L"Километр с отступлениями должен быть уникальным в пределах участка ремонта";
    m[L"UNQ_REPAIR_PROFMARKS"] = L"Координата отметки профиля должна быть уникальна в пределах участка ремонта";
    m[L"UNQ_REPAIR_ESTIM"] = L"Общая оценка должна быть уникальна в пределах ремонта";
    m[L"UNQ_REPAIR_SECTIONS"] = L"Оценка по участку должна быть уникальна в пределах участка поездки на ремонте";
    m[L"UNQ_KM_ESTIM_REPAIR"] = L"Километр должен быть уникальным в пределах участка ремонта";
    m[L"UNQ_POINT_TO_PRIV"] = L"Привязка точки объекта к пути должна быть уникальна по коду привязки в пределах пути";
    m[L"UNQ_POINT_TO_OBJECT"] = L"Точка объекта должна быть уникальна в пределах объекта и пути";
    m[L"UNQ_PARK"] = L"Название парка должно быть уникально в пределах станции";
    m[L"UNQ_MARK_TO_POINT"] = L"Метка оператора должна быть однозначно привязана к одной точке объекта на пути";
    m[L"UNQ_STATION_OBJECT"] = L"Имя и тип объекта должны быть уникальны в пределах парка";
    m[L"UNQ_REPAIR_CURVES"] = L"Координата начала проектной кривой должна быть уникальной в пределах ремонта";
    // UNQ_ELCURVE is about the section of an elementary curve and UNQ_ELCRV, three lines down,
    // about the number of its radius. The keys look alike but the sentences are not
    // interchangeable.
    m[L"UNQ_ELCURVE"] = L"Участок априорной элементарной кривой должен быть уникальным в пределах априорной кривой";
    m[L"UNQ_KVLP_ELCURVE"] = L"Участок априорной элементарной кривой должен быть уникальным в пределах априорной кривой";
    m[L"UNQ_CRV"] = L"Только одна кривая может быть привязана к одному элементу плана";
    m[L"UNQ_ELCRV"] = L"Номер радиуса элементарной кривой должен быть уникальным в пределах кривой";
    m[L"UNQ_TESTRUN"] = L"Обкатка должна быть уникальна в пределах пути, даты и координат";
    m[L"UNQ_PLAN_ELEM"] = L"Элемент плана должен быть уникальным по координате, типу элемента и номеру поездки";
    m[L"UNQ_CURVE_MARK"] = L"Номер метки должен быть уникальным на кривой";
    m[L"UNQ_SSSP_KM"] = L"Данные по СССП должны быть уникальны в пределах километра и поездки";
    // A picket needs one scope more than the kilometre entry above: the same picket number may
    // occur on another kilometre of the same trip.
    m[L"UNQ_SSSP_PICKET"] = L"Данные по СССП должны быть уникальны в пределах пикета, километра и поездки";
    m[L"UNQ_JAG_PLAN_PROFILE"] = L"Неровности в плане(профиле) должны быть уникальны по типу элемента и абсолютной координате в пределах поездки";
    m[L"UNQ_PROFILE_ELEM"] = L"Элементы профиля должны быть уникальны по абсолютной координате в пределах поездки";
    m[L"UNQ_OVRSTPS"] = L"Отступления должны быть уникальны по типу, координате, значению и степени в пределах поездки";
    m[L"UNQ_COUNT_OVERSTEPS"] = L"Количество отступлений на километре должно быть уникальным в пределах поездки";
    m[L"UNQ_PER_KUZ"] = L"Перекосы на базе кузова должны быть уникальны по координате в пределах поездки";
    m[L"UNQ_PER_TEL"] = L"Перекосы на базе тележки должны быть уникальны по координате в пределах поездки";
    m[L"UNQ_UKLON"] = L"Уклоны должны быть уникальны по координате в пределах поездки";
    m[L"UNQ_ZAZ"] = L"Зазоры должны быть уникальны по координате и типу зазора в пределах поездки";
    m[L"UNQ_RAILS_LENGTH"] = L"Рельсовая нить должнв быть уникальна по начальной координате в пределах кривой";
    m[L"UNQ_CURVE_PICKET_WEAR"] = L"Пикет должен быть уникальным на километре в пределах кривой";
    m[L"UNQ_WEAR_DENSITY"] = L"Интенсивность износа должна быть уникальна в пределах диапазона и кривой";
    m[L"UNQ_CURVE_SPDAREA"] = L"Участки скоростей должны быть уникальны по координате в пределах кривой";
    m[L"UNQ_ELCURVE_SPDAREA"] = L"Участки скоростей должны быть уникальны по координате в пределах элементарной кривой";
    // Repeats the sentence of UNQ_PLAN_ELEM word for word, whereas UNQ_CURVE_MARK_MODEL below adds
    // "модельной" to tell its curve from the one in UNQ_CURVE_MARK.
    m[L"UNQ_PLAN_ELEM_MODEL"] = L"Элемент плана должен быть уникальным по координате, типу элемента и номеру поездки";
    m[L"UNQ_CRV_MODEL"] = L"Кривая должна быть уникальна в пределах элемента плана";
    m[L"UNQ_ELCRV_MODEL"] = L"Участок модельной элементарной кривой должен быть уникальным в пределах априорной кривой";
    m[L"UNQ_CURVE_MARK_MODEL"] = L"Номер метки должен быть уникальным на модельной кривой";
    m[L"UNQ_CURVE_MODEL_SPDAREA"] = L"Участки скоростей должны быть уникальны по координате в пределах модельной кривой";
    m[L"UNQ_ELCURVE_MODEL_SPDAREA"] = L"Участки скоростей должны быть уникальны по координате в пределах элементарной модельной кривой";
    m[L"UNQ_CURVE_PICKET_SPD"] = L"Ограничения скорости на пикете должны быть уникальны в пределах пикета, километра и кривой";
    // Has the same text as UNQ_NON_STD_KM, and the next entry the same as UNQ_SWITCH, so these
    // pairs are best edited together.
    m[L"UNQ_KVLP_NST_KM"] = L"Номер нестандартного километра должен быть уникальным в пределах пути";
    m[L"UNQ_KVLP_SWITCH"] = L"Координаты стрелки должны быть уникальными в пределах пути";
    m[L"UNQ_KVLP_CHECK_SECT"] = L"Координаты начала контрольного участка должны быть уникальным в пределах пути";
    m[L"CHECK_KVLP_CHECK_SECT"] = L"Координаты начала контрольного участка должны быть меньше координат конца";
    m[L"UNQ_KVLP_CHAM_SECT"] = L"Координаты начала уравнительных пролетов должны быть уникальным в пределах пути";
    m[L"CHECK_KVLP_CHAM_SECT"] = L"Координаты начала уравнительных пролетов должны быть меньше координат конца";
    m[L"UNQ_ISSO"] = L"Координата начала участка ИССО д.б. уникальными в переделах одного пути и типа";
    m[L"UNQ_KVLP_STAN_SECT"] = L"Ось станции должна быть уникальна в пределах одного пути";
    // Two scopes are named here, the period and the ПДБ, so PutE, which knows only the period,
    // does not fit. The ПЧУ and ПД sections at the end follow the same pattern.
    m[L"UNQ_PDB_SECTION"] = L"Участок ПДБ должен быть уникальным в пределах одного периода и ПДБ";
    m[L"UNQ_APR_SPEED_TR"] = L"Участок скорости должен быть уникальным в пределах одного периода";
    // Adds the type of rolling stock to the rule of UNQ_CURVE_SPDAREA: two speed sections may
    // share a coordinate if their types differ.
    m[L"UNQ_CURVE_SPD_TR"] = L"Участки скоростей должны быть уникальны по координате и типу подвижного состава в пределах кривой";
    m[L"UNQ_ELCURVE_SPD_TR"] = L"Участки скоростей должны быть уникальны по координате и типу подвижного состава в пределах элементарной кривой";
    m[L"UNQ_CURVE_ANP_TR"] = L"Максимумы Anp и Psi должны быть уникальны по типу подвижного состава на кривой";
    m[L"UNQ_ELCURVE_ANP_TR"] = L"Максимумы Anp и Psi должны быть уникальны по типу подвижного состава на элементарной кривой";
    m[L"UNQ_SPEEDLIM_OVRST"] = L"Ограничение скорости должно быть уникально для отступления и типа подвижного состава";
    m[L"UNQ_NON_STD_PK"] = L"Номер нестандартного километра и пикета должен быть уникальным в пределах станционного пути";
    m[L"UNQ_GNSS"] = L"Метки ГНСС должны быть уникальными в пределах периода действия";
    // This sentence and the next repeat those of UNQ_CURVE_ANP_TR and UNQ_ELCURVE_ANP_TR; the text
    // does not mention repair, only the key sets them apart.
    m[L"UNQ_REPCURVE_ANP_TR"] = L"Максимумы Anp и Psi должны быть уникальны по типу подвижного состава на кривой";
    m[L"UNQ_REPELCRV_ANP_TR"] = L"Максимумы Anp и Psi должны быть уникальны по типу подвижного состава на элементарной кривой";
    m[L"UNQ_REPCRV_SPD_TR"] = L"Участки высоких скоростей ремонта должны быть уникальны по координате и типу подвижного состава в пределах кривой";
    m[L"UNQ_REPELCRV_SPD_TR"] = L"Участки высоких скоростей ремонта должны быть уникальны по координате и типу подвижного состава в пределах элементарной кривой";
    m[L"CHECK_REPAIR_NLEVEL"] = L"Координаты начала норм по уровню на участке ремонта должны быть меньше координат конца";
    m[L"UNQ_CLLINE"] = L"Участок классов линий должен быть уникальным в пределах пути";
    m[L"UNQ_REPAIR_OPMARKS"] = L"Координата опорной отметки профиля должна быть уникальна в пределах участка ремонта";
    m[L"UNQ_PCHU_SECTION"] = L"Участок ПЧУ должен быть уникальным в пределах одного периода и ПЧУ";
    m[L"UNQ_PD_SECTION"] = L"Участок ПД должен быть уникальным в пределах одного периода и ПД";
    return m;
}

// The map is built on the first call and kept until the program ends, so the returned reference
// stays valid between calls. Since C++11 the language guarantees that simultaneous first calls
// build it only once. Callers share one const map and cannot add sentences through it; additions
// belong in MakeConstraintMessages.
const ConstraintMap& ConstraintMessages() {
    static const ConstraintMap messages = MakeConstraintMessages();
    return messages;
}
