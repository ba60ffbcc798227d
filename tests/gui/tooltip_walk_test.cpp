// Every control a user works, in the main window and in every dialog the
// menus open, has a tooltip in the language chosen from the Language menu:
// the walk takes every visible widget that takes input (buttons, check and
// radio boxes, scroll bars and sliders, fields, spin and combo boxes, text
// areas), whoever built it, and fails on one without a tooltip or with one
// in the other language. The tooltips name the key that does the same.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <set>

#include "app_test_support.h"
#include "i18n/all_texts.h"

namespace tovan::test {
namespace {

bool Tip_Has_Cyrillic(const QString& s) {
    for (QChar c : s)
        if (c.unicode() >= 0x0400 && c.unicode() <= 0x04FF) return true;
    return false;
}

bool Tip_Takes_Input(const QWidget* w) {
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QAbstractSlider*>(w) ||
           qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractScrollArea*>(w);
}

// Qt's own parts of a control ("qt_spinbox_lineedit", a text area's
// scroll bars) belong to the control.
bool Tip_Qt_Part(const QWidget* w, const QWidget* top) {
    for (const QWidget* p = w; p && p != top; p = p->parentWidget())
        if (p->objectName().startsWith(QLatin1String("qt_"))) return true;
    return false;
}

struct Tip_Seen {
    QString where;
    QString tip;
};

// The visible input controls of one window (not those of the windows in
// front of it); returns how many.
int Tip_Collect(QWidget* top, std::vector<Tip_Seen>& out) {
    int n = 0;
    for (QWidget* w : top->findChildren<QWidget*>()) {
        if (w->window() != top || !w->isVisible() || !Tip_Takes_Input(w) || Tip_Qt_Part(w, top)) continue;
        QString name = w->objectName();
        if (name.isEmpty() && w->parentWidget()) name = w->parentWidget()->objectName() + QStringLiteral("/?");
        out.push_back({top->objectName() + QLatin1Char('/') + name, w->toolTip()});
        ++n;
    }
    return n;
}

class Tooltip_Walk : public App_Session, public ::testing::WithParamInterface<bool> {};

TEST_P(Tooltip_Walk, EveryControlOfEveryWindowHasOneInTheLanguage) {
    const bool ru = GetParam();
    // Started in the other language (every dialog on offer), switched by
    // the Language menu.
    Start(Backend::Virtual,
          ru ? "[Common]\nRussian=0\n[System]\nTDC_Clbr=1\n" : "[Common]\nRussian=1\n[System]\nTDC_Clbr=1\n");
    app->Window().findChild<QAction*>(ru ? QStringLiteral("Menu_Russian") : QStringLiteral("Menu_English"))->trigger();
    ASSERT_EQ(app->Inst().Settings.Russian, ru);
    ASSERT_TRUE(Wait_For([&] { return State().FPGA_OK.load(); }));
    prompts.unscripted_answer = Prompt_Answer::Yes;  // the recorder's offer: it opens
    // The measurement table, hidden at first, is shown so that its controls are walked too.
    QAction* measure_table = app->Window().findChild<QAction*>(QStringLiteral("Menu_Measure_Table"));
    ASSERT_NE(measure_table, nullptr);
    measure_table->trigger();

    std::vector<Tip_Seen> seen;
    EXPECT_GE(Tip_Collect(&app->Window(), seen), 60);

    std::vector<QAction*> openers;
    for (QMenu* m : app->Window().findChildren<QMenu*>())
        for (QAction* a : m->actions())
            if (!a->isSeparator() && !a->menu() && a->isVisible() && a->text().endsWith(QStringLiteral("...")) &&
                std::find(openers.begin(), openers.end(), a) == openers.end())
                openers.push_back(a);
    std::set<QString> dialogs;
    QTimer closer;
    closer.setInterval(0);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible()) return;
        dialogs.insert(d->objectName());
        EXPECT_GT(Tip_Collect(d, seen), 0) << d->objectName().toStdString();
        d->reject();
    });
    closer.start();
    for (QAction* a : openers) {
        SCOPED_TRACE(a->objectName().toStdString());
        a->trigger();
        QCoreApplication::processEvents();
    }
    closer.stop();
    for (const char* form : {"Form_TrigSet", "Form_GeneratorSet", "Form_FFTSet", "Form_ColorSet", "AboutBox",
                             "Form_Recorder", "Form_ZeroCalibrate", "Form_TDCCalibrate", "Form_TimeCalibrate"})
        EXPECT_EQ(dialogs.count(QString::fromLatin1(form)), 1u) << form << " was not reached";

    for (const Tip_Seen& s : seen) {
        SCOPED_TRACE(s.where.toStdString());
        EXPECT_FALSE(s.tip.isEmpty()) << "no tooltip";
        if (s.tip.isEmpty()) continue;
        if (ru) {
            EXPECT_TRUE(Tip_Has_Cyrillic(s.tip)) << "not Russian: " << s.tip.toStdString();
        } else {
            EXPECT_FALSE(Tip_Has_Cyrillic(s.tip)) << "not English: " << s.tip.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Gui, Tooltip_Walk, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Russian" : "English"; });

class Tooltip_Keys : public App_Session {
protected:
    QString Tip(const char* name) {
        auto* w = app->Window().findChild<QWidget*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w ? w->toolTip() : QString();
    }
};

// Where a key does the same as the control, the tooltip names it: the
// keyboard control's keys and the menu items' shortcuts.
TEST_F(Tooltip_Keys, NameTheKeyThatDoesTheSame) {
    Start(Backend::Virtual);
    const struct {
        const char* control;
        const char* ends_with;
    } cases[] = {
        {"SpeedButton_Run", " (Space)"},
        {"SpeedButton_Sngl", " (Enter)"},
        {"SpeedButton_1mS", " (Left and Right arrow keys)"},
        {"SpeedButton_50nS", " (Left and Right arrow keys)"},
        {"SpeedButton_1V", " (Up and Down arrow keys)"},
        {"SpeedButton_Trigger", " (Ctrl+T)"},
    };
    for (const auto& c : cases) {
        const QString tip = Tip(c.control);
        EXPECT_TRUE(tip.endsWith(QLatin1String(c.ends_with))) << c.control << ": " << tip.toStdString();
        EXPECT_GT(tip.size(), static_cast<qsizetype>(std::strlen(c.ends_with)) + 5) << c.control;
    }
    // A dialog's Cancel is Esc.
    QString cancel;
    QTimer::singleShot(0, &app->Window(), [&] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        cancel = d->findChild<QWidget*>(QStringLiteral("Button_Cancel"))->toolTip();
        d->reject();
    });
    app->Window().findChild<QAction*>(QStringLiteral("Menu_Trigger"))->trigger();
    EXPECT_TRUE(cancel.endsWith(QLatin1String(" (Esc)"))) << cancel.toStdString();
}

// The language menu rewrites the tooltips; one that a control set for
// itself stays.
TEST_F(Tooltip_Keys, FollowTheLanguageAndLeaveAControlsOwn) {
    Start(Backend::Virtual);
    const QString english = Tip("SpeedButton_Run");
    app->Window().findChild<QWidget*>(QStringLiteral("SpeedButton_Auto"))->setToolTip(QStringLiteral("its own"));
    app->Window().findChild<QAction*>(QStringLiteral("Menu_Russian"))->trigger();
    EXPECT_NE(Tip("SpeedButton_Run"), english);
    EXPECT_TRUE(Tip_Has_Cyrillic(Tip("SpeedButton_Run")));
    EXPECT_EQ(Tip("SpeedButton_Auto"), QStringLiteral("its own"));
    app->Window().findChild<QAction*>(QStringLiteral("Menu_English"))->trigger();
    EXPECT_EQ(Tip("SpeedButton_Run"), english);
}

}  // namespace
}  // namespace tovan::test
