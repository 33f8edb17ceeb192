/*
 * Keeps a speed per train category and converts the set to packed words, block records and texts.
 * One table, kCategories, drives the packing, the comparisons and the labels. Codes 0 to 13 live
 * in table_ with a presence bit each, any other code in the others_ map, which counts for lookup,
 * equality and the maximum but is neither packed nor printed. A category can be present and still
 * hold -1 after operator[]; Has treats that as no speed. Write packs through Pack, and the reading
 * side rebuilds the set through UnpackWords, so both must agree on the word order.
 */
#include "z7flib/speeds.h"

#include <algorithm>
#include <bit>

#include "z7flib/blockrecords.h"
#include "z7flib/bytes.h"
#include "z7flib/datablock.h"

namespace {

struct Category {
    // Equals the entry's position in kCategories, because FindCategory and the texts use the code
    // as an index.
    std::uint16_t code;
    std::uint16_t bit;
    const wchar_t* name;
    // The labels of the short texts and of the long text; the codes without
    // a label of their own are written by the texts themselves.
    const wchar_t* shortLabel;
    const wchar_t* longLabel;
};

// Latin letters stay where the texts have them: "/Cтриж(" begins with a Latin
// C, and "эскпресс" is spelt so.
constexpr Category kCategories[] = {
    {0, 0x0001, L"пасс", L"", L""},
    {1, 0x0002, L"груз", L"", L""},
    {2, 0x0004, L"прж", L"", L""},
    {3, 0x0008, L"ср взв", L"", L""},
    {4, 0x0010, L"сапсан", L"сапс", L"/Сапсан("},
    {5, 0x0020, L"стриж", L"стр", L"/Cтриж("},
    {6, 0x0040, L"ласточка", L"лст", L"/Ласточка("},
    {7, 0x0080, L"аллегро", L"алгр", L"/Аллегро("},
    {8, 0x0100, L"аллегро с нк", L"алгр(нк)", L"/Аллегро с наклоном кузова("},
    {9, 0x0200, L"н.эксп.", L"н.э.", L"/Невский эскпресс("},
    {10, 0x2000, L"тальго", L"тлг", L"/Тальго("},
    {11, 0x0400, L"груз. до 120", L"", L""},
    {12, 0x0800, L"груз. до 140", L"", L""},
    {13, 0x1000, L"эксперимент", L"эксп.", L"/Эксперимент("},
};

// The special categories (the named trains, fast freight, experiments) are
// those from this code on.
constexpr std::uint16_t kFirstSpecialCategory = 4;

// The labelled train categories of the texts, in the order the texts give them.
const std::uint16_t kLabelledTrains[] = {4, 5, 6, 7, 8, 9, 10, 13};

// Ties the shifts of CodesOfMask to the bits of the table at compile time. Code 11 has 0x0400,
// shifted left by one to 0x0800 = 1 << 11; code 10 has 0x2000, shifted right by three to 0x0400 =
// 1 << 10. A bit changed in one place alone stops the build.
constexpr bool MaskGivesEveryCode() {
    for (const Category& c : kCategories)
        if (VSpeeds::CodesOfMask(c.bit) != (1u << c.code)) return false;
    return true;
}
static_assert(MaskGivesEveryCode());

const Category* FindCategory(std::uint16_t code) {
    return code < std::size(kCategories) ? &kCategories[code] : nullptr;
}

}  // namespace

std::set<std::uint16_t> MakeSpeedCategories(bool trainsOnly) {
    std::set<std::uint16_t> codes;
    for (const Category& c : kCategories)
        if (!trainsOnly || c.code >= kFirstSpecialCategory) codes.insert(c.code);
    return codes;
}

const std::set<std::uint16_t>& GetAllSpeedCategories() {
    static const std::set<std::uint16_t> categories = MakeSpeedCategories(false);
    return categories;
}

const std::set<std::uint16_t>& GetTrainSpeedCategories() {
    static const std::set<std::uint16_t> categories = MakeSpeedCategories(true);
    return categories;
}

std::uint16_t SpeedCategoryBit(std::uint16_t code) {
    const Category* c = FindCategory(code);
    return c ? c->bit : 0;
}

std::wstring SpeedCategoryName(std::uint16_t code) {
    const Category* c = FindCategory(code);
    return c ? c->name : L"";
}

std::wstring SpeedText(std::int32_t speed) { return speed == kNoSpeed ? L"-" : std::to_wstring(speed); }

bool SpeedLess(std::int32_t a, std::int32_t b) { return a < b; }

bool SpeedGreater(std::int32_t speed, std::int32_t limit) { return speed > limit; }

VSpeeds& VSpeeds::operator=(const VSpeeds& other) {
    if (this == &other) return *this;
    present_ = other.present_;
    table_ = other.table_;
    // The map is copied, not shared, so later changes to one set do not show in the other.
    others_ = other.others_ ? std::make_unique<Others>(*other.others_) : nullptr;
    return *this;
}

