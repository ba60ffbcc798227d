/*
 * Turns trace measurements and their statistics into screen text. Each Measure_Text value is
 * converted from its item's unit (volts, seconds) to the unit Format_Value expects (microvolts,
 * nanoseconds) and written into a Short_Text. A Measure_Cell picks the current value or one
 * statistic from the service and writes it the same way. The std::string functions build a
 * Short_Text on the stack and copy its view, so their text is cut at Short_Text's capacity.
 */
#include "display/measure_texts.h"

#include "i18n/measure_texts.h"

namespace tovan {

// The lookups below fall back to index 0 for indices past the tables; these asserts keep every
// named enum value inside them.
static_assert(measure_text::Item_Names.size() == Measure_Item_Count, "a name for every item");
static_assert(measure_text::Column_Names.size() == Measure_Column_Count, "a name for every column");

const Text_Pair& Measure_Item_Name(Measure_Item item) {
    const auto i = static_cast<size_t>(item);
    // An item outside the table reads as the first item's name instead of indexing past the end.
    return measure_text::Item_Names[i < measure_text::Item_Names.size() ? i : 0];
}

const Text_Pair& Measure_Column_Name(Measure_Column column) {
    const auto i = static_cast<size_t>(column);
    return measure_text::Column_Names[i < measure_text::Column_Names.size() ? i : 0];
}

Short_Text& operator<<(Short_Text& t, const Measure_Text& m) {
    if (!m.value.Valid) return t << "...";
    const double v = m.value.Value;
    switch (Item_Unit(m.item)) {
        case Measure_Unit::Volt:
            // Volts to microvolts for Kind_Voltage: 0.0123 V becomes 12300 uV, written to 4
            // significant digits.
            return t << Value_Text{v * 1e6, Kind_Voltage, -4};
        case Measure_Unit::Second:
            return t << Value_Text{v * 1e9, Kind_Time, -4};
        case Measure_Unit::Hertz:
            return t << Value_Text{v, Kind_Frequency, -5};
        case Measure_Unit::Percent:
            // The percent sign is the English text whatever the language.
            return t << Fixed_Text{v, 1} << measure_text::Unit_Percent.en;
    }
    // Reached only for a unit value outside the named cases.
    return t << "...";
}

std::string Measure_Value_Text(Measure_Item item, const Measure_Value& value) {
    Short_Text t;
    t << Measure_Text{item, value};
    return std::string(t.View());
}

Short_Text& operator<<(Short_Text& t, const Measure_Cell& c) {
    const Measure_Stat& s = c.service.Stat(c.item);
    switch (c.column) {
        case Measure_Column::Current:
            return t << Measure_Text{c.item, c.service.Current()[c.item]};
        case Measure_Column::Count:
            // The count is written as a whole number, including 0.
            return t << s.Count;
        case Measure_Column::Mean:
            // With no values the statistic is marked invalid, so it reads "..." instead of showing
            // its stored number.
            return t << Measure_Text{c.item, {s.Count > 0, s.Mean}};
        case Measure_Column::Min:
            return t << Measure_Text{c.item, {s.Count > 0, s.Min}};
        case Measure_Column::Max:
            return t << Measure_Text{c.item, {s.Count > 0, s.Max}};
        case Measure_Column::Std_Dev:
            return t << Measure_Text{c.item, {s.Count > 0, s.Std_Dev}};
    }
    return t << "...";
}

std::string Measure_Cell_Text(const Measure_Service& service, Measure_Item item,
                              Measure_Column column) {
    Short_Text t;
    t << Measure_Cell{service, item, column};
    return std::string(t.View());
}

}  // namespace tovan
