/*
 * Exposes other applications' AT-SPI objects as AXElement trees read over blocking D-Bus calls.
 * The service and every element share one Bus through a shared_ptr, so the connection outlives the
 * service while any element lives. Bus::call connects on demand, waits at most a per-application
 * time-out and turns any failure into an empty message, which every parser here reads as no
 * answer. applicationElement lists the registry's applications and matches the pid that the D-Bus
 * daemon reports for each bus name. Each AtSpiElement is a (bus name, path) pair whose attributes
 * are fetched when asked; only its role and the pids are cached.
 */
#include "platform/AtSpiAccessibility.h"

#include "platform/Scheduler.h"

#include <atspi/atspi-constants.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QRect>
#include <QScopeGuard>
#include <QUuid>
#include <atomic>
#include <optional>

namespace quelm {

namespace {

const QString kRegistryService = QStringLiteral("org.a11y.atspi.Registry");
const QString kRootPath = QStringLiteral("/org/a11y/atspi/accessible/root");
const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");
const QString kAction = QStringLiteral("org.a11y.atspi.Action");
const QString kComponent = QStringLiteral("org.a11y.atspi.Component");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// Used for every bus name without its own time-out; setMessagingTimeout on the system-wide element
// replaces it.
constexpr int kDefaultTimeoutMs = 1000;
constexpr int kAddressTimeoutMs = 3000; // the session bus may start the accessibility bus first
// E.g. a failure at t=0 makes a call at t=3 return nothing without trying, while a call at t=6
// tries to connect again.
constexpr double kRetryAfter = 5; // seconds before a bus that could not be reached is asked again
// menuBarBelow starts at depth 0 with a window's children, so four levels of descendants are
// searched: depths 0 to 3.
constexpr int kMenuBarDepth = 4; // levels below a window searched for its menu bar

// The session bus of this login: the one DBUS_SESSION_BUS_ADDRESS names, else the user's bus socket in
// XDG_RUNTIME_DIR; never one started on the side (libdbus's autolaunch), so a process without a session
// bus finds none.
QString sessionBusAddress() {
    // An empty variable counts as unset and falls through to the runtime folder.
    const QString named = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    if (!named.isEmpty()) return named;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // Only the path's existence is checked; a path that cannot be connected to fails later in
    // Bus::connection and starts its retry wait.
    if (!runtime.isEmpty() && QFileInfo(runtime + QStringLiteral("/bus")).exists())
        return QStringLiteral("unix:path=") + runtime + QStringLiteral("/bus");
    return {};
}

// A bus name plus an object path, which together name one accessible object.
struct ObjectRef {
    QString service;
    QString path;
};

// The first argument of a reply as an array of (bus name, object path) structures.
QList<ObjectRef> objectRefs(const QDBusMessage& reply) {
    QList<ObjectRef> refs;
    // Error replies and empty replies give an empty list, so a failed GetChildren looks like an
    // element without children.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return refs;
    const QVariant first = reply.arguments().first();
    if (first.userType() != qMetaTypeId<QDBusArgument>()) return refs;
    const QDBusArgument argument = first.value<QDBusArgument>();
    // Any other signature is left unread rather than half-parsed, giving an empty list.
    if (argument.currentSignature() != QLatin1String("a(so)")) return refs;
    argument.beginArray();
    while (!argument.atEnd()) {
        QString service;
        QDBusObjectPath path;
        argument.beginStructure();
        argument >> service >> path;
        argument.endStructure();
        refs.append({service, path.path()});
    }
    argument.endArray();
    return refs;
}

// A reply's first argument unwrapped from a variant (a property read answers one).
QVariant firstValue(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    QVariant value = reply.arguments().first();
    // A Properties.Get reply wraps its value in a variant; plain method replies pass through
    // unchanged.
    if (value.userType() == qMetaTypeId<QDBusVariant>()) value = value.value<QDBusVariant>().variant();
    return value;
}

// The state set of GetState: two 32-bit words, bit n of the 64 standing for state n.
quint64 stateBits(const QDBusMessage& reply) {
    const QVariant value = firstValue(reply);
    QList<uint> words;
    // QtDBus may hand the "au" array over as an unparsed QDBusArgument or as a variant list, so
    // both forms are read.
    if (value.userType() == qMetaTypeId<QDBusArgument>()) {
        const QDBusArgument argument = value.value<QDBusArgument>();
        argument.beginArray();
        while (!argument.atEnd()) {
            uint word = 0;
            argument >> word;
            words.append(word);
        }
        argument.endArray();
    } else {
        for (const QVariant& v : value.toList()) words.append(v.toUInt());
    }
    quint64 bits = 0;
    // Only the first two words count: e.g. words {0x4, 0x1} give 0x0000000100000004, so states 2
    // and 32 are set. A shorter list leaves the high bits zero.
    for (int i = 0; i < std::min<qsizetype>(words.size(), 2); ++i) bits |= quint64(words[i]) << (32 * i);
    return bits;
}

bool hasState(quint64 bits, AtspiStateType state) { return (bits >> unsigned(state)) & 1u; }

bool isMenuItemRole(uint role) {
    return role == ATSPI_ROLE_MENU_ITEM || role == ATSPI_ROLE_CHECK_MENU_ITEM || role == ATSPI_ROLE_RADIO_MENU_ITEM ||
           role == ATSPI_ROLE_TEAROFF_MENU_ITEM;
}

bool isMenuContainerRole(uint role) {
    return role == ATSPI_ROLE_MENU_BAR || role == ATSPI_ROLE_MENU || role == ATSPI_ROLE_POPUP_MENU;
}

bool isDialogRole(uint role) {
    return role == ATSPI_ROLE_DIALOG || role == ATSPI_ROLE_ALERT || role == ATSPI_ROLE_FILE_CHOOSER ||
           role == ATSPI_ROLE_COLOR_CHOOSER || role == ATSPI_ROLE_FONT_CHOOSER;
}

// Dialog roles are window roles too, which is why the subrole code tests isDialogRole first.
bool isWindowRole(uint role) { return isDialogRole(role) || role == ATSPI_ROLE_FRAME || role == ATSPI_ROLE_WINDOW; }

// The parent process of a process, from /proc; nothing when it cannot be read.
std::optional<qint64> parentProcess(qint64 pid) {
    // Reads Linux's /proc; where the file cannot be opened the parent is unknown.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray text = stat.readAll();
    // "pid (name) state ppid ...": the name may hold spaces and parentheses, so read after the last ")".
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0) return std::nullopt;
    // After the last ")" come the state and then the parent pid, hence index 1: "123 (a) b) S 45
    // ..." splits into ["S", "45", ...] and gives 45.
    const QList<QByteArray> fields = text.mid(close + 1).trimmed().split(' ');
    if (fields.size() < 2) return std::nullopt;
    bool ok = false;
    const qint64 parent = fields[1].toLongLong(&ok);
    return ok ? std::optional<qint64>(parent) : std::nullopt;
}

// Whether `pid` is `ancestor` or was started under it.
bool startedUnder(qint64 pid, qint64 ancestor) {
    // The walk ends at pid 1 or 0, at an unreadable parent, or after 64 steps, so a very long
    // chain answers false.
    for (int step = 0; step < 64 && pid > 1; ++step) {
        if (pid == ancestor) return true;
        const std::optional<qint64> parent = parentProcess(pid);
        if (!parent) return false;
        pid = *parent;
    }
    return false;
}

// Answers nothing and does nothing; it serves only as the object setMessagingTimeout compares
// against to change the default time-out.
class SystemWideElement final : public AXElement {
public:
    AXValue attribute(const QString&) const override { return {}; }
    bool setAttribute(const QString&, const AXValue&) override { return false; }
    bool performAction(const QString&) override { return false; }
};

} // namespace

