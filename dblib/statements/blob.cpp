/*
 * Holds the bytes of a BLOB in memory and moves them between streams, files, Base64 text and the
 * database. Whatever the source, the bytes go through Assign, which keeps size and data in step.
 * Reading asks the server for the total length first and then collects segments until exactly that
 * many bytes have arrived; writing cuts the bytes into segments and hands out the identifier once
 * the BLOB is closed. Both database methods report failures through the connection's shared
 * status_ vector, which each client call overwrites.
 */
#include "dblib/statements/blob.h"

#include <algorithm>
#include <fstream>

#include "baselib/exceptions.h"
#include "baselib/text.h"
#include "dblib/client/errortexts.h"
#include "dblib/client/ibapi.h"
#include "dblib/connection/database.h"
#include "dblib/text/base64.h"

static_assert(sizeof(VIBBlobId) == sizeof(ISC_QUAD), "blob identifiers are 8 bytes");

namespace {

// A segment length is passed as an unsigned short, so this value must not exceed 65535.
constexpr size_t kWriteSegmentSize = 4096;
// Room for the four items ReadBlob asks for: with values of four bytes each they take 4 * (1 + 2 +
// 4) = 28 bytes, and the end mark one more.
constexpr size_t BlobInfoSize = 40;

ISC_QUAD ToQuad(const VIBBlobId& id) {
    ISC_QUAD quad;
    quad.gds_quad_high = id.high;
    quad.gds_quad_low = id.low;
    return quad;
}

VIBBlobId FromQuad(const ISC_QUAD& quad) {
    VIBBlobId id;
    id.high = quad.gds_quad_high;
    id.low = quad.gds_quad_low;
    return id;
}

// Closes an open blob on every way out; the result of the close is not used.
struct OpenBlob {
    isc_blob_handle handle = 0;
    ~OpenBlob() {
        if (handle != 0) {
            // A status of its own, so that closing during a failure does not overwrite the
            // connection's status_.
            ISC_STATUS status[20] = {0};
            isc_close_blob(status, &handle);
        }
    }
};

}  // namespace

// Reads the whole stream from its beginning, wherever it stood. It has to be seekable, as the size
// comes from the end position.
VIBBlob::VIBBlob(std::istream& stream) {
    stream.seekg(0, std::ios::end);
    const std::streamoff end = stream.tellg();
    if (end < 0) throw V_RUNTIME_ERROR(L"Не удалось определить размер потока");
    stream.seekg(0, std::ios::beg);
    std::vector<char> bytes(static_cast<size_t>(end));
    if (!bytes.empty() && !stream.read(bytes.data(), std::streamsize(bytes.size()))) {
        throw V_RUNTIME_ERROR(L"Не удалось прочитать поток");
    }
    Assign(std::move(bytes));
}

VIBBlob VIBBlob::FromBytes(const std::string& bytes) {
    VIBBlob blob;
    blob.Assign(std::vector<char>(bytes.begin(), bytes.end()));
    return blob;
}

std::string VIBBlob::ToBytes() const { return data_ ? std::string(data_->begin(), data_->end()) : std::string(); }

// Keeps the rule that data_ is null exactly when size_ is 0. The size is taken before the vector
// is moved from.
void VIBBlob::Assign(std::vector<char>&& bytes) {
    size_ = std::int64_t(bytes.size());
    if (bytes.empty()) {
        data_.reset();
    } else {
        data_ = std::make_shared<const std::vector<char>>(std::move(bytes));
    }
}

std::string VIBBlob::ToBase64() const { return Base64Encode(ToBytes()); }

void VIBBlob::FromBase64(const std::string& text) {
    // Decoded before Assign, so if decoding throws, the old content stays.
    const std::string bytes = Base64Decode(text);
    Assign(std::vector<char>(bytes.begin(), bytes.end()));
}

// A null path is treated as an empty one. An existing file is overwritten, and an empty BLOB gives
// an empty file.
void VIBBlob::SaveToFile(const wchar_t* path) const {
    const std::wstring wide = path ? path : L"";
    std::ofstream file(WStringToString(wide), std::ios::binary | std::ios::trunc);
    if (!file) throw V_SIMPLE_EXCEPTION(L"Не удалось записать BLOB в файл.", wide);
    if (data_) file.write(data_->data(), std::streamsize(data_->size()));
}

// Full segments and then the rest: 10000 gives 4096, 4096 and 1808. A size of 0 gives no segments.
std::vector<size_t> BlobSegmentSizes(std::int64_t size) {
    std::vector<size_t> sizes;
    for (std::int64_t left = size; left > 0; left -= std::int64_t(kWriteSegmentSize)) {
        sizes.push_back(size_t(std::min<std::int64_t>(left, kWriteSegmentSize)));
    }
    return sizes;
}

