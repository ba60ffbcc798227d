#pragma once
// Significant digits (Format_Value's negative `digits`) of the measurement
// read-outs, shared by the screen and the command line's measurements.
namespace tovan {

inline constexpr int Readout_Digits_Vpp = -4;
inline constexpr int Readout_Digits_Vdc = -4;
inline constexpr int Readout_Digits_Fin = -7;
inline constexpr int Readout_Digits_Fsmpl = -3;
inline constexpr int Readout_Digits_Fp = -6;
inline constexpr int Readout_Decimals_Vp = 2;

}  // namespace tovan
