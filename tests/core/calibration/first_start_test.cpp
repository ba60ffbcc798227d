// A first start on the virtual instrument (no settings file read yet)
// takes the instrument's own zero points and input offset, so that 0 V
// reads 0 V at once; a stored calibration, a settings file of any other
// kind and the bridge keep what they had. The zero calibration still runs
// from there and finds the same values.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>

#include "calibration/calibrations.h"
#include "device/virtual_instrument.h"
#include "measure/measurements.h"
#include "settings/settings_file.h"
#include "support/fake_usb_link.h"
#include "support/scripted_prompts.h"

namespace tovan {
namespace {

namespace fs = std::filesystem;

// A device whose zero lies well away from the program's default values.
Device_Calibration First_Start_Device() {
    Device_Calibration c;
    c.z_p1 = 3420;
    c.z_p2 = 650;
    c.input_offset = -60;
    return c;
}

enum class First_Start_Ini { None_Named, Missing, Folder, Text };

// A session on the virtual instrument (manual clock) or on a bridge that
// lists nothing, with the settings file as the case has it.
struct First_Start_Rig {
    fs::path dir;
    test_support::Scripted_Prompts prompts;
    std::shared_ptr<Manual_Device_Clock> clock = std::make_shared<Manual_Device_Clock>();
    Virtual_Instrument* vi = nullptr;
    std::unique_ptr<Session> s;
    Display_State view;

