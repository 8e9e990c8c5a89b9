#include "l10n/DateTexts.h"

#include "L10nFixture.h"
#include "platform/Scheduler.h"
#include "support/ScopedTimeZone.h"
#include "support/fakes/ManualScheduler.h"

#include <gtest/gtest.h>

using namespace quelm;

namespace {

// Thursday 17 October 2024, 13:04:00 UTC: 15:04 in Paris.
const Date kReference = Date::fromUnixSeconds(1729170240.0);
constexpr double kDay = 86400;
const QString nnbsp = QString(QChar(0x202F)); // ICU's space before "PM"

// Each language in its first region (the system's region is none of theirs).
class DateTextsTest : public test::L10nTest {
protected:
    void SetUp() override {
        L10nTest::SetUp();
        setSystemRegion(QString());
    }
    test::ScopedTimeZone zone{"Europe/Paris"};
    ScopedManualScheduler clock{kReference};
};

struct LanguageTexts {
    AppLanguage language;
    QString shortTime, abbreviated, longDate, longDateTime;
    // Relative to the reference: now, 5 s, 1 min, 2 h and 23 h earlier, 1, 2 and 7 days earlier,
    // 31 and 400 days earlier, 1 day and 2 h later.
    QStringList relative;
};

const QList<LanguageTexts>& table() {
    static const QList<LanguageTexts> rows{
        {AppLanguage::english,
         "3:04" + nnbsp + "PM",
         "Oct 17, 2024",
         "October 17, 2024",
         "October 17, 2024 at 3:04" + nnbsp + "PM",
         {"now", "5 seconds ago", "1 minute ago", "2 hours ago", "23 hours ago", "yesterday", "2 days ago", "last week",
          "last month", "last year", "tomorrow", "in 2 hours"}},
        {AppLanguage::french,
         "15:04",
         "17 oct. 2024",
         "17 octobre 2024",
         "17 octobre 2024 à 15:04",
         {"maintenant", "il y a 5 secondes", "il y a 1 minute", "il y a 2 heures", "il y a 23 heures", "hier",
          "avant-hier", "la semaine dernière", "le mois dernier", "l’année dernière", "demain", "dans 2 heures"}},
        {AppLanguage::italian,
         "15:04",
         "17 ott 2024",
         "17 ottobre 2024",
         "17 ottobre 2024 alle ore 15:04",
         {"ora", "5 secondi fa", "1 minuto fa", "2 ore fa", "23 ore fa", "ieri", "l’altro ieri", "settimana scorsa",
          "mese scorso", "anno scorso", "domani", "tra 2 ore"}},
        {AppLanguage::german,
         "15:04",
         "17.10.2024",
         "17. Oktober 2024",
         "17. Oktober 2024 um 15:04",
         {"jetzt", "vor 5 Sekunden", "vor 1 Minute", "vor 2 Stunden", "vor 23 Stunden", "gestern", "vorgestern",
          "letzte Woche", "letzten Monat", "letztes Jahr", "morgen", "in 2 Stunden"}},
        {AppLanguage::spanish,
         "15:04",
         "17 oct 2024",
         "17 de octubre de 2024",
         "17 de octubre de 2024, 15:04",
         {"ahora", "hace 5 segundos", "hace 1 minuto", "hace 2 horas", "hace 23 horas", "ayer", "anteayer",
          "la semana pasada", "el mes pasado", "el año pasado", "mañana", "dentro de 2 horas"}},
        {AppLanguage::portuguese,
         "15:04",
         "17 de out. de 2024",
         "17 de outubro de 2024",
         "17 de outubro de 2024 às 15:04",
         {"agora", "há 5 segundos", "há 1 minuto", "há 2 horas", "há 23 horas", "ontem", "anteontem", "semana passada",
          "mês passado", "ano passado", "amanhã", "em 2 horas"}},
    };
    return rows;
}

const QList<double>& relativeOffsets() {
    static const QList<double> offsets{-0.4,      -5,        -60,        -2 * 3600,   -23 * 3600, -kDay,
                                       -2 * kDay, -7 * kDay, -31 * kDay, -400 * kDay, kDay,       2 * 3600};
    return offsets;
}

} // namespace

