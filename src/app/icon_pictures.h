#pragma once

#include <cstdint>
#include <span>

namespace kestrova {

// The program's icon at one size: premultiplied 0xAARRGGBB pixels, row after row from the top.
struct IconPicture {
    int width = 0;
    int height = 0;
    const std::uint32_t* pixels = nullptr;
};

// The icon at each size a window icon is shown at, smallest first. Drawn from kestrova.svg when
// the program is built (kestrova-icon-pixels), so that a start decodes no picture.
std::span<const IconPicture> IconPictures();

}  // namespace kestrova
