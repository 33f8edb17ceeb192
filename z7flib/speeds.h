#pragma once
// Speed sets: the permitted speed of a track section per train category, with
// their packed 16-bit form (stored in data blocks and keyed stores) and their
// three texts.
#include <array>
#include <bit>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "z7flib/blockrecords.h"
#include "z7flib/bytes.h"
#include "z7flib/datablock.h"

// Speed in km/h; -1 is no speed.
constexpr std::int32_t kNoSpeed = -1;
// The bytes of the packed form: eighteen 16-bit words.
constexpr std::size_t kPackedSpeedsBytes = 36;
constexpr std::size_t kPackedSpeedsWords = 18;
// Marker, word count and the packed form.
constexpr std::uint64_t kSpeedsRecordSize = 44;

// Category codes 0 to 13 in ascending order (all), or 4 to 13 (the named
// trains, fast freight and experiments) when trainsOnly is set.
std::set<std::uint16_t> MakeSpeedCategories(bool trainsOnly);
// The list of every category, built once.
const std::set<std::uint16_t>& GetAllSpeedCategories();
// The list of the train categories (4 to 13), built once.
const std::set<std::uint16_t>& GetTrainSpeedCategories();

// The bit of a category in the mask word of the packed form; 0 for a code
// outside 0..13 (category 10 has 0x2000).
std::uint16_t SpeedCategoryBit(std::uint16_t code);
// "пасс", "груз", ...; empty for a code outside 0..13.
std::wstring SpeedCategoryName(std::uint16_t code);
// "-" for no speed, else the number.
std::wstring SpeedText(std::int32_t speed);
bool SpeedLess(std::int32_t a, std::int32_t b);
bool SpeedGreater(std::int32_t speed, std::int32_t limit);

class VSpeeds {
public:
    VSpeeds() = default;
    VSpeeds(const VSpeeds& other)
        : present_(other.present_),
          table_(other.table_),
          others_(other.others_ ? std::make_unique<Others>(*other.others_) : nullptr) {}
    VSpeeds& operator=(const VSpeeds& other);
    VSpeeds(VSpeeds&&) noexcept = default;
    VSpeeds& operator=(VSpeeds&&) noexcept = default;

    // The stored speed of the category, or -1 when absent.
    const std::int32_t& Get(std::uint16_t code) const {
        if (InTable(code)) return InTablePresent(code) ? table_[code] : kAbsent;
        return GetOther(code);
    }
    // The speed of the category, inserted as -1 when absent.
    std::int32_t& operator[](std::uint16_t code);
    // A speed other than -1 is stored; -1 removes a category that has a speed.
    void Set(std::uint16_t code, std::int32_t speed);
    // Whether the category has a speed (present and not -1).
    bool Has(std::uint16_t code) const;
    bool HasAny() const;
    // Whether a train category (GetTrainSpeedCategories) has a speed.
    bool HasSpecial() const;
    bool HasFreight120or140() const;
    // The largest stored speed, -1 for the empty set.
    std::int32_t GetMax() const;
    // With allCategories GetMax; else the larger of categories 0 and 1.
    std::int32_t GetMaxPassFreight(bool allCategories) const;
    // Choice 1 the highest speed, any other the passenger speed (category 0).
    std::int32_t GetPassengerOrMax(int choice) const { return choice == 1 ? GetMax() : Get(0); }
    // Whether any category 0..13 has a lower speed here than in other
    // (absent = -1).
    bool IsLowerThan(const VSpeeds& other) const;

    // Packs into eighteen zero-filled words; the number of words used.
    std::size_t Pack(std::uint16_t (&words)[kPackedSpeedsWords]) const;
    // Replaces the set by the packed form; the index of the word after the
    // last speed read.
    std::size_t Unpack(const std::uint16_t (&words)[kPackedSpeedsWords]);
    // The speed-set record of a data block at the running position; a whole
    // record is unpacked in line where it lies.
    bool Read(const VDataBlock& block, std::uint64_t& position) {
        std::uint64_t at = position;
        const std::uint8_t* record = block.TakeBytes(kSpeedsRecordSize, at);
        if (!record || LoadU32(record) != kMarkerSpeeds || LoadU32(record + 4) != kPackedSpeedsWords)
            return ReadOtherwise(block, position);
        const std::uint8_t* packed = record + 8;
        others_.reset();
        UnpackWords([packed](std::size_t i) { return LoadU16(packed + 2 * i); });
        position = at;
        return true;
    }
    bool Write(VDataBlock& block, std::uint64_t& position) const;

    // The compact text of overstep tables: "сапс250/200/100/-/90".
    std::wstring FormatShort() const;
    // "сапс250//гр140(100)200/90".
    std::wstring FormatShortFull() const;
    // The full text: "200/90/Сапсан(250)/Груз. до 140(100)".
    std::wstring FormatLong() const;

    // A copy of the present categories and their speeds, in ascending code
    // order.
    std::map<std::uint16_t, std::int32_t> GetSpeeds() const;
    bool operator==(const VSpeeds& other) const;

    // The codes whose bits a packed mask word sets, as bit `code` for each
    // code: the bits are in code order but for code 10's, which follows code
    // 13's.
    static constexpr std::uint32_t CodesOfMask(std::uint16_t mask) {
        return (mask & 0x03FFu) | ((mask & 0x1C00u) << 1) | ((mask & 0x2000u) >> 3);
    }

private:
    using Others = std::map<std::uint16_t, std::int32_t>;

    // Read of anything but a whole, well-marked record, which leaves the
    // position where the record fails.
    bool ReadOtherwise(const VDataBlock& block, std::uint64_t& position);
    // The speeds of a packed form into the set (others_ aside): word(i)
    // gives word i of the form. The index of the word after the last speed
    // read.
    template <class Word>
    std::size_t UnpackWords(Word word) {
        present_ = 0;
        table_.fill(0);
        std::size_t next = 2;
        for (std::uint32_t codes = CodesOfMask(word(0)); codes != 0; codes &= codes - 1) {
            const int code = std::countr_zero(codes);
            const std::int32_t speed = static_cast<std::int16_t>(word(next++));
            if (speed >= 0) {
                present_ |= static_cast<std::uint16_t>(1u << code);
                table_[code] = speed;
            }
        }
        return next;
    }

    // The categories sit in a fixed table, marked present by their bit in
    // present_; a slot not present holds 0. Any other code, kept in memory
    // only, goes to others_, made when the first one comes.
    static constexpr std::uint16_t kTableCodes = 14;
    static constexpr std::int32_t kAbsent = kNoSpeed;
    static bool InTable(std::uint16_t code) { return code < kTableCodes; }
    bool InTablePresent(std::uint16_t code) const { return (present_ >> code) & 1u; }
    // Get of a code outside the table.
    const std::int32_t& GetOther(std::uint16_t code) const;

    std::uint16_t present_ = 0;
    std::array<std::int32_t, kTableCodes> table_{};
    std::unique_ptr<Others> others_;
};

// A set of categories 0, 1 and 2 (or 0 and 1) for each argument that is not -1.
VSpeeds MakeSpeeds(std::int32_t passenger, std::int32_t freight, std::int32_t third);
VSpeeds MakeSpeeds(std::int32_t passenger, std::int32_t freight);
// The categories in which b restricts a: b's speed wherever a's is greater.
VSpeeds MakeRestriction(const VSpeeds& a, const VSpeeds& b);
std::uint64_t SpeedsRecordSize();
