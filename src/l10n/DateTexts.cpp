#include "l10n/DateTexts.h"

#include "l10n/Localization.h"

#include <QLocale>
#include <QRegularExpression>

namespace quelm {

QString longDateTimeText(const Date& date) {
    const QLocale locale = appLocale();
    const QDateTime moment = date.toDateTime();
    QString longDate = locale.dateFormat(QLocale::LongFormat);
    // The long style names no weekday.
    longDate.remove(QRegularExpression(QStringLiteral("^d{4}[,.]?\\s*|,?\\s*d{4}$")));
    return locale.toString(moment.date(), longDate) + QStringLiteral(", ") +
           locale.toString(moment.time(), QLocale::ShortFormat);
}

} // namespace quelm
