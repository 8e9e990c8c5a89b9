#pragma once

#include "library/PackedText.h"

#include "platform/Date.h"

#include <QString>

#include <bit>
#include <compare>
#include <concepts>
#include <cstring>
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

// A value kept in bytes of any alignment, so it packs beside one-byte fields instead of leaving padding
// before them; read by converting to T, changed by assigning a T.
template <class T>
class Unaligned {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    Unaligned() noexcept = default;
    Unaligned(T v) noexcept { std::memcpy(bytes_, &v, sizeof v); }
    Unaligned& operator=(T v) noexcept {
        std::memcpy(bytes_, &v, sizeof v);
        return *this;
    }
    operator T() const noexcept {
        T v;
        std::memcpy(&v, bytes_, sizeof v);
        return v;
    }

private:
    unsigned char bytes_[sizeof(T)] = {};
};

// How a type keeps "unset" inside its own bytes, for CompactOptional. A specialisation gives
//   static T unset() noexcept;                 a value no ordinary use of T makes
//   static bool isUnset(const T& v) noexcept;  whether v is that value
// Numbers and dates use one NaN bit pattern that no arithmetic produces (a signalling NaN with a fixed
// payload; arithmetic only makes quiet NaNs).
template <class T>
struct CompactNiche;

namespace compact_detail {
inline constexpr quint64 kUnsetNaNBits = 0x7FF4'0000'5155'454Cull;

template <class T>
struct NaNNiche {
    static_assert(sizeof(T) == 8 && std::is_trivially_copyable_v<T>);
    static T unset() noexcept { return std::bit_cast<T>(kUnsetNaNBits); }
    static bool isUnset(const T& v) noexcept { return std::bit_cast<quint64>(v) == kUnsetNaNBits; }
};
} // namespace compact_detail

template <>
struct CompactNiche<double> : compact_detail::NaNNiche<double> {};
template <>
struct CompactNiche<Date> : compact_detail::NaNNiche<Date> {};

namespace compact_detail {
template <class T>
concept HasNiche = requires(const T& v) {
    { CompactNiche<T>::unset() } -> std::same_as<T>;
    { CompactNiche<T>::isUnset(v) } -> std::same_as<bool>;
};
template <class T>
concept OneByte = sizeof(T) == 1 && (std::is_same_v<T, bool> || std::is_enum_v<T>);

// The value itself, "unset" its niche; read and changed in place.
template <class T>
struct NicheSlot {
    static constexpr bool inPlace = true;
    T v = CompactNiche<T>::unset();
    bool has() const noexcept { return !CompactNiche<T>::isUnset(v); }
    const T& get() const noexcept { return v; }
    T& ref() noexcept { return v; }
    template <class U>
    void set(U&& x) {
        v = std::forward<U>(x);
    }
    void clear() noexcept { v = CompactNiche<T>::unset(); }
};

// A truth value or a small enumeration in one byte; 0xFF is "unset" and 0xFE a spare state a type
// holding this one may use as its own niche (see CompactOptional::spare()). Read by value.
template <class T>
struct ByteSlot {
    static constexpr bool inPlace = false;
    static constexpr quint8 kUnset = 0xFF;
    static constexpr quint8 kSpare = 0xFE;
    quint8 raw = kUnset;
    bool has() const noexcept { return raw != kUnset; }
    T get() const noexcept {
        if constexpr (std::is_same_v<T, bool>)
            return raw != 0;
        else
            return static_cast<T>(raw);
    }
    void set(T x) noexcept {
        raw = static_cast<quint8>(x);
        Q_ASSERT(raw < kSpare); // enumerations kept this way have fewer values
    }
    void clear() noexcept { raw = kUnset; }
};

// Any other value (an integer, where every bit pattern is a value): its bytes and a flag, one byte
// aligned so the pair takes sizeof(T) + 1 bytes and fits beside other small fields. Read by value.
template <class T>
struct PackedSlot {
    static constexpr bool inPlace = false;
    Unaligned<T> v;
    bool present = false;
    bool has() const noexcept { return present; }
    T get() const noexcept { return v; }
    void set(const T& x) noexcept {
        v = x;
        present = true;
    }
    void clear() noexcept {
        v = T{};
        present = false;
    }
};

template <class T>
using SlotFor =
    std::conditional_t<HasNiche<T>, NicheSlot<T>, std::conditional_t<OneByte<T>, ByteSlot<T>, PackedSlot<T>>>;
} // namespace compact_detail