// Reads into a local buffer and assigns it only when complete, so blob keeps its old content if
// anything throws.
void VIBDatabase::ReadBlob(VIBTransaction& transaction, const VIBBlobId& id, VIBBlob& blob) {
    isc_db_handle db = handle_;
    isc_tr_handle tr = transaction.handle_;
    ISC_QUAD quad = ToQuad(id);
    OpenBlob open;
    isc_open_blob2(status_, &db, &tr, &open.handle, &quad, 0, nullptr);
    if (ibapi::Failed(status_)) THROW_STATUS(status_);

    const char items[] = {isc_info_blob_max_segment, isc_info_blob_num_segments, isc_info_blob_total_length,
                          isc_info_blob_type};
    unsigned char answer[BlobInfoSize] = {0};
    isc_blob_info(status_, &open.handle, sizeof(items), items, sizeof(answer), reinterpret_cast<char*>(answer));
    if (ibapi::Failed(status_)) THROW_STATUS(status_);

    std::uint64_t maxSegment = 0;
    std::uint64_t totalLength = 0;
    size_t at = 0;
    // The answer is a row of entries: an item byte, a two-byte length, then the value, least
    // significant byte first. A two-byte value thus moves at by 5. Each length is checked against
    // the buffer before its bytes are read.
    for (;;) {
        if (at >= sizeof(answer)) {
            throw V_SIMPLE_EXCEPTION(L"Не удалось получить информацию о BLOB целиком.", L"");
        }
        const unsigned char item = answer[at];
        if (item == isc_info_end) break;
        if (item == isc_info_truncated) {
            throw V_SIMPLE_EXCEPTION(L"Не удалось получить информацию о BLOB целиком.", L"");
        }
        if (item == isc_info_error || at + 3 > sizeof(answer)) {
            throw V_SIMPLE_EXCEPTION(L"Не удалось получить информацию о BLOB.", L"");
        }
        const int length = int(ibapi::VaxInteger(answer + at + 1, 2));
        if (at + 3 + size_t(length) > sizeof(answer)) {
            throw V_SIMPLE_EXCEPTION(L"Не удалось получить информацию о BLOB целиком.", L"");
        }
        const std::uint64_t value = ibapi::VaxInteger(answer + at + 3, length);
        if (item == isc_info_blob_max_segment) maxSegment = value;
        if (item == isc_info_blob_total_length) totalLength = value;
        at += 3 + size_t(length);
    }

    std::vector<char> bytes(static_cast<size_t>(totalLength));
    // The largest segment sets the buffer size, so a segment normally arrives in one call. A 0 or
    // a value beyond 16 bits falls back to 65535, the most one call can take.
    const unsigned short bufferLength =
        static_cast<unsigned short>(maxSegment > 0 && maxSegment <= 0xFFFF ? maxSegment : 0xFFFF);
    std::vector<char> segment(bufferLength);
    size_t filled = 0;
    for (;;) {
        unsigned short got = 0;
        const ISC_STATUS result = isc_get_segment(status_, &open.handle, &got, bufferLength, segment.data());
        // isc_segment only says that the segment did not fit: the bytes received are valid and the
        // next call brings the rest. isc_segstr_eof is the regular end.
        if (result != 0 && !(ibapi::Failed(status_) && status_[1] == isc_segment)) {
            if (status_[1] == isc_segstr_eof) break;
            THROW_STATUS(status_);
        }
        // filled never exceeds the buffer size, so the subtraction cannot wrap, and the copy below
        // stays inside the buffer.
        if (got > bytes.size() - filled) {
            throw V_RUNTIME_ERROR(L"BLOB длиннее, чем сообщил сервер");
        }
        std::memcpy(bytes.data() + filled, segment.data(), got);
        filled += got;
    }
    if (filled != bytes.size()) throw V_RUNTIME_ERROR(L"BLOB прочитан не полностью");
    blob.Assign(std::move(bytes));
}

VIBBlobId VIBDatabase::WriteBlob(VIBBlobId& id, VIBTransaction& transaction, const VIBBlob& blob) {
    if (!transaction.IsActive()) throw V_SIMPLE_EXCEPTION(L"Нет активной транзакции.", L"");
    isc_db_handle db = handle_;
    isc_tr_handle tr = transaction.handle_;
    ISC_QUAD quad{};
    isc_blob_handle handle = 0;
    isc_create_blob2(status_, &db, &tr, &handle, &quad, 0, nullptr);
    if (ibapi::Failed(status_)) THROW_STATUS(status_);
    size_t at = 0;
    // An empty BLOB skips the loop and is created without segments.
    for (const size_t length : BlobSegmentSizes(blob.GetSize())) {
        isc_put_segment(status_, &handle, static_cast<unsigned short>(length), blob.GetData() + at);
        if (ibapi::Failed(status_)) THROW_STATUS(status_);
        at += length;
    }
    // The result of this close counts: id changes only after it succeeded, so a failed write
    // leaves the caller's identifier as it was.
    isc_close_blob(status_, &handle);
    if (ibapi::Failed(status_)) THROW_STATUS(status_);
    id = FromQuad(quad);
    return id;
}
