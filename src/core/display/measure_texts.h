#pragma once
// Texts of the trace measurements and their statistics, with units as the
// screen writes values (Format_Value): voltages to 4 significant digits,
// times to 4, frequencies to 5, percentages with one decimal. A value
// that is not valid, and a statistic of no values, read "...".
#include <string>

#include "display/format_value.h"
#include "i18n/text_pair.h"
#include "measure/measure_service.h"

namespace tovan {

// Columns of the statistics table.
enum class Measure_Column : int { Current, Mean, Min, Max, Std_Dev, Count };
inline constexpr int Measure_Column_Count = 6;

// Name of an item ("Vp-p", "Period", ...) and of a column.
const Text_Pair& Measure_Item_Name(Measure_Item item);
const Text_Pair& Measure_Column_Name(Measure_Column column);

// A value of the item's unit (volts, seconds, hertz or percent).
struct Measure_Text {
    Measure_Item item;
    Measure_Value value;
};
Short_Text& operator<<(Short_Text& t, const Measure_Text& m);
std::string Measure_Value_Text(Measure_Item item, const Measure_Value& value);

// One cell of the statistics table: the current value, or a statistic of
// the item's valid values since the reset (the count as a whole number).
struct Measure_Cell {
    const Measure_Service& service;
    Measure_Item item;
    Measure_Column column;
};
Short_Text& operator<<(Short_Text& t, const Measure_Cell& c);
std::string Measure_Cell_Text(const Measure_Service& service, Measure_Item item,
                              Measure_Column column);

}  // namespace tovan
