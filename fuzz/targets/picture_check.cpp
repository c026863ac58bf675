// Fuzz check of a picture file: the game's decode either refuses it with a reason or gives whole pixels
// within the game's size limit; a header that claims too many pixels is never decoded.
#include "engine/resources.h"
#include "fuzz/targets/fuzz_checks.h"

namespace tangram_fuzz {

std::string checkPicture(std::string_view input) {
  const std::vector<std::uint8_t> bytes(input.begin(), input.end());
  std::string error;
  const std::optional<engine::DecodedImage> image = engine::decodeImage(bytes, &error);
  if (!image) return error.empty() ? "a refused picture gives no reason" : "";
  const std::uint64_t pixels = std::uint64_t(image->width) * std::uint64_t(image->height);
  if (image->width < 1 || image->height < 1) return "accepted a picture without pixels";
  if (pixels > engine::kMaxPicturePixels)
    return "accepted " + std::to_string(image->width) + " x " + std::to_string(image->height) + " pixels";
  if (image->rgba.size() != pixels * 4) return "the pixels do not fill the picture";
  return "";
}

}  // namespace tangram_fuzz
