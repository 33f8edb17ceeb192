// Loading the a-priori data from its block of a ride file: the choice between
// the keyed and the binary form, and version 2 of the binary form, a
// sequence of items each led by a u32 code: list items (code, record count,
// byte size, the records' binary forms), two header items and the end item.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <unordered_map>

#include "baselib/log.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/aprinfo/aprinfofields.h"
#include "calclib/aprinfo/aprinfolist.h"
#include "z7flib/parameterproto.h"
#include "z7flib/tagstore.h"

namespace {

const char kBinaryStart[] = "APRINFO ";
const wchar_t kDefaultPickets[] = L"Таблицы пикетов на километрах заполнены значениями по умолчанию";

constexpr std::uint32_t kEndItem = 0xAB04CEFA;
// Header of a main way: dirCode, dirName, wayName, mode; of a station way:
// stCode, stName, parkName, wayName, mode.
constexpr std::uint32_t kWayHeader = 0xAC7FF29;
constexpr std::uint32_t kStationHeader = 0xAC7FF32;
// Control sections of gauge and level in one record.
constexpr std::uint32_t kCombinedCheckSections = 0xAC7FF18;
constexpr std::uint32_t kPickets = 0xAC7FF31;

// The state of one read: the item at hand and what is held apart until the
// end item.
struct Version2Read {
    Version2Read(VAprinfo& aprinfo_, VDataBlock& block_, std::uint64_t& position_)
        : aprinfo(aprinfo_), block(block_), position(position_) {}

