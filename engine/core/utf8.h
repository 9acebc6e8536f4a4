#pragma once
// Text from outside (scripts, typed text, stored strings) may hold bytes that are not UTF-8; the
// JSON writer and the text widgets expect UTF-8, so such text is made valid where it comes in.
#include <string>
#include <string_view>

namespace dv {

// The text with every ill-formed sequence replaced by U+FFFD, one for each maximal invalid part
// (overlong forms, surrogates, code points above U+10FFFF and cut sequences are ill-formed).
std::string valid_utf8(std::string_view s);

}  // namespace dv
