#pragma once
// A measured or calculated parameter of a ride: one value per sample, read
// from and written to the data block of its block type, with an integer tag
// and the corrupt-sample mask. Instantiated for unsigned short, unsigned int,
// float and double.
#include <boost/shared_ptr.hpp>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "z7flib/parametercorrupt.h"
#include "z7flib/parameterproto.h"

class VBaseDataFile;

// The element-type code that Save writes for T: float 0, double 1, int 2,
// unsigned int 3, char 6, unsigned char 7, short 8, unsigned short 9, any
// other type 10 (the Windows long types are the 32-bit ones).
template <class T>
constexpr std::int32_t ElementTypeCode() {
    if constexpr (std::is_same_v<T, float>) return 0;
    else if constexpr (std::is_same_v<T, double>) return 1;
    else if constexpr (std::is_same_v<T, std::int32_t>) return 2;
    else if constexpr (std::is_same_v<T, std::uint32_t>) return 3;
    else if constexpr (std::is_same_v<T, char>) return 6;
    else if constexpr (std::is_same_v<T, std::uint8_t>) return 7;
    else if constexpr (std::is_same_v<T, std::int16_t>) return 8;
    else if constexpr (std::is_same_v<T, std::uint16_t>) return 9;
    else return 10;
}

template <class T>
class VTemplateParameter : public VParameterProto<T> {
public:
    // Empty, tag 0, a new empty corrupt mask, not loaded.
    VTemplateParameter();
    VTemplateParameter(const VTemplateParameter&) = delete;
    VTemplateParameter& operator=(const VTemplateParameter&) = delete;

    std::size_t GetCount() const final { return values_.size(); }
    // Inline: the calculations call them per sample.
    const T& At(std::size_t index) const final {
        if (index >= values_.size()) ThrowInvalidSubscript();
        return values_[index];
    }
    T& At(std::size_t index) final {
        if (index >= values_.size()) ThrowInvalidSubscript();
        return values_[index];
    }
    const std::vector<T>& GetValues() const { return values_; }

    // Reads the first block of the type: true at once when loaded. The
    // block must hold n > 0 records of sizeof(T) bytes and n * sizeof(T)
    // bytes of data, whatever its element-type code; a refused block is
    // unloaded and gives "Некорректная запись в файле", a missing or broken
    // one the block's own status text. The VSimpleException of
    // VBaseDataFile::LoadBlock for a block that lacks its signature or of a
    // file changed since it was opened passes to the caller; the values are
    // then empty. An uncompressed block is read once, from the file into the
    // values. Loading resets the tag to 0 and the mask to n clear bits; a
    // float sample that is not a finite number is then a sample without a
    // value (EmptyNonFiniteSamples). A double is kept as it is: the
    // satellite positions' readers take one that is none as no position.
    bool Load(VBaseDataFile& file, std::uint32_t blockType);
    // Writes the values as a block of the type (replacing the first one):
    // element code of T, the tag as user value, zstd-compressed when the
    // tuning value ZIPPED_PARAMETER is set. An empty array writes nothing.
    // False on any failure; status and loaded flag stay.
    bool Save(VBaseDataFile& file, std::uint32_t blockType) const;
    // Values cleared, tag 0, not loaded; the corrupt mask stays.
    void Unload();
    // The values of a calculated array: loaded, the tag kept, the mask
    // resized to their count of clear bits.
    void SetValues(std::vector<T> values);
    // n copies of fill; the fresh pages of a long ride's array are taken
    // two megabytes at a time where the system allows it.
    static std::vector<T> MakeValues(std::size_t n, T fill);

    std::int32_t GetTag() const { return tag_; }
    void SetTag(std::int32_t tag) { tag_ = tag; }

    const boost::shared_ptr<VParameterCorrupt>& GetCorrupt() const { return corrupt_; }
    // False for an empty mask; otherwise the bit, which throws
    // "invalid vector<bool> subscript" beyond the mask.
    bool IsCorrupt(std::size_t index) const { return !corrupt_->IsEmpty() && corrupt_->Get(index); }

protected:
    // Every float or double sample that is not a finite number (NaN, an
    // infinity) becomes 0 and corrupt, where the mask has its bit; integer
    // samples stay.
    void EmptyNonFiniteSamples();
    // Load without the mask: fills the values from the block when it holds
    // records of T (no records accepted when acceptEmpty), else sets the
    // status and returns false. Loaded stays false. Throws as Load. With
    // nonFinite given, a float or double sample that is not a finite number
    // sets it (the values are scanned as they are read).
    bool ReadBlock(VBaseDataFile& file, std::uint32_t blockType, bool acceptEmpty, bool* nonFinite = nullptr);

    std::vector<T> values_;
    std::int32_t tag_ = 0;
    boost::shared_ptr<VParameterCorrupt> corrupt_;
};

extern template class VTemplateParameter<std::uint16_t>;
extern template class VTemplateParameter<std::uint32_t>;
extern template class VTemplateParameter<float>;
extern template class VTemplateParameter<double>;
