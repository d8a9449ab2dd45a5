#pragma once

// The company and product names of the executable's version resource (src/pikarimo_roulette.rc
// on Windows); they name the two folders that hold the store file.
namespace app_version_names {
inline constexpr auto company = "Pikarimo";
inline constexpr auto product = "PikarimoRoulette";
inline constexpr auto block = "040904b0";
}  // namespace app_version_names