TEST_F(DateTextsTest, DateTextsInEveryLanguage) {
    for (const LanguageTexts& row : table()) {
        setCurrentLanguage(row.language);
        SCOPED_TRACE(rawValue(row.language).toStdString());
        EXPECT_EQ(shortTimeText(kReference), row.shortTime);
        EXPECT_EQ(abbreviatedDateText(kReference), row.abbreviated);
        EXPECT_EQ(longDateText(kReference), row.longDate);
        EXPECT_EQ(longDateTimeText(kReference), row.longDateTime);
    }
}

TEST_F(DateTextsTest, RelativeTextsInEveryLanguageFromTheLargestWholeUnit) {
    for (const LanguageTexts& row : table()) {
        setCurrentLanguage(row.language);
        ASSERT_EQ(row.relative.size(), relativeOffsets().size());
        for (qsizetype i = 0; i < row.relative.size(); ++i) {
            SCOPED_TRACE(rawValue(row.language).toStdString() + " " + std::to_string(relativeOffsets()[i]));
            EXPECT_EQ(relativeDateText(kReference.addingSeconds(relativeOffsets()[i])), row.relative[i]);
        }
    }
}

TEST_F(DateTextsTest, RelativeTextsFollowTheClock) {
    const Date played = kReference.addingSeconds(-3 * 3600);
    EXPECT_EQ(relativeDateText(played), "3 hours ago");
    clock.scheduler.advance(2 * kDay);
    EXPECT_EQ(relativeDateText(played), "2 days ago");
    // Calendar units: a month back from 31 March is the end of February, not "4 weeks ago".
    const Date endOfMarch = Date::fromUnixSeconds(1711886400.0); // 2024-03-31 12:00 UTC
    EXPECT_EQ(relativeDateText(Date::fromUnixSeconds(1709208000.0), endOfMarch), "last month"); // 29 February
}

TEST_F(DateTextsTest, TheCurrentTimeZoneAndRegionAreFollowed) {
    setCurrentLanguage(AppLanguage::english);
    EXPECT_EQ(shortTimeText(kReference), "3:04" + nnbsp + "PM");
    {
        test::ScopedTimeZone newYork("America/New_York");
        EXPECT_EQ(shortTimeText(kReference), "9:04" + nnbsp + "AM");
        EXPECT_EQ(longDateTimeText(kReference.addingSeconds(-10 * 3600)), "October 16, 2024 at 11:04" + nnbsp + "PM");
    }
    EXPECT_EQ(shortTimeText(kReference), "3:04" + nnbsp + "PM");
    setSystemRegion("GB");
    EXPECT_EQ(abbreviatedDateText(kReference), "17 Oct 2024");
    EXPECT_EQ(shortTimeText(kReference), "15:04");
    setCurrentLanguage(AppLanguage::spanish);
    setSystemRegion("US"); // Spanish as written in the United States keeps its 12-hour clock
    EXPECT_TRUE(shortTimeText(kReference).startsWith("3:04")) << shortTimeText(kReference).toStdString();
}

// Each style's formatter is made the first time that style is asked for, set to the zone of that moment;
// the ones made earlier move with the zone too.
TEST_F(DateTextsTest, FormattersMadeOnFirstUseFollowTheCurrentZone) {
    setCurrentLanguage(AppLanguage::english);
    setSystemRegion("AU"); // a locale no other test formats with, so nothing of it is made yet
    // 1 November 2024, 02:30 UTC: still 31 October in New York, already 1 November in Paris.
    const Date edge = Date::fromUnixSeconds(1730428200.0);
    EXPECT_EQ(shortTimeText(edge), "3:30" + nnbsp + "am");
    {
        test::ScopedTimeZone newYork("America/New_York");
        EXPECT_EQ(shortTimeText(edge), "10:30" + nnbsp + "pm"); // made before the change
        EXPECT_EQ(monthYearText(edge), "October 2024"); // made in New York
        EXPECT_EQ(relativeDateText(edge, edge.addingSeconds(3 * 3600)), "3 hours ago");
    }
    EXPECT_EQ(monthYearText(edge), "November 2024");
    EXPECT_EQ(longDateText(edge), "1 November 2024"); // made back in Paris
    EXPECT_EQ(relativeDateText(edge.addingSeconds(-kDay), edge), "yesterday");
}
