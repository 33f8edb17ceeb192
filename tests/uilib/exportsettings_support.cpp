/*
 * Puts the process-wide detection options into a known state for the life of a scope object, and
 * writes small ride files for tests to read. The options are saved whole, so whatever Set changes
 * in between is undone by the destructor.
 */
#include "exportsettings_support.h"

#include <gtest/gtest.h>

#include "calclib/dataset/headeraddon.h"
#include "common/ridewriter.h"
#include "z7flib/blockrecords.h"
#include "z7flib/datablock.h"

namespace export_testing {

// The copies are made in the initialiser list, before the body changes the mark and the values.
DetectOptionsScope::DetectOptionsScope(bool loaded)
    : saved_(GetDetectOptions()), wasLoaded_(GetOptionsInstance<VDetectOptions>().initialized) {
    GetOptionsInstance<VDetectOptions>().initialized = loaded;
    Set(L"VPS_VENDOR", L"РАДИОАВИОНИКА");
    Set(L"VPS", L"ЭРА-2");
    Set(L"VPS_EKASUI", L"7781");
    Set(L"WIDTH_SOURCE", L"спереди");
    Set(L"ZAZOR_SOURCE", L"ППР");
    Set(L"TEMPERATURE_SOURCE", L"Радиоавионика");
}

DetectOptionsScope::~DetectOptionsScope() {
    GetDetectOptions() = saved_;
    GetOptionsInstance<VDetectOptions>().initialized = wasLoaded_;
}

void DetectOptionsScope::Set(const std::wstring& key, const std::wstring& value) {
    VOptionRecord& option = GetDetectOptions().GetOption(key);
    option.SetValue(value);
    // Reading back catches an option that refuses or alters the value. A failed ASSERT leaves only
    // Set; the caller carries on.
    ASSERT_EQ(option.GetValue(), value) << "the option takes no such value";
}

void WriteRide(const std::string& path, const HeaderPairs& header) {
    calctest::RideWriter ride(path);
    ride.Coordinates(calctest::CoordinatesFrom(1000, 4));
    if (!header.empty()) {
        std::uint64_t size = 0;
        // The block is created with its full size, so this first pass adds up the records and the
        // second writes them in the same order.
        for (const auto& [key, value] : header) size += StringRecordSize(key) + StringRecordSize(value);
        VDataBlock block;
        ASSERT_TRUE(
            block.Create(VHeaderAddon::kBlockType, kStructuredElements, size, header.size(), 0, 1, false, false));
        std::uint64_t position = 0;
        for (const auto& [key, value] : header) {
            ASSERT_TRUE(WriteStringRecord(key, block, position));
            ASSERT_TRUE(WriteStringRecord(value, block, position));
        }
        ASSERT_TRUE(block.TrySave(ride.File()));
    }
    ride.Close();
}

}  // namespace export_testing
