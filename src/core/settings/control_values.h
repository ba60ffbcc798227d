#pragma once
// The values behind the generator bars and the trigger level as the user
// types them and steps them with the mouse wheel: what each field sets in
// the current generator mode, the values the instrument can make, the
// nearest of them to a typed value, and one step of the wheel.
#include <optional>

#include "model/device_params.h"
#include "settings/scope_settings.h"
#include "settings/typed_value.h"

namespace tovan {

enum class Value_Field {
    Frequency,     // plain and Mod.: both bars, (coarse x 100 + fine) x range multiplier, 0.1 Hz units
    Sweep_Start,   // coarse bar in sweep, 10 Hz x multiplier a position
    Sweep_Stop,    // fine bar in sweep
    Pulse_Width,   // coarse bar in pulse, the pulse unit a position
    Pulse_Period,  // fine bar in pulse
    Amplitude,     // the amplitude bar, 8 mV a position
    Trigger_Level  // volts from the zero level, one ADC code a step
};

// What the two frequency bars set in the current mode. The fine bar of a
// plain frequency adds to the coarse one and has no field of its own.
Value_Field Coarse_Bar_Field(const Scope_Settings& s);
std::optional<Value_Field> Fine_Bar_Field(const Scope_Settings& s);

Value_Unit Field_Unit(Value_Field f);

// False while the field cannot be set: the frequency bars under noise, or a
// field of another generator mode than the current one.
bool Field_Enabled(const Scope_Settings& s, Value_Field f);

struct Value_Range {
    double min = 0.0;
    double max = 0.0;
};

// The values the field can take in the current mode and waveform, over
// every range button it may choose (the base unit: Hz, s or V).
Value_Range Field_Range(const Scope_Settings& s, Value_Field f);

enum class Set_Fault {
    None,
    Out_Of_Range,  // outside Field_Range; nothing changed
    Sine_Only,     // a frequency only the sine reaches (10M and 50M ranges); nothing changed
    Not_Available,  // Field_Enabled is false; nothing changed
    // Sweep and pulse: the range the other bar's value needs makes this one
    // only far from what was typed (by more than half of it); nothing
    // changed. `step` is that range's step.
    Other_Bar_Step,
    // Sweep and pulse: the range this value needs makes the other bar's far
    // from what it is (by more than half of it); nothing changed. `step`
    // is that range's step, `other_made` what the other bar would become.
    Other_Bar_Lost
};

struct Set_Result {
    Set_Fault fault = Set_Fault::None;
    Value_Range allowed;  // Field_Range, for the message
    double step = 0.0;        // Other_Bar_Step, Other_Bar_Lost: the step of the range both bars need
    double other_made = 0.0;  // Other_Bar_Lost: the other bar's value on it
};

// Sets the field to the value the instrument can make nearest to `value`.
// The frequency fields and the pulse times choose the range button with
// the finest step that holds the value (and, in sweep and pulse, the other
// bar's value, which keeps its own as nearly as the range allows); the
// range in use stays where it makes the same value. In sweep and pulse the
// bars then keep their order (start <= stop, width <= period) as a drag
// does. A value outside the range by more than half a step is refused and
// changes nothing: it is never clamped.
Set_Result Set_Field_Value(Scope_Settings& s, Value_Field f, double value);

// The value the field shows: what the device makes, in the base unit. The
// sweep's stop and the pulse times are read from the parameters, where
// Compute_Params realises them; the trigger level is the code the
// comparator gets.
double Field_Value(const Scope_Settings& s, const Device_Params& p, Value_Field f);
// The field's resolution on the range in use (for its text).
double Field_Step(const Scope_Settings& s, Value_Field f);

// --- the mouse wheel ----------------------------------------------------
// `notches` > 0 is the wheel turned away from the user: a larger value.
// `fine` (the modifier held) takes the smaller step:
//   frequency bars, amplitude bar, sweep and pulse fields, amplitude field:
//     10 positions, fine 1 (the amplitude grows as its bar goes up);
//   frequency field: one position of the coarse bar, fine one of the fine
//     bar (within the range in use);
//   trigger level: 8 ADC codes (a quarter division), fine 1.
// True when the record changed.
enum class Gen_Bar { Coarse, Fine, Amplitude };
bool Wheel_Bar(Scope_Settings& s, Gen_Bar bar, int notches, bool fine);
bool Wheel_Field(Scope_Settings& s, Value_Field f, int notches, bool fine);
// Over the plot: time/div one step faster per notch (toward 50 nS), or
// with `volts` volts/div one step finer (toward 50 mV) as a click on that
// button does (the trigger level keeps its voltage). Stops at the ends.
bool Wheel_Plot(Scope_Settings& s, int notches, bool volts);

}  // namespace tovan
