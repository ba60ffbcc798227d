// The Qt message box speaks the interface language on its buttons too.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include "gui/features/qt_language_feature.h"
#include "gui/qt_prompts.h"

namespace tovan::test {
namespace {

struct Button_Case {
    const char* name;
    bool russian;
    Prompt_Buttons buttons;
    std::vector<QString> texts;
};

class Qt_Prompt_Buttons : public ::testing::TestWithParam<Button_Case> {};

// The language comes only from the callable given to Set_Language, which here returns the case's
// flag. The box's button labels are therefore the case's language and nothing else.
TEST_P(Qt_Prompt_Buttons, CarryTheLanguageOfTheMoment) {
    const auto& c = GetParam();
    Qt_Prompts prompts;
    prompts.Set_Language([&c] { return c.russian; });
    std::vector<QString> seen;
    // Read the buttons once the box is up, then close it.
    QTimer::singleShot(0, [&seen] {
        // The zero-delay timer fires only once an event loop turns, so the lambda expects the
        // message box to be up as the active modal widget by then.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        for (QAbstractButton* b : box->buttons()) seen.push_back(b->text());
        // Closing the box ends its modal wait so that Message_Box returns. Without it the test
        // would stay blocked in the call below.
        box->done(0);
    });
    prompts.Message_Box("t", "x", Prompt_Icon::Information, c.buttons);
    // Button order follows the platform's layout, so both sides are compared sorted. Each case's
    // texts are written in sorted order: "No" before "Yes", and "Да" (U+0414) before "Нет"
    // (U+041D).
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, c.texts);
}

// Each test instance is named by the case's name field, as PrintTo does for the other suites.
INSTANTIATE_TEST_SUITE_P(
    Gui, Qt_Prompt_Buttons,
    ::testing::Values(Button_Case{"RussianYesNo", true, Prompt_Buttons::Yes_No,
                                  {QString::fromUtf8("Да"), QString::fromUtf8("Нет")}},
                      Button_Case{"EnglishYesNo", false, Prompt_Buttons::Yes_No,
                                  {QStringLiteral("No"), QStringLiteral("Yes")}},
                      Button_Case{"RussianOk", true, Prompt_Buttons::Ok, {QStringLiteral("OK")}}),
    [](const auto& tp) { return std::string(tp.param.name); });

// What a message box showed, read while it is up.
struct Shown_Box {
    QSize size;
    // The button box's rectangle in the box's own coordinates, so it can be checked against
    // box->rect().
    QRect buttons;  // the buttons' area, in the box
    QString text;
    QString details;
    QString details_button;
    // Read after a click, which toggles the details area open and changes the label.
    QString details_button_open;  // once pressed
    // Set only when the box's width and height are within the screen's available area and the
    // button rectangle lies inside the box.
    bool fits = false;  // box and buttons on the screen
};

// Shows one warning box with an Ok button for the given text and language, and returns what the
// box showed while it was up.
Shown_Box Show_Box(const std::string& text, bool russian) {
    Qt_Prompts prompts;
    prompts.Set_Language([russian] { return russian; });
    Shown_Box seen;
    QTimer::singleShot(0, [&seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seen.size = box->size();
        seen.text = box->text();
        seen.details = box->detailedText();
        auto* buttons = box->findChild<QDialogButtonBox*>();
        ASSERT_NE(buttons, nullptr);
        seen.buttons = QRect(buttons->mapTo(box, QPoint(0, 0)), buttons->size());
        // The available geometry is the screen without the areas the desktop reserves, such as
        // panels, so "fits" is measured against the usable space.
        const QRect screen = box->screen()->availableGeometry();
        seen.fits = seen.size.width() <= screen.width() && seen.size.height() <= screen.height() &&
                    box->rect().contains(seen.buttons);
        for (QAbstractButton* b : box->buttons()) {
            // The details toggle is taken to be the ActionRole button. With no such button, as in
            // the short case, both details labels stay empty, which matches that case's ""
            // expectations.
            if (box->buttonRole(b) != QMessageBox::ActionRole) continue;
            seen.details_button = b->text();
            b->click();
            seen.details_button_open = b->text();
        }
        box->done(0);
    });
    // The call blocks until the timer's lambda calls done(0), so seen is filled before it returns.
    prompts.Message_Box("File", text, Prompt_Icon::Warning, Prompt_Buttons::Ok);
    return seen;
}

// A long path (a hand-made one, or many folders deep) never makes the box
// outgrow the screen: each long line is elided in the middle, and the
// whole text is in the details area, whose button speaks the language.
TEST(Qt_Message_Box, LongPathsAreElidedAndKeptWhole) {
    // One line of about 100000 characters, far wider than any screen.
    const std::string deep = "/data/" + std::string(100000, 'a') + "/end.tvd";
    std::string many_lines;
    // 2000 lines ending in CRLF, far taller than any screen. The last line is the message itself.
    for (int i = 0; i < 2000; ++i) many_lines += "/data/line" + std::to_string(i) + "\r\n";
    const struct {
        const char* name;
        std::string text;
        bool russian;
        bool elided;
        const char* details_button;
        const char* details_button_open;
    } cases[] = {
        {"short", "/data/a.tvd\r\nFile not found.", false, false, "", ""},
        {"100000 characters", deep + "\r\nFile not found.", false, true, "Show Details...", "Hide Details..."},
        {"100000 characters, Russian", deep + "\r\nФайл не найден.", true, true, "Подробнее...",
         "Скрыть подробности..."},
        {"2000 lines", many_lines + "File not found.", false, true, "Show Details...", "Hide Details..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Shown_Box box = Show_Box(c.text, c.russian);
        EXPECT_TRUE(box.fits) << box.size.width() << " x " << box.size.height();
        QString whole = QString::fromStdString(c.text);
        // The box is expected to show the text with CRLF turned into LF. Both the short text and
        // the details are compared in that form.
        whole.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        if (!c.elided) {
            EXPECT_EQ(box.text, whole);
            EXPECT_TRUE(box.details.isEmpty());
            continue;
        }
        // The shown text must be cut down, for example to under 2000 characters for an input of
        // more than 2000 lines.
        EXPECT_LT(box.text.size(), 2000);
        EXPECT_TRUE(box.text.startsWith(QStringLiteral("/data/"))) << box.text.left(100).toStdString();
        // U+2026 is the ellipsis that marks where the middle was taken out.
        EXPECT_TRUE(box.text.contains(QChar(0x2026)));
        // section('\n', -1) is the last line, here "File not found.", which must survive the
        // elision.
        EXPECT_TRUE(box.text.endsWith(whole.section(QLatin1Char('\n'), -1)));
        EXPECT_TRUE(box.details == whole) << box.details.left(100).toStdString();
        EXPECT_EQ(box.details_button.toStdString(), c.details_button);
        EXPECT_EQ(box.details_button_open.toStdString(), c.details_button_open);
    }
}

// The file dialog gets the request's title, folder, filters and default
// extension; a name typed without extension gets it, Cancel gives nothing.
TEST(Qt_File_Dialog, CarriesTheRequest) {
    QTemporaryDir dir;
    Qt_Prompts prompts;
    File_Dialog_Request r;
    r.save = true;
    r.title = "Save";
    r.initial_dir = dir.path().toStdString();
    // The extension is given with its dot; the dialog's default suffix is expected without it
    // ("tvd").
    r.default_ext = ".tvd";
    // Each "description|pattern" pair becomes one name filter made of the description alone, as
    // the check after the call shows.
    r.filter = "Tovan1 Data File (*.tvd)|*.tvd|All Files (*.*)|*.*";
    r.file_name = "scope.tvd";
    QStringList filters;
    QString title, suffix, proposed;
    bool save_mode = false;
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        filters = dlg->nameFilters();
        title = dlg->windowTitle();
        suffix = dlg->defaultSuffix();
        save_mode = dlg->acceptMode() == QFileDialog::AcceptSave;
        // value(0) gives an empty string when nothing is selected. The proposal is expected to be
        // file_name inside initial_dir.
        proposed = dlg->selectedFiles().value(0);
        // A name typed without an extension, so the result should come back as "run1.tvd".
        dlg->selectFile(dir.filePath(QStringLiteral("run1")));
        QMetaObject::invokeMethod(dlg, "accept");
    });
    const std::optional<std::string> chosen = prompts.File_Dialog(r);
    EXPECT_EQ(filters, (QStringList{QStringLiteral("Tovan1 Data File (*.tvd)"), QStringLiteral("All Files (*.*)")}));
    EXPECT_EQ(title, QStringLiteral("Save"));
    EXPECT_EQ(suffix, QStringLiteral("tvd"));
    EXPECT_TRUE(save_mode);
    EXPECT_EQ(proposed, dir.filePath(QStringLiteral("scope.tvd")));
    EXPECT_EQ(chosen, std::optional<std::string>(dir.filePath(QStringLiteral("run1.tvd")).toStdString()));

