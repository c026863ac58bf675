# tangram_font_subset(OUTPUT out FONT font TABLES tables...): out becomes font cut down to the glyphs that the
# string tables and the game's own texts use (fonttools' pyftsubset). The page preloads this copy: DejaVu Sans
# is 0.76 MB for some 4,000 glyphs, of which the tables need about 130. Printable ASCII stays whole, for the
# texts the code makes itself (numbers, the simulated ads, the leaderboard), with the middle dot that joins
# two table words in the game screen's heading and the ellipsis of the code's own "Loading…"; the legacy 'kern' table stays
# beside GPOS, since SDL_ttf without HarfBuzz (the web build's) kerns from it. Hinting stays, so text looks
# the same as with the whole font.
find_program(TANGRAM_PYFTSUBSET pyftsubset)
function(tangram_font_subset)
  cmake_parse_arguments(S "" "OUTPUT;FONT" "TABLES" ${ARGN})
  if(NOT TANGRAM_PYFTSUBSET)
    message(FATAL_ERROR "pyftsubset not found: install Debian's fonttools (tools/setup/install-deps.sh does)")
  endif()
  set(text_args)
  foreach(t ${S_TABLES})
    list(APPEND text_args "--text-file=${t}")
  endforeach()
  get_filename_component(dir "${S_OUTPUT}" DIRECTORY)
  add_custom_command(
    OUTPUT "${S_OUTPUT}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${dir}"
    COMMAND ${TANGRAM_PYFTSUBSET} "${S_FONT}" ${text_args} --unicodes=U+0020-007E,U+00B7,U+2026 --legacy-kern
            --drop-tables+=MATH,FFTM --notdef-outline "--output-file=${S_OUTPUT}"
    DEPENDS "${S_FONT}" ${S_TABLES} "${CMAKE_SOURCE_DIR}/cmake/TangramFontSubset.cmake"
    COMMENT "Font subset for the string tables into ${S_OUTPUT}"
    VERBATIM)
endfunction()