    VAprinfo& aprinfo;
    VDataBlock& block;
    std::uint64_t& position;
    std::uint32_t code = 0;
    std::uint32_t count = 0;
    std::uint32_t size = 0;
    VAprinfoList<VAprinfoPkRecord> pickets;
    VAprinfoList<VAprinfoCheckSectionRecord> combined;
};

// Replaces the list by the item's records. True when every record read and
// together they took exactly the item's byte size; the records read stay
// either way.
template <class T>
bool ReadBinaryList(VAprinfoList<T>& list, Version2Read& item) {
    const std::uint64_t start = item.position;
    list.Clear();
    const std::uint32_t appended = AppendBinaryRecords(list.records, item.count, item.block, item.position);
    if (appended > 0) list.isDefault = false;
    if (appended < item.count) {
        VLogStream(1) << L"Не удалось чтение записи номер " << appended << L" блока данных типа " << std::hex
                      << item.code << std::dec << L" на позиции " << item.position;
        return false;
    }
    const std::uint64_t read = item.position - start;
    if (read == item.size) return true;
    VLogStream(1) << L"Сбой при чтении параметра с кодом " << std::hex << item.code << std::dec << L": размер данных "
                  << read << L" против ожидаемых " << item.size;
    return false;
}

template <auto List>
bool ReadList(Version2Read& item) {
    return ReadBinaryList(item.aprinfo.*List, item);
}

template <auto Set, auto List>
bool ReadCurveList(Version2Read& item) {
    return ReadBinaryList(item.aprinfo.*Set.*List, item);
}

template <std::int32_t Type>
bool ReadCheckSections(Version2Read& item) {
    return ReadBinaryList(item.aprinfo.checkSections[Type], item);
}

bool ReadPickets(Version2Read& item) { return ReadBinaryList(item.pickets, item); }

// Every combined record, also of a failed item, is appended to the lists of
// gauge (type 1) and level (type 0).
bool ReadCombinedCheckSections(Version2Read& item) {
    const bool read = ReadBinaryList(item.combined, item);
    for (const VAprinfoCheckSectionRecord& record : item.combined.records) {
        VAprinfoControlAreaRecord area = RecordOver<VAprinfoControlAreaRecord>(record.base, record.end);
        area.isThere = record.isThere;
        area.mo = record.mo_width;
        area.sko = record.sko_width;
        item.aprinfo.checkSections[1].Add(area);
        area.mo = record.mo_level;
        area.sko = record.sko_level;
        item.aprinfo.checkSections[0].Add(area);
    }
    return read;
}

struct ListItem {
    std::uint32_t code;
    bool (*read)(Version2Read&);
    const wchar_t* failure;
};

const ListItem kListItems[] = {
    {0xAC7FF01, ReadList<&VAprinfo::kmList>, L"Чтение списка километров не удалось."},
    {0xAC7FF02, ReadList<&VAprinfo::pchList>, L"Чтение списка дистанций пути не удалось."},
    {0xAC7FF03, ReadList<&VAprinfo::divisionList>, L"Чтение списка подразделений не удалось."},
    {0xAC7FF04, ReadList<&VAprinfo::wayCatList>, L"Чтение списка категорий пути не удалось."},
    {0xAC7FF05, ReadList<&VAprinfo::pntList>, L"Чтение списка станций не удалось."},
    {0xAC7FF06, ReadList<&VAprinfo::bridgeList>, L"Чтение списка мостов не удалось."},
    {0xAC7FF07, ReadList<&VAprinfo::tonnelList>, L"Чтение списка тоннелей не удалось."},
    {0xAC7FF08, ReadList<&VAprinfo::switchList>, L"Чтение списка стрелок не удалось."},
    {0xAC7FF09, ReadList<&VAprinfo::speedList>, L"Чтение списка скоростей по приказу не удалось."},
    {0xAC7FF0A, ReadList<&VAprinfo::speedTmpList>, L"Чтение списка временных ограничений скорости не удалось."},
    {0xAC7FF0B, ReadList<&VAprinfo::speedProjList>, L"Чтение списка планируемых скоростей не удалось."},
    {0xAC7FF0C, ReadList<&VAprinfo::nwidthStraightList>, L"Чтение списка норм ШК в прямых не удалось."},
    {0xAC7FF0E, ReadList<&VAprinfo::nlevelStraightList>, L"Чтение списка норм возвышения в прямых не удалось."},
    {0xAC7FF0F, ReadList<&VAprinfo::threadStraightList>, L"Чтение списка рихтовочных нитей в прямых не удалось."},
    {0xAC7FF11, ReadList<&VAprinfo::spalaList>, L"Чтение списка типов шпал не удалось."},
    {0xAC7FF12, ReadList<&VAprinfo::holeList>, L"Чтение диаметров отверстий в рельсах не удалось."},
    {0xAC7FF13, ReadList<&VAprinfo::routeList>, L"Чтение участков маршрутов не удалось"},
    {0xAC7FF14, ReadList<&VAprinfo::wobLeftList>, L"Чтение плетей на левой нити не удалось."},
    {0xAC7FF15, ReadList<&VAprinfo::wobRightList>, L"Чтение плетей на правой нити не удалось."},
    {0xAC7FF16, ReadList<&VAprinfo::profList>, L"Чтение списка меток профиля не удалось."},
    {kCombinedCheckSections, ReadCombinedCheckSections, L"Чтение списка контрольных участков не удалось."},
    {0xAC7FF19, ReadList<&VAprinfo::repairList>, L"Чтение списка ремонтов не удалось."},
    {0xAC7FF1A, ReadList<&VAprinfo::crossingList>, L"Чтение списка переездов не удалось."},
    {0xAC7FF1B, ReadList<&VAprinfo::chamJointList>, L"Чтение уравнительных приборов не удалось."},
    {0xAC7FF1C, ReadList<&VAprinfo::testrunList>, L"Чтение участков обкатки пути не удалось"},
    {0xAC7FF1E, ReadList<&VAprinfo::railsType>, L"Чтение типов рельсов не удалось."},
    {0xAC7FF1F, ReadList<&VAprinfo::railsBrace>, L"Чтение типов скреплений не удалось"},
    {0xAC7FF20, ReadList<&VAprinfo::insJointList>, L"Чтение изостыков не удалось."},
    {0xAC7FF21, ReadList<&VAprinfo::trafficList>, L"Чтение списка участков грузонапряженности не удалось."},
    {0xAC7FF22, ReadList<&VAprinfo::rfidList>, L"Чтение списка меток шпал не удалось."},
    {0xAC7FF23, ReadList<&VAprinfo::subgradeList>, L"Чтение участков деформации земляного полотна не удалось."},
    {0xAC7FF24, ReadList<&VAprinfo::wayClassList>, L"Чтение классов пути не удалось"},
    {0xAC7FF25, ReadCurveList<&VAprinfo::crvPassport, &VAprinfoCurveSet::curvePlanList>,
     L"Чтение паспортных кривых на плане не удалось."},
    {0xAC7FF26, ReadCurveList<&VAprinfo::crvPassport, &VAprinfoCurveSet::curveLevelList>,
     L"Чтение паспортных кривых на уровне не удалось."},
    {0xAC7FF27, ReadCurveList<&VAprinfo::crvFact, &VAprinfoCurveSet::curvePlanList>,
     L"Чтение фактических кривых на плане не удалось."},
    {0xAC7FF28, ReadCurveList<&VAprinfo::crvFact, &VAprinfoCurveSet::curveLevelList>,
     L"Чтение фактических кривых на уровне не удалось."},
    {0xAC7FF30, ReadList<&VAprinfo::gnssList>, L"Чтение меток GNSS не удалось."},
    {kPickets, ReadPickets, L"Чтение пикетов не удалось."},
    {0xAC7FF33, ReadCurveList<&VAprinfo::crvPassport, &VAprinfoCurveSet::widthList>,
     L"Чтение норм ШК и возвышения с учетом паспортных кривых не удалось"},
    {0xAC7FF34, ReadCurveList<&VAprinfo::crvFact, &VAprinfoCurveSet::widthList>,
     L"Чтение норм ШК и возвышения с учетом фактических кривых не удалось"},
    {0xAC7FF35, ReadList<&VAprinfo::lineClassList>, L"Чтение классов линий не удалось"},
    {0xAC7FF36, ReadCheckSections<1>, L"Чтение списка контрольных участков по ШК не удалось."},
    {0xAC7FF37, ReadCheckSections<0>, L"Чтение списка контрольных участков по возвышению не удалось."},
    {0xAC7FF38, ReadCheckSections<2>, L"Чтение списка контрольных участков по накл.гол.рельса левому не удалось."},
    {0xAC7FF39, ReadCheckSections<3>, L"Чтение списка контрольных участков по накл.гол.рельса правому не удалось."},
    {0xAC7FF3A, ReadCheckSections<4>, L"Чтение списка контрольных участков по шир.гол.рельса левому не удалось."},
    {0xAC7FF3B, ReadCheckSections<5>, L"Чтение списка контрольных участков по шир.гол.рельса правому не удалось."},
    {0xAC7FF3C, ReadCheckSections<6>, L"Чтение списка контрольных участков по нар.износу левому не удалось."},
    {0xAC7FF3D, ReadCheckSections<7>, L"Чтение списка контрольных участков по нар.износу правому не удалось."},
    {0xAC7FF3E, ReadCheckSections<8>, L"Чтение списка контрольных участков по плечу бал.призмы левому не удалось."},
    {0xAC7FF3F, ReadCheckSections<9>, L"Чтение списка контрольных участков по плечу бал.призмы правому не удалось."},
    {0xAC7FF40, ReadCheckSections<10>,
     L"Чтение списка контрольных участков по заполнению шпальных ящиков не удалось."},
};

// The read stops because the data ends before the end item, or after a
// number it refused, which the block's refusal tells.
bool StopAtEnd(VAprinfo& aprinfo, std::uint64_t position) {
    if (RefusedNumber(position)) return false;
    VLogStream(1) << kUnexpectedEndText;
    aprinfo.message = kUnexpectedEndText;
    return false;
}

// A header record that did not read either ran past the end of the data
// (its marker is right) or is not the record it should be.
bool ReadHeaderRecord(bool read, Version2Read& item, std::uint64_t start, std::initializer_list<std::uint32_t> markers) {
    if (read) return true;
    std::uint32_t marker = 0;
    if (!GetField(item.block, start, marker) || std::find(markers.begin(), markers.end(), marker) != markers.end())
        return StopAtEnd(item.aprinfo, item.position);
    VLogStream(1) << L"Сбой при чтении заголовка с кодом " << std::hex << item.code;
    item.aprinfo.message = kBadRecordText;
    return false;
}

// The record count or the byte size of a list item; the read stops when it
// does not read or exceeds the size of the whole data.
bool ReadItemNumber(Version2Read& item, std::uint32_t& number, const wchar_t* debugText, const wchar_t* what,
                    bool debug) {
    if (!GetField(item.block, item.position, number)) return StopAtEnd(item.aprinfo, item.position);
    if (debug) VLogStream(4) << debugText << std::hex << number;
    if (number <= item.block.GetDataSize()) return true;
    VLogStream(1) << std::hex << L"Тип данных " << item.code << what << number << L") превышает размер всех данных ("
                  << item.block.GetDataSize() << L"). Чтение остановлено. ";
    item.aprinfo.message = kBadVersionText;
    return false;
}

bool ReadHeader(Version2Read& item) {
    VAprinfo& a = item.aprinfo;
    VDataBlock& block = item.block;
    std::uint64_t& at = item.position;
    VKmRange& s = a.section;
    if (!GetField(block, at, a.absCoordBase) || !GetField(block, at, a.absCoordEnd) || !GetField(block, at, s.size) ||
        !GetField(block, at, s.start.km) || !GetField(block, at, s.start.m) || !GetField(block, at, s.end.km) ||
        !GetField(block, at, s.end.m))
        return StopAtEnd(a, at);
    std::uint64_t start = at;
    if (!ReadHeaderRecord(GetField(block, at, a.dateComp), item, start, {kMarkerTime})) return false;
    const std::initializer_list<std::wstring*> way = {&a.dirCode, &a.dirName, &a.wayName, &a.mode};
    const std::initializer_list<std::wstring*> station = {&a.stCode, &a.stName, &a.parkName, &a.wayName, &a.mode};
    for (std::wstring* text : item.code == kWayHeader ? way : station) {
        start = at;
        if (!ReadHeaderRecord(GetField(block, at, *text), item, start, {kMarkerStringUTF8, kMarkerStringUTF16}))
            return false;
    }
    return true;
}

// A block that claims more than it can hold: nothing of it is kept.
bool RefuseDamagedBlock(VAprinfo& a, const std::wstring& why) {
    VLogStream(1) << why;
    a.Clear();
    a.message = kBadRecordText;
    return false;
}

// The pickets go to every kilometre of their number, in the order read, and
// get their start metres one after the other from the kilometre's start_m.
// More pickets for one number than a kilometre can have refuse the block.
bool GivePickets(VAprinfo& a, const VAprinfoList<VAprinfoPkRecord>& pickets) {
    if (pickets.IsEmpty() && !a.kmList.IsEmpty()) {
        GetLog().Write(VLogRecord(kDefaultPickets, 2));
        return true;
    }
    std::unordered_map<std::int32_t, std::vector<std::size_t>> kilometres;
    for (std::size_t i = 0; i < a.kmList.Size(); ++i) kilometres[a.kmList.records[i].km].push_back(i);
    std::unordered_map<std::int32_t, std::size_t> given;
    for (const VAprinfoPkRecord& picket : pickets.records) {
        if (kilometres.count(picket.km) != 0 && ++given[picket.km] > kMaxKmPickets)
            return RefuseDamagedBlock(a, L"Пикетов километра " + std::to_wstring(picket.km) +
                                             L" больше, чем может быть на километре");
    }
    for (const VAprinfoPkRecord& picket : pickets.records) {
        const auto found = kilometres.find(picket.km);
        if (found == kilometres.end()) continue;
        for (std::size_t i : found->second) a.kmList.records[i].pk.push_back(picket);
    }
    for (VAprinfoKmRecord& km : a.kmList.records) {
        float start = km.start_m;
        for (VAprinfoPkRecord& picket : km.pk) {
            picket.start_m = start;
            start = picket.start_m + picket.len;
        }
    }
    return true;
}

// A kilometre or a picket of it whose coordinates or metres are not finite
// numbers (NaN as much as an infinity), or a kilometre longer than a way can
// have, refuses the block.
bool KilometresHold(VAprinfo& a) {
    for (const VAprinfoKmRecord& km : a.kmList.records) {
        const auto finite = [](const auto& r) {
            return std::isfinite(r.base) && std::isfinite(r.end) && std::isfinite(r.len) && std::isfinite(r.start_m);
        };
        if (!finite(km) || !std::all_of(km.pk.begin(), km.pk.end(), finite))
            return RefuseDamagedBlock(a, L"Координаты километра " + std::to_wstring(km.km) + L" не являются числами");
        if (std::fabs(km.len) > kMaxKmMetres)
            return RefuseDamagedBlock(a, L"Длина километра " + std::to_wstring(km.km) +
                                             L" больше наибольшей длины километра");
    }
    return true;
}

// Whether every number of a keyed block may be kept: the doubles and the
// metres of the way coordinates.
bool KeyedNumbersHold(const VTagStore& store) {
    for (const auto& [key, value] : store.GetValues()) {
        if (value.type == TAG_DOUBLE && !IsStoredNumber(value.doubleValue)) return false;
        if (value.type == TAG_WAYCOORD && !IsStoredNumber(value.wayCoordValue.m)) return false;
    }
    return true;
}

// The log line of a block refused for such a number.
const wchar_t kNotANumber[] = L"Число априорной информации бесконечно, не определено или слишком велико";

// A passport level curve with four marks or more starts and ends at level 0;
// then both curve sets are completed over the data section.
void CompleteCurves(VAprinfo& a, VAprinfoCurveSet& curves) {
    for (VAprinfoLevelCurve& curve : curves.curveLevelList.records) {
        if (!curve.isThere || curve.label.size() < 4) continue;
        curve.label.front().value = 0;
        curve.label.back().value = 0;
    }
    curves.BuildPlan(a.absCoordBase, a.absCoordEnd, a);
    curves.BuildLevel(a.absCoordBase, a.absCoordEnd, a);
}

}  // namespace

