#pragma once
// One JSON object on one line, with its keys in the order given: what the
// command line prints with --json. Numbers are written in their shortest
// form that reads back to the same double; a number that is not finite,
// or a value that is not there, is null. Strings are escaped as JSON asks;
// bytes that are not UTF-8 (a file name may hold any) become U+FFFD.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tovan {

class Json_Object {
public:
    Json_Object& Number(std::string_view key, double v);
    Json_Object& Number(std::string_view key, std::optional<double> v);
    Json_Object& Integer(std::string_view key, int64_t v);
    Json_Object& Bool(std::string_view key, bool v);
    Json_Object& String(std::string_view key, std::string_view v);
    Json_Object& Null(std::string_view key);
    // A value already in JSON (an object or array made elsewhere).
    Json_Object& Raw(std::string_view key, std::string_view json);
    std::string Text() const { return "{" + body_ + "}"; }

private:
    void Key(std::string_view key);
    std::string body_;
};

// A JSON array of the given values already in JSON.
std::string Json_Array(const std::string* items, size_t n);

// The string as a JSON string literal, quotes included.
std::string Json_String(std::string_view s);
// The number as JSON ("null" when not finite).
std::string Json_Number(double v);

}  // namespace tovan
