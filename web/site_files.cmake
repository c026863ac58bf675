# Finishes the page's folder once the program is linked (cmake -P): the icons and the manifest, the page
# with the sizes of what it loads (its progress bar counts bytes against them), and the service worker
# with the build's name (a hash of every file it may cache) and each file's hash, so that it caches only
# this build's files and a new build replaces the old cache whole.
#   SOURCE: the web/ folder; SITE: the page's folder; COLOUR: RRGGBB; ICONS: the generated icons (left
#   out, the folder's icons stay as they are).
foreach(var SOURCE SITE COLOUR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "site_files.cmake needs -D${var}=...")
  endif()
endforeach()

# Writes text to file only when it differs, so that an unchanged file keeps its time stamp.
function(write_if_changed file text)
  if(EXISTS "${file}")
    file(READ "${file}" old)
    if(old STREQUAL text)
      return()
    endif()
  endif()
  file(WRITE "${file}" "${text}")
endfunction()

# Short enough to keep the worker small, long enough that two files never share one (96 bits).
function(file_hash file out)
  file(SHA256 "${file}" h)
  string(SUBSTRING "${h}" 0 24 h)
  set(${out} "${h}" PARENT_SCOPE)
endfunction()

file(MAKE_DIRECTORY "${SITE}/icons")
set(icons "")
if(DEFINED ICONS)
  set(icons 192=icon-192 512=icon-512 maskable-512=icon-maskable-512 apple-touch-180=apple-touch-icon)
endif()
foreach(pair IN LISTS icons)
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 from)
  list(GET pair 1 to)
  if(NOT EXISTS "${ICONS}/web-${from}.png")
    message(FATAL_ERROR "no icon ${ICONS}/web-${from}.png: build the host's tangram_web_icons_generated first")
  endif()
  file(COPY_FILE "${ICONS}/web-${from}.png" "${SITE}/icons/${to}.png" ONLY_IF_DIFFERENT)
endforeach()

file(READ "${SOURCE}/manifest.json" text)
string(REPLACE "@TANGRAM_PAGE_COLOUR@" "${COLOUR}" text "${text}")
write_if_changed("${SITE}/manifest.json" "${text}")

# What the page needs to start and to play offline, and what it loads itself (with the sizes it counts).
set(loaded tangram.js tangram.wasm tangram.data)
set(precached ${loaded} sound/bgmusic.ogg manifest.json icons/icon-192.png icons/icon-512.png
              icons/icon-maskable-512.png icons/apple-touch-icon.png)
set(sizes "")
foreach(f ${loaded})
  file(SIZE "${SITE}/${f}" size)
  string(APPEND sizes "\"${f}\": ${size}, ")
endforeach()
string(REGEX REPLACE ", $" "" sizes "${sizes}")

# The build's name covers every file the worker may cache and the page's own source, so any change
# to any of them names a new cache.
set(entries "")
set(signature "")
foreach(f ${precached})
  if(NOT EXISTS "${SITE}/${f}")
    message(FATAL_ERROR "the page's folder has no ${f}")
  endif()
  file_hash("${SITE}/${f}" h)
  string(APPEND entries "    [\"${f}\", \"${h}\"],\n")
  string(APPEND signature "${f} ${h}\n")
endforeach()
file(GLOB pictures RELATIVE "${SITE}" "${SITE}/Tangram/Materials/*")
list(SORT pictures)
set(picture_entries "")
foreach(f ${pictures})
  file_hash("${SITE}/${f}" h)
  string(APPEND picture_entries "    \"${f}\": \"${h}\",\n")
  string(APPEND signature "${f} ${h}\n")
endforeach()
file(SHA256 "${SOURCE}/index.html" page_source)
file(SHA256 "${SOURCE}/service_worker.js" worker_source)
string(APPEND signature "index.html ${page_source}\nservice-worker.js ${worker_source}\n")
string(SHA256 build "${signature}")
string(SUBSTRING "${build}" 0 16 build)

file(READ "${SOURCE}/index.html" text)
string(REPLACE "@TANGRAM_PAGE_COLOUR@" "${COLOUR}" text "${text}")
string(REPLACE "@TANGRAM_BUILD@" "${build}" text "${text}")
string(REPLACE "@TANGRAM_LOADED_SIZES@" "{${sizes}}" text "${text}")
write_if_changed("${SITE}/index.html" "${text}")

file_hash("${SITE}/index.html" h)
string(REGEX REPLACE ",\n$" "" picture_entries "${picture_entries}")
set(listing "{\n  \"build\": \"${build}\",\n  \"files\": [\n    [\"index.html\", \"${h}\"],\n${entries}")
string(REGEX REPLACE ",\n$" "\n" listing "${listing}")
string(APPEND listing "  ],\n  \"pictures\": {\n${picture_entries}\n  }\n}")
file(READ "${SOURCE}/service_worker.js" text)
string(REPLACE "@TANGRAM_BUILD_FILES@" "${listing}" text "${text}")
write_if_changed("${SITE}/service-worker.js" "${text}")
message(STATUS "page build ${build}: ${SITE}")