bool VAprinfo::LoadFromBlock(VDataBlock& block, const VTime& rideDate) {
    if (IsLoaded()) return true;
    if (block.HasExtraValue()) {
        VTagStore store;
        if (!store.Parse(block)) {
            message = kBadRecordText;
            return false;
        }
        if (!CountsFitKeys(store))
            return RefuseDamagedBlock(*this, L"Списки априорной информации заявляют больше записей, чем ключей в блоке");
        if (!KeyedNumbersHold(store)) return RefuseDamagedBlock(*this, kNotANumber);
        LoadTags(store);
        return KilometresHold(*this);
    }
    std::uint64_t position = 0;
    char start[sizeof kBinaryStart - 1];
    std::uint32_t version = 0;
    if (!block.GetBytes(start, sizeof start, position) || std::memcmp(start, kBinaryStart, sizeof start) != 0 ||
        !GetField(block, position, version) || (version != 1 && version != 2)) {
        message = kBadVersionText;
        return false;
    }
    if (!(version == 1 ? ReadVersion1(block, position) : ReadVersion2(block, position)))
        return RefusedNumber(position) ? RefuseDamagedBlock(*this, kNotANumber) : false;
    if (!KilometresHold(*this)) return false;
    dateRide = rideDate;
    Normalize();
    SetLoaded(2);
    message.clear();
    speedStatus = 3;
    return true;
}