    // If no file dialog is active, nothing is rejected. A rejected dialog gives an empty optional.
    QTimer::singleShot(0, [] {
        if (auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) dlg->reject();
    });
    r.save = false;
    // This time the dialog is in open mode, and Cancel must yield no name.
    EXPECT_FALSE(prompts.File_Dialog(r));
}

// In Russian the file dialog's own buttons are Russian too.
TEST(Qt_File_Dialog, ButtonsFollowTheLanguage) {
    Qt_Language_Feature language;
    language.Apply_Language(true);
    // Without Qt's own Russian translation the dialog's buttons cannot be Russian, so the test is
    // skipped rather than failed.
    if (!language.Translated()) GTEST_SKIP() << "Qt's Russian translation is not installed";
    Qt_Prompts prompts;
    QStringList texts;
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        for (QAbstractButton* b : dlg->findChild<QDialogButtonBox*>()->buttons()) texts << b->text();
        dlg->reject();
    });
    File_Dialog_Request r;
    r.save = true;
    prompts.File_Dialog(r);
    // A save dialog is expected to offer two buttons, the accept button and Cancel.
    ASSERT_EQ(texts.size(), 2);
    for (const QString& t : texts) {
        bool cyrillic = false;
        // U+0400 to U+04FF is the Unicode Cyrillic block. One such character in a label is enough.
        for (QChar c : t) cyrillic |= c.unicode() >= 0x0400 && c.unicode() <= 0x04FF;
        EXPECT_TRUE(cyrillic) << t.toStdString();
    }
    // Back to English, after which no translation is expected to be loaded. This keeps later tests
    // in the same process from seeing Russian.
    language.Apply_Language(false);
    EXPECT_FALSE(language.Translated());
}

}  // namespace
}  // namespace tovan::test
