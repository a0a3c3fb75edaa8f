// The maker's web address, shown in the main caption and opened from the splash window's link.
#pragma once

namespace tvk58 {

inline constexpr char kMakerWebAddress[] = "www.morvane.example";

} // namespace tvk58
