#pragma once
// The statuses that the members of a ride data set computed or read by this
// layer give when a load cannot start.

// An input member (coordinates, a-priori data, a curve list …) is not loaded.
inline constexpr wchar_t kInputNotLoaded[] = L"Необходимый параметр не загружен";
// The ride data file is not open.
inline constexpr wchar_t kFileNotLoaded[] = L"Файл данных не загружен";
