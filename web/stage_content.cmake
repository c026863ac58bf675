# Lays out the page's content (cmake -P): the preloaded tree (levels, string tables, settings, font, the two
# short effects) and the fetched pictures beside the page. Shipped files win over generated ones, as they
# do for the desktop's resource roots.
#   CONTENT, GENERATED: the source trees; FONT: the font file; WIN_OGG: the "win" effect as Ogg, preloaded
#   in place of its WAV; PRELOAD: the preloaded tree to (re)make;
#   SITE: the page's folder; STAMP: touched when done.
foreach(var CONTENT GENERATED FONT WIN_OGG PRELOAD SITE STAMP)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "stage_content.cmake needs -D${var}=...")
  endif()
endforeach()

file(REMOVE_RECURSE "${PRELOAD}")
file(MAKE_DIRECTORY "${PRELOAD}/sound" "${PRELOAD}/fonts")
# Everything shipped except the pictures (fetched one by one) and the music (fetched as Ogg after start).
file(GLOB_RECURSE shipped RELATIVE "${CONTENT}" "${CONTENT}/*")
foreach(f ${shipped})
  if(f MATCHES "^Tangram/Materials/" OR f MATCHES "^sound/bgmusic\\." OR f MATCHES "README")
    continue()
  endif()
  get_filename_component(dir "${PRELOAD}/${f}" DIRECTORY)
  file(COPY "${CONTENT}/${f}" DESTINATION "${dir}")
endforeach()
# An artist's "win" under content/sound wins over the encoded one; the loader takes .ogg before .wav.
if(NOT EXISTS "${PRELOAD}/sound/win.wav" AND NOT EXISTS "${PRELOAD}/sound/win.ogg")
  file(COPY "${WIN_OGG}" DESTINATION "${PRELOAD}/sound")
endif()
foreach(effect click)
  if(NOT EXISTS "${PRELOAD}/sound/${effect}.wav" AND NOT EXISTS "${PRELOAD}/sound/${effect}.ogg")
    if(NOT EXISTS "${GENERATED}/sound/${effect}.wav")
      message(FATAL_ERROR "no sound \"${effect}\" in ${GENERATED}/sound: build the host generators first")
    endif()
    file(COPY "${GENERATED}/sound/${effect}.wav" DESTINATION "${PRELOAD}/sound")
  endif()
endforeach()
file(COPY "${FONT}" DESTINATION "${PRELOAD}/fonts")

# Pictures: hard links into the page's folder where the file systems allow, copies elsewhere. The folder is
# made afresh, so that a picture gone from the sources is gone from the page too.
file(REMOVE_RECURSE "${SITE}/Tangram/Materials")
file(MAKE_DIRECTORY "${SITE}/Tangram/Materials")
file(GLOB generated_pictures "${GENERATED}/Tangram/Materials/*.jpg" "${GENERATED}/Tangram/Materials/*.png")
file(GLOB shipped_pictures "${CONTENT}/Tangram/Materials/*.jpg" "${CONTENT}/Tangram/Materials/*.png")
list(LENGTH generated_pictures count)
if(count EQUAL 0)
  message(FATAL_ERROR "no pictures in ${GENERATED}/Tangram/Materials: build the host generators first")
endif()
foreach(p ${generated_pictures} ${shipped_pictures})
  get_filename_component(name "${p}" NAME)
  get_filename_component(stem "${p}" NAME_WE)
  # A shipped picture replaces the generated one of its level, whatever either's extension.
  file(GLOB same_level "${SITE}/Tangram/Materials/${stem}.*")
  if(same_level)
    file(REMOVE ${same_level})
  endif()
  file(CREATE_LINK "${p}" "${SITE}/Tangram/Materials/${name}" COPY_ON_ERROR)
endforeach()
file(TOUCH "${STAMP}")
