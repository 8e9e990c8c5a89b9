#pragma once

#include "desktop/UpdateCardModel.h"

namespace quelm::test {

// The program's updater as the Home card sees it, driven by the test: it follows the updater's rules
// (install only from the phase available; later and skip clear the release, then go idle) and
// records the answers.
class FakeUpdateOffer final : public UpdateOffer {
public:
    // As the app's offer does, a failed download or installation still gives the release it was for.
    std::optional<UpdateRelease> release() const override {
        if (!release_ && phase_.kind == UpdatePhase::Kind::failed && keepsFailedRelease) return failed_;
        return release_;
    }
    UpdatePhase phase() const override { return phase_; }
    QString installedVersion() const override { return version; }
    std::optional<QString> installBlocked() const override { return blocked; }
    void installNow() override {
        if (!release_ || phase_.kind != UpdatePhase::Kind::available || blocked) return;
        answers << QStringLiteral("install");
        setPhase({UpdatePhase::Kind::downloading, std::nullopt, {}});
    }
    void later() override { answer(QStringLiteral("later")); }
    void skipVersion() override { answer(QStringLiteral("skip")); }

    // The updater's own order for an answer: the release goes first, then the phase.
    void answer(const QString& what) {
        answers << what;
        setRelease(std::nullopt);
        setPhase({});
    }
    void offer(UpdateRelease release) {
        setRelease(std::move(release));
        setPhase({UpdatePhase::Kind::available, std::nullopt, {}});
    }
    void setRelease(std::optional<UpdateRelease> release) {
        if (release) failed_.reset();
        release_ = std::move(release);
        Q_EMIT changed();
    }
    void setPhase(UpdatePhase phase) {
        if (phase.kind != UpdatePhase::Kind::failed) failed_.reset();
        phase_ = std::move(phase);
        Q_EMIT changed();
    }
    // The updater's order for a failed download or installation: the failed phase, then no release.
    void fail(const QString& message) {
        const std::optional<UpdateRelease> failed = release_;
        setPhase({UpdatePhase::Kind::failed, std::nullopt, message});
        failed_ = failed;
        setRelease(std::nullopt);
    }

    QString version = QStringLiteral("1.4");
    bool keepsFailedRelease = true;
    std::optional<QString> blocked; // why this copy cannot install
    QStringList answers;

private:
    std::optional<UpdateRelease> release_;
    std::optional<UpdateRelease> failed_;
    UpdatePhase phase_;
};

inline UpdateRelease releaseWithNotes(int notes, std::optional<qint64> size = 48200000) {
    UpdateRelease release{QStringLiteral("1.5"), {}, size};
    const char* lines[] = {"Big Picture opens twice as fast",
                           "New covers for GameCube games",
                           "The guide remembers its last page",
                           "Fewer stutters in PCSX2 at launch",
                           "Screenshots keep their game's name",
                           "A calmer first start",
                           "Translations"};
    for (int i = 0; i < notes; ++i) release.notes << QString::fromUtf8(lines[i % 7]);
    return release;
}

} // namespace quelm::test
