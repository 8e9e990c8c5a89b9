/*
 * Walks Qt accessibility interfaces depth first to find the showing ones. It looks one up by role
 * and name, triggers its actions, describes it for test messages and audits a tree for
 * accessibility problems. accessibleTree is the base: showingAccessibles prunes hidden subtrees,
 * and findAccessible and accessibilityProblems both walk its result. accessibilityProblems makes
 * two passes. The first checks each interface on its own. The second gathers radio buttons by
 * parent and controls by a shared key, then reports the groups.
 */
#include "support/AccessibleTree.h"

#include <QCoreApplication>
#include <QHash>
#include <QMetaEnum>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace quelm::test {

namespace {

// The root is depth 0, so nodes down to 60 levels below it are taken and deeper ones are dropped
// silently.
constexpr int kDepthLimit = 60;

// Pre-order: a node is added before its children. seen skips an interface met twice, which also
// stops a cycle. When into returns false the node is kept but its children are skipped.
void walk(QAccessibleInterface* iface, const std::function<bool(QAccessibleInterface*)>& into,
          QList<QAccessibleInterface*>& out, QSet<QAccessibleInterface*>& seen, int depth) {
    if (!iface || !iface->isValid() || seen.contains(iface) || depth > kDepthLimit) return;
    seen.insert(iface);
    out << iface;
    // An empty function means every child is entered.
    if (into && !into(iface)) return;
    const int count = iface->childCount();
    for (int i = 0; i < count; ++i) walk(iface->child(i), into, out, seen, depth + 1);
}

// Roles that must carry a non-blank name; only the "no name" check uses this.
bool isControl(QAccessible::Role role) {
    switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::PageTab:
    case QAccessible::MenuItem:
    case QAccessible::Link:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::ListItem:
    case QAccessible::TreeItem:
    case QAccessible::Cell:
    case QAccessible::ComboBox:
    case QAccessible::Slider:
    case QAccessible::SpinBox:
    case QAccessible::EditableText:
    case QAccessible::PageTabList:
    case QAccessible::List:
    case QAccessible::Tree:
    case QAccessible::Table:
    case QAccessible::PopupMenu:
    case QAccessible::Dialog:
    case QAccessible::ProgressBar: return true;
    default: return false;
    }
}

// Roles expected to offer Press; the check at the Press test lets a check box or radio button
// offer Toggle instead.
bool pressLike(QAccessible::Role role) {
    switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::PageTab:
    case QAccessible::MenuItem:
    case QAccessible::Link:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown: return true;
    default: return false;
    }
}

// Roles whose default action is Press: a check box or a radio button may toggle instead.
bool pressOnly(QAccessible::Role role) {
    return pressLike(role) && role != QAccessible::CheckBox && role != QAccessible::RadioButton;
}

// The names of what labels an interface (its labelled-by relation): the context its name is read in.
QString labelsOf(QAccessibleInterface* iface) {
    // Null relation targets are skipped; the joined names become part of the key that groups
    // controls which read alike.
    QStringList names;
    for (const auto& [other, relation] : iface->relations(QAccessible::Label))
        if (other) names << other->text(QAccessible::Name);
    return names.join(u'|');
}

// Items whose first action must be Press and which also take part in the read-alike check.
bool isItem(QAccessible::Role role) {
    return role == QAccessible::ListItem || role == QAccessible::TreeItem || role == QAccessible::Cell;
}

} // namespace

// A null or invalid root gives an empty list; otherwise the root comes first.
QList<QAccessibleInterface*> accessibleTree(QAccessibleInterface* root,
                                            const std::function<bool(QAccessibleInterface*)>& into) {
    QList<QAccessibleInterface*> out;
    QSet<QAccessibleInterface*> seen;
    walk(root, into, out, seen, 0);
    return out;
}

bool isShowing(QAccessibleInterface* iface) {
    const QAccessible::State s = iface->state();
    return !s.invisible && !s.offscreen;
}

// The filter stops descent below a hidden node, but walk has already added that node, so it is
// dropped here.
QList<QAccessibleInterface*> showingAccessibles(QAccessibleInterface* root) {
    QList<QAccessibleInterface*> out;
    for (QAccessibleInterface* iface : accessibleTree(root, isShowing))
        if (isShowing(iface)) out << iface;
    return out;
}

QList<QAccessibleInterface*> showingAccessibles(QObject* root) {
    return showingAccessibles(QAccessible::queryAccessibleInterface(root));
}

