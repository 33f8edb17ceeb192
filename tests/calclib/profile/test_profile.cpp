// The profile of a ride: integration of the gradient or the pitch, the
// bindings to the GPS altitude, the GNSS labels and the reference marks in
// that order, the note that names the last binding, the lower rail, and the
// profile through the ride data set with the header's factor and the
// direction.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "calclib/aprinfo/aprinfo.h"
#include "calclib/dataset/dataset.h"
#include "calclib/profile/profile.h"
#include "common/test_support.h"
#include "calclib/overstepsupport.h"
#include "calclib/profilefixture.h"
#include "calclib/ridewriter.h"
#include "z7flib/abscoord.h"
#include "z7flib/parameterregistry.h"
#include "z7flib/z7support.h"

using calctest::CalcOption;

namespace {

const std::wstring kNotBound = L"Профиль не привязан к опорным точкам.";
const std::wstring kGps = L"Профиль рассчитан с учетом данных GPS.";
const std::wstring kGnss = L"Профиль рассчитан с учетом данных ГНСС из БПД.";
const std::wstring kMarks = L"Профиль рассчитан с учетом опорных отметок.";

class ProfileOptions : public testing::Test {
protected:
    calctest::UnboundProfileOptions options;
};

// n samples 1 m apart from 0 and a float channel of each value.
struct Channels {
    VAbsCoordData x;
    VParameter gradient, pitch, level;
    VTemplateParameter<double> altitude;
    VAprinfo aprinfo{1};

    explicit Channels(std::size_t n) {
        std::vector<double> coords(n);
        for (std::size_t i = 0; i < n; ++i) coords[i] = static_cast<double>(i);
        x.SetValues(coords);
    }
    void Fill(VParameter& p, const std::function<float(double)>& at) {
        std::vector<float> v;
        for (double c : x.GetValues()) v.push_back(at(c));
        p.SetValues(v);
    }
    // The unbound profile, into a new member.
    void Integrate(VProfile& profile, double factor) {
        EXPECT_TRUE(profile.Integrate(gradient, pitch, x, factor)) << profile.GetStatus();
    }
    void AddMark(double coord, float value) {
        VAprinfoProfLabel label;
        label.coord = coord;
        label.value = value;
        aprinfo.profList.Add(label);
    }
    void AddGnss(double coord, double altitude) {
        VAprinfoGNSSLabel label;
        label.coord = coord;
        label.altitude = altitude;
        aprinfo.gnssList.Add(label);
    }
};

}  // namespace

