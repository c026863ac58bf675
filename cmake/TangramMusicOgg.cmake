# tangram_music_ogg(OGG [DEPENDS files...]): a build step that encodes the music "bgmusic" as Ogg Vorbis
# into OGG, about a tenth of the WAV's size. The source is the artist's WAV under content/sound when there is
# one, else the generated one. The desktop's data and the web page both take their music from this step.
# The encoder writes a temporary file that is renamed into place, so a build that stops halfway leaves no
# truncated music behind, and a fixed stream serial number makes the same WAV give the same bytes.
find_program(TANGRAM_OGGENC oggenc REQUIRED)

function(tangram_music_ogg ogg)
  cmake_parse_arguments(M "" "" "DEPENDS" ${ARGN})
  set(wav "${TANGRAM_GENERATED_DIR}/sound/bgmusic.wav")
  if(EXISTS "${TANGRAM_CONTENT_DIR}/sound/bgmusic.wav")
    set(wav "${TANGRAM_CONTENT_DIR}/sound/bgmusic.wav")
    list(APPEND M_DEPENDS "${wav}")
  endif()
  get_filename_component(dir "${ogg}" DIRECTORY)
  add_custom_command(
    OUTPUT "${ogg}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${dir}"
    COMMAND ${TANGRAM_OGGENC} --quiet --quality=3 --serial=1 -o "${ogg}.tmp" "${wav}"
    COMMAND ${CMAKE_COMMAND} -E rename "${ogg}.tmp" "${ogg}"
    DEPENDS ${M_DEPENDS}
    COMMENT "Music as Ogg Vorbis into ${ogg}"
    VERBATIM)
endfunction()
