// The number rules of every result form: how a held floating-point value becomes the number a
// client reads. One place, so a board, a market list and an IPC answer round alike.
//
//   round_one_decimal  ×10, halves away from zero, ÷10; not finite gives 0; -0 gives 0
//   round_whole        halves away from zero, clamped to the signed 64-bit range; not finite 0
//   widen_float        a 32-bit value as the double of its shortest decimal (4.66f -> 4.66)
//   decimal_text       the shortest decimal that reads back to the same double, always with a
//                      fraction or an exponent (12.0, 0.25, 1e+21)
// All are pure and thread-safe.
#pragma once

#include <cstdint>
#include <string>

namespace vorlaquin {

double round_one_decimal(double value);

std::int64_t round_whole(double value);

double widen_float(float value);

// `value` must be finite (a caller writes null or 0 for the others, as its form says).
std::string decimal_text(double value);
void append_decimal_text(std::string& out, double value);

}  // namespace vorlaquin
