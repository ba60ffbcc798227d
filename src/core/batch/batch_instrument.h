#pragma once
// The instrument as the command line runs it: the window's session (link
// choice, FPGA image, acquisition thread) with plain waits on the calling
// thread instead of an event loop. Opening, loading and configuring are the
// window's own steps; what the window would ask, the flags answer
// (Flag_Prompts). Every wait looks at the instrument's error flags, the
// link and the replayed stream, so that a failure ends the command with
// its code and text instead of a wait that never ends.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "batch/batch.h"
#include "batch/batch_files.h"
#include "batch/flag_prompts.h"
#include "recorder/recorder.h"
#include "session/session.h"

namespace tovan {

struct Instrument_Options {
    bool demo = false;                 // the virtual instrument
    std::optional<uint32_t> device;    // only the bridge at this location
    std::string replay;                // a link stream played back as the instrument
    std::string record_stream;         // the link's traffic written to this stream file
    std::string fpga_image;            // an FPGA image file instead of the one found
    std::string exe_dir;               // where the image is looked for first
    std::string settings;              // a settings file (".tvs"); empty: the defaults
    // Whether the generator runs, with the settings file's generator
    // settings, for as long as the command runs (a settings file does not
    // store the generator's ON).
    bool generator = true;
    bool russian = false;              // the language of the messages
    Link_Factory link_factory;         // tests: their own link; empty: the program's
    Sleep_Fn thread_sleep;             // tests: the FPGA load's waits
};

// The result of a wait for frames.
struct Frames_Outcome : Batch_Outcome {
    uint32_t frames = 0;  // frames decoded
};

class Batch_Instrument {
public:
    using Clock = std::chrono::steady_clock;
    // The signal that ends the waits, 0 while there is none; looked at
    // every tick.
    using Stop_Fn = std::function<int()>;

    Batch_Instrument(Instrument_Options options, Flag_Prompts& prompts);
    ~Batch_Instrument();
    Batch_Instrument(const Batch_Instrument&) = delete;
    Batch_Instrument& operator=(const Batch_Instrument&) = delete;

    tovan::Session& Session() { return *session_; }
    Batch_Files& Files() { return *files_; }
    Flag_Prompts& Prompts() { return prompts_; }
    bool Ru() const { return options_.russian; }

    // Before anything is opened: the stream files, then the FPGA image and
    // the settings file named on the command line.
    Batch_Outcome Prepare();
    // The stream files alone: the one to record into could be made, the
    // one to replay is sound to its end.
    Batch_Outcome Check_Streams();
    // Opens the instrument (status 3 when there is none), loads the FPGA
    // and configures it for a run, a single shot or neither; returns once
    // the FPGA answered (status 5 when it did not).
    Batch_Outcome Start(bool run, bool single, Clock::duration timeout, const Stop_Fn& stop);
    // Waits for `n` decoded frames (or the end of the single shot).
    Frames_Outcome Wait_Frames(uint32_t n, bool single, Clock::duration timeout, const Stop_Fn& stop);
    // Lets the instrument run for `span` (none: until stopped), calling
    // `tick` every `period` (false from it ends the run); ends early on a
    // failure.
    Batch_Outcome Run_For(std::optional<Clock::duration> span, Clock::duration period, const Stop_Fn& stop,
                          const std::function<bool()>& tick);
    // Stops the acquisition; the frame stays as it is.
    void Stop();
    // Switches the generator off (when the command switched it on), closes
    // the link and completes the stream recording; a failure of the
    // recording is status 4.
    Batch_Outcome Finish();

    // Work to run with each redraw (the chart recorder's hand-over); set
    // before Start.
    void Set_Redraw_Work(std::function<void()> work);
    // Status 5 and its text when the instrument (or the replay) failed.
    Batch_Outcome Health();

private:
    // Waits until `done`, the deadline, `stop` or a failure; the outcome
    // of a failure or the time-out (`timeout_text`), else Ok.
    Batch_Outcome Wait(const std::function<bool()>& done, Clock::time_point deadline, const Stop_Fn& stop,
                       const std::function<std::string()>& timeout_text);
    void Drawn();

    Instrument_Options options_;
    Flag_Prompts& prompts_;
    std::unique_ptr<tovan::Session> session_;
    std::unique_ptr<Batch_Files> files_;
    std::mutex m_;
    std::condition_variable cv_;
    uint64_t draws_ = 0;  // under m_
    std::function<void()> redraw_work_;  // set before the thread runs
    Clock::time_point last_link_check_{};
    bool generator_on_ = false;
    bool finished_ = false;
};

// Exit status of a command ended by a signal: 128 + the signal's number.
inline int Exit_Interrupted(int signal_number) { return 128 + signal_number; }

// The chart recorder without a window: starts the instrument, records
// into `path` and its text file, as the recorder's window makes them, for
// `span` or until stopped, reporting the progress every tick; then closes
// the instrument (Finish). The settings must be a slow untriggered scroll
// (status 2 otherwise, with the recorder's own message).
struct Record_Progress {
    uint64_t bytes = 0;
    double seconds = 0;
    bool last = false;  // the recording has ended: its final size
};
Batch_Outcome Batch_Record(Batch_Instrument& inst, const std::string& path,
                           std::optional<Batch_Instrument::Clock::duration> span, Batch_Instrument::Clock::duration timeout,
                           const Batch_Instrument::Stop_Fn& stop,
                           const std::function<void(const Record_Progress&)>& progress);

}  // namespace tovan