// The first showing match in pre-order wins. With prefix, name "Open" matches "Open, Ctrl+O" but
// not "Opener"; without one, only the exact text matches.
QAccessibleInterface* findAccessible(QAccessibleInterface* root, QAccessible::Role role, const QString& name,
                                     bool prefix) {
    for (QAccessibleInterface* iface : showingAccessibles(root)) {
        if (iface->role() != role) continue;
        const QString text = iface->text(QAccessible::Name);
        if (text == name || (prefix && text.startsWith(name + QStringLiteral(", ")))) return iface;
    }
    return nullptr;
}

QAccessibleInterface* findAccessible(QObject* root, QAccessible::Role role, const QString& name, bool prefix) {
    return findAccessible(QAccessible::queryAccessibleInterface(root), role, name, prefix);
}

// An ASSERT failure returns from this function at once, and its message lists the actions that are
// on offer. Three rounds of event processing let work queued by the action run before the caller
// checks.
void doAccessibleAction(QAccessibleInterface* iface, const QString& action) {
    ASSERT_TRUE(iface);
    QAccessibleActionInterface* actions = iface->actionInterface();
    ASSERT_TRUE(actions) << describeAccessible(iface).toStdString();
    ASSERT_TRUE(actions->actionNames().contains(action))
        << describeAccessible(iface).toStdString() << " has " << actions->actionNames().join(u',').toStdString();
    actions->doAction(action);
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// Gives, for example, Button "OK" (QPushButton okButton) in Settings > Options.
QString describeAccessible(QAccessibleInterface* iface) {
    if (!iface) return QStringLiteral("(none)");
    QString out = QString::fromLatin1(QMetaEnum::fromType<QAccessible::Role>().valueToKey(iface->role()));
    out += QStringLiteral(" \"") + iface->text(QAccessible::Name) + QLatin1Char('"');
    if (QObject* object = iface->object()) {
        out += QStringLiteral(" (") + QString::fromLatin1(object->metaObject()->className());
        if (!object->objectName().isEmpty()) out += QLatin1Char(' ') + object->objectName();
        out += QLatin1Char(')');
    }
    // Where it is: the names of the nearest named ancestors.
    QStringList path;
    // Climbs past unnamed ancestors, keeps at most three names with the nearest last, and stops
    // after the Application node.
    for (QAccessibleInterface* p = iface->parent(); p && path.size() < 3; p = p->parent()) {
        const QString name = p->text(QAccessible::Name);
        if (!name.isEmpty()) path.prepend(name);
        if (p->role() == QAccessible::Application) break;
    }
    if (!path.isEmpty()) out += QStringLiteral(" in ") + path.join(QStringLiteral(" > "));
    return out;
}

// Checks run in order and the first hit is returned; an empty string means none. "<b>Save</b>" or
// "&amp;" gives markup, "file.open" gives symbol name (lowercase segments joined by dots), and
// "Save" gives nothing.
QString textFault(const QString& text) {
    static const QRegularExpression markup(
        QStringLiteral("<\\s*/?\\s*[a-zA-Z][^>]*>|&(#\\d+|#x[0-9a-fA-F]+|[a-zA-Z]+);"));
    static const QRegularExpression symbol(QStringLiteral("^[a-z0-9]+(\\.[a-z0-9]+)+$"));
    if (markup.match(text).hasMatch()) return QStringLiteral("markup");
    if (symbol.match(text).hasMatch()) return QStringLiteral("symbol name");
    // UTF-8 read as Latin-1: "â" or "Ã" followed by a byte of a continuation, or C1 controls.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x80 && c <= 0x9f) return QStringLiteral("mojibake");
        // For example, "é" encoded as UTF-8 and read as Latin-1 becomes "Ã©": 'Ã' followed by
        // U+00A9, which lies in 0x80–0xBF.
        if ((c == u'Ã' || c == u'â' || c == u'Â') && i + 1 < text.size() && text[i + 1].unicode() >= 0x80 &&
            text[i + 1].unicode() <= 0xbf)
            return QStringLiteral("mojibake");
    }
    return {};
}

