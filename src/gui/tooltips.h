#pragma once
// Tooltips of the main window's controls and of the dialogs': one table of
// (window, control) to text pair, with the key that does the same where
// there is one (a key of the keyboard control, or the shortcut of a menu
// item). A control without a name of its own (the radio buttons of a
// group) takes the tooltip of the group it sits in.
//
// A tooltip set here replaces only an empty one or one set here before,
// so a control that sets its own (a feature's new field) keeps it.
#include <QString>
#include <functional>

#include "i18n/text_pair.h"

class QWidget;

namespace tovan {

// Why a control is disabled now, or null when there is nothing to say.
using Disabled_Reason = std::function<const Text_Pair*(const QWidget* control)>;

// Sets the tooltip of every control in `root`'s tree (dialogs included)
// that the table names, in the language; a disabled control for which
// `reason` has something to say shows that instead. Returns how many
// controls it set.
int Apply_Tooltips(QWidget* root, bool lang_russian, const Disabled_Reason& reason = {});

// The table's tooltip of one control (its window's and its own object
// name), key included; empty when the table has none. `root` is where the
// shortcut's menu item is looked for.
QString Tooltip_Of(QWidget* root, const QWidget* control, bool lang_russian);

// Sets a tooltip under the rule above (a tooltip set elsewhere stays).
void Set_Own_Tooltip(QWidget* control, const QString& text);

// " (key)" for a key pair, in the language.
QString Key_Suffix(const Text_Pair& key, bool lang_russian);

}  // namespace tovan