// The connection to the accessibility bus, shared by the service and its elements.
struct AtSpiAccessibilityService::Bus {
    QString sessionAddress; // empty: the session's own bus
    // A unique connection name per Bus keeps several services from sharing a named connection; the
    // destructor frees exactly that name.
    QString name = QStringLiteral("quelm-a11y-") + QUuid::createUuid().toString(QUuid::Id128);
    // Atomic so setMessagingTimeout can store it without the mutex; timeoutFor reads it as the
    // fallback.
    std::atomic<int> timeoutMs{kDefaultTimeoutMs};

    ~Bus() { QDBusConnection::disconnectFromBus(name); }

    // The connection, made (or made again) when needed; nothing while the bus cannot be reached.
    std::optional<QDBusConnection> connection() {
        QMutexLocker lock(&mutex_);
        // A QDBusConnection is a handle, so the cached connection is returned as a copy.
        if (connection_ && connection_->isConnected()) return connection_;
        // A dropped connection is forgotten and its name freed first; otherwise connectToBus under
        // the same name would hand back the dead connection.
        if (connection_) {
            connection_.reset();
            QDBusConnection::disconnectFromBus(name);
        }
        // Rate-limits reconnecting so a missing bus does not cost a connection attempt on every
        // call.
        if (lastFailure_ && quelm::now().secondsSince(*lastFailure_) < kRetryAfter) return std::nullopt;
        const QString address = busAddress();
        if (!address.isEmpty()) {
            QDBusConnection bus = QDBusConnection::connectToBus(address, name);
            if (bus.isConnected()) {
                connection_ = bus;
                lastFailure_.reset();
                return connection_;
            }
            // A failed connectToBus still registers the name, so it is freed for the next attempt.
            QDBusConnection::disconnectFromBus(name);
        }
        // Also recorded when no bus address was found at all.
        lastFailure_ = quelm::now();
        return std::nullopt;
    }

