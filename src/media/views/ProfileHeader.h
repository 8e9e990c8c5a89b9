#pragma once

#include "media/ProfileModel.h"

#include <QPointer>
#include <QWidget>

class QLabel;

namespace quelm {

class ArtworkStore;
class LibraryStore;
class ScreenshotStore;

// The round badge of the user's one letter on a blue-to-purple gradient, with a rim and a blue glow.
class ProfileAvatar : public QWidget {
    Q_OBJECT
public:
    ProfileAvatar(double size, QWidget* parent = nullptr);
    void setLetter(const QString& letter);
    const QString& letter() const { return letter_; }
    // The badge's blue glow, drawn by the view that holds it (it reaches past the badge): around
    // `badge`, how far it reaches.
    void paintGlow(QPainter& painter, const QRectF& badge) const;
    double glowReach() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double size_;
    QString letter_;
};

// The user's avatar and name, "Playing on Quelm since …", and four tiles: play time, games, consoles,
// screenshots. A compact form for the Profile tab and a large one for Big Picture. Redrawn whenever the
// library or the screenshot list changes.
class ProfileHeader : public QWidget {
    Q_OBJECT
public:
    ProfileHeader(bool large, LibraryStore& library, ScreenshotStore& shots, QWidget* parent = nullptr);

    bool large() const { return large_; }
    QString displayName() const;
    QString sinceText() const;
    ProfileAvatar* avatar() const { return avatar_; }
    // The tiles' values, in order.
    QStringList tileValues() const;
    void refresh();

private:
    bool large_;
    QPointer<LibraryStore> library_;
    QPointer<ScreenshotStore> shots_;
    ProfileAvatar* avatar_;
    QLabel* name_;
    QLabel* since_;
    QList<QWidget*> tiles_;
};

// The "Most played" and "Favorite console" cards beside the 30-day activity chart.
class ProfileHighlights : public QWidget {
    Q_OBJECT
public:
    ProfileHighlights(LibraryStore& library, ArtworkStore& artwork, QWidget* parent = nullptr);

    QWidget* mostPlayedCard() const { return mostPlayed_; }
    QWidget* favoriteConsoleCard() const { return favorite_; }
    const ProfileActivity& activity() const { return activity_; }
    QString weekText() const;
    // The drawn height of a day's bar (0 oldest, 29 today).
    double barHeight(int day) const {
        return day >= 0 && day < activity_.values.size() ? activity_.barHeight(activity_.values[day]) : 0;
    }
    void refresh();

private:
    QPointer<LibraryStore> library_;
    QPointer<ArtworkStore> artwork_;
    QWidget* cards_;
    QWidget* mostPlayed_ = nullptr;
    QWidget* favorite_ = nullptr;
    QLabel* week_;
    QWidget* bars_;
    ProfileActivity activity_;
};

// The notice shown instead of the gallery while there is no screenshot: the camera symbol, "No
// screenshots yet" and how to take one. A regular form (the Profile tab) and a large one (Big Picture).
class ScreenshotsEmpty : public QWidget {
    Q_OBJECT
public:
    explicit ScreenshotsEmpty(bool large, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace quelm
