#pragma once
// Base lengths in metres that depend on the train speed at the place. Each
// rule is a small class; callers make it as a short-lived local object. A
// speed of -1 (no speed known) is an ordinary number to the rules.
#include <cstdint>

class SPEED_DEPENDED_BASE {
public:
    virtual ~SPEED_DEPENDED_BASE() = default;
    // The base in metres for a speed in km/h.
    virtual double GetBase(const std::int32_t& speed) const = 0;
};

// Over 140 km/h 70 m, over 60 km/h 50 m, else 30 m.
class ANP_BASE : public SPEED_DEPENDED_BASE {
public:
    double GetBase(const std::int32_t& speed) const override;
};

// Over 140 km/h 40 m, over 60 km/h 30 m, else 20 m.
class PSI_BASE : public SPEED_DEPENDED_BASE {
public:
    double GetBase(const std::int32_t& speed) const override;
    // The fixed base of the plan calculation: 35 m.
    double GetDefaultBase() const;
};

// Bands [121, 140] 70, [141, 160] 100, [161, 200] 120, [201, 250] 150;
// any other speed 60.
class JAGGY_BASE : public SPEED_DEPENDED_BASE {
public:
    double GetBase(const std::int32_t& speed) const override;
};

// Bands [141, 160] 30, [161, 200] 40, [201, 250] 50; any other speed 30.
class JAGGY_OTVOD_BASE : public SPEED_DEPENDED_BASE {
public:
    double GetBase(const std::int32_t& speed) const override;
};
