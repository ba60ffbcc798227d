/*
 * Writes JSON text by hand. Json_String escapes a string and checks its UTF-8 through Utf8_Length,
 * and Json_Number prints a double. Json_Object builds one object by appending each key and value
 * to a body with commas between them, and Text closes it in braces. Nested objects and arrays are
 * made separately and inserted whole through Raw or Json_Array.
 */
#include "batch/json_writer.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace tovan {
namespace {

// Length of the valid UTF-8 sequence at s[i], 0 when there is none.
size_t Utf8_Length(std::string_view s, size_t i) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    size_t n = 0;
    uint32_t cp = 0;
    if (c < 0x80) return 1;
    // Continuation bytes, 0xC0, 0xC1 and 0xF5 up are refused as lead bytes; 0xC0 and 0xC1 could
    // only start overlong forms.
    if (c >= 0xC2 && c <= 0xDF) n = 2, cp = c & 0x1F;
    else if (c >= 0xE0 && c <= 0xEF) n = 3, cp = c & 0x0F;
    else if (c >= 0xF0 && c <= 0xF4) n = 4, cp = c & 0x07;
    else return 0;
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return 0;
        // Example: for E2 82 AC, cp starts at 0x2, then becomes 0x82, then 0x20AC, a valid 3-byte
        // sequence.
        cp = cp << 6 | (b(i + k) & 0x3F);
    }
    // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

}  // namespace

std::string Json_String(std::string_view s) {
    std::string out = "\"";
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const size_t n = Utf8_Length(s, i);
        // A bad byte becomes one U+FFFD and the scan resumes at the next byte, which may start a
        // valid sequence.
        if (n == 0) {
            out += "\\ufffd";
            ++i;
            continue;
        }
        if (n > 1) {
            out.append(s.substr(i, n));
            i += n;
            continue;
        }
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7F) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
        ++i;
    }
    return out + "\"";
}

std::string Json_Number(double v) {
    if (!std::isfinite(v)) return "null";
    // to_chars would print negative zero as "-0".
    if (v == 0) return "0";  // also -0
    char buf[64];
    // to_chars without a format gives the shortest text that reads back to v, for example 0.1 as
    // "0.1".
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string Json_Array(const std::string* items, size_t n) {
    std::string out = "[";
    for (size_t i = 0; i < n; ++i) {
        if (i) out += ",";
        out += items[i];
    }
    return out + "]";
}

void Json_Object::Key(std::string_view key) {
    // An empty body means no key has been written yet, so the comma goes only between pairs; each
    // Key call must be followed by exactly one value.
    if (!body_.empty()) body_ += ",";
    body_ += Json_String(key);
    body_ += ":";
}

Json_Object& Json_Object::Number(std::string_view key, double v) {
    Key(key);
    body_ += Json_Number(v);
    return *this;
}

Json_Object& Json_Object::Number(std::string_view key, std::optional<double> v) {
    Key(key);
    body_ += v ? Json_Number(*v) : "null";
    return *this;
}

Json_Object& Json_Object::Integer(std::string_view key, int64_t v) {
    Key(key);
    body_ += std::to_string(v);
    return *this;
}

Json_Object& Json_Object::Bool(std::string_view key, bool v) {
    Key(key);
    body_ += v ? "true" : "false";
    return *this;
}

Json_Object& Json_Object::String(std::string_view key, std::string_view v) {
    Key(key);
    body_ += Json_String(v);
    return *this;
}

Json_Object& Json_Object::Null(std::string_view key) {
    Key(key);
    body_ += "null";
    return *this;
}

Json_Object& Json_Object::Raw(std::string_view key, std::string_view json) {
    Key(key);
    body_ += json;
    return *this;
}

}  // namespace tovan