    // Without a connection the default QDBusMessage is returned; its type is not ReplyMessage, so
    // every parser treats it as no answer.
    QDBusMessage call(const QString& service, const QString& path, const QString& interface, const QString& method,
                      const QVariantList& arguments = {}) {
        const std::optional<QDBusConnection> bus = connection();
        if (!bus) return {};
        QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
        message.setArguments(arguments);
        // Blocks this thread up to the time-out of the target bus name.
        return bus->call(message, QDBus::Block, timeoutFor(service));
    }

    QVariant property(const QString& service, const QString& path, const QString& interface, const QString& key) {
        return firstValue(call(service, path, kProperties, QStringLiteral("Get"), {interface, key}));
    }

    // A per-application time-out wins; otherwise the shared default applies.
    int timeoutFor(const QString& service) {
        QMutexLocker lock(&mutex_);
        return appTimeouts_.value(service, timeoutMs.load());
    }
    void setTimeout(const QString& service, int ms) {
        QMutexLocker lock(&mutex_);
        appTimeouts_.insert(service, ms);
    }

    // The process of a bus name (a unique name is never given to another connection, so it is kept).
    std::optional<qint64> processOf(const QString& service) {
        {
            QMutexLocker lock(&mutex_);
            const auto it = pids_.constFind(service);
            if (it != pids_.constEnd()) return it.value();
        }
        // Asks the daemon on the accessibility bus itself; only successful answers are cached, so
        // a failed lookup is tried again next time.
        const QDBusMessage reply =
            call(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                 QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionUnixProcessID"), {service});
        const QVariant value = firstValue(reply);
        if (!value.isValid()) return std::nullopt;
        const qint64 pid = value.toLongLong();
        // The lock is not held during the call, so two threads may both ask; the later insert
        // stores the same pid again.
        QMutexLocker lock(&mutex_);
        pids_.insert(service, pid);
        return pid;
    }

private:
    QString busAddress() {
        // AT_SPI_BUS_ADDRESS is honoured only for the login's own session; an explicit session
        // address always asks that session bus.
        if (sessionAddress.isEmpty()) {
            const QString named = qEnvironmentVariable("AT_SPI_BUS_ADDRESS");
            if (!named.isEmpty()) return named;
        }
        const QString sessionBus = sessionAddress.isEmpty() ? sessionBusAddress() : sessionAddress;
        if (sessionBus.isEmpty()) return {};
        // A separate name keeps this short-lived connection apart from the accessibility
        // connection registered under `name`.
        const QString sessionName = name + QStringLiteral("-session");
        QDBusConnection session = QDBusConnection::connectToBus(sessionBus, sessionName);
        // The session bus is only asked for the address: the connection goes again at once.
        const auto leave = qScopeGuard([&] { QDBusConnection::disconnectFromBus(sessionName); });
        if (!session.isConnected()) return {};
        const QDBusMessage reply =
            session.call(QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                        QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")),
                         QDBus::Block, kAddressTimeoutMs);
        // A failed reply gives an empty string, which connection() treats as no address.
        return firstValue(reply).toString();
    }

    // One mutex guards the connection, the failure time, the per-application time-outs and the pid
    // cache.
    QMutex mutex_;
    std::optional<QDBusConnection> connection_;
    std::optional<Date> lastFailure_;
    QHash<QString, int> appTimeouts_;
    QHash<QString, qint64> pids_;
};

namespace {

using Bus = AtSpiAccessibilityService::Bus;

// One object of an application on the accessibility bus.
class AtSpiElement final : public AXElement {
public:
    // How the element is shown: as itself; as a GTK submenu's item, whose one child is the submenu; or as
    // that submenu, whose children are the element's own.
    enum class Shape { plain, submenuItem, submenu };

