#pragma once
// The texts of the coded attributes of a rail joint in the joint assessment.
// Each table is a sequence of {code, text} in its stored order (not always
// sorted by code); a code the table does not hold has no text. Filled before
// main and only read afterwards; nothing in the program reads them yet.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

using VJointCodeTexts = std::vector<std::pair<std::int32_t, std::wstring>>;

// Joint type; code 2 is the welded joint.
extern const VJointCodeTexts JOINT_TYPE_TEXTS;
extern const VJointCodeTexts JOINT_BAR_TYPE_TEXTS;
extern const VJointCodeTexts JOINT_BAR_DEFECT_TEXTS;
extern const VJointCodeTexts JOINT_BOLT_TEXTS;
extern const VJointCodeTexts JOINT_FASTENING_TEXTS;
extern const VJointCodeTexts JOINT_SLEEPER_TYPE_TEXTS;
extern const VJointCodeTexts JOINT_TURNED_SLEEPER_TEXTS;
extern const VJointCodeTexts JOINT_BALLAST_TEXTS;
extern const VJointCodeTexts JOINT_MUD_SPLASH_TEXTS;
// Three defect attributes with the same two texts.
extern const VJointCodeTexts JOINT_DEFECT_TEXTS_A;
extern const VJointCodeTexts JOINT_DEFECT_TEXTS_B;
extern const VJointCodeTexts JOINT_DEFECT_TEXTS_C;
