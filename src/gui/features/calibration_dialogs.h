#pragma once
// The three calibration dialogs. Each only shows what its core service
// (calibration/calibrations.h) does: Start runs the measurement, which waits
// for frames while the event loop goes on, so the dialog stays live and
// its Cancel (button, Esc or close box) ends the measurement at the next
// frame check.
#include <QDialog>
#include <string>

#include "calibration/calibrations.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QSlider;

namespace tovan {

// What the zero and TDC dialogs share: an information line, a values line,
// a progress bar, and Start, OK and Cancel; Cancel (button, Esc or close
// box) also ends a measurement under way.
class Measuring_Dialog : public QDialog {
    Q_OBJECT
public:
    void reject() override;

    QLabel* Info_Label() const { return info_; }
    QLabel* Values_Label() const { return values_; }
    QProgressBar* Progress() const { return bar_; }
    QPushButton* Start_Button() const { return start_; }
    QPushButton* OK_Button() const { return ok_; }
    QPushButton* Cancel_Button() const { return cancel_; }

protected:
    // form, bar: the object names of the dialog and its progress bar.
    Measuring_Dialog(const char* form, const char* bar, QWidget* parent);
    // Title, information and button texts, and the bar, for a new run.
    void Prepare_Run(bool lang_russian, const std::string& title, const std::string& info, int progress_max);
    // Buttons off, "running" and an empty bar, as a measurement starts.
    void Begin_Run();
    // A measurement that succeeded: full bar, "done", OK and Start on.
    void Run_Done();
    virtual void Start() = 0;
    virtual void Cancel_Service() = 0;

    bool russian_ = true;
    QLabel* info_ = nullptr;
    QLabel* values_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QPushButton* start_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

class Zero_Calibrate_Dialog : public Measuring_Dialog {
    Q_OBJECT
public:
    Zero_Calibrate_Dialog(Zero_Calibration& service, QWidget* parent = nullptr);
    // Texts, buttons and bar for a new run; the values line only in debug mode.
    void Prepare(bool lang_russian, bool debug, const Zero_Values& values);
    void Start() override;

private:
    void Cancel_Service() override { service_.Cancel(); }
    Zero_Calibration& service_;
    bool debug_ = false;
};

class TDC_Calibrate_Dialog : public Measuring_Dialog {
    Q_OBJECT
public:
    TDC_Calibrate_Dialog(TDC_Calibration& service, QWidget* parent = nullptr);
    // `stored`: the values the device reports, when it does.
    void Prepare(bool lang_russian, std::optional<std::pair<int32_t, int32_t>> stored);
    void Start() override;

private:
    void Cancel_Service() override { service_.Cancel(); }
    TDC_Calibration& service_;
};

class Time_Calibrate_Dialog : public QDialog {
    Q_OBJECT
public:
    Time_Calibrate_Dialog(Time_Calibration& service, QWidget* parent = nullptr);
    void Prepare(bool lang_russian, int time_ppm);

    QSlider* PPM_Bar() const { return bar_; }
    QLabel* PPM_Label() const { return label_; }
    QLabel* Guide_Label() const { return guide_; }  // what to connect and what to do
    QPushButton* OK_Button() const { return ok_; }
    QPushButton* Cancel_Button() const { return cancel_; }

private:
    Time_Calibration& service_;
    bool russian_ = true;
    bool loading_ = false;
    QSlider* bar_ = nullptr;
    QLabel* label_ = nullptr;
    QLabel* guide_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace tovan