    // A role of -1 means not yet known; role() asks for it the first time. parentRole only decides
    // between menu-bar items and menu items.
    AtSpiElement(std::shared_ptr<Bus> bus, ObjectRef ref, uint parentRole, Shape shape = Shape::plain, int role = -1)
        : bus_(std::move(bus)),
          ref_(std::move(ref)),
          parentRole_(parentRole),
          shape_(shape),
          role_(role) {}

    const QString& service() const { return ref_.service; }

    AXValue attribute(const QString& name) const override {
        if (name == QLatin1String("AXRole")) return axRole();
        if (name == QLatin1String("AXSubrole")) {
            const uint r = role();
            // Dialog roles are always dialogs; other window roles are dialogs only while modal.
            // Non-plain shapes get no subrole.
            if (shape_ == Shape::plain && isDialogRole(r)) return QStringLiteral("AXDialog");
            if (shape_ == Shape::plain && isWindowRole(r))
                return hasState(states(), ATSPI_STATE_MODAL) ? QStringLiteral("AXDialog")
                                                             : QStringLiteral("AXStandardWindow");
            return {};
        }
        if (name == QLatin1String("AXTitle") || name == QLatin1String("AXValue")) {
            // This also covers the submenu shape, which shares its object with the item, so the
            // name shows once, on the item.
            if (axRole() == QLatin1String("AXMenu")) return {}; // a menu has no title of its own
            const QVariant value = bus_->property(ref_.service, ref_.path, kAccessible, QStringLiteral("Name"));
            // A missing or non-string Name gives an empty value.
            if (value.userType() != QMetaType::QString) return {};
            return value.toString();
        }
        if (name == QLatin1String("AXEnabled")) return hasState(states(), ATSPI_STATE_ENABLED);
        if (name == QLatin1String("AXFocused")) return hasState(states(), ATSPI_STATE_FOCUSED);
        // The main window is read from the ACTIVE state.
        if (name == QLatin1String("AXMain")) return hasState(states(), ATSPI_STATE_ACTIVE);
        if (name == QLatin1String("AXChildren")) return children();
        if (name == QLatin1String("AXWindows")) {
            if (role() != ATSPI_ROLE_APPLICATION) return {};
            return windows();
        }
        if (name == QLatin1String("AXMenuBar")) {
            if (role() != ATSPI_ROLE_APPLICATION) return {};
            // The first window in windows()' stacking order that has a menu bar below it provides
            // the application's bar.
            for (const AXElementPtr& window : windows())
                if (AXElementPtr bar = menuBarBelow(window, 0)) return bar;
            return {};
        }
        if (name == QLatin1String("AXSize") || name == QLatin1String("AXPosition")) {
            const std::optional<QRect> box = extents();
            if (!box) return {};
            if (name == QLatin1String("AXSize")) return QSizeF(box->size());
            return QPointF(box->topLeft());
        }
        return {};
    }

