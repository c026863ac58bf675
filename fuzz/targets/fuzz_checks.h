// Soundness checks run on one outside input each; shared by the libFuzzer entries and the regression tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace tangram_fuzz {

/// Each check feeds the input to the game's own loader of that kind of file and returns "" when the input
/// was handled soundly (accepted with sane values, or refused with a message), else what went wrong.
/// A crash or a sanitizer report inside a check is a finding as well.
std::string checkLevelLine(std::string_view input);     ///< line 0 of a level resource, read by GameData::init
std::string checkStringTable(std::string_view input);   ///< a string table, read through Localization
std::string checkAdSettings(std::string_view input);    ///< the resource "AdMobSettings"
std::string checkPlayScript(std::string_view input);    ///< a play script file (app/script.h)
std::string checkPrefsFile(std::string_view input);     ///< a file opened as the preferences database
std::string checkPicture(std::string_view input);       ///< a picture file, decoded with the game's size limit
std::string checkSoundFile(std::string_view input);     ///< a sound file: the WAV and Ogg length readers, the loader
std::string checkLanguageList(std::string_view input);  ///< strings/languages.json, read by the string tables' loader
std::string checkLevelFile(std::string_view input);     ///< a whole level file, through GameData::init and the board

/// A scratch folder of this process, made on first use, for the files the checks write: in /dev/shm where
/// there is one, so that the durable writes of the stores cost no disk flush.
const std::filesystem::path& scratchDir();
/// Writes bytes to path, creating its folder; false when it cannot.
bool writeFile(const std::filesystem::path& path, std::string_view bytes);

/// The libFuzzer side: runs check on the input and aborts with its message when it reports a fault.
int runOrAbort(std::string (*check)(std::string_view), const std::uint8_t* data, std::size_t size);

}  // namespace tangram_fuzz
