#pragma once

#include <QFont>
#include <QString>

// The font of plate texts: "Italian plates 1999" when the system has it, else Helvetica at a
// smaller size (logged once per fallback as "Font defaulted to Helvetica").
namespace PlateFont {

inline constexpr char kPlateFamily[] = "Italian plates 1999";
inline constexpr char kFallbackFamily[] = "Helvetica";

// The plate font at `plateSize` points, or Helvetica at `fallbackSize` points.
QFont font(int plateSize, int fallbackSize);

} // namespace PlateFont