    bool setAttribute(const QString&, const AXValue&) override { return false; }

    bool performAction(const QString& action) override {
        // The submenu shape shares its object with its item, so it refuses the press; pressing
        // goes through the item.
        if (action != QLatin1String("AXPress") || shape_ == Shape::submenu) return false;
        const QDBusMessage actions = bus_->call(ref_.service, ref_.path, kAction, QStringLiteral("GetActions"));
        if (actions.type() != QDBusMessage::ReplyMessage || actions.arguments().isEmpty()) return false;
        const QVariant list = actions.arguments().first();
        // Only the entries are counted; their localized names, descriptions and keys are read and
        // dropped. A reply that is not an argument array leaves the count at 0.
        int count = 0;
        if (list.userType() == qMetaTypeId<QDBusArgument>()) {
            const QDBusArgument argument = list.value<QDBusArgument>();
            argument.beginArray();
            while (!argument.atEnd()) {
                QString localizedName, description, keys;
                argument.beginStructure();
                argument >> localizedName >> description >> keys;
                argument.endStructure();
                ++count;
            }
            argument.endArray();
        }
        if (count == 0) return false;
        // The action's own (untranslated) name picks it: a press, a click or an activation; else the first.
        int chosen = 0;
        // One GetName call per action until a match: e.g. actions "toggle" then "click" choose 1;
        // no match keeps 0.
        for (int i = 0; i < count; ++i) {
            const QString actionName =
                firstValue(bus_->call(ref_.service, ref_.path, kAction, QStringLiteral("GetName"), {i}))
                    .toString()
                    .toLower();
            if (actionName == QLatin1String("press") || actionName == QLatin1String("click") ||
                actionName == QLatin1String("activate")) {
                chosen = i;
                break;
            }
        }
        const QDBusMessage done = bus_->call(ref_.service, ref_.path, kAction, QStringLiteral("DoAction"), {chosen});
        // A failed or empty DoAction reply converts to false.
        return firstValue(done).toBool();
    }

private:
    uint role() const {
        // The role is cached in an atomic; concurrent first calls may both ask and store the same
        // value. A failed call caches ATSPI_ROLE_INVALID, so that element keeps an empty AXRole.
        int known = role_.load();
        if (known < 0) {
            const QDBusMessage reply = bus_->call(ref_.service, ref_.path, kAccessible, QStringLiteral("GetRole"));
            const QVariant value = firstValue(reply);
            known = value.isValid() ? int(value.toUInt()) : int(ATSPI_ROLE_INVALID);
            role_.store(known);
        }
        return uint(known);
    }

    quint64 states() const {
        // Not cached: each read asks again, so focus and activity are current.
        return stateBits(bus_->call(ref_.service, ref_.path, kAccessible, QStringLiteral("GetState")));
    }

    std::optional<QRect> extents() const {
        // Screen coordinates, matching AXPosition's on-screen meaning.
        const QDBusMessage reply = bus_->call(ref_.service, ref_.path, kComponent, QStringLiteral("GetExtents"),
                                              {uint(ATSPI_COORD_TYPE_SCREEN)});
        const QVariant value = firstValue(reply);
        if (value.userType() != qMetaTypeId<QDBusArgument>()) return std::nullopt;
        const QDBusArgument argument = value.value<QDBusArgument>();
        // Any other reply shape leaves AXSize and AXPosition empty.
        if (argument.currentSignature() != QLatin1String("(iiii)")) return std::nullopt;
        int x = 0, y = 0, w = 0, h = 0;
        argument.beginStructure();
        argument >> x >> y >> w >> h;
        argument.endStructure();
        return QRect(x, y, w, h);
    }

