/*
 * Shows a modal alert request as a blocking warning message box over the active window and reports
 * which of its buttons was clicked.
 */
#include "ui/views/MessageBoxAlert.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace quelm {

int MessageBoxAlert::run(const ModalAlertRequest& request) {
    QMessageBox box(QApplication::activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    box.setIcon(QMessageBox::Warning);
    box.setText(request.messageText);
    box.setInformativeText(request.informativeText);
    QList<QAbstractButton*> buttons;
    for (const QString& label : request.buttons) buttons.append(box.addButton(label, QMessageBox::ActionRole));
    if (!buttons.isEmpty()) box.setDefaultButton(qobject_cast<QPushButton*>(buttons.first()));
    box.exec();
    // The index in request.buttons of the clicked one; -1 when the box closed without any of them.
    return int(buttons.indexOf(box.clickedButton()));
}

} // namespace quelm
