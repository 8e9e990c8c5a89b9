#pragma once

#include <QPointer>
#include <QWidget>
#include <optional>

class QPushButton;

namespace quelm {

class SettingsRow;

// The Storage page: the downloaded artwork's size (measured off the main thread each time the page is
// made) with "Empty", the support folder in the file manager, and the window placement log.
class SettingsStorage : public QWidget {
    Q_OBJECT
public:
    explicit SettingsStorage(QWidget* parent = nullptr);

    static QString cacheFolder();

    const std::optional<qint64>& cacheSize() const { return cacheSize_; }
    bool cleared() const { return cleared_; }
    SettingsRow* cacheRow() const { return cacheRow_; }
    QPushButton* emptyButton() const { return empty_; }
    QPushButton* showButton() const { return show_; }
    QPushButton* openLogButton() const { return openLog_; }
    // Empties the cache folder (as "Empty" does).
    void emptyCache();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    std::optional<qint64> cacheSize_;
    bool cleared_ = false;
    SettingsRow* cacheRow_;
    QPushButton* empty_;
    QPushButton* show_;
    QPushButton* openLog_;
};

} // namespace quelm
