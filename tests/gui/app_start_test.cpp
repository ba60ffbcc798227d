// The application's start and close around the settings file: the
// language of a first start, and the message when the file cannot be
// written.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <optional>

#include "app_test_support.h"

namespace tovan::test {
namespace {

// Sets the locale variables for one test and puts them back afterwards.
class Locale_Env {
public:
    explicit Locale_Env(const char* lc_all) {
        for (const char* v : Vars) {
            saved_.push_back(qEnvironmentVariableIsSet(v) ? std::optional<QByteArray>(qgetenv(v)) : std::nullopt);
            qunsetenv(v);
        }
        qputenv("LC_ALL", lc_all);
    }
    ~Locale_Env() {
        for (size_t i = 0; i < std::size(Vars); ++i) {
            if (saved_[i])
                qputenv(Vars[i], *saved_[i]);
            else
                qunsetenv(Vars[i]);
        }
    }

private:
    static constexpr const char* Vars[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::vector<std::optional<QByteArray>> saved_;
};

// The settings file's kinds that cannot be read: the file's own language
// is unknown, so the locale decides as at a first start.
enum class Unread { No, Too_Large, Folder };

struct Language_Case {
    const char* locale;
    const char* ini;  // null: no settings file
    bool russian;
    Unread unread = Unread::No;
};

// Puts the case's settings file in place.
void Make_Ini(const QString& ini, const char* text, Unread unread) {
    if (unread == Unread::Folder) {
        ASSERT_TRUE(QDir().mkpath(ini));
        return;
    }
    if (!text) return;
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    // Over the size any settings file has: not read at all.
    if (unread == Unread::Too_Large) f.write(QByteArray(1 << 20, ';'));
}

TEST(App_Start, LanguageOfTheFirstStartFollowsTheLocale) {
    const Language_Case cases[] = {
        {"ru_RU.UTF-8", nullptr, true},
        {"en_US.UTF-8", nullptr, false},
        {"C", nullptr, false},
        {"ru_RU.UTF-8", "[Common]\nRussian=0\n", false},
        {"en_US.UTF-8", "[Common]\nRussian=1\n", true},
        // A file without the key: the window's initial state.
        {"en_US.UTF-8", "[Scope]\n1mS=1\n", true},
        // A file that cannot be read: its language is not known.
        {"C", "[Common]\nRussian=0\n", false, Unread::Too_Large},
        {"en_US.UTF-8", "[Common]\nRussian=1\n", false, Unread::Too_Large},
        {"ru_RU.UTF-8", "[Common]\nRussian=0\n", true, Unread::Too_Large},
        {"C", nullptr, false, Unread::Folder},
        {"ru_RU.UTF-8", nullptr, true, Unread::Folder},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("tovan1.ini"));
        Make_Ini(ini, c.ini, c.unread);
        Locale_Env env(c.locale);
        Scripted_Prompts prompts;
        App app({QStringLiteral("tovan1"), QStringLiteral("--demo"), QStringLiteral("--ini"), ini}, App_Env{&prompts, {}, {}, {}, {}});
        EXPECT_EQ(app.Inst().Settings.Russian, c.russian) << c.locale << " / " << (c.ini ? c.ini : "no file");
    }
}

class App_Start_Close : public App_Session {};

// The start-up message about a settings file that could not be read comes
// in the locale's language, whatever the file would have said.
TEST_F(App_Start_Close, UnreadableFileIsToldInTheLocalesLanguage) {
    const struct {
        const char* locale;
        const char* lead;
    } cases[] = {
        {"C", "The settings file was not read: "},
        {"ru_RU.UTF-8", "Файл настроек не прочитан: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        if (app) app->Shutdown();
        app.reset();
        QFile::remove(Ini());
        Make_Ini(Ini(), "[Common]\nRussian=0\n", Unread::Too_Large);
        Locale_Env env(c.locale);
        prompts.shown.clear();
        Start(Backend::Virtual, nullptr);
        ASSERT_FALSE(prompts.shown.empty());
        EXPECT_EQ(prompts.shown[0].text.rfind(c.lead, 0), 0u) << prompts.shown[0].text;
    }
}

TEST_F(App_Start_Close, SaveFailureOnCloseSaysWhatFailed) {
    // A folder that does not exist: the file cannot be created.
    ini_path = dir.filePath(QStringLiteral("missing/tovan1.ini"));
    const QString ini = ini_path;
    for (const bool ru : {false, true}) {
        Locale_Env env(ru ? "ru_RU.UTF-8" : "C");
        prompts.shown.clear();
        Start(Backend::Virtual, nullptr);
        app->Window().close();
        app->Shutdown();
        ASSERT_EQ(prompts.shown.size(), 1u);
        const std::string& text = prompts.shown[0].text;
        const std::string lead = ru ? "Не удалось сохранить настройки: " : "Settings could not be saved: ";
        EXPECT_EQ(text.rfind(lead, 0), 0u) << text;
        EXPECT_NE(text.find(ini.toStdString()), std::string::npos) << text;
        EXPECT_EQ(prompts.shown[0].icon, Prompt_Icon::Error);
    }
}

}  // namespace
}  // namespace tovan::test
