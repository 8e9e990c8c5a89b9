/*
 * Builds the "Why an Xbox controller?" panel and the small controller visuals it uses. The sheet
 * is one vertical layout: a header with the faded controller picture beside the title and tagline,
 * then one line per whyXboxRows() entry, then a note on other controllers and a right-aligned link
 * button. Each line pairs a fixed 120-point keys column, built by keysView, with the row's title
 * and text. MenuGlyph and the face-button helpers are also declared in the header.
 */
#include "ui/views/WhyXboxSheet.h"

#include "l10n/Localization.h"
#include "platform/Browser.h"
#include "ui/ControllerButtons.h"
#include "ui/Palette.h"
#include "ui/WhyXbox.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/ButtonBadge.h"
#include "ui/views/GuideShortcutChip.h"
#include "ui/views/LabelledButton.h"
#include "ui/views/Panels.h"
#include "ui/views/TextLabel.h"
#include "ui/views/Theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QRadialGradient>
#include <QVBoxLayout>

namespace quelm {

// The widget is fixed to its own size hint, so a layout can neither stretch nor squeeze the disc.
MenuGlyph::MenuGlyph(double size, QWidget* parent)
    : QWidget(parent),
      size_(size) {
    setAccessibleRole(this, QAccessible::Graphic);
    setAccessibleName(QStringLiteral("Menu (≡)"));
    setFixedSize(sizeHint());
}

// The size is rounded up, so a size of 20.5 gets a whole 21-pixel square.
QSize MenuGlyph::sizeHint() const { return {int(std::ceil(size_)), int(std::ceil(size_))}; }

void MenuGlyph::paint(QPainter& painter, const QRectF& rect) {
    // paint is public and static and takes any painter, so save/restore leaves that painter's pen,
    // brush and hints as they were.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(1, 1, 1, 0.9f));
    painter.drawEllipse(rect);
    // The symbol is 45% of the disc's width: a 20-point glyph gets a 9-point symbol.
    drawSymbol(painter, QStringLiteral("line.3.horizontal"), rect, rect.width() * 0.45,
               QColor::fromRgbF(0, 0, 0, 0.85f));
    painter.restore();
}

void MenuGlyph::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paint(p, QRectF(0, 0, size_, size_));
}

QColor faceButtonFill(const QString& letter) {
    // The system grey (0.56, 0.56, 0.58) for a letter without a face-button colour.
    return buttonColor(letter).value_or(sRGBColor(0.56, 0.56, 0.58));
}

QColor faceButtonText(const QString& letter) {
    // The comparison is case-sensitive: only "Y" gets black text, and every other letter, "y"
    // included, gets white.
    return letter == QLatin1String("Y") ? QColor(Qt::black) : QColor(Qt::white);
}

// The badge takes its colours from the two helpers above, so it matches anything else painted with
// them.
ButtonBadge* faceButtonBadge(const QString& letter, QWidget* parent) {
    return new ButtonBadge(letter, faceButtonFill(letter), faceButtonText(letter), parent);
}

namespace {

// The controller picture fitted into 90 x 56 points, fully shown within 30 points of its centre and
// faded out at 46.
class FadedController : public QWidget {
public:
    explicit FadedController(QWidget* parent)
        : QWidget(parent) {
        setFixedSize(90, 56);
        setAccessibleRole(this, QAccessible::Graphic);
        setAccessibleName(localized(QStringLiteral("Xbox Controller")));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // The mask's radius is 46 points, but the widget's corners lie about 53 points from its
        // centre (45 and 28 along the axes). They fall past the last stop and are fully
        // transparent, while everything within 30 points stays opaque.
        QRadialGradient mask(QPointF(width() / 2.0, height() / 2.0), 46);
        mask.setColorAt(0, Qt::black);
        mask.setColorAt(14.0 / 46, Qt::black);
        mask.setColorAt(30.0 / 46, Qt::black);
        mask.setColorAt(1, Qt::transparent);
        QPainter p(this);
        paintMasked(
            p, rect(),
            [](QPainter& q, const QRectF& local) { drawNamedImage(q, QStringLiteral("XboxController"), local); }, mask);
    }
};

// What a row's keys column shows; a picture reads as the row's title.
QWidget* keysView(const WhyXboxRow::Keys& keys, const QString& title, QWidget* parent) {
    using Kind = WhyXboxRow::Keys::Kind;
    // Each Kind returns from its own case; the empty widget at the end covers a value outside the
    // enum.
    switch (keys.kind) {
    case Kind::menuGlyph: return new MenuGlyph(keys.size, parent);
    case Kind::shareGlyph: return new ShareGlyph(keys.size, parent);
    case Kind::faceButtons: {
        auto* row = new QWidget(parent);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(4);
        // The badges are parented to the row widget, so the returned row carries them with it.
        for (const QString& letter : whyXboxFaceButtons()) layout->addWidget(faceButtonBadge(letter, row));
        return row;
    }
    case Kind::symbol: {
        auto* symbol = new QLabel(parent);
        // The pixmap is rendered at the label's device pixel ratio. The row's title is the label's
        // accessible name, since the image alone has no text.
        symbol->setPixmap(symbolPixmap(keys.symbol, keys.size, keys.color, symbol->devicePixelRatioF()));
        symbol->setAccessibleName(title);
        return symbol;
    }
    }
    return new QWidget(parent);
}

} // namespace

