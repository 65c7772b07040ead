# SPDX-License-Identifier: GPL-3.0-or-later
# Two commands for people and CI: `make run` and `make test`.
BUILD_DIR ?= build
SANITIZE_DIR ?= build-sanitize
TSAN_DIR ?= build-tsan
FUZZ_DIR ?= build-fuzz
DEB_DIR ?= build-deb
DEB_CHECK_DIR ?= build-deb-check
WINDOWS_DIR ?= build-windows
FUZZ_SECONDS ?= 60
FUZZ_MAX_LEN ?= 80000
JOBS ?= $(shell nproc)

.PHONY: all deps configure build run test test-sanitize test-tsan windows-configure windows test-windows fuzz bench screenshot format format-check tidy tidy-windows deb deb-check clean

all: build

# The groups of packages a target needs beyond building (install-deps.sh).
DEPS_GROUPS ?=

deps:
	@sh scripts/install-deps.sh $(DEPS_GROUPS)

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# Builds only the two programs, none of the tests.
run: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target ordnerpack ordnerpack-cli
	@$(BUILD_DIR)/bin/ordnerpack

# The tests also start the window on a virtual X screen and on a headless
# Wayland compositor, whose packages come with the group test. After the
# run, each skipped test is named with the reason it gave.
test: DEPS_GROUPS = test
test: build
	@cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS); \
	  status=$$?; sh $(CURDIR)/scripts/skipped-tests.sh Testing/Temporary/LastTest.log; exit $$status

test-sanitize: DEPS_GROUPS = test
test-sanitize: deps
	@cmake -S . -B $(SANITIZE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORDNERPACK_SANITIZE=ON >/dev/null
	@cmake --build $(SANITIZE_DIR) -j $(JOBS)
	@cd $(SANITIZE_DIR) && QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1 \
	  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ctest --output-on-failure -j $(JOBS); \
	  status=$$?; sh $(CURDIR)/scripts/skipped-tests.sh Testing/Temporary/LastTest.log; exit $$status

# The engine and the CLI under ThreadSanitizer (the window's Qt libraries are
# not instrumented, so the window is left out). Left out too: the tests that
# bound peak memory or count the process's threads, which the sanitizer's
# shadow memory and its own thread change.
test-tsan: deps
	@cmake -S . -B $(TSAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORDNERPACK_TSAN=ON \
	  -DORDNERPACK_WINDOW=OFF >/dev/null
	@cmake --build $(TSAN_DIR) -j $(JOBS)
	@cd $(TSAN_DIR) && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
	  ctest --output-on-failure -j $(JOBS) -E 'InLittleMemory|StopsEveryReader|StopTheReaders'

# The two programs for 64-bit Windows, cross-built with MinGW-w64:
# $(WINDOWS_DIR)/bin/ordnerpack.exe (the window), ordnerpack-cli.exe and
# the zip to hand out, which holds both. The tests
# are configured too, with the Linux program for the cross-system check.
windows-configure:
	@sh scripts/install-deps.sh windows
	@cmake -S . -B $(WINDOWS_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release --no-warn-unused-cli \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
	  -DORDNERPACK_LINUX_CLI=$(abspath $(BUILD_DIR))/bin/ordnerpack-cli >/dev/null

windows: windows-configure
	@cmake --build $(WINDOWS_DIR) -j $(JOBS) --target ordnerpack ordnerpack-cli windows_zip
	@echo "$(WINDOWS_DIR)/bin/ordnerpack.exe"
	@echo "$(WINDOWS_DIR)/bin/ordnerpack-cli.exe"
	@echo "$(WINDOWS_DIR)/ordnerpack-cli-$$(sed -n 's/^project(Ordnerpack VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)-win64.zip"

# The Windows tests under Wine, with one wineserver and one virtual screen
# (Xvfb) for the run; beside them the Linux program for the cross-system
# check and the Qt window's places for the window's end-to-end run.
test-windows: configure windows-configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target ordnerpack-cli form1-geometry screen-grab
	@cmake --build $(WINDOWS_DIR) -j $(JOBS)
	@sh scripts/wine-tests.sh $(WINDOWS_DIR) $(JOBS)

fuzz:
	@sh scripts/install-deps.sh fuzz
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DORDNERPACK_FUZZ=ON -DORDNERPACK_WINDOW=OFF -DORDNERPACK_TESTS=OFF >/dev/null
	@cmake --build $(FUZZ_DIR) -j $(JOBS) --target archive_reader_fuzzer
	@mkdir -p $(FUZZ_DIR)/corpus
	@$(FUZZ_DIR)/bin/archive_reader_fuzzer -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	  -artifact_prefix=$(FUZZ_DIR)/ -max_len=$(FUZZ_MAX_LEN) \
	  $(FUZZ_DIR)/corpus tests/fuzz/seeds

bench: build
	@sh scripts/install-deps.sh bench
	@cmake -S . -B $(BUILD_DIR) >/dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS)
	@JOBS=$(JOBS) bash bench/run.sh $(BUILD_DIR)

# The window's pictures: the Qt window's (docs/screenshot.png) and the
# Windows program's under Wine (docs/screenshot-windows.png);
# SCREENSHOT_LOCALE=en_US.UTF-8 takes them in English (-en.png).
screenshot: build windows-configure
	@sh scripts/install-deps.sh screenshot
	@SCREENSHOT_LOCALE="$(SCREENSHOT_LOCALE)" bash scripts/screenshot.sh $(BUILD_DIR)
	@cmake --build $(WINDOWS_DIR) -j $(JOBS) --target ordnerpack
	@SCREENSHOT_LOCALE="$(SCREENSHOT_LOCALE)" bash scripts/screenshot-windows.sh $(WINDOWS_DIR) $(BUILD_DIR)

format:
	@sh scripts/install-deps.sh lint
	@clang-format -i $$(git ls-files '*.cpp' '*.h')

# Fails when a file is not formatted as .clang-format says.
format-check:
	@sh scripts/install-deps.sh lint
	@clang-format --dry-run -Werror $$(git ls-files '*.cpp' '*.h')

# Every C++ file of the project, in parallel; any finding fails.
tidy: build
	@sh scripts/install-deps.sh lint
	@run-clang-tidy-14 -p $(BUILD_DIR) -quiet -j $(JOBS) \
	  $$(git ls-files '*.cpp' | grep -v '^tests/fuzz/') >$(BUILD_DIR)/tidy.log 2>&1 \
	  || { grep -E 'warning:|error:' $(BUILD_DIR)/tidy.log; exit 1; }

# The same checks over the Windows sources, with the MinGW build's
# compile commands.
tidy-windows: windows-configure
	@sh scripts/install-deps.sh lint
	@sh scripts/tidy-windows.sh $(WINDOWS_DIR) $(JOBS)

# The Debian packages ordnerpack-cli and ordnerpack (debian/), built with
# dpkg-buildpackage from a copy of the tree in $(DEB_DIR)/src; lintian must
# report neither errors nor warnings. The packages land in $(DEB_DIR).
deb:
	@sh scripts/install-deps.sh deb
	@sh scripts/build-deb.sh $(DEB_DIR) $(JOBS)

# Builds the packages of HEAD twice, in two clones, and compares checksums.
deb-check:
	@sh scripts/install-deps.sh deb
	@sh scripts/deb-check.sh $(DEB_CHECK_DIR) $(JOBS)

clean:
	@rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(TSAN_DIR) $(FUZZ_DIR) $(DEB_DIR) $(DEB_CHECK_DIR) \
	  $(WINDOWS_DIR)