// An optional value in little more than the value's own bytes, so an entry saves std::optional's flag
// and its padding:
//  - a type with a CompactNiche (numbers, dates, a game's settings) keeps "unset" as a value no ordinary
//    use makes, in its own bytes, and is read and changed in place (*, ->);
//  - a truth value or a small enumeration takes one byte;
//  - anything else (an integer, where every bit pattern is a value) keeps its exact bytes beside a flag
//    byte, one byte aligned (sizeof(T) + 1 bytes).
// The last two are read by value (* gives a copy) and changed by assigning. All read, write and compare
// like std::optional<T>, and convert to and from it. Convert by copy-initialisation
// (`std::optional<bool> v = field;`): std::optional<bool>(field) holds the field's truth value, as it
// would from anything that tests as a bool.
template <class T>
class CompactOptional {
    using Slot = compact_detail::SlotFor<T>;
    static constexpr bool kInPlace = Slot::inPlace;

public:
    using value_type = T;

    CompactOptional() noexcept = default;
    CompactOptional(std::nullopt_t) noexcept {}
    CompactOptional(const T& v) noexcept(std::is_nothrow_copy_assignable_v<T>) { slot_.set(v); }
    CompactOptional(const std::optional<T>& v) noexcept(std::is_nothrow_copy_assignable_v<T>) {
        if (v) slot_.set(*v);
    }

    CompactOptional& operator=(std::nullopt_t) noexcept {
        reset();
        return *this;
    }
    template <class U = T>
    requires(!compact_detail::isOptionalLike<U> && std::is_convertible_v<U, T>) CompactOptional& operator=(U&& v) {
        slot_.set(static_cast<T>(std::forward<U>(v)));
        return *this;
    }

    bool has_value() const noexcept { return slot_.has(); }
    explicit operator bool() const noexcept { return has_value(); }

    // const T& for values kept in place, a T otherwise.
    decltype(auto) operator*() const noexcept { return slot_.get(); }
    T& operator*() noexcept requires kInPlace { return slot_.ref(); }
    const T* operator->() const noexcept requires kInPlace { return &slot_.get(); }
    T* operator->() noexcept requires kInPlace { return &slot_.ref(); }
    decltype(auto) value() const {
        if (!has_value()) throw std::bad_optional_access();
        return slot_.get();
    }
    template <class U>
    T value_or(U&& fallback) const {
        return has_value() ? T(slot_.get()) : static_cast<T>(std::forward<U>(fallback));
    }

    void reset() noexcept { slot_.clear(); }
    template <class... Args>
    decltype(auto) emplace(Args&&... args) {
        slot_.set(T{std::forward<Args>(args)...});
        return **this;
    }

    operator std::optional<T>() const { return has_value() ? std::optional<T>(slot_.get()) : std::nullopt; }

    // For a type that keeps its own CompactNiche in a field of this kind (one byte): a third state,
    // neither unset nor a value, that ordinary use never makes.
    static CompactOptional spare() noexcept requires compact_detail::OneByte<T> {
        CompactOptional o;
        o.slot_.raw = Slot::kSpare;
        return o;
    }
    bool isSpare() const noexcept requires compact_detail::OneByte<T> { return slot_.raw == Slot::kSpare; }

    friend bool operator==(const CompactOptional& a, const CompactOptional& b) {
        return a.has_value() == b.has_value() && (!a.has_value() || a.slot_.get() == b.slot_.get());
    }
    friend bool operator==(const CompactOptional& a, std::nullopt_t) { return !a.has_value(); }
    friend bool operator==(const CompactOptional& a, const std::optional<T>& b) {
        return a.has_value() == b.has_value() && (!b || a.slot_.get() == *b);
    }
    template <class U>
    requires(!compact_detail::isOptionalLike<U> &&
             requires(const T& t, const U& u) {
                 { t == u } -> std::convertible_to<bool>;
             }) friend bool
    operator==(const CompactOptional& a, const U& b) {
        return a.has_value() && a.slot_.get() == b;
    }
    // Unset orders before every value, as with std::optional.
    friend std::partial_ordering
    operator<=>(const CompactOptional& a,
                const CompactOptional& b) requires std::three_way_comparable<T, std::partial_ordering> {
        if (a.has_value() && b.has_value()) return a.slot_.get() <=> b.slot_.get();
        return a.has_value() <=> b.has_value();
    }

private:
    Slot slot_;
};

