/*
 * Puts averaging and persistence submenus into the View menu, right after the FFT item, and adds
 * window keys: Ctrl+E and Ctrl+P switch each on and off, and Ctrl+L clears the persistence. Each
 * choice sets the averager or the persistence, checks the matching item and refreshes the
 * instrument's view. The last non-zero choices are remembered, so that a key switching a feature
 * back on restores them. Captions come from the caption table by each object's name. Install must
 * run before Set_Average or Set_Persist, which index the item lists by choice position.
 */
#include "gui/features/analysis_feature.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

#include "gui/main_window.h"
#include "i18n/captions.h"

namespace tovan {
namespace {

// Gives the object name that the caption lookup keys on: 0 gives prefix plus "Off", Infinite gives
// prefix plus "Infinite", and others the number, e.g. ("Menu_Avg_", 16) gives "Menu_Avg_16".
QString Item_Name(const char* prefix, int n) {
    if (n == 0) return QString::fromLatin1(prefix) + QStringLiteral("Off");
    if (n == Trace_Persistence::Infinite) return QString::fromLatin1(prefix) + QStringLiteral("Infinite");
    return QString::fromLatin1(prefix) + QString::number(n);
}

}  // namespace

// Item i of average_items_ is made from entry i here, and Set_Average relies on that order.
const std::vector<int>& Analysis_Feature::Average_Choices() {
    static const std::vector<int> v = {0, 2, 4, 8, 16, 32, 64, 128, 256};
    return v;
}

const std::vector<int>& Analysis_Feature::Persist_Choices() {
    static const std::vector<int> v = {0, 2, 4, 8, 16, 32, 64, 128, Trace_Persistence::Infinite};
    return v;
}

void Analysis_Feature::Install(Main_Window& window) {
    auto* view = window.findChild<QMenu*>(QStringLiteral("Menu_View"));
    if (!view) return;
    // Their place: right after "FFT", before its separator.
    QAction* before = nullptr;
    const QList<QAction*> items = view->actions();
    // With no FFT item, or with FFT last, before stays null and Qt appends the submenus at the end
    // of the menu.
    for (qsizetype i = 0; i + 1 < items.size(); ++i)
        if (items[i]->objectName() == QStringLiteral("Menu_FFT")) before = items[i + 1];

    // Seeds the remembered choices from the state kept from the last run, so that the first key
    // press restores it.
    if (averager_.Frames() != 0) last_average_ = averager_.Frames();
    if (persistence_.Depth() != 0) last_persist_ = persistence_.Depth();
    average_menu_ = new QMenu(&window);
    average_menu_->setObjectName(QStringLiteral("Menu_Averaging"));
    view->insertMenu(before, average_menu_);
    // The group is exclusive by Qt's default, so only one item shows as checked.
    auto* g_avg = new QActionGroup(this);
    for (int n : Average_Choices()) {
        QAction* a = average_menu_->addAction(QString());
        a->setObjectName(Item_Name("Menu_Avg_", n));
        a->setCheckable(true);
        a->setChecked(n == averager_.Frames());  // as kept from the last run
        g_avg->addAction(a);
        QObject::connect(a, &QAction::triggered, this, [this, n] { Set_Average(n); });
        average_items_.push_back(a);
    }

    persist_menu_ = new QMenu(&window);
    persist_menu_->setObjectName(QStringLiteral("Menu_Persistence"));
    view->insertMenu(before, persist_menu_);
    auto* g_persist = new QActionGroup(this);
    for (int n : Persist_Choices()) {
        QAction* a = persist_menu_->addAction(QString());
        a->setObjectName(Item_Name("Menu_Persist_", n));
        a->setCheckable(true);
        a->setChecked(n == persistence_.Depth());
        g_persist->addAction(a);
        QObject::connect(a, &QAction::triggered, this, [this, n] { Set_Persist(n); });
        persist_items_.push_back(a);
    }
    persist_menu_->addSeparator();
    clear_ = persist_menu_->addAction(QString());
    clear_->setObjectName(QStringLiteral("Menu_Persist_Clear"));
    clear_->setShortcut(QKeySequence(QStringLiteral("Ctrl+L")));
    // Clearing keeps the depth; it only drops the accumulated traces and redraws.
    QObject::connect(clear_, &QAction::triggered, this, [this] {
        persistence_.Clear();
        inst_.Refresh_View();
    });

    // The keys: actions of the window that switch on and off.
    average_key_ = new QAction(&window);
    average_key_->setObjectName(QStringLiteral("Key_Averaging"));
    average_key_->setShortcut(QKeySequence(QStringLiteral("Ctrl+E")));
    window.addAction(average_key_);
    // Off restores the last choice, on turns off: with 0 frames and a last choice of 16, a press
    // gives 16 and the next press gives 0.
    QObject::connect(average_key_, &QAction::triggered, this,
                     [this] { Set_Average(averager_.Frames() == 0 ? last_average_ : 0); });
    persist_key_ = new QAction(&window);
    persist_key_->setObjectName(QStringLiteral("Key_Persistence"));
    persist_key_->setShortcut(QKeySequence(QStringLiteral("Ctrl+P")));
    window.addAction(persist_key_);
    QObject::connect(persist_key_, &QAction::triggered, this,
                     [this] { Set_Persist(persistence_.Depth() == 0 ? last_persist_ : 0); });
}

void Analysis_Feature::Set_Average(int n) {
    averager_.Set_Frames(n);
    if (n != 0) last_average_ = n;
    const std::vector<int>& c = Average_Choices();
    // The check follows the value the averager reports after Set_Frames, so a value outside the
    // choices leaves no item checked.
    for (size_t i = 0; i < c.size(); ++i) average_items_[i]->setChecked(c[i] == averager_.Frames());
    inst_.Refresh_View();
}

void Analysis_Feature::Set_Persist(int n) {
    persistence_.Set_Depth(n);
    if (n != 0) last_persist_ = n;
    const std::vector<int>& c = Persist_Choices();
    for (size_t i = 0; i < c.size(); ++i) persist_items_[i]->setChecked(c[i] == persistence_.Depth());
    inst_.Refresh_View();
}

void Analysis_Feature::Apply_Language(bool lang_russian) {
    // Null objects (Install not run) and names without a caption are left as they are; menus take
    // the text as title, actions as text.
    const auto set = [lang_russian](QObject* o) {
        if (!o) return;
        const QByteArray name = o->objectName().toLatin1();
        const Text_Pair* t = Find_Caption(name.constData());
        if (!t) return;
        const QString text = QString::fromUtf8((*t)(lang_russian));
        if (auto* m = qobject_cast<QMenu*>(o))
            m->setTitle(text);
        else if (auto* a = qobject_cast<QAction*>(o))
            a->setText(text);
    };
    set(average_menu_);
    set(persist_menu_);
    for (QAction* a : average_items_) set(a);
    for (QAction* a : persist_items_) set(a);
    set(clear_);
}

}  // namespace tovan
