#include "ui/views/LocalizedLabel.h"

#include <QAction>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace quelm;

// A title is shown exactly as the lookup gives it: an ampersand is not taken for the mark of a shortcut
// letter (the translated "Updates & DLC" keeps its "&"), and a percent sign or asterisks stay.
TEST(LocalizedLabelTextTest, AmpersandsPercentSignsAndAsterisksShowAsTheyAre) {
    for (const QString& title :
         {QStringLiteral("Updates & DLC"), QStringLiteral("100% *done*"), QStringLiteral("&&")}) {
        QPushButton button;
        setLabel(&button, LocalizedLabel{title, QStringLiteral("folder")});
        EXPECT_EQ(button.accessibleName(), title);
        // "&&" is how a button and an action show one "&".
        EXPECT_EQ(button.text().replace(QStringLiteral("&&"), QStringLiteral("&")), title);
        EXPECT_EQ(button.text().count(QLatin1Char('&')), title.count(QLatin1Char('&')) * 2);
        QAction action;
        setLabel(&action, LocalizedLabel{title, QStringLiteral("folder")});
        EXPECT_EQ(action.text().replace(QStringLiteral("&&"), QStringLiteral("&")), title);
        EXPECT_EQ(action.iconText(), title);
    }
}
