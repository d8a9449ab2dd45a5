#pragma once

#include <QColor>
#include <QFont>
#include <QStringList>

#include <optional>

// The light theme's colours: the toolkit palette's primary shades and the app's one own colour.
namespace theme {

inline const QColor blue{0x21, 0x96, 0xF3};
inline const QColor red{0xF4, 0x43, 0x36};
inline const QColor green{0x4C, 0xAF, 0x50};
inline const QColor grey{0x9E, 0x9E, 0x9E};
inline const QColor yellow{0xFF, 0xEB, 0x3B};
inline const QColor white{0xFF, 0xFF, 0xFF};
inline const QColor black{0x00, 0x00, 0x00};
inline const QColor paleYellow{0xFF, 0xFA, 0xD2};  // set cards and the name field
inline const QColor text{0, 0, 0, 0xDD};            // default text on the light background
inline const QColor background{0xFA, 0xFA, 0xFA};   // default screen background
inline const QColor disabledFill{0, 0, 0, 0x1F};
inline const QColor disabledText{0, 0, 0, 0x61};

// The family every text of the app asks for, the asset font's own name.
inline constexpr auto fontFamily = "NotoSansJP";

// The app font at a pixel size that may be fractional; `heavy` asks for weight 900.
QFont font(qreal pixelSize, bool heavy = false);

// The families that the regular and the Black font file registered. Some font databases give
// the Black file a family of its own ("Noto Sans JP Black" by its legacy name, as on Windows),
// where weight 900 of the regular family would only embolden the regular file.
void setFontFamilies(const QString& regular, const QString& heavy);
// Of the families the Black file registered, the first that the regular file did not register.
std::optional<QString> familyOnlyIn(const QStringList& black, const QStringList& regular);

}  // namespace theme
