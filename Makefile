# Two commands for a newcomer: `make run` and `make test`. Both install what is missing first.
# `make sanitize` and `make fuzz` build apart from them, with clang, in build/asan and build/fuzz.
PRESET ?= default
BUILD_DIR := build/$(PRESET)
SANITIZER_PACKAGES := clang libclang-rt-14-dev
FUZZ_SECONDS ?= 60
FUZZ_FINDINGS ?= fuzz/findings

ifeq ($(shell uname -s),Darwin)
  CMAKE_PREFIX := -DCMAKE_PREFIX_PATH=$(shell brew --prefix qt 2>/dev/null)
endif

.PHONY: deps configure build run fensterbild test sanitize fuzz clean

deps:
	@scripts/install-deps.sh

configure: deps
	@cmake --preset $(PRESET) $(CMAKE_PREFIX) >/dev/null

build: configure
	@cmake --build --preset $(PRESET)

run: build
	$(BUILD_DIR)/Umbuchar.app/Contents/MacOS/Umbuchar

# The README's picture of the main window, drawn without a screen.
fensterbild: build
	$(BUILD_DIR)/fensterbild/umbuchar-fensterbild docs/fenster1.png tests/fixtures/aktuelles-format.csv Girokonto

test: build
	@ctest --preset $(PRESET)

# The whole test suite built with AddressSanitizer and UndefinedBehaviorSanitizer; the
# sanitizer options and leak suppressions come from the test preset "asan".
sanitize:
	@scripts/install-deps.sh $(SANITIZER_PACKAGES)
	@cmake --preset asan $(CMAKE_PREFIX) >/dev/null
	@cmake --build --preset asan
	@ctest --preset asan

# Fuzzes loading and construction for FUZZ_SECONDS; a crashing input lands in FUZZ_FINDINGS.
fuzz:
	@scripts/install-deps.sh $(SANITIZER_PACKAGES)
	@cmake --preset fuzz $(CMAKE_PREFIX) >/dev/null
	@cmake --build --preset fuzz
	@fuzz/run-fuzzer.sh build/fuzz/fuzz/fuzz_export $(FUZZ_SECONDS) $(FUZZ_FINDINGS) build/fuzz

clean:
	rm -rf build
