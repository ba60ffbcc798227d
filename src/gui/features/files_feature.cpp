/*
 * Adds file commands to the File menu, placed before "Exit", together with an Export submenu. Each
 * command runs one Files_Service call inside a busy scope and then syncs the window's controls.
 * The window also accepts a drop of exactly one local file and opens it through the same service.
 * Install must run first, because Apply_Language and the event filter rely on window_ and
 * actions_, which Install fills.
 */
#include "gui/features/files_feature.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

#include "gui/main_window.h"
#include "gui/native_path.h"
#include "i18n/captions.h"
#include "i18n/files_texts.h"

namespace tovan {
namespace {

// The local file of a drag, when it carries exactly one.
QString Dropped_File(const QMimeData* mime) {
    // A null mime, no URLs, more than one URL, or a URL that is not a local file all give an empty
    // string, which the callers take as "not a file drop".
    if (!mime || !mime->hasUrls()) return {};
    const QList<QUrl> urls = mime->urls();
    if (urls.size() != 1 || !urls.front().isLocalFile()) return {};
    return urls.front().toLocalFile();
}

}  // namespace

// Inserts the action before `before`, or at the end when `before` is null. The action is recorded
// in actions_ so that Apply_Language and the menu's re-enabling can reach it.
QAction* Files_Feature::Add(QMenu* menu, QAction* before, const char* name, std::function<void(Files_Service&)> command) {
    auto* a = new QAction(window_);
    a->setObjectName(QString::fromLatin1(name));
    menu->insertAction(before, a);
    // The command is moved into the lambda. On each trigger the busy scope is held for the call,
    // and the controls are synced afterwards.
    QObject::connect(a, &QAction::triggered, window_, [this, command = std::move(command)] {
        Main_Window::Busy_Scope busy(*window_);
        command(service_);
        window_->Sync_Controls();
    });
    actions_.push_back(a);
    return a;
}

void Files_Feature::Install(Main_Window& window) {
    window_ = &window;
    auto* file = window.findChild<QMenu*>(QStringLiteral("Menu_File"));
    if (!file) return;
    // If no "Menu_Exit" exists, exit is null and every insert below appends to the end of the
    // menu.
    QAction* exit = window.findChild<QAction*>(QStringLiteral("Menu_Exit"));
    Add(file, exit, "Menu_Open", [](Files_Service& f) { f.Open_Data(); })->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
    Add(file, exit, "Menu_Open_Settings", [](Files_Service& f) { f.Open_Settings(); });
    file->insertSeparator(exit);
    Add(file, exit, "Menu_Save_As", [](Files_Service& f) { f.Save_Data(); })->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    Add(file, exit, "Menu_Save_Settings_As", [](Files_Service& f) { f.Save_Settings_As(); });
    file->insertSeparator(exit);
    export_ = new QMenu(&window);
    export_->setObjectName(QStringLiteral("Menu_Export"));
    file->insertMenu(exit, export_);
    Add(export_, nullptr, "Menu_Image", [](Files_Service& f) { f.Export_Image(); });
    Add(export_, nullptr, "Menu_Text", [](Files_Service& f) { f.Export_Text(); });
    Add(export_, nullptr, "Menu_Row_Binary", [](Files_Service& f) { f.Export_Row_Binary(); });
    // The CSV action is kept separately because its text comes from files_text, not from the
    // caption table.
    csv_ = Add(export_, nullptr, "Menu_CSV", [](Files_Service& f) { f.Export_CSV(); });
    QAction* exit_separator = file->insertSeparator(exit);
    exit_separator->setObjectName(QStringLiteral("Menu_Exit_Separator"));

    // The menu shows the data commands disabled while a run is in progress;
    // once it closes they are enabled again, so that their shortcuts work
    // after a stop (the commands themselves do nothing while running).
    QObject::connect(file, &QMenu::aboutToHide, window_, [this] {
        for (QAction* a : actions_) a->setEnabled(true);
        if (export_) export_->menuAction()->setEnabled(true);
    });

    // The window accepts drops, and this feature's eventFilter handles DragEnter and Drop on the
    // window itself.
    window.setAcceptDrops(true);
    window.installEventFilter(this);
}

void Files_Feature::Apply_Language(bool ru) {
    for (QAction* a : actions_) {
        if (a == csv_) continue;
        // Actions without an entry in the caption table keep the text they already have.
        if (const Text_Pair* t = Find_Caption(a->objectName().toLatin1().constData()))
            a->setText(QString::fromUtf8((*t)(ru)));
    }
    if (csv_) csv_->setText(QString::fromUtf8(files_text::Menu_CSV(ru)));
    if (export_)
        if (const Text_Pair* t = Find_Caption("Menu_Export")) export_->setTitle(QString::fromUtf8((*t)(ru)));
}

bool Files_Feature::eventFilter(QObject* obj, QEvent* ev) {
    if (obj != window_) return false;
    if (ev->type() == QEvent::DragEnter) {
        auto* e = static_cast<QDragEnterEvent*>(ev);
        // The drag is left unaccepted when it is not a single local file or the window is busy,
        // and the event goes on to the window's own handling.
        if (Dropped_File(e->mimeData()).isEmpty() || window_->Busy()) return false;
        e->acceptProposedAction();
        return true;
    }
    if (ev->type() == QEvent::Drop) {
        auto* e = static_cast<QDropEvent*>(ev);
        const QString path = Dropped_File(e->mimeData());
        if (path.isEmpty() || window_->Busy()) return false;
        e->acceptProposedAction();
        // The window is marked busy while the dropped path, converted by Native_Path, is opened,
        // just as the menu commands do.
        Main_Window::Busy_Scope busy(*window_);
        service_.Open_Path(Native_Path(path));
        window_->Sync_Controls();
        return true;
    }
    return false;
}

}  // namespace tovan
