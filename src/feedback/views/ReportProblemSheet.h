#pragma once

#include "feedback/ReportForm.h"
#include "library/AppState.h"

#include <QWidget>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedLayout;

namespace quelm {

class AppState;
class ButtonSpinner;
class LibraryStore;
class ScreenshotStore;

// The problem-report sheet: category chips, the game picker (sorted by title once), the description, a
// screenshot, the e-mail address, the technical details and the log switch; it sends through the report
// upload, shows the failure with the Mail road, and thanks the user once the report is in. Escape closes
// it in every phase. What it does lives in its ReportForm.
class ReportProblemSheet : public QWidget {
    Q_OBJECT
public:
    ReportProblemSheet(const ReportRequest& request, LibraryStore* library = nullptr, AppState* appState = nullptr,
                       ScreenshotStore* screenshots = nullptr, QWidget* parent = nullptr);

    ReportForm& form() { return *form_; }
    ReportRequest request;

    QPlainTextEdit* description() const { return text_; }
    QComboBox* gamePicker() const { return picker_; }
    QPushButton* closeButton() const { return close_; }
    QAbstractButton* detailsButton() const { return detailsButton_; }
    QAbstractButton* chip(BugReport::Category category) const;

    // The "Choose an image…" action: an open panel on "Pictures/Quelm" for one PNG, JPEG, HEIC or TIFF.
    void chooseImage();

    // Its fixed width and the height its wrapped texts take at that width.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refresh();
    void refreshDetails();
    void close();

    ReportForm* form_;
    QStackedLayout* pages_ = nullptr;
    QList<QAbstractButton*> chips_;
    QComboBox* picker_ = nullptr;
    QPlainTextEdit* text_ = nullptr;
    QWidget* shotChosen_ = nullptr;
    QLabel* shotName_ = nullptr;
    QWidget* shotChoices_ = nullptr;
    QAbstractButton* lastShot_ = nullptr;
    QAbstractButton* detailsButton_ = nullptr;
    QCheckBox* includeLog_ = nullptr;
    QWidget* detailsBox_ = nullptr;
    QGridLayout* detailsGrid_ = nullptr;
    QWidget* failure_ = nullptr;
    QLabel* failureText_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* send_ = nullptr;
    ButtonSpinner* sendSpinner_ = nullptr;
    QPushButton* close_ = nullptr;
    bool loaded_ = false;
    int shape_ = -1; // which parts show, to follow the height only when it changes
};

} // namespace quelm
