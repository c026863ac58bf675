# Refuses to install two pictures for one level. Run with -P, or included from an install rule, with
# TANGRAM_PICTURE_DIRS naming the folders the install merges (an artist's content first, then the generated
# cache): a level's picture found twice (JPEG and PNG, or in both folders) would ship twice, and the game,
# trying JPEG first, could show a stale generated picture instead of the artist's.
cmake_policy(PUSH)
cmake_policy(SET CMP0057 NEW)  # if(IN_LIST), also when included from an install script
if(NOT DEFINED TANGRAM_PICTURE_DIRS)
  message(FATAL_ERROR "TangramPictureCheck: TANGRAM_PICTURE_DIRS is not set")
endif()
set(_tangram_levels "")
foreach(dir IN LISTS TANGRAM_PICTURE_DIRS)
  file(GLOB pictures "${dir}/tex*_*.jpg" "${dir}/tex*_*.png")
  foreach(picture IN LISTS pictures)
    get_filename_component(level "${picture}" NAME_WE)
    if(level IN_LIST _tangram_levels)
      message(FATAL_ERROR "two pictures for level ${level}: ${_tangram_first_${level}} and ${picture}. "
                          "An artist's picture in content/ replaces the generated one: build again (the "
                          "picture generator removes its own), or remove one of them.")
    endif()
    list(APPEND _tangram_levels "${level}")
    set(_tangram_first_${level} "${picture}")
  endforeach()
endforeach()
cmake_policy(POP)
