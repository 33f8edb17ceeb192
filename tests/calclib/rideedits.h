#pragma once
// The one edit the save tests make to a generated ride: the first sample of
// the level set to a value it never has.
#include <cstdint>
#include <string>

#include "calclib/dataset/dataset.h"

namespace calctest {

constexpr std::int32_t kLevelCode = 29;
constexpr float kEditedLevel = 42;

// The ride opened and its level edited, the code marked changed; a failure
// fails the test.
void OpenAndEdit(VDataSet& data, const std::string& path, int mode);
// The edit is still in memory and still to be saved.
void ExpectEditKept(VDataSet& data);
// The level's first sample as a fresh data set reads the file.
float SavedLevel(const std::string& path);
// An offset inside the stored bytes of the ride's level block, which a save
// of the edit replaces.
std::uint64_t LevelDataOffset(const std::string& path);
// Writes bytes at the offset of the file as another program does, and
// puts the file's time of change of contents back as it was.
void WriteTimeKept(const std::string& path, std::uint64_t offset, const std::string& bytes);

}  // namespace calctest
