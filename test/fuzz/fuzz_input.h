// Turns a fuzzer's byte string into the values the targets need: integers
// biased toward the edges that matter, doubles with every special value,
// and a small deterministic generator for filling long series from a few
// bytes. Reading past the end yields zeros, so every byte string is a valid
// input.
#pragma once

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

namespace velmorant_fuzz {

inline constexpr std::int32_t I32_MIN = std::numeric_limits<std::int32_t>::min();
inline constexpr std::int32_t I32_MAX = std::numeric_limits<std::int32_t>::max();

class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool empty() const { return at_ >= size_; }
  std::size_t remaining() const { return empty() ? 0 : size_ - at_; }

  std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }

  std::uint16_t u16() {
    const std::uint8_t low = byte();
    const std::uint8_t high = byte();
    return static_cast<std::uint16_t>(low | (high << 8));
  }

  std::uint32_t u32() {
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v |= static_cast<std::uint32_t>(byte()) << (8 * k);
    return v;
  }

  std::uint64_t u64() { return static_cast<std::uint64_t>(u32()) | (static_cast<std::uint64_t>(u32()) << 32); }

  std::int32_t i32() { return static_cast<std::int32_t>(u32()); }

  // Any 64-bit pattern: NaNs with any sign and payload, subnormals, infinities.
  double rawDouble() { return std::bit_cast<double>(u64()); }

  // A count, a period or a window: mostly small, often at an edge, sometimes
  // any 32-bit value. `near` is a size the value is often close to.
  std::int32_t period(std::int32_t near) {
    static constexpr std::int32_t edges[] = {
        I32_MIN, I32_MIN + 1, -1000000000, -2, -1, 0, 1, 2, 3, 14, 63, 64, 126, 189, 252, 253, 254, 316, 1000000000,
        I32_MAX - 1, I32_MAX};
    const std::uint8_t selector = byte();
    switch (selector % 8) {
      case 0:
        return i32();
      case 1:
      case 2:
        return edges[byte() % (sizeof(edges) / sizeof(edges[0]))];
      case 3: {
        const std::int64_t v = static_cast<std::int64_t>(near) + static_cast<std::int8_t>(byte());
        return static_cast<std::int32_t>(v < I32_MIN ? I32_MIN : v > I32_MAX ? I32_MAX : v);
      }
      default:
        return byte() % 64;
    }
  }

  // A price-like double: usually ordinary, often special.
  double value() {
    static const double specials[] = {
        std::numeric_limits<double>::quiet_NaN(),
        -std::numeric_limits<double>::quiet_NaN(),
        std::numeric_limits<double>::signaling_NaN(),
        std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(),
        0.0,
        -0.0,
        -1.0,
        1.0,
        std::numeric_limits<double>::denorm_min(),
        -std::numeric_limits<double>::denorm_min(),
        std::numeric_limits<double>::min(),
        std::numeric_limits<double>::max(),
        -std::numeric_limits<double>::max(),
        1e-300,
        1e300,
        -1e301,
    };
    const std::uint8_t selector = byte();
    if (selector < 16) return rawDouble();
    if (selector < 48) return specials[byte() % (sizeof(specials) / sizeof(specials[0]))];
    // 0.01 to 655.36 in cents, or that times a power of ten.
    const double cents = static_cast<double>(u16()) / 100.0 + 0.01;
    if (selector < 56) return cents * std::pow(10.0, static_cast<double>(static_cast<std::int8_t>(byte()) % 40));
    return cents;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// splitmix64: fills long series from a seed taken from the input.
class Mix {
 public:
  explicit Mix(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
  std::uint32_t below(std::uint32_t bound) { return static_cast<std::uint32_t>(next() % bound); }

 private:
  std::uint64_t state_;
};

// An array of exactly `count` elements in a heap block of its own, so that
// AddressSanitizer reports a read of even one element past the end.
template <typename T>
class ExactArray {
 public:
  explicit ExactArray(std::size_t count) : data_(new T[count]), count_(count) {}
  T* data() { return data_.get(); }
  const T* data() const { return data_.get(); }
  std::size_t size() const { return count_; }
  T& operator[](std::size_t i) { return data_[i]; }

 private:
  std::unique_ptr<T[]> data_;
  std::size_t count_;
};

// Bit for bit, except that any NaN matches any NaN.
inline bool sameValue(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// Reports a broken expectation and stops; libFuzzer keeps the input.
[[noreturn]] inline void failed(const char* what) {
  std::fprintf(stderr, "fuzz target: %s\n", what);
  std::abort();
}

#define FUZZ_CHECK(condition)                                                        \
  do {                                                                               \
    if (!(condition)) ::velmorant_fuzz::failed(#condition " (" __FILE__ ")");       \
  } while (false)

}  // namespace velmorant_fuzz
