#pragma once
// What the command line's commands have in common: their exit statuses and
// the outcome of a step (a status and one line to show).
#include <string>

namespace tovan {

// Exit statuses of the command-line program.
enum Exit_Status : int {
    Exit_Ok = 0,
    Exit_Usage = 2,          // a bad command line (or settings that do not allow the command)
    Exit_No_Instrument = 3,  // no instrument found
    Exit_File = 4,           // a file that cannot be read or written
    Exit_Instrument = 5,     // the instrument (or the replayed stream) failed
};

struct Batch_Outcome {
    int status = Exit_Ok;
    std::string message;  // one line, empty on success
    bool Ok() const { return status == Exit_Ok; }
};

inline Batch_Outcome Batch_Fail(int status, std::string message) { return {status, std::move(message)}; }

// A message box's text on one line: its line breaks become blanks.
std::string One_Line(const std::string& text);

}  // namespace tovan
