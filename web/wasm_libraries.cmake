# The page's optimisation level, for its compile steps and its link (which runs binaryen's wasm-opt over the
# whole module and minifies the script). -O2 is the smallest level that costs the drag frame nothing: over the
# wire (brotli) -O3 is 2 KB larger, while -Os, 38 KB smaller, makes the drag frame 30 to 60 % slower, and -Oz
# at the link saves 8 KB more for a frame no faster (web/test/load_perf.mjs measures both).
set(TANGRAM_WEB_OPT "-O2" CACHE STRING "Optimisation level of the page's compile and link steps")
set(CMAKE_C_FLAGS_RELEASE "${TANGRAM_WEB_OPT} -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELEASE "${TANGRAM_WEB_OPT} -DNDEBUG")

# The web build's libraries under the names the desktop build finds: SDL2, SDL2_mixer, SDL2_ttf with
# freetype and SQLite as static wasm archives from TANGRAM_WASM_PREFIX (tools/setup/build-wasm-libs.sh
# prints it), nlohmann/json and stb from the host's header packages.
# The archives are linked by their full paths: -lSDL2 on an emscripten link line silently turns on
# emscripten's own SDL port, which this machine's emscripten cannot fetch.
set(TANGRAM_WASM_PREFIX "" CACHE PATH "Prefix of the wasm builds of SDL2, SDL2_ttf, SDL2_mixer, freetype, SQLite")
if(NOT TANGRAM_WASM_PREFIX OR NOT EXISTS "${TANGRAM_WASM_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "TANGRAM_WASM_PREFIX (\"${TANGRAM_WASM_PREFIX}\") holds no lib/libSDL2.a: "
                      "run tools/setup/build-wasm-libs.sh and pass the path it prints last")
endif()

function(tangram_wasm_archive target archive)
  add_library(${target} STATIC IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES IMPORTED_LOCATION "${TANGRAM_WASM_PREFIX}/lib/${archive}")
  target_include_directories(${target} SYSTEM INTERFACE "${TANGRAM_WASM_PREFIX}/include"
                                                        "${TANGRAM_WASM_PREFIX}/include/SDL2")
  foreach(dep ${ARGN})
    target_link_libraries(${target} INTERFACE ${dep})
  endforeach()
endfunction()

tangram_wasm_archive(SDL2::SDL2 libSDL2.a)
tangram_wasm_archive(tangram_wasm_freetype libfreetype.a)
tangram_wasm_archive(SDL2_ttf::SDL2_ttf libSDL2_ttf.a SDL2::SDL2 tangram_wasm_freetype)
tangram_wasm_archive(SDL2_mixer::SDL2_mixer libSDL2_mixer.a SDL2::SDL2)
tangram_wasm_archive(SQLite::SQLite3 libsqlite3.a)

# Header-only libraries of the host: only their own folders join the include path, never /usr/include
# itself, whose headers are the host's and not emscripten's.
set(_tangram_host_include "${CMAKE_BINARY_DIR}/host-include")
file(MAKE_DIRECTORY "${_tangram_host_include}")
if(NOT EXISTS "${_tangram_host_include}/nlohmann")
  file(CREATE_LINK /usr/include/nlohmann "${_tangram_host_include}/nlohmann" SYMBOLIC)
endif()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE "${_tangram_host_include}")

# stb's implementations: Debian's libstb holds them only for the host, so the web build compiles its own.
add_library(tangram_wasm_stb STATIC "${CMAKE_SOURCE_DIR}/web/stb_implementations.c")
target_include_directories(tangram_wasm_stb SYSTEM PUBLIC /usr/include/stb)
target_compile_options(tangram_wasm_stb PRIVATE -w)
add_library(PkgConfig::STB ALIAS tangram_wasm_stb)

# No threads in the first web build: the code that has threads on the desktop runs on the main loop here.
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)
