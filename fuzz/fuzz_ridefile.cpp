// A ride data file as the user opens it: the data set opens the file and
// loads every code that it reads from a block of its own.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "baselib/exceptions.h"
#include "baselib/filepath.h"
#include "baselib/text.h"
#include "calclib/coderows/coderows.h"
#include "calclib/dataset/dataset.h"
#include "fuzzblock.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool options = (fuzz::UseDefaultOptions(), true);
    (void)options;
    static const std::string path = "/tmp/trelvik-fuzz-ride-" + std::to_string(getpid()) + ".z7f";
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    VDataSet ride;
    try {
        ride.Open(VFilePath(StringToWString(path)), 1);
    } catch (const VException&) {
        return 0;
    }
    if (!ride.GetFile().IsOpen()) return 0;
    for (const VCodeRow& row : StoredCodeRows())
        if (row.source != VStoredSource::kNone) ride.Load(row.code);
    return 0;
}
