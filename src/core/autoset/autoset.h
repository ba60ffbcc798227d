#pragma once
// Auto-set as a service of the session: from the frames of a short survey
// it chooses the finest volts/div at which the signal's peak-to-peak fills
// at most 90 % of the plot's height, puts the signal's middle on the middle
// of the plot (the zero level), a time/div that shows 2 to 5 periods (the
// frequency meter's reading, else the trace's), and the trigger level at
// the signal's middle, with the trigger on, internal and in auto mode. A DC
// level gets the volts/div and the zero level that show it in the middle
// and the trigger level on it; the time base and the trigger mode stay. A
// flat input at 0 V is no signal: the user is told (through Prompts) and
// every setting goes back to what it was, as it does on a cancel or when no
// frames come.
//
// It drives the session as the calibrations do: it changes the settings,
// applies them, and reads each frame decoded with them after Frame_Ready,
// waiting through a wait function that serves the window meanwhile.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "autoset/autoset_rules.h"
#include "common/prompts.h"
#include "session/session.h"

namespace tovan {

// Waits until `done` holds. Default: Session::Wait_Until with the user's
// input going to the window in front (the window part shows a modal note
// whose Cancel calls Cancel()).
using Autoset_Wait = std::function<void(const std::function<bool()>& done)>;
// Milliseconds of a steady clock: how long a frame is waited for. Default:
// std::chrono::steady_clock (tests: the virtual instrument's device time).
using Autoset_Clock = std::function<int64_t()>;

enum class Autoset_Outcome {
    Done,        // a changing signal: range, zero, time base and trigger set
    DC_Level,    // a flat signal away from 0 V: range, zero and trigger level set
    No_Signal,   // a flat input at 0 V: told, settings as before
    No_Frames,   // no frame came in time: told, settings as before
    Cancelled,   // settings as before
    Link_Error   // the link could not be opened: the USB message, settings as before
};

struct Autoset_Result {
    Autoset_Outcome outcome = Autoset_Outcome::No_Frames;
    double freq_hz = 0.0;  // the frequency the time base was chosen for (0: none)
};

class Autoset_Service {
public:
    Autoset_Service(Session& session, Prompts& prompts, Autoset_Wait wait = {}, Autoset_Clock clock = {});
    ~Autoset_Service();
    Autoset_Service(const Autoset_Service&) = delete;
    Autoset_Service& operator=(const Autoset_Service&) = delete;

    // The whole command; leaves the scope running on success.
    Autoset_Result Run();
    // From inside the wait (the note's Cancel): ends the run at the next look.
    void Cancel() { cancel_.store(true); }

private:
    struct Seen {
        Frame_Span span;
        Trace_Period trace;
        double fm_hz = 0.0;  // the frequency meter on the scope's input; 0: none
    };
    enum class Take { Ok, Cancelled, No_Frame };

    void Apply();
    // Waits for the next frame decoded with the parameters in force.
    Take Next_Frame(Seen* seen);
    // Steps volts/div and the zero level until the signal sits in the
    // middle at the finest range that holds it; `seen` is the last frame.
    Take Settle_Range(Seen* seen);
    // The frequency of the signal at the survey's time base: the frequency
    // meter, else the trace, stepping the time base to see a few periods.
    Take Find_Frequency(Seen* seen, double* freq_hz);
    Autoset_Result Fail(Autoset_Outcome outcome);

    Session& session_;
    Prompts& prompts_;
    Autoset_Wait wait_;
    Autoset_Clock clock_;
    std::atomic<bool> cancel_{false};
    std::unique_ptr<Scope_Settings> saved_;
};

}  // namespace tovan
