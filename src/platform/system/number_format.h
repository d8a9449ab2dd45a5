#pragma once

#include <QString>

// The shortest decimal text that reads back as the same double, always with a decimal point:
// 1280 -> "1280.0", 1228.8 -> "1228.8"; from 1e21 on, exponent form ("1e+21").
QString shortestDecimal(double value);
