// RIFF/WAVE writing and reading for 16-bit PCM.
#include "tools/sounds/wav.h"

#include <cstring>

namespace tangram_sounds {

namespace {

// Converts between Pcm and the bytes of a 16-bit WAV file. The helpers move values byte by byte,
// lowest first, so neither the host's byte order nor alignment matters. encodeWav() appends a
// fixed header and then the samples, while decodeWav() walks the chunks up to the first data chunk
// and needs the format chunk before it.
void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
uint32_t get32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t get16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

}  // namespace

std::vector<uint8_t> encodeWav(const Pcm& pcm) {
  std::vector<uint8_t> out;
  // The size fields have 32 bits, so the data must stay below 4 GiB. 100 stereo frames give 400
  // data bytes, a RIFF size of 436 and a file of 444 bytes.
  uint32_t dataBytes = uint32_t(pcm.samples.size() * 2);
  uint16_t blockAlign = uint16_t(pcm.channels * 2);
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  put32(out, 36 + dataBytes);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put32(out, 16);
  put16(out, 1);  // PCM
  put16(out, uint16_t(pcm.channels));
  put32(out, uint32_t(pcm.sampleRate));
  put32(out, uint32_t(pcm.sampleRate) * blockAlign);
  put16(out, blockAlign);
  put16(out, 16);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  put32(out, dataBytes);
  for (int16_t s : pcm.samples) put16(out, uint16_t(s));
  return out;
}

// On failure pcm may already hold the channels and rate of a format chunk, so callers should use
// it only after true.
bool decodeWav(const std::vector<uint8_t>& bytes, Pcm& pcm, std::string& error) {
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
    error = "not a RIFF/WAVE file";
    return false;
  }
  bool haveFormat = false;
  size_t pos = 12;
  while (pos + 8 <= bytes.size()) {
    uint32_t size = get32(&bytes[pos + 4]);
    const uint8_t* body = &bytes[pos + 8];
    // The size is compared with the bytes left, which the loop condition keeps from going
    // negative; adding it to pos first could overflow.
    if (size > bytes.size() - pos - 8) {
      error = "chunk runs past the end of the file";
      return false;
    }
    if (std::memcmp(&bytes[pos], "fmt ", 4) == 0 && size >= 16) {
      if (get16(body) != 1 || get16(body + 14) != 16) {
        error = "only 16-bit PCM is read";
        return false;
      }
      pcm.channels = get16(body + 2);
      pcm.sampleRate = int(get32(body + 4));
      haveFormat = pcm.channels > 0;
    } else if (std::memcmp(&bytes[pos], "data", 4) == 0) {
      if (!haveFormat) {
        error = "data before format";
        return false;
      }
      // The division drops an odd last byte.
      pcm.samples.resize(size / 2);
      for (size_t i = 0; i < pcm.samples.size(); ++i) pcm.samples[i] = int16_t(get16(body + 2 * i));
      return true;
    }
    // Chunks start at even offsets: a size of 5 moves pos by 8 + 5 + 1 = 14.
    pos += 8 + size + (size & 1);
  }
  error = haveFormat ? "no data chunk" : "no format chunk";
  return false;
}

}  // namespace tangram_sounds