    QString axRole() const {
        // Order matters: the submenu shape is a menu whatever its role, then items are told apart
        // by their parent. E.g. a GTK submenu under a menu bar is shown as an AXMenuBarItem whose
        // one child is an AXMenu.
        if (shape_ == Shape::submenu) return QStringLiteral("AXMenu");
        const uint r = role();
        if (shape_ == Shape::submenuItem || isMenuItemRole(r))
            return parentRole_ == ATSPI_ROLE_MENU_BAR ? QStringLiteral("AXMenuBarItem") : QStringLiteral("AXMenuItem");
        switch (r) {
        case ATSPI_ROLE_APPLICATION: return QStringLiteral("AXApplication");
        case ATSPI_ROLE_MENU_BAR: return QStringLiteral("AXMenuBar");
        case ATSPI_ROLE_MENU:
        case ATSPI_ROLE_POPUP_MENU: return QStringLiteral("AXMenu");
        case ATSPI_ROLE_PUSH_BUTTON:
        case ATSPI_ROLE_PUSH_BUTTON_MENU:
        case ATSPI_ROLE_TOGGLE_BUTTON: return QStringLiteral("AXButton");
        case ATSPI_ROLE_CHECK_BOX: return QStringLiteral("AXCheckBox");
        case ATSPI_ROLE_RADIO_BUTTON: return QStringLiteral("AXRadioButton");
        case ATSPI_ROLE_LABEL:
        case ATSPI_ROLE_STATIC:
        case ATSPI_ROLE_CAPTION: return QStringLiteral("AXStaticText");
        case ATSPI_ROLE_TEXT:
        case ATSPI_ROLE_ENTRY:
        case ATSPI_ROLE_PASSWORD_TEXT:
            // Text roles cost a second call, GetState, to tell multi-line areas from single-line
            // fields.
            return hasState(states(), ATSPI_STATE_MULTI_LINE) ? QStringLiteral("AXTextArea")
                                                              : QStringLiteral("AXTextField");
        case ATSPI_ROLE_INVALID: return {};
        // Unlisted roles become AXWindow if they are window roles, otherwise AXGroup.
        default: return isWindowRole(r) ? QStringLiteral("AXWindow") : QStringLiteral("AXGroup");
        }
    }

    QList<AXElementPtr> children() const {
        if (shape_ == Shape::submenuItem) {
            // The item holds its submenu: the same object, shown as the menu.
            return {std::make_shared<AtSpiElement>(bus_, ref_, parentRole_, Shape::submenu, role_.load())};
        }
        // The submenu shape gives its children ATSPI_ROLE_MENU as parent role, so they are shown
        // as menu items, not menu-bar items.
        const uint ownRole = shape_ == Shape::submenu ? uint(ATSPI_ROLE_MENU) : role();
        const bool inMenu = isMenuContainerRole(ownRole);
        QList<AXElementPtr> out;
        for (const ObjectRef& ref :
             objectRefs(bus_->call(ref_.service, ref_.path, kAccessible, QStringLiteral("GetChildren")))) {
            // Each child records this element's role as its parent role.
            auto child = std::make_shared<AtSpiElement>(bus_, ref, ownRole);
            // In a menu bar or a menu, a GTK submenu is one element: show it as an item that holds a menu.
            if (inMenu && child->role() == ATSPI_ROLE_MENU)
                child = std::make_shared<AtSpiElement>(bus_, ref, ownRole, Shape::submenuItem, int(ATSPI_ROLE_MENU));
            out.append(child);
        }
        return out;
    }

    // The application's shown windows in the order they stack, the one in front first: its questions (a
    // dialog stands above the window it asks for, also while the window manager has yet to activate it,
    // as a question shown over the game does), then the active windows, then the rest.
    QList<AXElementPtr> windows() const {
        // E.g. children [active frame, inactive dialog, active alert, hidden window] give [alert,
        // dialog, frame]: active questions go in front, and hidden ones are skipped.
        QList<AXElementPtr> questions, active, others;
        for (const AXElementPtr& child : children()) {
            auto* element = static_cast<AtSpiElement*>(child.get());
            const uint role = element->role();
            if (!isWindowRole(role)) continue;
            const quint64 bits = element->states();
            // Either VISIBLE or SHOWING is enough to count as shown.
            if (!hasState(bits, ATSPI_STATE_VISIBLE) && !hasState(bits, ATSPI_STATE_SHOWING)) continue;
            const bool activeNow = hasState(bits, ATSPI_STATE_ACTIVE);
            // Modal windows of any window role count as questions, like dialogs.
            if (isDialogRole(role) || hasState(bits, ATSPI_STATE_MODAL)) {
                if (activeNow)
                    questions.prepend(child);
                else
                    questions.append(child);
            } else {
                (activeNow ? active : others).append(child);
            }
        }
        return questions + active + others;
    }