TEST_F(ProfileOptions, IntegratesTheGradientOrThePitch) {
    const double kPitch = 0.004;  // rad
    struct Case {
        const char* name;
        bool usePitch, gradientLoaded, pitchLoaded;
        double factor;
        double last;  // cm at 1000 m
    };
    const Case cases[] = {
        {"5 per mille over 1 km", false, true, true, -1, 500},
        {"the factor does not touch the gradient", true, true, false, -1, 500},
        {"pitch", true, true, true, 1, 1000 * std::sin(kPitch) * 100},
        {"pitch negated by the factor", true, false, true, -1, -1000 * std::sin(kPitch) * 100},
        {"no movement found", true, false, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CalcOption source(L"USE_TANGAGE", c.usePitch ? L"Да" : L"Нет");
        Channels ride(1001);
        if (c.gradientLoaded) ride.Fill(ride.gradient, [](double) { return 5.0f; });
        if (c.pitchLoaded) ride.Fill(ride.pitch, [&](double) { return float(kPitch); });
        VProfile profile;
        ride.Integrate(profile, c.factor);
        ASSERT_EQ(profile.GetCount(), 1001u);
        EXPECT_EQ(profile.At(0), 0.0f);
        EXPECT_NEAR(profile.At(1000), c.last, 1e-3);
        EXPECT_NEAR(profile.At(500), c.last / 2, 1e-3);
        EXPECT_EQ(profile.GetText(), kNotBound);
    }
}

TEST_F(ProfileOptions, PitchSineInSinglePrecision) {
    const CalcOption source(L"USE_TANGAGE", L"Да");
    // A constant pitch whose single-precision sine gives other profile
    // values than the double one.
    const auto sums = [](float pitch, bool single) {
        std::vector<float> p(1001, 0.0f);
        double sum = 0;
        for (std::size_t i = 1; i < p.size(); ++i) {
            sum += 1.0 * (single ? double(std::sin((pitch + pitch) * 0.5f)) : std::sin(double(pitch))) * 100;
            p[i] = static_cast<float>(sum);
        }
        return p;
    };
    float pitch = 0;
    for (int k = 1; k < 1000 && pitch == 0; ++k)
        if (sums(0.001f * k, true) != sums(0.001f * k, false)) pitch = 0.001f * k;
    ASSERT_NE(pitch, 0) << "no pitch tells the precisions apart";
    Channels ride(1001);
    ride.Fill(ride.pitch, [pitch](double) { return pitch; });
    VProfile profile;
    ride.Integrate(profile, 1);
    EXPECT_EQ(profile.GetValues(), sums(pitch, true));
}

TEST_F(ProfileOptions, MissingInputsFailWithoutException) {
    Channels ride(11);
    ride.Fill(ride.pitch, [](double) { return 0.01f; });
    // Pitch alone while the gradient is chosen: no range error, a status.
    VProfile profile;
    EXPECT_FALSE(profile.Integrate(ride.gradient, ride.pitch, ride.x, 1));
    EXPECT_EQ(profile.GetStatus(), L"Необходимый параметр не загружен");
    EXPECT_FALSE(profile.IsLoaded());
    EXPECT_NO_THROW(EXPECT_FALSE(profile.Load(ride.gradient, ride.x, ride.aprinfo, ride.altitude, ride.pitch,
                                              ride.level, 1)));
    // A gradient shorter than the coordinates is as good as none.
    VParameter shortGradient;
    shortGradient.SetValues(std::vector<float>(5, 1.0f));
    EXPECT_FALSE(profile.Integrate(shortGradient, ride.pitch, ride.x, 1));
    VAbsCoordData none;
    ride.Fill(ride.gradient, [](double) { return 1.0f; });
    EXPECT_FALSE(profile.Integrate(ride.gradient, ride.pitch, none, 1));
    // One sample: a profile of one 0.
    Channels one(1);
    one.Fill(one.gradient, [](double) { return 7.0f; });
    VProfile single;
    one.Integrate(single, 1);
    EXPECT_EQ(single.GetValues(), std::vector<float>{0.0f});
}

TEST_F(ProfileOptions, GpsBindingRecoversTheAltitude) {
    const CalcOption gpsOn(L"USE_GPS_ALTITUDE", L"Да");
    Channels ride(801);
    ride.Fill(ride.gradient, [](double x) { return float(3 * std::sin(x / 40)); });
    // An altitude that differs from the profile by a straight line.
    VProfile integrated;
    ride.Integrate(integrated, 1);
    std::vector<double> altitude;
    for (std::size_t i = 0; i < 801; ++i) altitude.push_back((integrated.At(i) - 250.0 - 0.03 * double(i)) / 100);
    ride.altitude.SetValues(altitude);
    VProfile profile;
    ASSERT_TRUE(profile.Load(ride.gradient, ride.x, ride.aprinfo, ride.altitude, ride.pitch, ride.level, 1));
    for (std::size_t i = 0; i < 801; i += 50) EXPECT_NEAR(profile.At(i), altitude[i] * 100, 2e-3) << i;
    EXPECT_EQ(profile.GetText(), kGps);
}

// GPS, then GNSS, then the reference marks: each works on the result of the
// one before, and the note names the last one applied.
TEST_F(ProfileOptions, BindingsApplyInOrder) {
    Channels ride(1001);
    ride.Fill(ride.gradient, [](double) { return 2.0f; });  // 0.2 cm per metre
    std::vector<double> altitude(1001, 150.0);
    ride.altitude.SetValues(altitude);
    ride.AddGnss(900, 151);
    ride.AddGnss(100, 152);
    ride.AddGnss(5000, 0);  // beyond the ride: not used
    ride.AddMark(500, 20000);
    struct Case {
        const char* name;
        bool gps, gnss, marks;
        std::wstring note;
        double at100, at500, at900;
    };
    // GPS alone flattens the ramp onto 150 m; GNSS puts 152 m at 100 and 151
    // m at 900; one mark shifts all.
    const Case cases[] = {
        {"none", false, false, false, kNotBound, 20, 100, 180},
        {"gps", true, false, false, kGps, 15000, 15000, 15000},
        {"gps and gnss", true, true, false, kGnss, 15200, 15150, 15100},
        {"all three", true, true, true, kMarks, 20050, 20000, 19950},
        {"marks alone", false, false, true, kMarks, 19920, 20000, 20080},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CalcOption gpsOn(L"USE_GPS_ALTITUDE", c.gps ? L"Да" : L"Нет");
        const CalcOption gnssOn(L"USE_GNSS_ALTITUDE", c.gnss ? L"Да" : L"Нет");
        const CalcOption marksOn(L"USE_PROFILE_REFERENCE_POINTS", c.marks ? L"Да" : L"Нет");
        VProfile profile;
        ASSERT_TRUE(profile.Load(ride.gradient, ride.x, ride.aprinfo, ride.altitude, ride.pitch, ride.level, 1));
        EXPECT_NEAR(profile.At(100), c.at100, 0.01);
        EXPECT_NEAR(profile.At(500), c.at500, 0.01);
        EXPECT_NEAR(profile.At(900), c.at900, 0.01);
        EXPECT_EQ(profile.GetText(), c.note);
    }
}

TEST_F(ProfileOptions, ReferenceMarksPinOrTilt) {
    const CalcOption marksOn(L"USE_PROFILE_REFERENCE_POINTS", L"Да");
    Channels ride(1001);
    ride.Fill(ride.gradient, [](double) { return 0.0f; });
    // Unsorted, with a repeated label: pinned, the profile runs through each
    // mark and the end sections extrapolate.
    ride.AddMark(600, 30);
    ride.AddMark(200, 10);
    ride.AddMark(600, 30);
    {
        VProfile profile;
        ASSERT_TRUE(profile.Load(ride.gradient, ride.x, ride.aprinfo, ride.altitude, ride.pitch, ride.level, 1));
        EXPECT_FLOAT_EQ(profile.At(200), 10);
        EXPECT_FLOAT_EQ(profile.At(400), 20);
        EXPECT_FLOAT_EQ(profile.At(600), 30);
        EXPECT_FLOAT_EQ(profile.At(0), 0);
        EXPECT_FLOAT_EQ(profile.At(1000), 50);
    }
    // A third mark off the line: with BIND_PROFILE "Нет" only the
    // least-squares line is taken off.
    ride.AddMark(1000, 80);
    const CalcOption tilt(L"BIND_PROFILE", L"Нет");
    VProfile profile;
    ASSERT_TRUE(profile.Load(ride.gradient, ride.x, ride.aprinfo, ride.altitude, ride.pitch, ride.level, 1));
    // Points (200, 10), (600, 30) twice, (1000, 80): slope 0.0875 cm/m.
    EXPECT_NEAR(profile.At(1000) - profile.At(0), 87.5, 1e-3);
    EXPECT_EQ(profile.GetText(), kMarks);
}

TEST_F(ProfileOptions, LowerRailByHalfTheCrossLevel) {
    Channels ride(3);
    ride.Fill(ride.gradient, [](double) { return 0.0f; });
    ride.Fill(ride.level, [](double x) { return x == 1 ? -20.0f : 20.0f; });
    for (const wchar_t* type : {L"по средней линии", L"по нижней нити"}) {
        const CalcOption lower(L"PROFILE_TYPE", type);
        VProfile profile;
        ASSERT_TRUE(profile.Load(ride.gradient, ride.x, ride.aprinfo, ride.altitude, ride.pitch, ride.level, 1));
        const float expected = std::wstring(type) == L"по нижней нити" ? -1.0f : 0.0f;
        EXPECT_EQ(profile.GetValues(), std::vector<float>(3, expected));
    }
}

// PROFILE through the data set: the pitch times the header's signed factor
// and the direction of the speed.
TEST_F(ProfileOptions, DataSetFactorAndFailure) {
    const CalcOption source(L"USE_TANGAGE", L"Да");
    testing_support::TempFolder folder;
    const std::string path = folder.File("ride.z7f");
    {
        calctest::RideWriter ride(path);
        ride.Coordinates(calctest::CoordinatesFrom(0, 101));
        ride.Values<std::uint32_t>(13, std::vector<std::uint32_t>(101, 0));
        ride.Values<float>(GetParameterBlockType(7), std::vector<float>(101, -60));
        ride.Values<float>(GetParameterBlockType(187), std::vector<float>(101, 0.01f));
        ride.Header().GetBytes()[VRideHeader::kSign] = static_cast<std::uint8_t>(-1);
    }
    VDataSet data;
    ASSERT_TRUE(data.Open(VFilePath(z7test::W(path)), 1) || data.GetFile().IsOpen());
    EXPECT_EQ(data.GetProfileFactor(), 1.0);  // -1 x -1
    ASSERT_TRUE(data.Load(83)) << data.GetErrorText();
    EXPECT_NEAR(data.GetParameter(83).At(100), 100 * std::sin(0.01) * 100, 1e-3);
    EXPECT_EQ(data.GetParameter(83).GetText(), kNotBound);

    // Without a gradient the gradient path fails with the status.
    const CalcOption gradient(L"USE_TANGAGE", L"Нет");
    VDataSet other;
    other.Open(VFilePath(z7test::W(path)), 1);
    EXPECT_FALSE(other.Load(83));
    EXPECT_EQ(other.GetErrorText(), L"Не загружен параметр: Профиль (Необходимый параметр не загружен)");
}