WhyXboxSheet::WhyXboxSheet(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("WhyXboxSheet"));
    setAccessibleName(localized(QStringLiteral("Why an Xbox controller?")));
    // Only the width is fixed; the height follows the layout's content.
    setFixedWidth(kWidth);
    // Both WindowText and ButtonText are set, so plain labels and button text in the sheet inherit
    // the near-white colour.
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Palette::nearWhite());
    pal.setColor(QPalette::ButtonText, Palette::nearWhite());
    setPalette(pal);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(16);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(new FadedController(this), 0, Qt::AlignVCenter);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(3);
    titles->addWidget(makeTextLabel(localized(QStringLiteral("Why an Xbox controller?")),
                                    Fonts::rounded(22, QFont::Black), Palette::nearWhite(), true, this));
    titles->addWidget(makeTextLabel(localized(QStringLiteral("Quelm was built from A to Z with the Xbox Series "
                                                             "controller: every button has a job, so you never "
                                                             "need the mouse or the keyboard.")),
                                    Fonts::style(TextStyle::callout), Palette::grey(), true, this));
    header->addLayout(titles, 1);
    column->addLayout(header);

    for (const WhyXboxRow& row : whyXboxRows()) {
        auto* line = new QHBoxLayout;
        line->setSpacing(14);
        // Every row's keys column has the same 120-point width, so the titles and texts line up
        // whatever glyph a row shows.
        auto* keys = new QWidget(this);
        keys->setFixedWidth(120);
        auto* keysLayout = new QVBoxLayout(keys);
        keysLayout->setContentsMargins(0, 2, 0, 0);
        keysLayout->addWidget(keysView(row.keys, row.title, keys), 0, Qt::AlignHCenter | Qt::AlignTop);
        // AlignTop keeps the keys at the top of rows whose wrapped text makes them taller.
        line->addWidget(keys, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(3);
        texts->addWidget(makeTextLabel(row.title, Fonts::system(14, QFont::Bold), Palette::nearWhite(), true, this));
        texts->addWidget(makeTextLabel(row.text, Fonts::style(TextStyle::callout), Palette::grey(), true, this));
        // Stretch factor 1 gives the texts all the width left over after the keys column and the
        // 14-point spacing.
        line->addLayout(texts, 1);
        column->addLayout(line);
    }

    column->addWidget(makeTextLabel(localized(QStringLiteral("Another controller (PlayStation, Switch Pro…) works in "
                                                             "most emulators too, but Quelm's menus and hints are "
                                                             "made for the Xbox layout.")),
                                    Fonts::style(TextStyle::caption), Palette::grey(), true, this));

    auto* linkRow = new QHBoxLayout;
    // The stretch pushes the link button to the right edge.
    linkRow->addStretch(1);
    QPushButton* link =
        makeLabelledButton(QStringLiteral("See the controller"), QStringLiteral("arrow.up.right"), false, this);
    // The URL is looked up when the button is clicked, not when the sheet is built.
    connect(link, &QPushButton::clicked, this, [] { Browser::shared().openURL(controllerPageURL()); });
    linkRow->addWidget(link);
    column->addLayout(linkRow);
}

} // namespace quelm
