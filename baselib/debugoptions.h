#pragma once
// Tuning values: built-in constants that a specialist may override by a
// "KEY = value" line in the hand-made file ".debug" of the config folder
// (".rtdebug" for DEBUG_APRINFO_READ). Read once, never written.
#include <optional>
#include <string>
#include <vector>

template <class T>
class VDebugOption {
public:
    // Keeps the default, the key and the file path, then loads the file.
    VDebugOption(const std::string& key, T defaultValue, const std::string& path)
        : value_(defaultValue), key_(key), path_(path) {
        Load();
    }
    VDebugOption(const VDebugOption&) = delete;
    VDebugOption& operator=(const VDebugOption&) = delete;

    const T& GetValue() const { return value_; }
    const std::string& GetKey() const { return key_; }
    const std::string& GetFilePath() const { return path_; }

    // Sets the value from the file's first setting line for the key; a missing
    // file or line leaves the value as it is.
    void Load();
    // Sets the value from the text after the first "=" of the line, read as the
    // stream input of T reads it (a bool as 0 or 1). Text that gives no value
    // leaves the value as it is.
    void ParseValue(const std::string& line);

private:
    T value_;
    std::string key_;
    std::string path_;
};

extern template class VDebugOption<double>;
extern template class VDebugOption<bool>;
extern template class VDebugOption<int>;
extern template class VDebugOption<float>;

// The first line that sets the key: the key at the very start, blanks or tabs,
// "=", blanks or tabs, and at least one more character.
std::optional<std::string> FindDebugLine(const std::vector<std::string>& lines, const std::string& key);

// Full narrow path of a tuning file (".debug", ".rtdebug") in the config folder.
std::string GetDebugFilePath(const std::wstring& fileName);

// The one instance of a tuning value, built (and its file read) on first use.
template <class C>
const C& GetDebugOption() {
    static const C option;
    return option;
}

#define V_DEBUG_OPTION(NAME, TYPE, DEFAULT, FILE_NAME)                                       \
    class NAME : public VDebugOption<TYPE> {                                                 \
    public:                                                                                  \
        static constexpr const char* KEY = #NAME;                                            \
        NAME() : VDebugOption<TYPE>(KEY, DEFAULT, GetDebugFilePath(FILE_NAME)) {}            \
        /* Reads the given tuning file instead of the config folder's one. */                \
        explicit NAME(const std::string& path) : VDebugOption<TYPE>(KEY, DEFAULT, path) {}   \
    }

V_DEBUG_OPTION(DEBUG_DARK_THEME, double, 0.0, L".debug");
V_DEBUG_OPTION(CHECK_FOR_UPDATES, bool, false, L".debug");
V_DEBUG_OPTION(JOINT_DETECTION_RANGE, double, 6.0, L".debug");
V_DEBUG_OPTION(BASE_FONT_SIZE, double, 0.25, L".debug");
V_DEBUG_OPTION(ZIPPED_PARAMETER, bool, false, L".debug");
V_DEBUG_OPTION(ZIPPED_MULTIDATA, bool, true, L".debug");
V_DEBUG_OPTION(DEFAULT_KM_LENGTH, double, 1000.0, L".debug");
V_DEBUG_OPTION(ACCELERATION_LENGTH, double, 10.0, L".debug");
V_DEBUG_OPTION(FORCE_CONTROL_SECTION_SKO, bool, false, L".debug");
V_DEBUG_OPTION(LEVEL_WEIGHT_BASE, double, 50.0, L".debug");
V_DEBUG_OPTION(LEVEL_WEIGHT_SCALE, double, 3.0, L".debug");
V_DEBUG_OPTION(SPEED_CHANGE_ALGORITHM, int, 1, L".debug");
V_DEBUG_OPTION(WAVE_SELECTOR_DISTANCE, double, 4.0, L".debug");
V_DEBUG_OPTION(ACCELERATION_DERIVATE_BASE, double, 20.0, L".debug");
V_DEBUG_OPTION(JAGGY_PROFILE_CURVES, bool, true, L".debug");
V_DEBUG_OPTION(BEZIER_POINTS_DISTANCE, int, 50, L".debug");
V_DEBUG_OPTION(CURVE_DETECTION_RANGE, double, 2.0, L".debug");
V_DEBUG_OPTION(WRONG_LEVEL_SIDE_CURVE_THRESHOLD, float, 10.0f, L".debug");
V_DEBUG_OPTION(ZERO_LEVEL_WEIGHT_ON_WRONG_SIDE, bool, true, L".debug");
V_DEBUG_OPTION(IMPULSE_RANGE10_SOURCE, int, 3, L".debug");
V_DEBUG_OPTION(RAIL_LENGTH_SCALE, bool, false, L".debug");
V_DEBUG_OPTION(MEAN_PARAMETER_BASE, double, 48.0, L".debug");
V_DEBUG_OPTION(LEVEL_TRANSITION_SKO_WEIGHT, double, 1.5, L".debug");
V_DEBUG_OPTION(ZERO_LINE_LEVEL_DIFF_AREA, double, 800.0, L".debug");
V_DEBUG_OPTION(ZERO_LINE_LEVEL_DIFF_AREA_PASSPORT, double, 200.0, L".debug");
V_DEBUG_OPTION(ZERO_LINE_MIN_ANGLE_HIGH_SPEEDS, double, 20.0, L".debug");
V_DEBUG_OPTION(ZERO_LINE_MIN_ANGLE_LOW_SPEEDS, double, 40.0, L".debug");
V_DEBUG_OPTION(MARKER_ANGLE_DIFFERENCE, double, 20.0, L".debug");
V_DEBUG_OPTION(MARKER_IDENTIFICATION_DISTANCE, double, 100.0, L".debug");
V_DEBUG_OPTION(DEBUG_APRINFO_READ, int, 0, L".rtdebug");
V_DEBUG_OPTION(WEAR_FORCE_OVER_ZERO, bool, true, L".debug");
V_DEBUG_OPTION(SSSP_LEVEL_EXPERIMENT, bool, false, L".debug");