QStringList accessibilityProblems(QAccessibleInterface* root) {
    QStringList problems;
    for (QAccessibleInterface* iface : showingAccessibles(root)) {
        const QAccessible::Role role = iface->role();
        const QString name = iface->text(QAccessible::Name);
        const QString what = describeAccessible(iface);
        // Trimming makes a name of only spaces count as missing.
        if (isControl(role) && name.trimmed().isEmpty()) problems << what + QStringLiteral(": no name");
        if (const QString fault = textFault(name); !fault.isEmpty())
            problems << what + QStringLiteral(": name has ") + fault;
        if (const QString fault = textFault(iface->text(QAccessible::Description)); !fault.isEmpty())
            problems << what + QStringLiteral(": description has ") + fault + QStringLiteral(": ") +
                            iface->text(QAccessible::Description);
        const QAccessible::State state = iface->state();
        QAccessibleActionInterface* actions = iface->actionInterface();
        const QStringList names = actions ? actions->actionNames() : QStringList();
        // An enabled button offering only Toggle is reported; an enabled check box offering only
        // Toggle passes.
        if (pressLike(role) && !state.disabled && !names.contains(QAccessibleActionInterface::pressAction()) &&
            (pressOnly(role) || !names.contains(QAccessibleActionInterface::toggleAction())))
            problems << what + QStringLiteral(": no Press (has ") + names.join(u',') + QLatin1Char(')');
        // The first action is taken as the default, so an item offering Toggle then Press is
        // reported, and so is one offering nothing.
        if (isItem(role) && !state.disabled &&
            (names.isEmpty() || names.first() != QAccessibleActionInterface::pressAction()))
            problems << what + QStringLiteral(": no default action (has ") + names.join(u',') + QLatin1Char(')');
        // Any role at or above UserRole counts as well as the listed ones.
        if (role == QAccessible::NoRole || role == QAccessible::Indicator || role == QAccessible::Grip ||
            role == QAccessible::Clock || role == QAccessible::Sound || role >= QAccessible::UserRole)
            problems << what + QStringLiteral(": its role reads as \"unknown\"");
        // Only generic container roles are checked here; a focusable Button with no name is
        // already reported by the no-name check.
        if (state.focusable && name.trimmed().isEmpty() &&
            (role == QAccessible::NoRole || role == QAccessible::Client || role == QAccessible::Pane ||
             role == QAccessible::Grouping || role == QAccessible::Border))
            problems << what + QStringLiteral(": focusable, but says neither what it is nor its name");
    }
    // One of several choices: a group of radio buttons says which one is chosen.
    QHash<QAccessibleInterface*, std::pair<int, int>> radios; // parent: (radio buttons, checked ones)
    // Controls that read alike: the same role, name, description and labels, nothing to tell them apart.
    QHash<QString, QList<QAccessibleInterface*>> alike;
    // A second walk of the tree, this time collecting groups rather than single faults.
    for (QAccessibleInterface* iface : showingAccessibles(root)) {
        const QAccessible::Role role = iface->role();
        if (role == QAccessible::RadioButton) {
            // Radio buttons count as one group when they share a parent interface.
            auto& [count, checked] = radios[iface->parent()];
            ++count;
            if (iface->state().checked) ++checked;
        }
        if (pressLike(role) || isItem(role)) {
            // The role number is in the key, so a button and a menu item with the same name,
            // description and labels do not count as alike.
            const QString key = QString::number(int(role)) + u'|' + iface->text(QAccessible::Name) + u'|' +
                                iface->text(QAccessible::Description) + u'|' + labelsOf(iface);
            alike[key] << iface;
        }
    }
    // Reports any parent whose radio buttons have no checked button or more than one, for example
    // "3 radio buttons, 0 checked".
    for (auto it = radios.cbegin(); it != radios.cend(); ++it)
        if (it.value().first > 0 && it.value().second != 1)
            problems << describeAccessible(it.key()) + QStringLiteral(": ") + QString::number(it.value().first) +
                            QStringLiteral(" radio buttons, ") + QString::number(it.value().second) +
                            QStringLiteral(" checked");
    // All members of a group of two or more go into one problem, joined by "; ".
    for (auto it = alike.cbegin(); it != alike.cend(); ++it)
        if (it.value().size() > 1) {
            QStringList where;
            for (QAccessibleInterface* each : it.value()) where << describeAccessible(each);
            problems << where.join(QStringLiteral("; ")) + QStringLiteral(": ") + QString::number(it.value().size()) +
                            QStringLiteral(" controls read alike, without anything to tell them apart");
        }
    // Identical messages, such as those for two interfaces that describe alike and share a fault,
    // are kept once. The order of the group reports follows QHash iteration, which is unspecified.
    problems.removeDuplicates();
    return problems;
}

QStringList accessibilityProblems(QObject* root) {
    return accessibilityProblems(QAccessible::queryAccessibleInterface(root));
}

} // namespace quelm::test
