#pragma once

#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QLabel;
class QScrollArea;

namespace quelm {

class LibraryStore;

// The privacy block of the daily anonymous statistics: the switch (stored inverted under "statsOff" at
// each change) and "See what's sent", which unfolds the document that would be sent now, with its keys
// sorted and indented. The text is made when the block unfolds and again when the library changes while
// it is open.
class StatsSettings : public QWidget {
    Q_OBJECT
public:
    explicit StatsSettings(LibraryStore* library = nullptr, QWidget* parent = nullptr);

    QAbstractButton* disclosure() const { return disclosure_; }
    bool showSent() const { return showSent_; }
    void setShowSent(bool on);
    // The text shown while unfolded (empty before the first unfolding).
    QString sentText() const;

private:
    void rebuildText();

    QPointer<LibraryStore> library_;
    QAbstractButton* disclosure_ = nullptr;
    QWidget* box_ = nullptr;
    QLabel* text_ = nullptr;
    bool showSent_ = false;
};

} // namespace quelm