    static AXElementPtr menuBarBelow(const AXElementPtr& element, int depth) {
        // Each level's children are all checked for a menu bar before any of them is searched
        // deeper, so a shallower bar wins; every level costs GetChildren and GetRole calls.
        if (depth >= kMenuBarDepth) return nullptr;
        const QList<AXElementPtr> kids = static_cast<const AtSpiElement*>(element.get())->children();
        for (const AXElementPtr& child : kids)
            if (static_cast<AtSpiElement*>(child.get())->role() == ATSPI_ROLE_MENU_BAR) return child;
        for (const AXElementPtr& child : kids)
            if (AXElementPtr bar = menuBarBelow(child, depth + 1)) return bar;
        return nullptr;
    }

    std::shared_ptr<Bus> bus_;
    ObjectRef ref_;
    uint parentRole_;
    Shape shape_;
    // Mutable and atomic so the const role() can fill the cache from any thread.
    mutable std::atomic<int> role_;
};

} // namespace

// The system-wide element is made once; its identity is what setMessagingTimeout compares against.
AtSpiAccessibilityService::AtSpiAccessibilityService()
    : bus_(std::make_shared<Bus>()),
      systemWide_(std::make_shared<SystemWideElement>()) {}

AtSpiAccessibilityService::AtSpiAccessibilityService(const QString& sessionBusAddress)
    : AtSpiAccessibilityService() {
    // Set before any call can connect; busAddress reads it only when a connection is made.
    bus_->sessionAddress = sessionBusAddress;
}

AtSpiAccessibilityService::~AtSpiAccessibilityService() = default;

// Attempts a connection, subject to the retry wait after a failure.
bool AtSpiAccessibilityService::isProcessTrusted(bool) { return bus_->connection().has_value(); }

AXElementPtr AtSpiAccessibilityService::applicationElement(std::int32_t pid) {
    if (pid <= 0) return nullptr;
    // The registry root's children are the applications on the bus.
    const QList<ObjectRef> apps =
        objectRefs(bus_->call(kRegistryService, kRootPath, kAccessible, QStringLiteral("GetChildren")));
    std::optional<ObjectRef> under;
    for (const ObjectRef& app : apps) {
        // Applications whose process cannot be found are skipped.
        const std::optional<qint64> process = bus_->processOf(app.service);
        if (!process) continue;
        // An exact match returns at once, even after a descendant was found; of the descendants,
        // only the first is kept. An application's parent role is ATSPI_ROLE_INVALID.
        if (*process == pid) return std::make_shared<AtSpiElement>(bus_, app, uint(ATSPI_ROLE_INVALID));
        if (!under && startedUnder(*process, pid)) under = app;
    }
    if (under) return std::make_shared<AtSpiElement>(bus_, *under, uint(ATSPI_ROLE_INVALID));
    return nullptr;
}

AXElementPtr AtSpiAccessibilityService::systemWideElement() { return systemWide_; }

bool AtSpiAccessibilityService::setMessagingTimeout(const AXElementPtr& element, double seconds) {
    if (!element || !(seconds > 0)) return false;
    // E.g. 2.5 s gives 2500 ms, while 0.0004 s gives int(0.4) = 0, raised to 1 ms. Zero, negative
    // and NaN values were refused above.
    const int ms = std::max(1, int(seconds * 1000));
    if (element == systemWide_) {
        bus_->timeoutMs.store(ms);
        return true;
    }
    if (auto* app = dynamic_cast<AtSpiElement*>(element.get())) {
        // The time-out is kept per bus name, so every element of that application shares it.
        bus_->setTimeout(app->service(), ms);
        return true;
    }
    return false;
}

} // namespace quelm
