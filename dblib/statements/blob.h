#pragma once
// The byte content of one BLOB; copies share the bytes.
#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <vector>

// The 8-byte identifier of a BLOB, laid out as the client library's ISC_QUAD.
struct VIBBlobId {
    std::int32_t high = 0;
    std::uint32_t low = 0;
};

class VIBBlob {
public:
    VIBBlob() = default;
    // The whole stream from its start.
    explicit VIBBlob(std::istream& stream);
    // A content of these bytes.
    static VIBBlob FromBytes(const std::string& bytes);

    std::int64_t GetSize() const { return size_; }
    // The bytes; null for an empty content.
    const char* GetData() const { return data_ ? data_->data() : nullptr; }
    std::string ToBytes() const;

    std::string ToBase64() const;
    // Replaces the content with the decoded bytes (see Base64Decode); on a bad
    // text the content stays as it was.
    void FromBase64(const std::string& text);
    // Writes the bytes into the file, replacing it. A file that cannot be
    // opened throws VSimpleException "Не удалось записать BLOB в файл." with
    // the path as description.
    void SaveToFile(const wchar_t* path) const;

    // Takes the bytes as the new content; other copies keep the old one.
    void Assign(std::vector<char>&& bytes);

private:
    std::int64_t size_ = 0;
    std::shared_ptr<const std::vector<char>> data_;
};

// Segment lengths in which a content of this size is written: pieces of 4096
// bytes and a last, shorter one; none for an empty content.
std::vector<size_t> BlobSegmentSizes(std::int64_t size);