static_assert(sizeof(CompactOptional<double>) == 8 && sizeof(CompactOptional<Date>) == 8);
static_assert(sizeof(CompactOptional<bool>) == 1 && alignof(CompactOptional<bool>) == 1);
static_assert(sizeof(CompactOptional<qint64>) == 9 && alignof(CompactOptional<qint64>) == 1);
static_assert(std::is_trivially_copyable_v<CompactOptional<double>> &&
              std::is_trivially_copyable_v<CompactOptional<qint64>>);

// An optional text kept in the eight bytes of one PackedText: a null text is "unset". A value that is
// set is never null (a null string given as a value is kept as the empty text), so an entry saves the
// flag and its padding and every set value, empty or not, reads back as it was given. The text is read
// through * and -> (the PackedText), and changed only by assigning a new one; toOptionalString() and
// value_or() make strings.
class OptionalText {
public:
    using value_type = PackedText;

    OptionalText() noexcept = default;
    OptionalText(std::nullopt_t) noexcept {}
    OptionalText(const QString& v)
        : text_(set(PackedText(v))) {}
    OptionalText(const PackedText& v)
        : text_(set(v)) {}
    OptionalText(const char* v)
        : text_(set(PackedText(v))) {}
    OptionalText(const std::optional<QString>& v)
        : text_(v ? set(PackedText(*v)) : PackedText()) {}

    OptionalText& operator=(std::nullopt_t) noexcept {
        reset();
        return *this;
    }
    OptionalText& operator=(const QString& v) {
        text_ = set(PackedText(v));
        return *this;
    }
    OptionalText& operator=(const PackedText& v) {
        text_ = set(v);
        return *this;
    }
    OptionalText& operator=(const char* v) {
        text_ = set(PackedText(v));
        return *this;
    }
    OptionalText& operator=(const std::optional<QString>& v) {
        text_ = v ? set(PackedText(*v)) : PackedText();
        return *this;
    }

    bool has_value() const noexcept { return !text_.isNull(); }
    explicit operator bool() const noexcept { return has_value(); }

    // The text as it is kept (null when unset).
    const PackedText& packed() const noexcept { return text_; }
    const PackedText& operator*() const noexcept { return text_; }
    const PackedText* operator->() const noexcept { return &text_; }
    const PackedText& value() const {
        if (!has_value()) throw std::bad_optional_access();
        return text_;
    }
    // A string of the text, or of `fallback` when unset.
    template <class U>
    QString value_or(U&& fallback) const {
        return has_value() ? text_.toString() : QString(std::forward<U>(fallback));
    }
    // A string of the text, or nothing when unset.
    std::optional<QString> toOptionalString() const {
        return has_value() ? std::optional<QString>(text_.toString()) : std::nullopt;
    }

    void reset() noexcept { text_ = PackedText(); }

    friend bool operator==(const OptionalText& a, const OptionalText& b) {
        return a.has_value() == b.has_value() && a.text_ == b.text_;
    }
    friend bool operator==(const OptionalText& a, std::nullopt_t) { return !a.has_value(); }
    friend bool operator==(const OptionalText& a, const std::optional<QString>& b) {
        return a.has_value() == b.has_value() && (!b || a.text_ == *b);
    }
    friend bool operator==(const OptionalText& a, const QString& b) { return a.has_value() && a.text_ == b; }
    friend bool operator==(const OptionalText& a, QStringView b) { return a.has_value() && a.text_ == b; }
    friend bool operator==(const OptionalText& a, QLatin1StringView b) { return a.has_value() && a.text_ == b; }
    friend bool operator==(const OptionalText& a, const char* b) { return a.has_value() && a.text_ == b; }
    friend bool operator==(const OptionalText& a, const char16_t* b) { return a.has_value() && a.text_ == b; }

private:
    static PackedText set(PackedText v) {
        if (v.isNull()) return PackedText(QLatin1StringView(""));
        return v;
    }

    PackedText text_;
};

} // namespace quelm
