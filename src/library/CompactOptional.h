#pragma once

#include <QString>

#include <bit>
#include <compare>
#include <concepts>
#include <optional>
#include <type_traits>
#include <utility>

namespace quelm {

template <class T>
class CompactOptional;
class OptionalText;

namespace compact_detail {
template <class U>
struct IsOptionalLike : std::false_type {};
template <class T>
struct IsOptionalLike<std::optional<T>> : std::true_type {};
template <class T>
struct IsOptionalLike<CompactOptional<T>> : std::true_type {};
template <>
struct IsOptionalLike<OptionalText> : std::true_type {};
template <>
struct IsOptionalLike<std::nullopt_t> : std::true_type {};
template <class U>
inline constexpr bool isOptionalLike = IsOptionalLike<std::remove_cvref_t<U>>::value;
} // namespace compact_detail

// An optional eight-byte value (a number or a date) kept in the value's own eight bytes: "unset" is one
// NaN bit pattern that no arithmetic produces (a signalling NaN with a fixed payload; arithmetic only
// makes quiet NaNs), so an entry saves the flag and its padding. Reads, writes and compares like
// std::optional<T>, and converts to and from it.
template <class T>
class CompactOptional {
    static_assert(sizeof(T) == 8 && std::is_trivially_copyable_v<T>);
    static constexpr quint64 kUnsetBits = 0x7FF4'0000'5155'454Cull;

public:
    using value_type = T;

    CompactOptional() noexcept
        : value_(unsetValue()) {}
    CompactOptional(std::nullopt_t) noexcept
        : value_(unsetValue()) {}
    CompactOptional(const T& v) noexcept
        : value_(v) {}
    CompactOptional(const std::optional<T>& v) noexcept
        : value_(v ? *v : unsetValue()) {}

    CompactOptional& operator=(std::nullopt_t) noexcept {
        reset();
        return *this;
    }
    template <class U = T>
    requires(!compact_detail::isOptionalLike<U> && std::is_convertible_v<U, T>) CompactOptional&
    operator=(U&& v) noexcept {
        value_ = static_cast<T>(std::forward<U>(v));
        return *this;
    }

    bool has_value() const noexcept { return std::bit_cast<quint64>(value_) != kUnsetBits; }
    explicit operator bool() const noexcept { return has_value(); }

    const T& operator*() const noexcept { return value_; }
    T& operator*() noexcept { return value_; }
    const T* operator->() const noexcept { return &value_; }
    T* operator->() noexcept { return &value_; }
    const T& value() const {
        if (!has_value()) throw std::bad_optional_access();
        return value_;
    }
    template <class U>
    T value_or(U&& fallback) const {
        return has_value() ? value_ : static_cast<T>(std::forward<U>(fallback));
    }

    void reset() noexcept { value_ = unsetValue(); }
    template <class... Args>
    T& emplace(Args&&... args) {
        value_ = T{std::forward<Args>(args)...};
        return value_;
    }

    operator std::optional<T>() const { return has_value() ? std::optional<T>(value_) : std::nullopt; }

    friend bool operator==(const CompactOptional& a, const CompactOptional& b) {
        return a.has_value() == b.has_value() && (!a.has_value() || a.value_ == b.value_);
    }
    friend bool operator==(const CompactOptional& a, std::nullopt_t) { return !a.has_value(); }
    friend bool operator==(const CompactOptional& a, const std::optional<T>& b) {
        return a.has_value() == b.has_value() && (!b || a.value_ == *b);
    }
    template <class U>
    requires(!compact_detail::isOptionalLike<U> &&
             requires(const T& t, const U& u) {
                 { t == u } -> std::convertible_to<bool>;
             }) friend bool
    operator==(const CompactOptional& a, const U& b) {
        return a.has_value() && a.value_ == b;
    }
    // Unset orders before every value, as with std::optional.
    friend std::partial_ordering operator<=>(const CompactOptional& a, const CompactOptional& b) {
        if (a.has_value() && b.has_value()) return a.value_ <=> b.value_;
        return a.has_value() <=> b.has_value();
    }

private:
    static T unsetValue() noexcept { return std::bit_cast<T>(kUnsetBits); }

    T value_;
};

// An optional text kept in the space of one QString: a null string is "unset". A value that is set is
// never null (a null string given as a value is kept as the empty string), so an entry saves the flag
// and its padding and every set value, empty or not, reads back as it was given. The text is read
// through * and ->, and changed only by assigning a new one.
class OptionalText {
public:
    using value_type = QString;

    OptionalText() noexcept = default;
    OptionalText(std::nullopt_t) noexcept {}
    OptionalText(const QString& v)
        : text_(set(v)) {}
    OptionalText(QString&& v)
        : text_(set(std::move(v))) {}
    OptionalText(const std::optional<QString>& v)
        : text_(v ? set(*v) : QString()) {}

    OptionalText& operator=(std::nullopt_t) noexcept {
        reset();
        return *this;
    }
    template <class U = QString>
    requires(!compact_detail::isOptionalLike<U> && std::is_constructible_v<QString, U>) OptionalText& operator=(U&& v) {
        text_ = set(QString(std::forward<U>(v)));
        return *this;
    }

    bool has_value() const noexcept { return !text_.isNull(); }
    explicit operator bool() const noexcept { return has_value(); }

    const QString& operator*() const noexcept { return text_; }
    const QString* operator->() const noexcept { return &text_; }
    const QString& value() const {
        if (!has_value()) throw std::bad_optional_access();
        return text_;
    }
    template <class U>
    QString value_or(U&& fallback) const {
        return has_value() ? text_ : QString(std::forward<U>(fallback));
    }

    void reset() noexcept { text_ = QString(); }
    template <class... Args>
    const QString& emplace(Args&&... args) {
        text_ = set(QString(std::forward<Args>(args)...));
        return text_;
    }

    operator std::optional<QString>() const { return has_value() ? std::optional<QString>(text_) : std::nullopt; }

    friend bool operator==(const OptionalText& a, const OptionalText& b) {
        return a.has_value() == b.has_value() && a.text_ == b.text_;
    }
    friend bool operator==(const OptionalText& a, std::nullopt_t) { return !a.has_value(); }
    friend bool operator==(const OptionalText& a, const std::optional<QString>& b) {
        return a.has_value() == b.has_value() && (!b || a.text_ == *b);
    }
    template <class U>
    requires(!compact_detail::isOptionalLike<U> &&
             requires(const QString& t, const U& u) {
                 { t == u } -> std::convertible_to<bool>;
             }) friend bool
    operator==(const OptionalText& a, const U& b) {
        return a.has_value() && a.text_ == b;
    }

private:
    static QString set(QString v) {
        if (v.isNull()) return QString::fromRawData(reinterpret_cast<const QChar*>(u""), 0);
        return v;
    }

    QString text_;
};

} // namespace quelm