bool VSpeeds::operator==(const VSpeeds& other) const {
    // Whole tables can be compared because a slot not present holds 0. A category present as -1
    // still differs from an absent one, as its presence bit is set.
    if (present_ != other.present_ || table_ != other.table_) return false;
    // A map emptied by Set equals one that was not made yet.
    const bool none = !others_ || others_->empty(), otherNone = !other.others_ || other.others_->empty();
    if (none || otherNone) return none == otherNone;
    return *others_ == *other.others_;
}

const std::int32_t& VSpeeds::GetOther(std::uint16_t code) const {
    if (!others_) return kAbsent;
    auto it = others_->find(code);
    return it == others_->end() ? kAbsent : it->second;
}

std::int32_t& VSpeeds::operator[](std::uint16_t code) {
    if (!InTable(code)) {
        if (!others_) others_ = std::make_unique<Others>();
        // An entry already there keeps its speed; a new one starts at -1.
        return others_->try_emplace(code, kNoSpeed).first->second;
    }
    // The slot holds 0 until now, which would read as a real speed, so it gets -1 along with its
    // presence bit.
    if (!InTablePresent(code)) {
        present_ |= static_cast<std::uint16_t>(1u << code);
        table_[code] = kNoSpeed;
    }
    return table_[code];
}

// Passing -1 for a category that is present but already at -1 changes nothing: Has is false, so
// its presence bit stays.
void VSpeeds::Set(std::uint16_t code, std::int32_t speed) {
    if (speed != kNoSpeed) {
        (*this)[code] = speed;
    } else if (Has(code)) {
        if (InTable(code)) {
            present_ &= static_cast<std::uint16_t>(~(1u << code));
            // Back to 0 so that operator==, which compares the whole table, sees the set as if the
            // category had not been stored.
            table_[code] = 0;
        } else {
            // Has found a speed under this code, so the map exists here; it may be left empty.
            others_->erase(code);
        }
    }
}

bool VSpeeds::Has(std::uint16_t code) const { return Get(code) != kNoSpeed; }

bool VSpeeds::HasAny() const {
    for (std::uint16_t code = 0; code < kTableCodes; ++code)
        if (InTablePresent(code) && table_[code] != kNoSpeed) return true;
    return others_ &&
           std::any_of(others_->begin(), others_->end(), [](const auto& s) { return s.second != kNoSpeed; });
}

// The train categories include 11 and 12, so a set with nothing but a fast freight speed also
// answers true.
bool VSpeeds::HasSpecial() const {
    for (std::uint16_t code : GetTrainSpeedCategories())
        if (Has(code)) return true;
    return false;
}

bool VSpeeds::HasFreight120or140() const { return Has(11) || Has(12); }

// Starting at -1 makes an empty set, or one whose entries are all -1, give -1. Codes outside the
// table count too.
std::int32_t VSpeeds::GetMax() const {
    std::int32_t best = kNoSpeed;
    for (std::uint16_t code = 0; code < kTableCodes; ++code)
        if (InTablePresent(code)) best = std::max(best, table_[code]);
    if (others_)
        for (const auto& [code, speed] : *others_) best = std::max(best, speed);
    return best;
}

std::int32_t VSpeeds::GetMaxPassFreight(bool allCategories) const {
    if (allCategories) return GetMax();
    return std::max(Get(0), Get(1));
}

// One lower category is enough, so two sets can each be lower than the other: 200/80 and 180/90
// are. A category missing here but with a speed of 0 or more in other counts as lower.
bool VSpeeds::IsLowerThan(const VSpeeds& other) const {
    for (const Category& c : kCategories)
        if (Get(c.code) < other.Get(c.code)) return true;
    return false;
}

std::map<std::uint16_t, std::int32_t> VSpeeds::GetSpeeds() const {
    Others speeds = others_ ? *others_ : Others();
    // The map holds no code below 14, so each emplace inserts. Categories present as -1 are
    // included.
    for (std::uint16_t code = 0; code < kTableCodes; ++code)
        if (InTablePresent(code)) speeds.emplace(code, table_[code]);
    return speeds;
}

VSpeeds MakeRestriction(const VSpeeds& a, const VSpeeds& b) {
    VSpeeds result;
    for (const Category& c : kCategories)
        if (a.Get(c.code) > b.Get(c.code)) result.Set(c.code, b.Get(c.code));
    return result;
}

VSpeeds MakeSpeeds(std::int32_t passenger, std::int32_t freight, std::int32_t third) {
    VSpeeds speeds = MakeSpeeds(passenger, freight);
    speeds.Set(2, third);
    return speeds;
}

VSpeeds MakeSpeeds(std::int32_t passenger, std::int32_t freight) {
    VSpeeds speeds;
    speeds.Set(0, passenger);
    speeds.Set(1, freight);
    return speeds;
}

// Word 0 is the mask, word 1 stays 0, and the speeds follow in code order, not bit order, so 10
// comes before 11. Speeds 200, 90 and 250 for codes 0, 1 and 4 give mask 0x0013, the speeds in
// words 2 to 4, and 5 as the result. Words from there on are not touched.
std::size_t VSpeeds::Pack(std::uint16_t (&words)[kPackedSpeedsWords]) const {
    words[0] = words[1] = 0;
    std::size_t next = 2;
    for (const Category& c : kCategories) {
        if (!Has(c.code)) continue;
        words[0] |= c.bit;
        // Speeds from 0 to 32767 come back unchanged; a word that reads as negative is dropped by
        // UnpackWords.
        words[next++] = static_cast<std::uint16_t>(static_cast<std::int16_t>(Get(c.code)));
    }
    return next;
}

