#pragma once
// The stored oversteps of a ride (block 210 of its data file): the records
// sorted by coordinate, with surplus repeats of one description dropped, and
// the leading records among them. The block is written as a keyed store;
// older files hold fixed 2048-byte records, which are still read. A block
// that does not read is never taken for a list: the list stays not loaded,
// so that saving cannot replace or delete what it could not read.
#include <boost/shared_ptr.hpp>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "calclib/oversteps/overstepanalysis.h"
#include "z7flib/parameterproto.h"

class VBaseDataFile;
class VDataBlock;
class VTagStore;
struct VTagValue;

class VOverstepList {
public:
    using Record = boost::shared_ptr<VOverstepAnalysis>;

    // True at once when loaded. Otherwise reads the first block of the type:
    // its status text on failure; "Некорректная версия или размер записи"
    // for a keyed store that does not parse or counts more records than it
    // has keys, and for fixed records whose size or count does not fit the
    // data. Then drops surplus repeats, sorts and rebuilds the leads. A
    // failed load changes no record.
    bool Load(VBaseDataFile& file, std::uint32_t blockType, std::uint64_t sampleCount);
    // Writes the records as a keyed block in place of the first block of the
    // type; an empty list deletes that block. Fails with "Загрузка не
    // производилась" when not loaded and "Не удалось записать блок в файл"
    // when the file refuses the block.
    bool Save(VBaseDataFile& file, std::uint32_t blockType);

    // Appends the store's "recCount" records and marks the list loaded. A
    // negative count, or one beyond the store's other keys, fails with
    // "Некорректная версия или размер записи" and adds nothing.
    bool LoadTags(const VTagStore& store);
    // Replaces the store's keys by "recCount" and the records' keys.
    void SaveTags(VTagStore& store) const;
    // How many records carry the hash.
    std::size_t CountHash(std::uint64_t hash) const;
    // The records with number_in_row 0, in the order of the records.
    void RebuildLeads();

    // No records, not loaded, "Загрузка не производилась".
    void Unload() {
        records_.clear();
        leads_.clear();
        sampleCount_ = 0;
        loaded_ = false;
        status_ = kNotLoadedText;
    }

    bool IsLoaded() const { return loaded_; }
    const std::wstring& GetStatus() const { return status_; }
    std::uint64_t GetSampleCount() const { return sampleCount_; }
    const std::vector<Record>& GetRecords() const { return records_; }
    const std::vector<Record>& GetLeads() const { return leads_; }

private:
    using KeyVisitor = std::function<void(const std::wstring& key, const VTagValue& value)>;

    // The keyed block read key by key, without a store in between; what
    // LoadTags does for a store, with the same checks and failures.
    bool ReadKeyed(const VDataBlock& block);
    // Reads count records from the keys that forEachKey hands on ("N.name")
    // and appends them; false, adding nothing, when the count is negative or
    // above the number of other keys, or when the keys do not read.
    bool AppendRecords(std::int64_t count, std::uint64_t keys, const std::function<bool(const KeyVisitor&)>& forEachKey);
    // Of every group of records with one hash, keeps the lead and the last
    // repeat (number_in_row 1 - count), marked -1; a pair keeps both.
    void FilterRepeats();
    // By rounded coordinate (not a number last), place in the row and hash;
    // records equal in all three keep their order.
    void Sort();
    bool ReadFixed(const std::uint8_t* data, std::uint64_t count);

    bool loaded_ = false;
    std::wstring status_;
    std::uint64_t sampleCount_ = 0;
    std::vector<Record> records_;
    std::vector<Record> leads_;
};
