#pragma once
// The window's side of the application: builds the session (settings file,
// link, FPGA image, instrument, thread, background copy) with the window's
// hooks, the screen renderer, the redraw hand-off, the once-a-second timer,
// the features' services and the main window.
#include <QImage>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "autoset/autoset.h"
#include "background/bg_service.h"
#include "display/canvas.h"
#include "display/screen.h"
#include "files/files_service.h"
#include "measure/frame_average.h"
#include "gui/draw_handoff.h"
#include "gui/main_window.h"
#include "gui/qt_prompts.h"
#include "measure/measure_service.h"
#include "recorder/fm_log.h"
#include "recorder/recorder.h"
#include "session/session.h"
#include "settings/window_state.h"

namespace tovan {

class Measure_Feature;
class Single_Instance;

// What the command line asked for. Paths are the system's bytes (see
// gui/native_path.h), as argv has them.
struct App_Options {
    bool demo = false;               // --demo: the virtual instrument
    std::string fpga_image;          // --fpga-image PATH
    std::string ini_path;            // --ini PATH (tests, portable use)
    std::string replay;              // --replay PATH: a link stream as the instrument
    std::string record_stream;       // --record-stream PATH
    std::vector<std::string> files;  // the remaining arguments
    static App_Options Parse(const std::vector<std::string>& args);  // args[0] is the program
};

// What tests put in place of the outside world; every member may stay empty.
struct App_Env {
    Prompts* prompts = nullptr;         // default: Qt message boxes
    Link_Factory link_factory;          // default: Make_Default_Link
    Sleep_Fn thread_sleep;              // waits of the FPGA load; default: real sleep
    std::function<void(int ms)> wait_ms;  // waits of the supervision; default: a local event loop
    // Waits of a modal dialog for the acquisition (the calibrations) until
    // the condition holds; default: the event loop, the dialog taking input.
    std::function<void(const std::function<bool()>& done)> wait_until_input;
};

class App {
public:
    // args: the command line, program path first, as the system's bytes
    // (argv's own: a file name need not be UTF-8).
    explicit App(std::vector<std::string> args, App_Env env = {});
    // The same from Qt's strings (tests).
    explicit App(const QStringList& args, App_Env env = {});
    ~App();

    // Builds the window and starts the acquisition thread; instance may be
    // null (no hand-off listening).
    void Start(Single_Instance* instance);
    // Stops the thread and closes the link; the window stays.
    void Shutdown();

    Main_Window& Window() { return *window_; }
    tovan::Session& Session() { return *session_; }
    Instrument& Inst() { return session_->Inst(); }
    UsbLink& Link() { return session_->Link(); }
    bool Demo() const { return session_->Demo(); }
    const QImage& Screen() const { return screen_; }
    // Averaging and persistence of the live trace (the View menu).
    const Frame_Averager& Averager() const { return averager_; }
    const Trace_Persistence& Persistence() const { return renderer_.Persistence(); }
    QTimer& Timer1() { return timer1_; }
    Files_Service& Files() { return *files_; }
    tovan::Recorder& Recorder() { return *recorder_; }
    tovan::FM_Log& FM_Log() { return *fm_log_; }
    // The measurement table's statistics.
    Measure_Service& Measures() { return measure_; }
    // What the once-a-second timer runs.
    void Timer1Timer();

private:
    Main_Window_Hooks Make_Hooks();
    Session_Hooks Make_Session_Hooks();
    void Sync_Draw();
    void Write_Main_Ini();
    // Where the window and the markers were left: kept in a file of its own
    // (settings/window_state.h), read at start, written at close.
    void Write_Window_State();
    void Wait_Serving_Events(int ms);
    void Display_Resized(QSize size);
    bool Display_Mouse(QMouseEvent* e);

    App_Options options_;
    App_Env env_;
    std::string program_name_;
    Qt_Prompts qt_prompts_;
    Prompts* prompts_;
    Screen_Renderer renderer_;
    // The averaged trace the screen shows (off by default; the View menu).
    Frame_Averager averager_;
    Canvas_Cache canvas_cache_;  // fonts of the screen texts and known tiles, kept between redraws
    QImage screen_;              // drawn at every redraw
    Screen_Front front_;         // what the display area paints: screen_ as last presented
    // The redraw's caption and generator labels, and those the window
    // shows, which are set only when they change (strings kept, so that a
    // redraw allocates nothing).
    Screen_Result drawn_;
    Screen_Result shown_;
    bool shown_valid_ = false;
    std::unique_ptr<Draw_Handoff> handoff_;
    std::unique_ptr<tovan::Session> session_;
    std::unique_ptr<BG_Service> bg_service_;
    std::unique_ptr<Files_Service> files_;
    std::unique_ptr<tovan::Recorder> recorder_;
    std::unique_ptr<tovan::FM_Log> fm_log_;
    std::unique_ptr<Autoset_Service> autoset_;
    Measure_Service measure_;
    Measure_Feature* measure_feature_ = nullptr;  // owned by the window
    std::unique_ptr<Main_Window> window_;
    std::string state_path_;     // empty: no state kept
    Window_State start_state_;   // as read at start
    QTimer timer1_;
};

}  // namespace tovan
