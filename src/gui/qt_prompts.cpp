#include "gui/qt_prompts.h"

#include <algorithm>

#include "gui/native_path.h"
#include "i18n/window_texts.h"

#include <QColorDialog>
#include <QEvent>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <QTextOption>
#include <QUrl>

namespace tovan {

namespace {

// Shortens a message so that its box fits the screen: each line wider than
// `width` pixels is elided in the middle (a path keeps its start and its
// file name), and of more than `max_lines` lines the first and the last
// ones are kept around an elided line. True when anything was left out.
bool Fit_Message(QString& text, const QFontMetrics& fm, int width, int max_lines) {
    QStringList lines = text.split(QLatin1Char('\n'));
    bool cut = false;
    if (lines.size() > max_lines) {
        const qsizetype head = max_lines / 2, tail = max_lines - head - 1;
        lines = lines.mid(0, head) + QStringList{QString(QChar(0x2026))} + lines.mid(lines.size() - tail);
        cut = true;
    }
    for (QString& line : lines) {
        // Measuring a very long line costs: one of more characters than
        // four times the width in pixels is cut to its two ends first.
        if (line.size() > 4 * width) {
            line = line.left(2 * width) + QChar(0x2026) + line.right(2 * width);
            cut = true;
        }
        if (fm.horizontalAdvance(line) <= width) continue;
        line = fm.elidedText(line, Qt::ElideMiddle, width);
        cut = true;
    }
    if (cut) text = lines.join(QLatin1Char('\n'));
    return cut;
}

// Words the details button in the interface language, as the details
// area opens and closes.
class Details_Caption final : public QObject {
public:
    Details_Caption(QPushButton* button, bool russian) : button_(button), russian_(russian) { Name(false); }
    bool eventFilter(QObject* watched, QEvent* ev) override {
        if (ev->type() == QEvent::Show || ev->type() == QEvent::Hide) Name(ev->type() == QEvent::Show);
        return QObject::eventFilter(watched, ev);
    }

private:
    void Name(bool open) {
        if (!button_) return;
        button_->setText(QString::fromUtf8(
            (open ? window_text::Button_Hide_Details : window_text::Button_Show_Details)(russian_)));
    }
    QPushButton* button_;
    bool russian_;
};

}  // namespace

Prompt_Answer Qt_Prompts::Message_Box(const std::string& title, const std::string& text, Prompt_Icon icon,
                                      Prompt_Buttons buttons) {
    return Show_Box(title, text, {}, icon, buttons);
}

Prompt_Answer Qt_Prompts::Guided_Message_Box(const std::string& title, const std::string& text,
                                             const std::string& guidance, Prompt_Icon icon, Prompt_Buttons buttons) {
    return Show_Box(title, text, guidance, icon, buttons);
}

Prompt_Answer Qt_Prompts::Show_Box(const std::string& title, const std::string& text, const std::string& guidance,
                                   Prompt_Icon icon, Prompt_Buttons buttons) {
    QString body = QString::fromStdString(text);
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QMessageBox box(parent_.data());
    box.setWindowTitle(QString::fromStdString(title));
    box.setTextFormat(Qt::PlainText);  // paths and messages are never markup
    switch (icon) {
    case Prompt_Icon::Information: box.setIcon(QMessageBox::Information); break;
    case Prompt_Icon::Warning: box.setIcon(QMessageBox::Warning); break;
    case Prompt_Icon::Error: box.setIcon(QMessageBox::Critical); break;
    case Prompt_Icon::Question: box.setIcon(QMessageBox::Question); break;
    }
    const bool ru = lang_russian_ && lang_russian_();
    // A long path (or many lines) is shown shortened, so that the box and
    // its buttons stay on the screen; the whole text is in the details
    // area, where it can be read and selected.
    const QScreen* screen = parent_ ? parent_->screen() : QGuiApplication::primaryScreen();
    const QSize room = screen ? screen->availableGeometry().size() : QSize(800, 600);
    const QFontMetrics fm(box.font());
    const int width = std::max(200, std::min(fm.averageCharWidth() * 80, room.width() / 2));
    const int max_lines = std::max(3, std::min(24, room.height() / 2 / std::max(1, fm.lineSpacing())));
    QString shown = body;
    QPushButton* details = nullptr;
    if (Fit_Message(shown, fm, width, max_lines)) {
        box.setDetailedText(body);
        // The details button is the box's one push button so far (its
        // answers come later).
        details = box.findChild<QPushButton*>();
    }
    box.setText(shown);
    if (!guidance.empty()) {
        QString more = QString::fromStdString(guidance);
        more.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        box.setInformativeText(more);
    }
    auto caption = [&box](QMessageBox::StandardButton b, const Text_Pair& t, bool r) {
        if (QAbstractButton* button = box.button(b)) button->setText(QString::fromUtf8(t(r)));
    };
    if (buttons == Prompt_Buttons::Yes_No) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        caption(QMessageBox::Yes, window_text::Button_Yes, ru);
        caption(QMessageBox::No, window_text::Button_No, ru);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
        caption(QMessageBox::Ok, window_text::Button_OK, ru);
    }
    // The box words this button itself whenever it lays itself out again
    // or the button is pressed: ours is set last, and again whenever the
    // details area opens or closes.
    Details_Caption details_caption(details, ru);
    if (details) {
        if (auto* area = box.findChild<QTextEdit*>()) {
            area->installEventFilter(&details_caption);
            // A path is one long word: looking for word boundaries in a line
            // of 100,000 characters takes the layout seconds.
            area->setWordWrapMode(QTextOption::WrapAnywhere);
        }
    }
    const int answer = box.exec();
    if (buttons == Prompt_Buttons::Yes_No) return answer == QMessageBox::Yes ? Prompt_Answer::Yes : Prompt_Answer::No;
    return Prompt_Answer::Ok;
}

// "Description (*.x)|*.x|..." becomes Qt's "Description (*.x);;...": the
// pattern Qt uses is the one in the description's parentheses.
static QStringList Qt_Name_Filters(const std::string& filter) {
    const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString d = parts[i];
        if (!d.contains(QLatin1Char('('))) d += QStringLiteral(" (") + parts[i + 1] + QLatin1Char(')');
        out << d;
    }
    return out;
}

std::optional<std::string> Qt_Prompts::File_Dialog(const File_Dialog_Request& r) {
    QFileDialog dlg(parent_.data(), QString::fromStdString(r.title), Path_Text(r.initial_dir));
    dlg.setAcceptMode(r.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(r.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dlg.setNameFilters(Qt_Name_Filters(r.filter));
    QString ext = QString::fromStdString(r.default_ext);
    if (ext.startsWith(QLatin1Char('.'))) ext.remove(0, 1);
    dlg.setDefaultSuffix(ext);
    if (!r.file_name.empty() && r.file_name.front() != '*') dlg.selectFile(Path_Text(r.file_name));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::nullopt;
    return Native_Path(dlg.selectedFiles().front());
}

std::optional<uint32_t> Qt_Prompts::Pick_Color() {
    const QColor start = last_picked_.isValid() ? last_picked_ : QColor(Qt::white);
    const QColor c = QColorDialog::getColor(start, parent_.data());
    if (!c.isValid()) return std::nullopt;
    last_picked_ = c;
    return static_cast<uint32_t>(c.red()) | (static_cast<uint32_t>(c.green()) << 8) |
           (static_cast<uint32_t>(c.blue()) << 16);
}

bool Qt_Prompts::Open_Document(const std::string& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(Path_Text(path)));
}

}  // namespace tovan
