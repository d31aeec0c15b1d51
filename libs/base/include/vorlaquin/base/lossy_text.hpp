// Bytes from outside (a child program's output, a path) made into UTF-8 text for messages and
// JSON: every byte sequence that is not valid UTF-8 becomes U+FFFD. Pure.
#pragma once

#include <string>

namespace vorlaquin {

std::string lossy_utf8(std::string bytes);

}  // namespace vorlaquin
