/*
 * Adds an auto-set command to the main window: a tool button next to the "SpeedButton_Auto"
 * button, a Ctrl+A window shortcut, and a small modal note with a Cancel button. Both the button
 * and the key call Run. Run shows the note, runs the service, hides the note and then syncs the
 * window's controls. Rejecting the note asks the service to cancel. Install must run first, and
 * every other method does nothing until Install has found the Auto button.
 */
#include "gui/features/autoset_feature.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "gui/main_window.h"
#include "i18n/bench_texts.h"

namespace tovan {

Autoset_Feature::Autoset_Feature(Autoset_Service& service, Instrument& inst) : service_(service), inst_(inst) {}

void Autoset_Feature::Install(Main_Window& window) {
    auto_ = window.findChild<QWidget*>(QStringLiteral("SpeedButton_Auto"));
    // Without the Auto button nothing is created and window_ stays null. Apply_Language and Run
    // check window_ before they touch any widget.
    if (!auto_) return;
    window_ = &window;
    // Beside "Auto", in the last row of the trigger controls.
    button_ = new QToolButton(auto_->parentWidget());
    button_->setObjectName(QStringLiteral("SpeedButton_Autoset"));
    button_->setFont(auto_->font());
    // The x position is always 112 in the parent's coordinates, and Layout_Changed keeps that
    // value. Only the y position and the size follow the Auto button.
    button_->setGeometry(112, auto_->y(), auto_->width(), auto_->height());
    QObject::connect(button_, &QToolButton::clicked, &window, [this] { Run(); });
    button_->show();

    // The key, wherever the window's focus is.
    action_ = new QAction(&window);
    action_->setObjectName(QStringLiteral("Action_Autoset"));
    action_->setShortcut(QKeySequence(QStringLiteral("Ctrl+A")));
    action_->setShortcutContext(Qt::WindowShortcut);
    window.addAction(action_);
    QObject::connect(action_, &QAction::triggered, &window, [this] { Run(); });

    note_ = new QDialog(&window);
    note_->setObjectName(QStringLiteral("Form_Autoset"));
    note_->setModal(true);
    note_text_ = new QLabel(note_);
    cancel_ = new QPushButton(note_);
    cancel_->setObjectName(QStringLiteral("Button_Cancel"));
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(cancel_);
    row->addStretch();
    auto* box = new QVBoxLayout(note_);
    box->addWidget(note_text_);
    box->addLayout(row);
    QObject::connect(cancel_, &QPushButton::clicked, note_, &QDialog::reject);
    // Cancel, Esc and the close box: the service stops at its next look.
    QObject::connect(note_, &QDialog::rejected, note_, [this] { service_.Cancel(); });
}

void Autoset_Feature::Apply_Language(bool ru) {
    if (!window_) return;
    button_->setText(QString::fromUtf8(autoset_text::Button(ru)));
    button_->setToolTip(QString::fromUtf8(autoset_text::Tip(ru)));
    action_->setText(QString::fromUtf8(autoset_text::Title(ru)));
    note_->setWindowTitle(QString::fromUtf8(autoset_text::Title(ru)));
    note_text_->setText(QString::fromUtf8(autoset_text::Working(ru)));
    note_text_->setToolTip(QString::fromUtf8(autoset_text::Tip(ru)));
    cancel_->setText(QString::fromUtf8(autoset_text::Cancel(ru)));
    cancel_->setToolTip(QString::fromUtf8(autoset_text::Tip_Cancel(ru)));
}

void Autoset_Feature::Layout_Changed() {
    if (button_) button_->move(112, auto_->y());
}

void Autoset_Feature::Run() {
    // running_ makes any call that arrives while a run is under way return at once, so the service
    // is never started twice over itself.
    if (!window_ || running_) return;
    running_ = true;
    Main_Window::Busy_Scope busy(*window_);
    // The texts are set again from the current language before each showing, so the note follows a
    // language change made after Install.
    Apply_Language(inst_.Settings.Russian);
    note_->adjustSize();
    // Centres the note on the window. For example, with the window centre at (500, 400) and a
    // 200×80 note whose rect centre is (99, 39), the note moves to (401, 361).
    note_->move(window_->geometry().center() - note_->rect().center());
    note_->show();
    // This call returns only when the service has finished or has seen the cancel, so the note is
    // visible for exactly that span.
    service_.Run();
    note_->hide();
    // The controls are synced after the note is hidden, so the panel shows whatever settings the
    // service left, including settings it restored after a cancel.
    window_->Sync_Controls();
    running_ = false;
}

}  // namespace tovan
