/*
 * Builds the three calibration dialogs. Measuring_Dialog lays out the shared info line, values
 * line, progress bar and Start, OK and Cancel buttons. The zero and TDC dialogs add Prepare, which
 * the owner calls before showing the dialog, and Start, which calls Begin_Run, runs the service
 * with a progress callback and then shows the outcome. A cancel always goes through reject, which
 * stops the service before closing. The time dialog stands apart: each slider move the user makes
 * is sent straight to its service.
 */
#include "gui/features/calibration_dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "i18n/calibration_texts.h"
#include "i18n/guidance_texts.h"

namespace tovan {
namespace {

QString Q(const char* utf8) { return QString::fromUtf8(utf8); }
QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }

// With autoDefault off, a button does not become the dialog's default when it gets focus, so Enter
// never presses Start, OK or Cancel just because that button is focused.
QPushButton* Make_Button(QWidget* parent, const char* name) {
    auto* b = new QPushButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

// repaint paints the bar at once instead of waiting for a scheduled update, so the progress shows
// even though the callback runs inside the service's Start call.
void Show_Progress(QProgressBar* bar, int position) {
    bar->setValue(position);
    bar->repaint();
}

}  // namespace

// --- the zero and TDC dialogs' common part ------------------------------------

Measuring_Dialog::Measuring_Dialog(const char* form, const char* bar, QWidget* parent) : QDialog(parent) {
    setObjectName(QString::fromLatin1(form));
    setModal(true);
    info_ = new QLabel(this);
    info_->setObjectName(QStringLiteral("Label_Info"));
    values_ = new QLabel(this);
    values_->setObjectName(QStringLiteral("Label_D"));
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QString::fromLatin1(bar));
    bar_->setTextVisible(false);
    start_ = Make_Button(this, "Button_Start");
    ok_ = Make_Button(this, "Button_OK");
    cancel_ = Make_Button(this, "Button_Cancel");
    // Info line, values line, bar, then Start, OK and Cancel in a row.
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(start_);
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto* v = new QVBoxLayout(this);
    v->addWidget(info_);
    v->addWidget(values_);
    v->addWidget(bar_);
    v->addLayout(buttons);
    setMinimumWidth(460);
    connect(start_, &QPushButton::clicked, this, [this] { Start(); });
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    // Cancel is wired to the overridden reject, the same one that Esc and the close box reach, so
    // the service hears about the cancel in every case.
    connect(cancel_, &QPushButton::clicked, this, &Measuring_Dialog::reject);
}

void Measuring_Dialog::Prepare_Run(bool ru, const std::string& title, const std::string& info, int progress_max) {
    russian_ = ru;
    setWindowTitle(Q(title));
    info_->setText(Q(info));
    start_->setText(Q(calib_text::Start(ru)));
    ok_->setText(Q(calib_text::OK(ru)));
    cancel_->setText(Q(calib_text::Cancel(ru)));
    start_->setEnabled(true);
    // OK starts disabled on each run, so the dialog can be accepted only after a measurement that
    // succeeded in this showing (Run_Done enables it).
    ok_->setEnabled(false);
    // progress_max comes from the subclass: Zero_Progress_Max or TDC_Progress_Max.
    bar_->setRange(0, progress_max);
    bar_->setValue(0);
}

void Measuring_Dialog::Begin_Run() {
    start_->setEnabled(false);
    ok_->setEnabled(false);
    info_->setText(Q(calib_text::Running(russian_)));
    bar_->setValue(0);
}

void Measuring_Dialog::Run_Done() {
    // The bar is filled here even if the last progress callback stopped short of the maximum.
    bar_->setValue(bar_->maximum());
    info_->setText(Q(calib_text::Done(russian_)));
    ok_->setEnabled(true);
    start_->setEnabled(true);
}

// The service is told first, so a measurement under way learns of the cancel before the dialog
// closes.
void Measuring_Dialog::reject() {
    Cancel_Service();
    QDialog::reject();
}

// --- zero -------------------------------------------------------------------

Zero_Calibrate_Dialog::Zero_Calibrate_Dialog(Zero_Calibration& service, QWidget* parent)
    : Measuring_Dialog("Form_ZeroCalibrate", "ProgressBar_ZeroClbr", parent), service_(service) {}

void Zero_Calibrate_Dialog::Prepare(bool ru, bool debug, const Zero_Values& values) {
    debug_ = debug;
    Prepare_Run(ru, calib_text::Zero_Window(ru), calib_text::Zero_Info(ru), Zero_Progress_Max);
    // The values line is filled in every time but shown only in debug mode.
    values_->setVisible(debug);
    values_->setText(Q(Zero_Values_Line(values)));
    // Cancel takes the initial focus, so Space pressed right after opening cancels the dialog
    // instead of starting a measurement.
    cancel_->setFocus();
}