    First_Start_Rig(const Device_Calibration& cal, Link_Kind kind, First_Start_Ini ini, const char* text = "") {
        static int n = 0;
        dir = fs::temp_directory_path() /
              ("tovan1_first_start_test_" +
               std::to_string(static_cast<long long>(std::chrono::steady_clock::now().time_since_epoch().count())) +
               "_" + std::to_string(n++));
        fs::create_directories(dir);
        Session_Options o;
        o.demo = kind == Link_Kind::Virtual;
        if (ini != First_Start_Ini::None_Named) o.ini_path = Ini();
        if (ini == First_Start_Ini::Folder) fs::create_directories(Ini());
        if (ini == First_Start_Ini::Text) std::ofstream(Ini()) << text;
        o.link_factory = [this, cal](Link_Kind k) -> std::unique_ptr<UsbLink> {
            if (k == Link_Kind::Bridge) return std::make_unique<test_support::Fake_Usb_Link>();
            auto v = std::make_unique<Virtual_Instrument>(clock, 1, cal);
            vi = v.get();
            return v;
        };
        o.thread_sleep = [this](int ms) {
            if (vi) vi->Advance(std::chrono::milliseconds(ms));
        };
        s = std::make_unique<Session>(o, prompts);
    }
    ~First_Start_Rig() {
        s->Shutdown();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string Ini() const { return (dir / "tovan1.ini").string(); }
    void Run() {
        s->Inst().Refresh_View();
        s->Start_Thread();
        s->First_Activation();
    }
    bool Run_Until(const std::function<bool()>& done, int steps = 4000) {
        for (int i = 0; i < steps; ++i) {
            if (done()) return true;
            vi->Advance(std::chrono::milliseconds(5));
            s->Wait_Passes(1);
        }
        return done();
    }
    Scope_Settings& Settings() { return s->Inst().Settings; }
    Zero_Values Values() { return {Settings().Z_P1, Settings().Z_P2, Settings().Offset}; }
    // A frame taken with the settings as they are now.
    Frame_Info Fresh_Frame() {
        Settings().Run = true;
        s->Inst().Apply_Settings();
        const uint32_t from = s->Inst().State.Frames_Total.load();
        EXPECT_TRUE(Run_Until([&] { return s->Inst().State.Frames_Total.load() >= from + 3; }));
        return s->With_Frame([](const Frame_Data& f, const Status_Values&) { return f.Info; });
    }
};

struct First_Start_Case {
    const char* name;
    Link_Kind kind;
    First_Start_Ini ini;
    const char* text;
    std::optional<Zero_Values> expected;  // nothing: the device's own
};
void PrintTo(const First_Start_Case& c, std::ostream* os) { *os << c.name; }

class First_Start_Values : public ::testing::TestWithParam<First_Start_Case> {};

TEST_P(First_Start_Values, ComeFromTheDeviceOnlyWithoutASettingsFileRead) {
    const First_Start_Case& c = GetParam();
    const Device_Calibration cal = First_Start_Device();
    First_Start_Rig r(cal, c.kind, c.ini, c.text);
    const Zero_Values expected = c.expected.value_or(Zero_Values{cal.z_p1, cal.z_p2, cal.input_offset});
    EXPECT_EQ(r.Values(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Starts, First_Start_Values,
    ::testing::Values(
        First_Start_Case{"NoSettingsFileYet", Link_Kind::Virtual, First_Start_Ini::Missing, "", std::nullopt},
        First_Start_Case{"NoSettingsFileNamed", Link_Kind::Virtual, First_Start_Ini::None_Named, "", std::nullopt},
        First_Start_Case{"UnreadableSettingsFile", Link_Kind::Virtual, First_Start_Ini::Folder, "", std::nullopt},
        First_Start_Case{"StoredCalibration", Link_Kind::Virtual, First_Start_Ini::Text,
                         "[Calibrate]\nZ_P1=3000\nZ_P2=700\nOffset=5\n", Zero_Values{3000, 700, 5}},
        // A file of the program's always has them; one without takes the
        // file's fixed defaults, as it always has.
        First_Start_Case{"FileWithoutCalibration", Link_Kind::Virtual, First_Start_Ini::Text, "[Common]\nRussian=0\n",
                         Zero_Values{3357, 725, 0}},
        First_Start_Case{"BridgeFirstStart", Link_Kind::Bridge, First_Start_Ini::Missing, "",
                         Zero_Values{3357, 725, 0}}),
    [](const auto& tp) { return std::string(tp.param.name); });

// The program's own virtual instrument on its first start: with nothing
// connected (the generator off) the mean reads 0 V within one ADC step, at
// every volts/div.
TEST(First_Start_Reading, ZeroVoltsReadsZeroWithinOneStep) {
    First_Start_Rig r(Device_Calibration{}, Link_Kind::Virtual, First_Start_Ini::Missing);
    r.Run();
    ASSERT_FALSE(r.Settings().Gen_On);
    for (int volts_div = 0; volts_div < Volts_Step_Count; ++volts_div) {
        SCOPED_TRACE(Volts_Steps[static_cast<size_t>(volts_div)].key);
        r.Settings().Volts_Div = volts_div;
        const Frame_Info f = r.Fresh_Frame();
        const Measurements m = Measure_Frame(f);
        ASSERT_TRUE(m.Vdc_Valid);
        const double step_uV = f.Frame_uV_Div / 32.0;  // 32 ADC codes a division
        EXPECT_LE(std::fabs(m.Vdc_uV), step_uV) << m.Vdc_uV << " uV";
    }
}

// The zero calibration still works from a first start, and finds what the
// first start took.
TEST(First_Start_Reading, ZeroCalibrationStillFindsTheDevicesValues) {
    const Device_Calibration cal = First_Start_Device();
    First_Start_Rig r(cal, Link_Kind::Virtual, First_Start_Ini::Missing);
    r.Run();
    Zero_Calibration z(*r.s, r.view, [&r](const std::function<bool()>& done) { r.Run_Until(done); });
    z.Open();
    ASSERT_EQ(z.Start(), Calibration_Outcome::Done);
    const Zero_Values v = r.Values();
    EXPECT_NEAR(v.z_p1, cal.z_p1, 1);
    EXPECT_NEAR(v.z_p2, cal.z_p2, 1);
    EXPECT_NEAR(v.offset, cal.input_offset, 1);
    EXPECT_FALSE(z.Close(true));
    Scope_Settings saved;
    ASSERT_EQ(Read_Settings(r.Ini(), true, saved), Ini_Load_Failure::None);
    EXPECT_EQ((Zero_Values{saved.Z_P1, saved.Z_P2, saved.Offset}), v);
}

}  // namespace
}  // namespace tovan
