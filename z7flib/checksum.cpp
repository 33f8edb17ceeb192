#include "z7flib/checksum.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

std::uint32_t BlockChecksum(const void* data, std::uint64_t size) {
    // zlib inverts on entry and on return: start from the inverse of 0 and
    // invert its result to get the plain register.
    uLong crc = 0xFFFFFFFFul;
    const auto* bytes = static_cast<const Bytef*>(data);
    while (size > 0) {
        const auto piece = static_cast<uInt>(std::min<std::uint64_t>(size, std::numeric_limits<uInt>::max()));
        crc = crc32(crc, bytes, piece);
        bytes += piece;
        size -= piece;
    }
    return static_cast<std::uint32_t>(~crc);
}
