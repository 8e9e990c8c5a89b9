#pragma once

#include <QList>
#include <QString>
#include <concepts>
#include <variant>

namespace quelm {

// One argument of a localised text: a text or a number.
class FormatArg {
public:
    FormatArg(const QString& s)
        : v_(s) {}
    FormatArg(const char* s)
        : v_(QString::fromUtf8(s)) {}
    template <std::integral T>
    FormatArg(T n)
        : v_(qint64(n)) {}
    FormatArg(double d)
        : v_(d) {}
    FormatArg(float d)
        : v_(double(d)) {}

    QString text() const;
    qint64 integer() const;
    double real() const;

private:
    std::variant<QString, qint64, double> v_;
};

// Fills a printf-style text in one pass: "%@" (a text), "%d"/"%ld"/"%lld"/"%i"/"%u" (integers, with
// flags and width such as "%02ld"), "%f"/"%.1f"/"%g" (reals), "%s" and "%%". Arguments are taken in
// order; inserted texts are never scanned again, so a title holding "%@" stays as it is. A specifier
// with no argument left is dropped; an unknown one is kept as written.
QString formatText(const QString& format, const QList<FormatArg>& args);

template <typename... Args>
QString format(const QString& text, Args&&... args) {
    return formatText(text, QList<FormatArg>{FormatArg(std::forward<Args>(args))...});
}

} // namespace quelm
