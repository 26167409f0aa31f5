# Two commands for a newcomer: `make run` and `make test`. Both install what is missing first.
# `make sanitize` and `make fuzz` build apart from them, with clang, in build/asan and build/fuzz;
# `make bench` builds a Release of its own in build/bench and prints the benchmark figures.
# `make dmg` builds the disk image for macOS, on macOS only.
# BUCHUNGSSKRIPT=DATEI (to run, build, test and dmg) puts the user's own booking script into the
# bundle instead of the stand-in; the build keeps it until BUCHUNGSSKRIPT= empties it again.
PRESET ?= default
BUILD_DIR := build/$(PRESET)
SANITIZER_PACKAGES := clang libclang-rt-14-dev
FUZZ_SECONDS ?= 60
FUZZ_FINDINGS ?= fuzz/findings

# Homebrew's Qt formulae (qtbase, qttranslations, ...) share Homebrew's prefix as Qt's install
# prefix: Qt's CMake files and its German texts are found there.
ifeq ($(shell uname -s),Darwin)
  CMAKE_PREFIX := -DCMAKE_PREFIX_PATH=$(shell brew --prefix 2>/dev/null)
  # Apple's clang has no LeakSanitizer on Apple silicon and refuses detect_leaks=1.
  ASAN_TEST_PRESET := asan-macos
  # Apple's clang brings no libFuzzer; Homebrew's llvm does. It is keg-only, so named by path.
  FUZZ_CLANG := $(shell brew --prefix llvm 2>/dev/null)/bin/clang++
  FUZZ_COMPILER := -DCMAKE_CXX_COMPILER=$(FUZZ_CLANG)
else
  ASAN_TEST_PRESET := asan
endif

# Passed on whenever given, even empty; CMake makes a relative path absolute from here.
ifneq ($(origin BUCHUNGSSKRIPT),undefined)
  BUCHUNGSSKRIPT_OPTION := "-DBUCHUNGSSKRIPT=$(BUCHUNGSSKRIPT)"
endif

.PHONY: deps configure build run fensterbild test test-plain sanitize fuzz bench dmg clean

deps:
	@scripts/install-deps.sh

configure: deps
	@cmake --preset $(PRESET) $(CMAKE_PREFIX) $(BUCHUNGSSKRIPT_OPTION) >/dev/null

build: configure
	@cmake --build --preset $(PRESET)

# On macOS through Launch Services (open), so that Umbuchar is the responsible process and
# macOS asks for the control of Saldora in its name, not in the terminal's. open hands the
# program no environment of the shell: the data folder's override goes along by name.
run: build
ifeq ($(shell uname -s),Darwin)
	open -n -W $(if $(UMBUCHAR_DATENORDNER),--env "UMBUCHAR_DATENORDNER=$(UMBUCHAR_DATENORDNER)") $(BUILD_DIR)/Umbuchar.app
else
	$(BUILD_DIR)/Umbuchar.app/Contents/MacOS/Umbuchar
endif

# The README's pictures of the main window and of the list "Buchungen", drawn without a screen;
# an empty data folder of their own, so the list shows no bookings handed over before.
fensterbild: build
	UMBUCHAR_DATENORDNER=$(CURDIR)/$(BUILD_DIR)/fensterbild/daten \
	$(BUILD_DIR)/fensterbild/umbuchar-fensterbild docs/fenster1.png \
		tests/fixtures/aktuelles-format.csv Girokonto docs/buchungen.png

test: build
	@ctest --preset $(PRESET)

# The whole test suite built with AddressSanitizer and UndefinedBehaviorSanitizer; the
# sanitizer options and leak suppressions come from the test preset "asan" (on macOS
# "asan-macos", without leak detection).
sanitize:
	@scripts/install-deps.sh $(SANITIZER_PACKAGES)
	@cmake --preset asan $(CMAKE_PREFIX) >/dev/null
	@cmake --build --preset asan
	@ctest --preset $(ASAN_TEST_PRESET)

# The conversion core's tests once more, with the plain loops that processors without SSE2 take.
test-plain:
	@$(MAKE) --no-print-directory test PRESET=plain

# Fuzzes loading and construction for FUZZ_SECONDS; a crashing input lands in FUZZ_FINDINGS.
fuzz:
	@scripts/install-deps.sh $(SANITIZER_PACKAGES)
ifeq ($(shell uname -s),Darwin)
	@if [ ! -x "$(FUZZ_CLANG)" ]; then \
		echo "make fuzz braucht auf macOS Homebrews LLVM, denn Apples clang bringt libFuzzer nicht mit: bitte „brew install llvm“ ausführen." >&2; \
		exit 1; \
	fi
endif
	@cmake --preset fuzz $(CMAKE_PREFIX) $(FUZZ_COMPILER) >/dev/null
	@cmake --build --preset fuzz
	@fuzz/run-fuzzer.sh build/fuzz/fuzz/fuzz_export $(FUZZ_SECONDS) $(FUZZ_FINDINGS) build/fuzz

# Release build of its own in build/bench; not part of `make test`. Prints the figures of
# loading and construction, of the balance chain, of opening the list "Buchungen", of the
# hand-off, and of the preview tool against its targets.
BENCH_UEBERGABE := build/bench/bench/Uebergabe.app/Contents/MacOS/bench_uebergabe

bench:
	@scripts/install-deps.sh --bench
	@cmake --preset bench $(CMAKE_PREFIX) >/dev/null
	@cmake --build --preset bench
	build/bench/bench/bench_laden_erzeugen
	build/bench/bench/bench_guthabenkette
	build/bench/bench/bench_buchungsliste
	@# The hand-off benchmark is built only where the bridge starts the script file itself.
	@if [ -x $(BENCH_UEBERGABE) ]; then echo $(BENCH_UEBERGABE); $(BENCH_UEBERGABE); fi
	@# An empty data folder: the preview finds no record of bookings handed over before.
	UMBUCHAR_DATENORDNER=$(CURDIR)/build/bench/daten python3 bench/targets.py build/bench

# The disk image build/release/Umbuchar-1.0.0.dmg from a Release build of its own; see
# scripts/make-dmg.sh.
dmg:
ifeq ($(shell uname -s),Darwin)
	@scripts/install-deps.sh
	@cmake --preset release $(CMAKE_PREFIX) $(BUCHUNGSSKRIPT_OPTION) >/dev/null
	@cmake --build --preset release
else
	@echo "make dmg baut das Disk-Image für macOS und läuft nur auf macOS." >&2
	@exit 1
endif

clean:
	rm -rf build
