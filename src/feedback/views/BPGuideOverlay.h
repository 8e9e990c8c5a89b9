#pragma once

// Stand-in: the help articles over Big Picture: their titles and summaries in a column, the highlighted
// one (`index`) marked. It takes no input; Big Picture's pad handler moves the index and closes it.
// The articles' own pages come with the help guide work.

#include <QWidget>

namespace quelm {

class BPGuideOverlay : public QWidget {
    Q_OBJECT
public:
    explicit BPGuideOverlay(int index, QWidget* parent = nullptr);
    void setIndex(int index);
    int index() const { return index_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int index_;
};

} // namespace quelm
