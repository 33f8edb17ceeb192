#pragma once
// The rows of the computed-code table for the course, the plan and its
// irregularities, the unbalanced acceleration, the curve sections and the
// СДМИ curvature channels: their calculations and failure texts.
#include <cstdint>
#include <optional>
#include <string>

class VDataSet;

// 114 to 118: the courses, the ideal course and the curvature from the course.
bool LoadCourseCode(VDataSet& data, std::int32_t code, std::uint16_t category);
// 92, 93, 96, 97, 110: the plan, the ideal plans and the plan offsets.
bool LoadPlanCode(VDataSet& data, std::int32_t code, std::uint16_t category);
// 112, 101, 127, 128: irregularities, accelerations and their oversteps.
bool LoadJaggyPlanCode(VDataSet& data, std::int32_t code, std::uint16_t category);
// 99, 100, 147 of the category and 146.
bool LoadAnpCode(VDataSet& data, std::int32_t code, std::uint16_t category);
// 134 to 137, 139 to 141.
bool LoadCurveSectionCode(VDataSet& data, std::int32_t code, std::uint16_t category);

// "Не удалось загрузить скорректированный курс" (114, 117) and the texts of
// the alignment courses (115, 116).
std::optional<std::wstring> CourseFailureText(VDataSet& data, std::int32_t code);
// The load error with the status of the plan or ideal plan member.
std::optional<std::wstring> PlanStatusText(VDataSet& data, std::int32_t code);
// The load error with the status of the entry of the category last asked for.
std::optional<std::wstring> CategoryStatusText(VDataSet& data, std::int32_t code);