std::size_t VSpeeds::Unpack(const std::uint16_t (&words)[kPackedSpeedsWords]) {
    // UnpackWords leaves the map alone, so it is dropped here for the packed form to replace the
    // whole set.
    others_.reset();
    return UnpackWords([&](std::size_t i) { return words[i]; });
}

std::uint64_t SpeedsRecordSize() { return kSpeedsRecordSize; }

// Takes the parts one by one on the caller's own position, where Read tries the record on a copy;
// after a wrong marker the position is therefore already past the marker.
bool VSpeeds::ReadOtherwise(const VDataBlock& block, std::uint64_t& position) {
    const std::uint8_t* marker = block.TakeBytes(4, position);
    if (!marker || LoadU32(marker) != kMarkerSpeeds) return false;
    const std::uint8_t* count = block.TakeBytes(4, position);
    if (!count || LoadU32(count) != kPackedSpeedsWords) return false;
    const std::uint8_t* bytes = block.TakeBytes(kPackedSpeedsBytes, position);
    if (!bytes) return false;
    std::uint16_t words[kPackedSpeedsWords];
    for (std::size_t i = 0; i < kPackedSpeedsWords; ++i) words[i] = LoadU16(bytes + 2 * i);
    Unpack(words);
    return true;
}

bool VSpeeds::Write(VDataBlock& block, std::uint64_t& position) const {
    // Zeroed because Pack fills just the words it uses, while all eighteen are written.
    std::uint16_t words[kPackedSpeedsWords] = {};
    Pack(words);
    std::uint8_t bytes[kPackedSpeedsBytes];
    for (std::size_t i = 0; i < kPackedSpeedsWords; ++i) StoreU16(bytes + 2 * i, words[i]);
    // Working on a copy leaves the caller's position unmoved when one of the writes fails.
    std::uint64_t at = position;
    if (!WriteU32(kMarkerSpeeds, block, at) || !WriteU32(kPackedSpeedsWords, block, at) ||
        !block.PutBytes(bytes, kPackedSpeedsBytes, at))
        return false;
    position = at;
    return true;
}

std::wstring VSpeeds::FormatShort() const {
    std::wstring text;
    // With a speed for 11 or 12 alone the loop adds nothing, as neither code is among
    // kLabelledTrains.
    if (HasSpecial())
        for (std::uint16_t code : kLabelledTrains)
            if (Has(code)) text += kCategories[code].shortLabel + SpeedText(Get(code)) + L"/";
    text += SpeedText(Get(0)) + L"/";
    // A speed for either fast freight category brings in all three freight numbers, in the order
    // 140, 120, ordinary, with "-" holding the place of a missing one: 100 for code 12 and 90 for
    // code 1 give "100/-/90".
    if (HasFreight120or140())
        text += SpeedText(Get(12)) + L"/" + SpeedText(Get(11)) + L"/" + SpeedText(Get(1));
    else
        text += SpeedText(Get(1));
    return text;
}

std::wstring VSpeeds::FormatShortFull() const {
    std::wstring text;
    if (HasSpecial())
        for (std::uint16_t code : kLabelledTrains)
            if (Has(code)) text += kCategories[code].shortLabel + SpeedText(Get(code)) + L"/";
    // Each part brings its own leading slash, hence the double slash after a train, and the
    // passenger speed follows the bracket directly: "сапс250/", "/гр140(100)", then "200/90".
    if (HasFreight120or140()) {
        if (Has(11)) text += L"/гр120(" + SpeedText(Get(11)) + L")";
        if (Has(12)) text += L"/гр140(" + SpeedText(Get(12)) + L")";
    }
    text += SpeedText(Get(0)) + L"/" + SpeedText(Get(1));
    // A Latin c in "cр.".
    if (Has(3))
        text += L"/cр." + SpeedText(Get(3));
    else if (Has(2))
        text += L"/" + SpeedText(Get(2));
    return text;
}

std::wstring VSpeeds::FormatLong() const {
    // Passenger and freight appear even without a speed, as "-"; the later parts appear when they
    // have one. Category 3 takes precedence over 2, so the two do not appear together.
    std::wstring text = SpeedText(Get(0)) + L"/" + SpeedText(Get(1));
    if (Has(3))
        text += L"/Средн.(" + SpeedText(Get(3)) + L")";
    else if (Has(2))
        text += L"/" + SpeedText(Get(2));
    if (HasSpecial())
        for (std::uint16_t code : kLabelledTrains)
            if (Has(code)) text += kCategories[code].longLabel + SpeedText(Get(code)) + L")";
    if (HasFreight120or140()) {
        if (Has(11)) text += L"/Груз. до 120(" + SpeedText(Get(11)) + L")";
        if (Has(12)) text += L"/Груз. до 140(" + SpeedText(Get(12)) + L")";
    }
    return text;
}
