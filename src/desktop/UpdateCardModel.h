#pragma once

// What the Home tab's update card shows and does, over the program's own updater. The updater lives
// in the application layer; the window root hands the card an UpdateOffer that stands for it.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <optional>

namespace quelm {

class LibraryStore;

// The release on offer.
struct UpdateRelease {
    QString version;
    QStringList notes; // one line each, in order
    std::optional<qint64> size; // bytes
    friend bool operator==(const UpdateRelease&, const UpdateRelease&) = default;
};

// Where the update stands.
struct UpdatePhase {
    enum class Kind { downloading, failed, idle, checking, upToDate, available, installing };
    Kind kind = Kind::idle;
    std::optional<double> fraction; // downloading only, 0 to 1
    QString message; // failed only
    friend bool operator==(const UpdatePhase&, const UpdatePhase&) = default;
};

// The program's updater as the Home card drives it; `changed` follows every change of its state.
class UpdateOffer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual std::optional<UpdateRelease> release() const = 0;
    virtual UpdatePhase phase() const = 0;
    // The program's own short version, "—" when unknown.
    virtual QString installedVersion() const = 0;
    // Why this copy cannot install the update (translated); nothing when it can.
    virtual std::optional<QString> installBlocked() const { return std::nullopt; }
    // Acts only in the phase available: downloading starts and the offer is answered install.
    virtual void installNow() = 0;
    // Answer the offer (dismiss, or skip this version), then clear the release and go idle.
    virtual void later() = 0;
    virtual void skipVersion() = 0;

Q_SIGNALS:
    void changed();
};

// The card's state over an offer and the library (a running game makes the card "busy"). The card
// keeps the release it showed while the updater reports a failure, even when the updater has dropped
// it, so the failure is told (in amber, with Later) instead of the card vanishing without a word.
class UpdateCardModel : public QObject {
    Q_OBJECT
public:
    static constexpr int kNotesShown = 4;

    enum class PhaseArea { progress, downloading, installing, buttons };

    UpdateCardModel(UpdateOffer* offer, LibraryStore* library, QObject* parent = nullptr);

    // The release the card shows; none while the card draws nothing.
    const std::optional<UpdateRelease>& release() const { return shown_; }
    bool visible() const { return shown_.has_value(); }
    UpdatePhase phase() const;
    bool failed() const { return phase().kind == UpdatePhase::Kind::failed; }
    // A game runs.
    bool busy() const;

    QString title() const; // "Quelm %@ is available"
    QString versionLine() const; // "You have version %@" · the size in decimal units
    PhaseArea phaseArea() const;
    // The bar's value and text while downloading with progress ("Downloading… %ld%%", truncated).
    double progress() const;
    QString progressText() const;
    static QString progressTextFor(double fraction);
    QString phaseText() const; // "Downloading…" or "Installing… Quelm is about to restart."

    bool laterShown() const;
    bool installShown() const;
    bool installEnabled() const;
    bool skipShown() const;
    // The amber notice of the actions row: the busy notice while a game runs and the offer waits, the
    // failure's message while the phase is failed, why this copy cannot install an offer that waits;
    // none otherwise.
    std::optional<QString> notice() const;

    bool showAll() const { return showAll_; }
    QStringList shownNotes() const;
    // "See all changes (%ld)" / "Show less" from 5 notes on; none below.
    std::optional<QString> toggleText() const;

    void install();
    void later();
    void skip();
    void toggleNotes();

Q_SIGNALS:
    void changed();

private:
    void follow();

    QPointer<UpdateOffer> offer_;
    QPointer<LibraryStore> library_;
    std::optional<UpdateRelease> shown_;
    bool showAll_ = false;
};

} // namespace quelm