void Zero_Calibrate_Dialog::Start() {
    // The language is read once here and used for every text set during this run.
    const bool ru = russian_;
    Begin_Run();
    // In debug mode the old values are replaced by "unknown" until a run succeeds.
    if (debug_) values_->setText(Q(calib_text::Unknown(ru)));
    // Start returns only when the measurement ends. While it runs, each progress position reaches
    // the bar through Show_Progress.
    switch (service_.Start([this](int pos) { Show_Progress(bar_, pos); })) {
        case Calibration_Outcome::Done:
            if (debug_) values_->setText(Q(Zero_Values_Line(service_.Current())));
            Run_Done();
            break;
        // On failure the bar returns to 0 and Start is enabled again for a retry, while OK stays
        // disabled from Begin_Run.
        case Calibration_Outcome::Failed:
            info_->setText(Q(calib_text::Failed(ru)));
            bar_->setValue(0);
            start_->setEnabled(true);
            break;
        // A cancel leaves the widgets as they are, because the dialog is already closing through
        // reject.
        case Calibration_Outcome::Cancelled: break;
    }
}

// --- TDC ----------------------------------------------------------------------

TDC_Calibrate_Dialog::TDC_Calibrate_Dialog(TDC_Calibration& service, QWidget* parent)
    : Measuring_Dialog("Form_TDCCalibrate", "ProgressBar_TDCClbr", parent), service_(service) {}

void TDC_Calibrate_Dialog::Prepare(bool ru, std::optional<std::pair<int32_t, int32_t>> stored) {
    Prepare_Run(ru, calib_text::TDC_Window(ru), calib_text::TDC_Info(ru), TDC_Progress_Max);
    // When the device gives no stored values, the line reads "unknown".
    values_->setText(stored ? Q(TDC_Values_Line(ru, stored->first, stored->second)) : Q(calib_text::Unknown(ru)));
    cancel_->setFocus();
}

void TDC_Calibrate_Dialog::Start() {
    const bool ru = russian_;
    Begin_Run();
    // After each pass the values line shows the rise and fall found so far, and either of them may
    // be absent.
    const auto pass = [this, ru](int pos, std::optional<int32_t> rise, std::optional<int32_t> fall) {
        values_->setText(Q(TDC_Values_Line(ru, rise, fall)));
        Show_Progress(bar_, pos);
    };
    switch (service_.Start(pass)) {
        case Calibration_Outcome::Done:
            values_->setText(Q(TDC_Values_Line(ru, service_.Rise(), service_.Fall())));
            Run_Done();
            break;
        case Calibration_Outcome::Failed:
            // Only Cancel remains: the device keeps its values.
            info_->setText(Q(calib_text::Failed(ru)));
            // The values from the passes are replaced by "unknown", so no half-finished result
            // stays on screen.
            values_->setText(Q(calib_text::Unknown(ru)));
            bar_->setValue(0);
            break;
        case Calibration_Outcome::Cancelled: break;
    }
}

// --- time ---------------------------------------------------------------------

Time_Calibrate_Dialog::Time_Calibrate_Dialog(Time_Calibration& service, QWidget* parent)
    : QDialog(parent), service_(service) {
    setObjectName(QStringLiteral("Form_TimeCalibrate"));
    setModal(true);
    // System menu only, fixed size.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    bar_ = new QSlider(Qt::Horizontal, this);
    bar_->setObjectName(QStringLiteral("TrackBar_PPM"));
    // Each step is 1 ppm, whether by arrow key or by page step, and tick marks are drawn every 50
    // ppm across the range.
    bar_->setRange(Time_PPM_Min, Time_PPM_Max);
    bar_->setSingleStep(1);
    bar_->setPageStep(1);
    bar_->setTickInterval(50);
    bar_->setTickPosition(QSlider::TicksAbove);
    bar_->setFocusPolicy(Qt::ClickFocus);  // no tab stop; arrow keys once clicked
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("Label_PPM"));
    guide_ = new QLabel(this);
    guide_->setObjectName(QStringLiteral("Label_Guide"));
    guide_->setWordWrap(true);
    guide_->setFixedWidth(400);
    ok_ = Make_Button(this, "Button_OK");
    cancel_ = Make_Button(this, "Button_Cancel");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(label_);
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto* v = new QVBoxLayout(this);
    v->addWidget(guide_);
    v->addWidget(bar_);
    v->addLayout(buttons);
    setMinimumWidth(420);
    // SetFixedSize locks the dialog to its layout's size hint, which matches the fixed-size window
    // hint above.
    v->setSizeConstraint(QLayout::SetFixedSize);
    // Every value change updates the label. The change is sent to the service only when it does
    // not come from Prepare loading the stored value.
    connect(bar_, &QSlider::valueChanged, this, [this](int pos) {
        label_->setText(Q(PPM_Text(russian_, pos)));
        if (!loading_) service_.Set(pos);
    });
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

void Time_Calibrate_Dialog::Prepare(bool ru, int time_ppm) {
    russian_ = ru;
    setWindowTitle(Q(calib_text::Time_Window(ru)));
    guide_->setText(Q(guide_text::Time_Calibrate(ru)));
    ok_->setText(Q(calib_text::OK(ru)));
    cancel_->setText(Q(calib_text::Cancel(ru)));
    // loading_ surrounds setValue so that the stored value is not sent back to the service as if
    // the user had moved the slider.
    loading_ = true;
    bar_->setValue(time_ppm);
    loading_ = false;
    // The label is set directly because setValue emits nothing when time_ppm equals the slider's
    // current value, and without this the label would keep its old language.
    label_->setText(Q(PPM_Text(ru, time_ppm)));
    cancel_->setFocus();
}

}  // namespace tovan
