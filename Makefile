# The commands of the README: `make play`, `make test`, `make package` and `make fuzz`.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# CMake's own progress lines are enough: no "Entering/Leaving directory" pair for every sub-make.
MAKEFLAGS += --no-print-directory
PRESET ?= dev
BUILD := build/$(PRESET)

# Sanitizer runs draw with the software renderer on SDL's dummy drivers: no display, no sound card, and none
# of the false leak reports of the OpenGL paths. Every finding fails the run.
SANITIZER_ENV := SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1

# make fuzz: every fuzzer for FUZZ_SECONDS, in parallel, in a clang build of its own.
FUZZ_SECONDS ?= 60
FUZZ_BUILD := build/fuzz
FUZZ_FLAGS := -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
FUZZERS := level_line string_table ad_settings play_script prefs_file picture sound_file language_list level_file

# make web: the WebAssembly page in $(WEB_BUILD)/site, served on HOST:PORT.
WEB_BUILD := build/web
HOST ?= 127.0.0.1
PORT ?= 8080
CLOSING_ROUNDS ?= 10

.PHONY: deps configure build play package fuzz clean
.PHONY: test test-format test-layers test-dev test-asan test-tsan test-web web web-build web-deps

deps:
	@bash tools/setup/install-deps.sh

configure: deps
	@test -f $(BUILD)/CMakeCache.txt || cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# The game and its content only; the tests and benchmarks wait for `make test`.
play: configure
	@cmake --build $(BUILD) -j $(JOBS) --target tangram_game
	$(BUILD)/app/tangram $(ARGS)

# The page needs emscripten, oggenc for the music, node for the server and the test, and the libraries built
# for wasm once per machine (make web-deps; the script prints their prefix last). The host build makes the
# pictures and sounds the page is given.
web-build: configure
	@bash tools/setup/install-deps.sh emscripten vorbis-tools brotli
	@command -v node >/dev/null || bash tools/setup/install-deps.sh nodejs
	@cmake --build $(BUILD) -j $(JOBS) --target tangram_pictures_generated tangram_sounds_generated \
	  tangram_web_icons_generated
	@prefix="$$(JOBS=$(JOBS) bash tools/setup/build-wasm-libs.sh | tail -n 1)" && test -d "$$prefix" && \
	 cmake --preset web -DTANGRAM_WASM_PREFIX="$$prefix" >/dev/null
	@cmake --build $(WEB_BUILD) -j $(JOBS)

web: web-build
	@node web/serve.mjs $(WEB_BUILD)/site $(HOST) $(PORT)

# The page in headless Chromium by touch (puppeteer-core from web/test/package-lock.json; no browser download),
# then its saved data across tabs, from the earlier page's copy, and on a hidden, killed or closed tab
# (CLOSING_ROUNDS wins each killed and closed).
test-web: web-build
	@bash tools/setup/install-deps.sh chromium
	@command -v npm >/dev/null || bash tools/setup/install-deps.sh npm
	@cd web/test && { cmp -s package-lock.json node_modules/.installed-lock.json || \
	   { PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund >/dev/null && \
	     cp package-lock.json node_modules/.installed-lock.json; }; }
	@node --test web/test/serve_test.mjs
	@node web/test/browser_test.mjs $(WEB_BUILD)/site $(WEB_BUILD)/screenshots
	@node web/test/loading.mjs $(WEB_BUILD)/site $(WEB_BUILD)/screenshots
	@node web/test/offline.mjs $(WEB_BUILD)/site $(WEB_BUILD)/screenshots
	@node web/test/install.mjs $(WEB_BUILD)/site $(WEB_BUILD)/screenshots
	@node web/test/two_tabs.mjs $(WEB_BUILD)/site $(WEB_BUILD)/screenshots
	@node web/test/earlier_save.mjs $(WEB_BUILD)/site
	@node web/test/closing_tab.mjs $(WEB_BUILD)/site $(CLOSING_ROUNDS)

# The Debian packages tangram_<version>_<arch>.deb and tangram-data_<version>_all.deb, into $(BUILD)/package/
# (emptied first, so that only this build's packages are listed).
package: build
	@rm -f $(BUILD)/package/*.deb
	@cd $(BUILD) && cpack -G DEB >/dev/null && ls $(CURDIR)/$(BUILD)/package/*.deb

# The format and include checks, the whole suite (with the content-wide checks), the web page in headless
# Chromium, then the suite again under ASan+UBSan, then the threaded tests under TSan.
test: test-format test-layers test-dev test-web test-asan test-tsan

# Every C++ source as .clang-format says, and no line over 120 columns.
test-format: deps
	@bash tools/check-format.sh

# Every include along the layers and the closed folders (tools/include-graph.sh names the rules).
test-layers:
	@bash tools/include-graph.sh --check

test-dev: build
	@cd $(BUILD) && ctest -j $(JOBS) --output-on-failure --timeout 600

test-asan: deps
	@test -f build/asan/CMakeCache.txt || cmake --preset asan >/dev/null
	@cmake --build build/asan -j $(JOBS)
	@cd build/asan && env $(SANITIZER_ENV) ctest -j $(JOBS) --output-on-failure --timeout 1200

# Only the executables that hold threaded tests are built for TSan: the dev build's CTest names them
# (every target when there is no dev build yet).
test-tsan: deps
	@test -f build/tsan/CMakeCache.txt || cmake --preset tsan >/dev/null
	@wanted="$$(cd $(BUILD) 2>/dev/null && ctest -N -V -L threaded 2>/dev/null | \
	   sed -n 's/.*Test command: \([^ ]*\).*/\1/p' | xargs -rn1 basename | sort -u)"; \
	 have="$$(cmake --build build/tsan --target help | sed -n 's/^\.\.\. \([^ ]*\).*/\1/p')"; \
	 targets="$$(for t in $$wanted; do echo "$$have" | grep -qx "$$t" && echo "$$t"; done)"; \
	 if [ -n "$$targets" ]; then cmake --build build/tsan -j $(JOBS) --target $$targets; \
	 else cmake --build build/tsan -j $(JOBS); fi
	@cd build/tsan && env $(SANITIZER_ENV) ctest -j $(JOBS) -L threaded --no-tests=error --output-on-failure --timeout 1200

fuzz:
	@bash tools/setup/install-deps.sh clang-14 libclang-rt-14-dev
	@test -f $(FUZZ_BUILD)/CMakeCache.txt || cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
	  -DCMAKE_C_FLAGS="$(FUZZ_FLAGS)" -DCMAKE_CXX_FLAGS="$(FUZZ_FLAGS) -fno-sanitize-recover=undefined" \
	  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
	  -DTANGRAM_BUILD_TESTS=OFF -DTANGRAM_BUILD_BENCH=OFF -DTANGRAM_CONTENT_CHECKS=OFF \
	  -DCMAKE_PROJECT_tangram_INCLUDE=$(CURDIR)/fuzz/build_hook.cmake >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target tangram_fuzzers
	@env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy bash fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZERS)

# The WebAssembly libraries (SDL2, SDL2_ttf, SDL2_mixer, freetype, SQLite), built once per machine into a
# per-user cache; the last line of the output is their prefix.
web-deps:
	@JOBS=$(JOBS) bash tools/setup/build-wasm-libs.sh

clean:
	rm -rf build
