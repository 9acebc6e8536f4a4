// Floating-point to_chars and from_chars as the browser build's shim has them and as the native
// library does: scripts/test-web builds this both ways and compares what they print.
#include <charconv>
#include <cstdio>
#include <limits>
#include <string>

// Gives the shortest text that reads back as the same value of type T. to_chars writes no
// terminating NUL, so the string is built from the range up to r.ptr.
template <class T>
std::string plain(T v) {
  char b[64];
  auto r = std::to_chars(b, b + sizeof b, v);
  return std::string(b, r.ptr);
}

// The buffer fits the longest case: the largest double has 309 digits before the point, so 316
// characters with 6 decimals.
template <class T>
std::string fixed(T v, int precision) {
  char b[400];
  auto r = std::to_chars(b, b + sizeof b, v, std::chars_format::fixed, precision);
  return std::string(b, r.ptr);
}

// The error's name: errno's numbers differ between the two C libraries.
const char* name(std::errc e) {
  return e == std::errc() ? "ok" : e == std::errc::result_out_of_range ? "range"
         : e == std::errc::invalid_argument ? "invalid" : "other";
}

int main() {
  // 16777217 is 2^24 + 1, which a float cannot hold; it becomes 16777216.
  const float floats[] = {1e8f, 0.0001f, 1130.65f, 0.1f, 1.0f, 123456789.f, 3.4e38f, 1e-7f, -2.5f,
                          100.f, 0.f, -0.f, 1e5f, 1.5e10f, 16777217.f, 0.3f, 2.0f / 3.0f,
                          std::numeric_limits<float>::denorm_min(),
                          std::numeric_limits<float>::infinity()};
  const double doubles[] = {1e8, 0.0001, 1130.65, 0.1, 1e23, 1e-7, 123456.789, 1e21, 1e22,
                            2.0 / 3.0, -1e-300, std::numeric_limits<double>::max()};
  for (float v : floats) std::printf("%s %s\n", plain(v).c_str(), fixed(v, 1).c_str());
  for (double v : doubles) std::printf("%s %s\n", plain(v).c_str(), fixed(v, 6).c_str());
  for (const char* text : {"1.5", "-0.25", "1e3", "1e40", "1e-50", " 1", "+1", "0x10", "inf", "nan",
                           "abc", "2.5xyz", ".5", "-", "3.4028235e38", "1e-45"}) {
    // from_chars leaves its target alone when it fails, so -1 in the output marks a text that gave
    // no value.
    float f = -1;
    const std::string t = text;
    auto r = std::from_chars(t.data(), t.data() + t.size(), f);
    // Prints how many characters were used: "2.5xyz" stops after 3.
    std::printf("%s: %s %d %s\n", text, name(r.ec), static_cast<int>(r.ptr - t.data()),
                plain(f).c_str());
    double d = -1;
    auto q = std::from_chars(t.data(), t.data() + t.size(), d);
    std::printf("  %s %d %s\n", name(q.ec), static_cast<int>(q.ptr - t.data()),
                plain(d).c_str());
  }
  // 1130.65 takes 7 characters, so 4 are too few and the line should print 1.
  char small[4];
  std::printf("%d\n", std::to_chars(small, small + sizeof small, 1130.65f).ec == std::errc::value_too_large);
}
