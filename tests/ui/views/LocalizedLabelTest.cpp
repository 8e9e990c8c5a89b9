/*
 * Checks how a localized label is built and applied. localizedLabel looks a title up in the
 * current language and pairs it with a symbol name. setLabel then puts that title, an accessible
 * name and an icon on a button or an action. A guard switches the language for one test and sets
 * English again when it ends, so the tests after it run in English.
 */
#include "ui/views/LocalizedLabel.h"
#include "l10n/Localization.h"
#include "ui/views/Pill.h"

#include <QAction>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace quelm;

namespace {

struct LanguageGuard {
    explicit LanguageGuard(AppLanguage language) { setCurrentLanguage(language); }
    ~LanguageGuard() { setCurrentLanguage(AppLanguage::english); }
};

TEST(LocalizedLabelTest, TheTitleIsLookedUpOnceAndShownAsItIs) {
    LanguageGuard french(AppLanguage::french);
    EXPECT_EQ(localizedLabel(QStringLiteral("Delete"), QStringLiteral("trash")).title,
              localized(QStringLiteral("Delete")));
    // In French the title has to differ from the English key, which shows that a lookup took place
    // and the key was not just passed through.
    EXPECT_NE(localizedLabel(QStringLiteral("Delete"), QStringLiteral("trash")).title, QStringLiteral("Delete"));
    // No translation: the English text; "%" and asterisks stay as they are.
    EXPECT_EQ(localizedLabel(QStringLiteral("100% *done*"), QStringLiteral("folder")).title,
              QStringLiteral("100% *done*"));
}

TEST(LocalizedLabelTest, AButtonGetsTitleNameAndSymbol) {
    QPushButton plain;
    setLabel(&plain, localizedLabel(QStringLiteral("Show in Finder"), QStringLiteral("folder")));
    // The lookup can change the title even in English: the key's text and the text shown need not
    // match.
    EXPECT_EQ(plain.text(), QStringLiteral("Show in Files"));
    EXPECT_EQ(plain.accessibleName(), QStringLiteral("Show in Files"));
    // labelSymbol reads back the symbol name that setLabel stored on the button.
    EXPECT_EQ(labelSymbol(&plain), QStringLiteral("folder"));
    EXPECT_FALSE(plain.icon().isNull());

    // In the pill style the symbol is drawn by the style and widens the button.
    QPushButton pill;
    PillButtonStyle::apply(&pill, false);
    pill.setText(QStringLiteral("Show in Files"));
    // Measured with the same text and no symbol, so the later comparison isolates the room the
    // symbol adds.
    const int withoutSymbol = pill.sizeHint().width();
    setLabel(&pill, localizedLabel(QStringLiteral("Show in Finder"), QStringLiteral("folder")));
    EXPECT_GT(pill.sizeHint().width(), withoutSymbol);

    QAction action;
    setLabel(&action, localizedLabel(QStringLiteral("Delete"), QStringLiteral("trash")));
    // An action shows the looked-up title as it is; in English here it is unchanged.
    EXPECT_EQ(action.text(), QStringLiteral("Delete"));
    EXPECT_FALSE(action.icon().isNull());
}

} // namespace
