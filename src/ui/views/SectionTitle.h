#pragma once

#include <QLabel>

namespace quelm {

// A section heading: the title shown unchanged, 22 points, heavy, rounded design; its colour is that of
// its surroundings (the parent's text colour).
class SectionTitle : public QLabel {
    Q_OBJECT
public:
    explicit SectionTitle(const QString& title, QWidget* parent = nullptr);
};

} // namespace quelm
