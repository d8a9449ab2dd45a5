/*
 * Turns a double into locale-independent text with std::to_chars, which without a precision gives
 * the fewest digits that still read back exactly.
 */
#include "platform/system/number_format.h"

#include <charconv>
#include <cmath>

QString shortestDecimal(double value) {
  // Left to to_chars, infinity would come out as "inf" and end up as "inf.0" below.
  if (std::isnan(value)) return QStringLiteral("NaN");
  if (std::isinf(value)) return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
  char buf[64];
  const bool huge = std::fabs(value) >= 1e21;
  const auto [end, ec] =
      std::to_chars(buf, buf + sizeof buf, value, huge ? std::chars_format::scientific : std::chars_format::fixed);
  QString text = QString::fromLatin1(buf, ec == std::errc() ? end - buf : 0);
  if (huge) {
    // "1e+21" keeps a plain exponent without leading zeros.
    text.replace(QStringLiteral("e+0"), QStringLiteral("e+"));
    return text;
  }
  if (!text.contains(u'.')) text += QStringLiteral(".0");
  return text;
}