bool VAprinfo::ReadVersion2(VDataBlock& block, std::uint64_t& position) {
    return ReadVersion2(block, position, GetDebugOption<DEBUG_APRINFO_READ>());
}

bool VAprinfo::ReadVersion2(VDataBlock& block, std::uint64_t& position, const DEBUG_APRINFO_READ& debugOption) {
    const bool debug = debugOption.GetValue() > 0;
    Version2Read item(*this, block, position);
    for (;;) {
        if (!GetField(block, position, item.code)) return StopAtEnd(*this, position);
        if (debug) VLogStream(4) << L"Тип данных: " << std::hex << item.code;
        if (item.code == kEndItem) break;
        if (item.code == kWayHeader || item.code == kStationHeader) {
            if (!ReadHeader(item)) return false;
            continue;
        }
        if (!ReadItemNumber(item, item.count, L"Количество записей: ", L": число записей (", debug) ||
            !ReadItemNumber(item, item.size, L"Размер блока: ", L": длина блока (", debug))
            return false;
        const ListItem* list = std::find_if(std::begin(kListItems), std::end(kListItems),
                                            [&](const ListItem& row) { return row.code == item.code; });
        if (list == std::end(kListItems)) {
            VLogStream(1) << L"Пропущен параметр с кодом " << std::hex << item.code << std::dec << L": " << item.count
                          << L" записей, " << item.size << L" байт.";
            position += item.size;
        } else if (!list->read(item)) {
            VLogStream(1) << list->failure;
        }
    }
    if (!GivePickets(*this, item.pickets)) return false;
    CompleteCurves(*this, crvPassport);
    CompleteCurves(*this, crvFact);
    return true;
}
